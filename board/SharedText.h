// A text field that the main thread writes and a reader thread reads (a reader's FileName).
#pragma once

#include <mutex>
#include <string>
#include <utility>

class TSharedText {
  public:
    TSharedText() = default;
    TSharedText(const TSharedText&) = delete;
    TSharedText& operator=(const TSharedText&) = delete;

    // Any thread; blocks only for the copy of the text.
    TSharedText& operator=(std::string text) {
        std::lock_guard lock(mutex_);
        text_ = std::move(text);
        return *this;
    }
    operator std::string() const { return Get(); }
    std::string Get() const {
        std::lock_guard lock(mutex_);
        return text_;
    }

  private:
    mutable std::mutex mutex_;
    std::string text_;
};
