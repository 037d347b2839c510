// Qt's own texts in Russian when Qt's Russian translation is found, English without a word when not.
#include "ScratchDir.h"
#include "TestApp.h"
#include "widgets/QtTranslation.h"

#include <QApplication>
#include <QFile>
#include <QLibraryInfo>
#include <QTranslator>

namespace {

// Looks up the "Cancel" text in the QPlatformTheme context, so the result shows whether a Qt
// translation is installed: with none, the source text comes back.
QString CancelText() {
    return QCoreApplication::translate("QPlatformTheme", "Cancel");
}

class QtTranslation : public TQtTest {
  protected:
    // Each test gets its own scratch folder; Dir turns its path into a QString for the Qt calls.
    testsupport::TScratchDir Folder{"qttr"};
    QString Dir() const { return QString::fromStdString(Folder.Path().string()); }
};

TEST_F(QtTranslation, AFolderWithoutTheFileLeavesQtEnglish) {
    EXPECT_EQ(InstallQtTranslation(TestApp(), Dir()), nullptr);
    EXPECT_EQ(CancelText(), "Cancel");
    // A file that is no translation is not taken either.
    QFile bad(Dir() + "/qtbase_ru.qm");
    // A file with the expected name but plain text inside must also be refused, giving nullptr and
    // English.
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not a translation");
    bad.close();
    EXPECT_EQ(InstallQtTranslation(TestApp(), Dir()), nullptr);
    EXPECT_EQ(CancelText(), "Cancel");
}

TEST_F(QtTranslation, AFolderWithTheFileMakesQtRussian) {
    // Copies the system's Qt Russian file into the folder, so the test is skipped where that file
    // is absent.
    const QString system = QLibraryInfo::location(QLibraryInfo::TranslationsPath) + "/qtbase_ru.qm";
    if (!QFile::exists(system))
        GTEST_SKIP() << "qttranslations5-l10n is not installed (scripts/install-deps.sh installs it)";
    ASSERT_TRUE(QFile::copy(system, Dir() + "/qtbase_ru.qm"));
    QTranslator* translator = InstallQtTranslation(TestApp(), Dir());
    ASSERT_NE(translator, nullptr);
    EXPECT_EQ(CancelText(), QString::fromUtf8("Отмена"));
    // The test owns the returned translator, so it removes it from the application before deleting
    // it; English then returns.
    QCoreApplication::removeTranslator(translator);
    delete translator;
    EXPECT_EQ(CancelText(), "Cancel");
}

} // namespace
