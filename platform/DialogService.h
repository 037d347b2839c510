// File and folder dialogs. All calls are modal, main thread only.
//
// Filters are given as the system wrote them: pairs of description and patterns separated by
// '|', e.g. "Configuration|*.cfg" or "Executable|*.exe|All|*".
#pragma once

#include <optional>
#include <string>

namespace platform {

struct FileDialogOptions {
    std::string title;         // empty: the dialog's own title
    std::string startFolder;   // folder the dialog opens in; a missing folder: the dialog's default
    std::string fileName;      // name offered at first (e.g. the last one chosen)
    std::string filter;        // "Description|*.ext[|...]"
    std::string defaultSuffix; // extension added to a typed name without one, e.g. "cfg"
};

class DialogService {
  public:
    virtual ~DialogService() = default;

    // Open dialog: the chosen file must exist. nullopt when the operator cancels.
    virtual std::optional<std::string> openFile(const FileDialogOptions& options) = 0;

    // Save dialog: asks before overwriting an existing file; the chosen folder must exist.
    // nullopt when the operator cancels.
    virtual std::optional<std::string> saveFile(const FileDialogOptions& options) = 0;

    // Folder browser (file-system folders only). Returns the folder's path without a trailing
    // separator ("/" for the root); nullopt when the operator cancels.
    virtual std::optional<std::string> browseFolder(const std::string& title,
                                                    const std::string& startFolder) = 0;
};

} // namespace platform
