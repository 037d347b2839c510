// All Qt services of the program in one object: construct on the main thread after
// QApplication; the constructor installs them as the current services, the destructor
// restores what was there before.
#pragma once

#include <QString>

#include "QtDecimalSeparator.h"
#include "QtDialogService.h"
#include "QtExitService.h"
#include "QtMainThreadInvoker.h"
#include "QtMessageService.h"
#include "QtProcessLauncher.h"

namespace platform {

class QtServices {
  public:
    explicit QtServices(QString messageTitle = {});
    ~QtServices();
    QtServices(const QtServices&) = delete;
    QtServices& operator=(const QtServices&) = delete;

    QtMainThreadInvoker& invoker() { return invoker_; }

  private:
    QtMainThreadInvoker invoker_;
    QtMessageService messages_;
    QtExitService exit_;
    QtProcessLauncher launcher_;
    QtDialogService dialogs_;
    QtDecimalSeparator separator_;

    MainThreadInvoker* oldInvoker_;
    MessageService* oldMessages_;
    ExitService* oldExit_;
    ProcessLauncher* oldLauncher_;
    DialogService* oldDialogs_;
    DecimalSeparatorSource* oldSeparator_;
};

} // namespace platform
