// DialogService for tests: answers from a script instead of showing dialogs; records the
// requests. An empty script answers cancel. Thread-safe.
#pragma once

#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "DialogService.h"

namespace platform {

class ScriptedDialogService : public DialogService {
  public:
    enum class Kind { OpenFile, SaveFile, BrowseFolder };
    struct Request {
        Kind kind;
        FileDialogOptions options; // for BrowseFolder: title and startFolder only
    };

    std::optional<std::string> openFile(const FileDialogOptions& options) override;
    std::optional<std::string> saveFile(const FileDialogOptions& options) override;
    std::optional<std::string> browseFolder(const std::string& title,
                                            const std::string& startFolder) override;

    // Next answer of any dialog, in order; nullopt scripts a cancel.
    void queueAnswer(std::optional<std::string> answer);

    std::vector<Request> requests() const;
    void clear();

  private:
    std::optional<std::string> answer(Request request);
    mutable std::mutex mutex_;
    std::deque<std::optional<std::string>> answers_;
    std::vector<Request> requests_;
};

} // namespace platform
