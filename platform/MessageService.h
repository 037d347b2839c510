// Operator message boxes: error, warning and information, each with one OK button.
#pragma once

#include <string>

namespace platform {

enum class MessageKind { Error, Warning, Information };

// Shows a modal box with one OK button and returns when the operator has closed it.
// Texts are UTF-8. Any thread may call show(): an implementation that needs the main thread
// (the Qt one) marshals the box there through the MainThreadInvoker and blocks the caller
// until the box is closed.
class MessageService {
  public:
    virtual ~MessageService() = default;
    virtual void show(MessageKind kind, const std::string& text) = 0;

    void error(const std::string& text) { show(MessageKind::Error, text); }
    void warning(const std::string& text) { show(MessageKind::Warning, text); }
    void information(const std::string& text) { show(MessageKind::Information, text); }
};

} // namespace platform
