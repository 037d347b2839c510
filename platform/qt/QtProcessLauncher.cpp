/*
 * Opens a document with the desktop's associated application after checking that the file exists;
 * programs are still launched by the inherited posix_spawn launcher.
 */
#include "QtProcessLauncher.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>
#include <cerrno>
#include <cstring>

namespace platform {

LaunchResult QtProcessLauncher::openDocument(const std::string& path) {
    LaunchResult result;
    const QString file = QString::fromStdString(path);
    if (!QFileInfo::exists(file)) {
        result.errorText = std::strerror(ENOENT);
        return result;
    }
    // The path is made absolute before it becomes a file URL.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath()))) {
        result.errorText = "Нет приложения, сопоставленного с этим файлом для выполнения этой операции.";
        return result;
    }
    result.started = true;
    return result;
}

} // namespace platform
