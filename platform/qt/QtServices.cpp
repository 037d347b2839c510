/*
 * Installs each Qt service on construction, remembering what it replaced, and puts the old ones
 * back in reverse order on destruction.
 */
#include "QtServices.h"

#include "platform/Services.h"

namespace platform {

// Members are initialised in declaration order, so every service exists before its setter installs
// it.
QtServices::QtServices(QString messageTitle)
    : messages_(std::move(messageTitle)), oldInvoker_(SetInvoker(&invoker_)),
      oldMessages_(SetMessageService(&messages_)), oldExit_(SetExitService(&exit_)),
      oldLauncher_(SetLauncher(&launcher_)), oldDialogs_(SetDialogService(&dialogs_)),
      oldSeparator_(SetDecimalSeparatorSource(&separator_)) {}

QtServices::~QtServices() {
    SetDecimalSeparatorSource(oldSeparator_);
    SetDialogService(oldDialogs_);
    SetLauncher(oldLauncher_);
    SetExitService(oldExit_);
    SetMessageService(oldMessages_);
    SetInvoker(oldInvoker_);
}

} // namespace platform
