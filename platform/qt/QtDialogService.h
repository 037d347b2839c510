// DialogService with QFileDialog. Dialogs are parented to the active window.
#pragma once

#include <QString>

#include "platform/DialogService.h"

namespace platform {

class QtDialogService : public DialogService {
  public:
    std::optional<std::string> openFile(const FileDialogOptions& options) override;
    std::optional<std::string> saveFile(const FileDialogOptions& options) override;
    std::optional<std::string> browseFolder(const std::string& title,
                                            const std::string& startFolder) override;

    // "Configuration|*.cfg|All|*" -> "Configuration (*.cfg);;All (*)".
    static QString toQtFilter(const std::string& filter);
};

} // namespace platform
