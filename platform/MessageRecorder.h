// MessageService for tests: records every box instead of showing it. Thread-safe.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "MessageService.h"

namespace platform {

class MessageRecorder : public MessageService {
  public:
    struct Message {
        MessageKind kind;
        std::string text;
        bool operator==(const Message&) const = default;
    };

    void show(MessageKind kind, const std::string& text) override;

    // Copy of the boxes shown so far, oldest first.
    std::vector<Message> messages() const;
    // Texts only, oldest first.
    std::vector<std::string> texts() const;
    // Number of boxes shown so far.
    size_t count() const;
    void clear();

  private:
    mutable std::mutex mutex_;
    std::vector<Message> messages_;
};

} // namespace platform
