/*
 * Tests for the swappable global services. Each Set… function installs a replacement and returns
 * the previous one, and each test puts that previous one back, so later tests see the defaults.
 * The tests cover recorded messages with their kinds, an exit recorder that keeps the first codes,
 * and a default dialog that cancels. They also cover scripted dialog answers given in queue order,
 * an injected decimal separator, the POSIX separator read from the environment, and ExePath with
 * its trailing slash and override.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <stdlib.h>

#include "platform/ExePath.h"
#include "platform/ExitRecorder.h"
#include "platform/FixedDecimalSeparator.h"
#include "platform/MessageRecorder.h"
#include "platform/PosixDecimalSeparator.h"
#include "platform/ScriptedDialogService.h"
#include "platform/Services.h"

namespace {

TEST(Services, InstalledServiceIsUsedAndTheOldOneRestored) {
    platform::MessageRecorder recorder;
    // The returned pointer is the service to restore; getting the recorder back on restore shows
    // it was the one installed.
    platform::MessageService* old = platform::SetMessageService(&recorder);
    platform::Messages().error("Устройств ВИРЕЛ не найдено.");
    platform::Messages().warning("Ошибка отключения от общей памяти");
    platform::Messages().information("i");
    EXPECT_EQ(platform::SetMessageService(old), &recorder);
    using K = platform::MessageKind;
    EXPECT_EQ(recorder.messages(), (std::vector<platform::MessageRecorder::Message>{
                                       {K::Error, "Устройств ВИРЕЛ не найдено."},
                                       {K::Warning, "Ошибка отключения от общей памяти"},
                                       {K::Information, "i"}}));
    // Once the old service is restored, calls no longer reach the recorder.
    EXPECT_NE(&platform::Messages(), &recorder);
}

TEST(Services, ExitRecorderKeepsTheFirstCodes) {
    platform::ExitRecorder exit;
    platform::ExitService* old = platform::SetExitService(&exit);
    // The second exitNow must not replace the first code, so exitCode stays 1.
    platform::Exit().exitNow(1);
    platform::Exit().exitNow(2);
    platform::Exit().requestQuit();
    platform::SetExitService(old);
    EXPECT_EQ(exit.exitCode(), 1);
    // quitCode reads 0 after a requestQuit() given no code.
    EXPECT_EQ(exit.quitCode(), 0);
}

TEST(Services, DefaultDialogsCancelAndScriptedOnesAnswerInOrder) {
    // With no dialog service installed, the default cancels and gives no path.
    EXPECT_EQ(platform::Dialogs().openFile({}), std::nullopt);
    platform::ScriptedDialogService dialogs;
    // Answers are taken in call order: the path goes to openFile and nullopt to browseFolder;
    // saveFile finds the queue empty and also gets nullopt.
    dialogs.queueAnswer("/u/a.cfg");
    dialogs.queueAnswer(std::nullopt);
    platform::DialogService* old = platform::SetDialogService(&dialogs);
    platform::FileDialogOptions options;
    options.startFolder = "/u";
    options.filter = "Configuration|*.cfg";
    EXPECT_EQ(platform::Dialogs().openFile(options), "/u/a.cfg");
    EXPECT_EQ(platform::Dialogs().browseFolder("Выберите папку", "/"), std::nullopt);
    EXPECT_EQ(platform::Dialogs().saveFile(options), std::nullopt);
    platform::SetDialogService(old);
    auto requests = dialogs.requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].options.filter, "Configuration|*.cfg");
    // The browseFolder title argument is recorded in options.title.
    EXPECT_EQ(requests[1].kind, platform::ScriptedDialogService::Kind::BrowseFolder);
    EXPECT_EQ(requests[1].options.title, "Выберите папку");
}

TEST(Services, DecimalSeparatorIsInjectable) {
    platform::FixedDecimalSeparator comma(U',');
    platform::DecimalSeparatorSource* old = platform::SetDecimalSeparatorSource(&comma);
    EXPECT_EQ(platform::LocaleDecimalSeparator(), U',');
    platform::SetDecimalSeparatorSource(old);
}

TEST(Services, PosixSeparatorFollowsTheEnvironment) {
    // LC_ALL overrides the other locale variables; in the C locale the decimal point is '.'.
    setenv("LC_ALL", "C", 1);
    EXPECT_EQ(platform::PosixDecimalSeparator().decimalSeparator(), U'.');
    unsetenv("LC_ALL");
}

TEST(ExePath, IsTheExecutablesFolderUnlessSet) {
    const std::string own = platform::ExePath();
    ASSERT_FALSE(own.empty());
    EXPECT_EQ(own.back(), '/');
    // Appending an empty component gives the canonical executable folder a trailing slash for the
    // comparison.
    EXPECT_EQ(std::filesystem::path(own), std::filesystem::canonical("/proc/self/exe").parent_path() / "");
    // A missing trailing slash is added and a present one kept; an empty path brings back the
    // executable's own folder.
    platform::SetExePath("/opt/virelm");
    EXPECT_EQ(platform::ExePath(), "/opt/virelm/");
    platform::SetExePath("/opt/virelm/bin/");
    EXPECT_EQ(platform::ExePath(), "/opt/virelm/bin/");
    platform::SetExePath("");
    EXPECT_EQ(platform::ExePath(), own);
}

} // namespace
