// MessageService with QMessageBox. On the main thread the box is shown at once; on another
// thread the call goes through the current MainThreadInvoker (so StopThreads can serve it) and
// the caller blocks until the operator has closed the box.
#pragma once

#include <QString>

#include "platform/MessageService.h"

namespace platform {

class QtMessageService : public MessageService {
  public:
    // Title of every box; the system's boxes carried the application's title.
    explicit QtMessageService(QString title = {});
    void show(MessageKind kind, const std::string& text) override;

  private:
    QString title_;
};

} // namespace platform
