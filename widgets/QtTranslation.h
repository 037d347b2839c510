// Qt's own texts (file dialogs, the text boxes' menus, standard buttons) in Russian.
#pragma once

#include <QString>

class QCoreApplication;
class QTranslator;

// Loads Qt's Russian translation "qtbase_ru.qm" from folder (empty: Qt's translations folder,
// /usr/share/qt5/translations on Debian) and installs it in app; returns the translator, owned by
// app. Without the file, or with a file that does not load, nothing is installed, Qt stays
// English and nothing is reported: returns nullptr. Main thread, after the application exists.
QTranslator* InstallQtTranslation(QCoreApplication& app, const QString& folder = {});
