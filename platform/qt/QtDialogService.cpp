/*
 * Implements the open, save and folder dialogs with QFileDialog; each answers nullopt when the
 * operator cancels. Open and save share one runner and differ only in accept and file mode.
 * Filters arrive as pipe-separated name|patterns pairs and are converted to Qt's filter string.
 */
#include "QtDialogService.h"

#include <QApplication>
#include <QFileDialog>
#include <QStringList>

namespace platform {
namespace {

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

// "*.cfg" or ".cfg" or "cfg" -> "cfg".
QString Suffix(const std::string& suffix) {
    QString s = Q(suffix);
    while (s.startsWith(QLatin1Char('*')) || s.startsWith(QLatin1Char('.')))
        s.remove(0, 1);
    return s;
}

std::optional<std::string> RunFileDialog(const FileDialogOptions& options, bool save) {
    QFileDialog dialog(QApplication::activeWindow(), Q(options.title), Q(options.startFolder),
                       QtDialogService::toQtFilter(options.filter));
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Save accepts a name not yet on disk; open accepts only an existing file.
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(Suffix(options.defaultSuffix));
    if (!options.fileName.empty())
        dialog.selectFile(Q(options.fileName));
    // An accepted dialog with no selection counts as a cancel.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().first().toStdString();
}

} // namespace

QString QtDialogService::toQtFilter(const std::string& filter) {
    const QStringList parts = Q(filter).split(QLatin1Char('|'));
    QStringList out;
    // Pairs each name with its patterns: "Configuration|*.cfg;*.ini" gives "Configuration (*.cfg
    // *.ini)". A trailing name without patterns is dropped.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        out << parts[i] + QStringLiteral(" (") + patterns + QLatin1Char(')');
    }
    return out.join(QStringLiteral(";;"));
}

std::optional<std::string> QtDialogService::openFile(const FileDialogOptions& options) {
    return RunFileDialog(options, false);
}

std::optional<std::string> QtDialogService::saveFile(const FileDialogOptions& options) {
    return RunFileDialog(options, true);
}

std::optional<std::string> QtDialogService::browseFolder(const std::string& title,
                                                         const std::string& startFolder) {
    QString folder = QFileDialog::getExistingDirectory(QApplication::activeWindow(), Q(title), Q(startFolder),
                                                       QFileDialog::ShowDirsOnly);
    if (folder.isEmpty())
        return std::nullopt;
    // Trailing slashes are cut except for a lone "/" (the root): "/home/x/" gives "/home/x".
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    return folder.toStdString();
}

} // namespace platform
