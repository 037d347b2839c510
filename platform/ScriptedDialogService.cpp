/*
 * Records every dialog request and answers from one scripted queue shared by all three dialog
 * kinds, in call order. An empty queue and a queued nullopt both read as cancel.
 */
#include "ScriptedDialogService.h"

namespace platform {

std::optional<std::string> ScriptedDialogService::openFile(const FileDialogOptions& options) {
    return answer({Kind::OpenFile, options});
}

std::optional<std::string> ScriptedDialogService::saveFile(const FileDialogOptions& options) {
    return answer({Kind::SaveFile, options});
}

std::optional<std::string> ScriptedDialogService::browseFolder(const std::string& title,
                                                               const std::string& startFolder) {
    // Title and start folder are packed into a FileDialogOptions so every request has the same
    // shape; its other fields keep their defaults.
    FileDialogOptions options;
    options.title = title;
    options.startFolder = startFolder;
    return answer({Kind::BrowseFolder, options});
}

void ScriptedDialogService::queueAnswer(std::optional<std::string> answer) {
    std::lock_guard lock(mutex_);
    answers_.push_back(std::move(answer));
}

std::vector<ScriptedDialogService::Request> ScriptedDialogService::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

void ScriptedDialogService::clear() {
    std::lock_guard lock(mutex_);
    answers_.clear();
    requests_.clear();
}

std::optional<std::string> ScriptedDialogService::answer(Request request) {
    std::lock_guard lock(mutex_);
    // The request is recorded before the answer is taken, so a cancelled dialog still shows up in
    // requests().
    requests_.push_back(std::move(request));
    if (answers_.empty())
        return std::nullopt;
    auto a = std::move(answers_.front());
    answers_.pop_front();
    return a;
}

} // namespace platform
