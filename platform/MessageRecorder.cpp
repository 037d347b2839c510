/*
 * Keeps every shown box in one vector under one mutex, so test threads can record and read
 * concurrently; readers get copies.
 */
#include "MessageRecorder.h"

namespace platform {

void MessageRecorder::show(MessageKind kind, const std::string& text) {
    std::lock_guard lock(mutex_);
    messages_.push_back({kind, text});
}

std::vector<MessageRecorder::Message> MessageRecorder::messages() const {
    std::lock_guard lock(mutex_);
    // Copied while locked, so the caller never sees a vector another thread is appending to.
    return messages_;
}

std::vector<std::string> MessageRecorder::texts() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> result;
    result.reserve(messages_.size());
    for (const auto& m : messages_)
        result.push_back(m.text);
    return result;
}

size_t MessageRecorder::count() const {
    std::lock_guard lock(mutex_);
    return messages_.size();
}

void MessageRecorder::clear() {
    std::lock_guard lock(mutex_);
    messages_.clear();
}

} // namespace platform
