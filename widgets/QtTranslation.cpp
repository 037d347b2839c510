/*
 * Loads and installs Qt's Russian translation, returning the translator or nullptr.
 */
#include "widgets/QtTranslation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

QTranslator* InstallQtTranslation(QCoreApplication& app, const QString& folder) {
    const QString where = folder.isEmpty() ? QLibraryInfo::location(QLibraryInfo::TranslationsPath) : folder;
    auto* translator = new QTranslator(&app);
    if (!translator->load(QStringLiteral("qtbase_ru"), where) ||
        !QCoreApplication::installTranslator(translator)) {
        // A translator that failed to load or install is deleted, not left with app.
        delete translator;
        return nullptr;
    }
    return translator;
}
