/*
 * Tests for PosixProcessLauncher, with one final test for ProcessLauncherRecorder. Most cases run
 * /bin/sh through the fixture's sh() helper and read what the script wrote or returned. They check
 * that arguments arrive unchanged and that exit codes come back. A stop token must kill a long
 * child and mark it stopped. Failed starts must carry the system's error text. The child must get
 * no open descriptors, and detached children and openDocument are also covered. The recorder test
 * checks that each call is logged in order and answered from a queue of scripted results.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <future>
#include <thread>
#include <unistd.h>

#include "TempDir.h"
#include "platform/PosixProcessLauncher.h"
#include "platform/ProcessLauncherRecorder.h"

using namespace std::chrono_literals;
using platform::PosixProcessLauncher;

namespace {

class ProcessLauncherTest : public ::testing::Test {
  protected:
    // Runs a shell script as the program; the script's own arguments follow it.
    platform::LaunchResult sh(const std::string& script, std::vector<std::string> args = {},
                              std::stop_token stop = {}) {
        // The "sh" lands in $0, so the caller's arguments become $1, $2 and so on; sh("exit 3")
        // runs /bin/sh -c "exit 3" sh.
        args.insert(args.begin(), {"-c", script, "sh"});
        return launcher.runAndWait("/bin/sh", args, stop);
    }
    // A fresh launcher and a fresh temporary folder for each test; the folder is removed with the
    // fixture.
    PosixProcessLauncher launcher;
    TempDir dir;
};

TEST_F(ProcessLauncherTest, ArgumentsArriveVerbatim) {
    const std::string out = dir.file("args.txt");
    const std::vector<std::string> args = {
        "/opt/VIRELM M/Analysis/Analysis.pcm", "\"quoted\"", "it's", "", "a\\b", "$HOME;`id`|*", "Файл"};
    std::vector<std::string> full = {out};
    full.insert(full.end(), args.begin(), args.end());
    // The first argument is the output path; after shift, each remaining argument is written on
    // its own line, so an empty argument still gives an empty line.
    auto r = sh("f=$1; shift; for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$f\"", full);
    ASSERT_TRUE(r.started) << r.errorText;
    EXPECT_EQ(r.exitCode, 0);
    std::string expected;
    for (const auto& a : args)
        expected += a + "\n";
    EXPECT_EQ(TempDir::read(out), expected);
}

TEST_F(ProcessLauncherTest, ExitCodeIsReturned) {
    // 255 is the largest status an exiting process can report.
    for (int code : {0, 1, 7, 255}) {
        auto r = sh("exit " + std::to_string(code));
        EXPECT_TRUE(r.started);
        EXPECT_FALSE(r.stopped);
        EXPECT_EQ(r.exitCode, code);
    }
}

TEST_F(ProcessLauncherTest, StopEndsALongChild) {
    std::stop_source stop;
    // exec makes sleep the child itself, so the kill reaches it directly; the call blocks on the
    // async thread until the stop arrives.
    auto result = std::async(std::launch::async, [&] { return sh("exec sleep 600", {}, stop.get_token()); });
    // Gives the child time to start, so the stop hits a running process rather than one not yet
    // launched.
    std::this_thread::sleep_for(100ms);
    stop.request_stop();
    auto r = result.get();
    EXPECT_TRUE(r.started);
    EXPECT_TRUE(r.stopped);
    // A killed child is reported as 128 plus the signal number, as a shell reports it.
    EXPECT_EQ(r.exitCode, 128 + SIGKILL);
}

TEST_F(ProcessLauncherTest, StopAlreadyRequestedEndsAtOnce) {
    std::stop_source stop;
    stop.request_stop();
    // The token is already stopped, so the test only passes quickly if the launcher checks it at
    // once instead of waiting out the 600-second sleep.
    auto r = sh("exec sleep 600", {}, stop.get_token());
    EXPECT_TRUE(r.stopped);
}

TEST_F(ProcessLauncherTest, ChildEndingByItselfIsNotStopped) {
    std::stop_source stop;
    // A live token that is never stopped must leave stopped false and pass the child's own code
    // through.
    auto r = sh("exit 3", {}, stop.get_token());
    EXPECT_FALSE(r.stopped);
    EXPECT_EQ(r.exitCode, 3);
}

TEST_F(ProcessLauncherTest, FailedStartGivesTheSystemText) {
    // The error text must equal the system message for the errno of the failed start.
    auto missing = launcher.runAndWait(dir.file("codeprobe"), {"x"});
    EXPECT_FALSE(missing.started);
    EXPECT_EQ(missing.errorText, std::strerror(ENOENT));

    const std::string notExecutable = dir.file("plain.txt");
    TempDir::write(notExecutable, "text");
    // Without an execute bit the start is refused with EACCES; startDetached is used here, so both
    // entry points are checked.
    chmod(notExecutable.c_str(), 0644);
    auto refused = launcher.startDetached(notExecutable, {});
    EXPECT_FALSE(refused.started);
    EXPECT_EQ(refused.errorText, std::strerror(EACCES));

    // For an empty program path, only failure and a non-empty text are required.
    auto empty = launcher.runAndWait("", {});
    EXPECT_FALSE(empty.started);
    EXPECT_FALSE(empty.errorText.empty());
}

TEST_F(ProcessLauncherTest, ChildInheritsNoOpenFilesAndReadsNothing) {
    // Opened without O_CLOEXEC, so the descriptor would survive into the child unless the launcher
    // closes it.
    int fd = open(dir.file("open.txt").c_str(), O_CREAT | O_WRONLY, 0644); // inheritable
    ASSERT_GE(fd, 3);
    // The child exits 1 if the descriptor number is still open there; `read line` must then return
    // without waiting for input, since its result is ignored and exit 0 follows.
    auto r = sh("test -e /proc/self/fd/" + std::to_string(fd) + " && exit 1; read line; exit 0");
    close(fd);
    EXPECT_EQ(r.exitCode, 0);
}

TEST_F(ProcessLauncherTest, DetachedChildRunsOnAndGetsItsArguments) {
    const std::string out = dir.file("detached.txt");
    auto r =
        launcher.startDetached("/bin/sh", {"-c", "printf '%s' \"$1\" > \"$2.tmp\" && mv \"$2.tmp\" \"$2\"",
                                           "sh", "with blanks", out});
    ASSERT_TRUE(r.started) << r.errorText;
    // Polls at most 1000 × 10 ms, about ten seconds, for the detached child to finish.
    for (int i = 0; i < 1000 && !std::filesystem::exists(out); ++i)
        std::this_thread::sleep_for(10ms);
    EXPECT_EQ(TempDir::read(out), "with blanks");
}

TEST_F(ProcessLauncherTest, OpenDocumentOfAMissingFileFails) {
    // Opening a file that does not exist must fail with the ENOENT text.
    auto r = launcher.openDocument(dir.file("Rep.txt"));
    EXPECT_FALSE(r.started);
    EXPECT_EQ(r.errorText, std::strerror(ENOENT));
}

// The one queued failure answers the first call; a later call with the queue empty gets started
// true and exit code 0.
TEST(ProcessLauncherRecorder, RecordsCallsAndAnswersFromItsScript) {
    platform::ProcessLauncherRecorder recorder;
    platform::LaunchResult failed;
    failed.errorText = "Не удается найти указанный файл.";
    recorder.queueResult(failed);
    int runs = 0;
    // The hook counts only calls whose program is the path given to runAndWait below, so one such
    // call gives 1.
    recorder.setOnRun([&](const auto& call) { runs += call.program == "/a/codeprobe"; });

    EXPECT_EQ(recorder.startDetached("/v/viewer", {"f 1.pcm"}).errorText, failed.errorText);
    auto ok = recorder.runAndWait("/a/codeprobe", {"in", "0", "out", "1"});
    EXPECT_TRUE(ok.started);
    EXPECT_EQ(ok.exitCode, 0);
    recorder.openDocument("/d/Rep.txt");
    EXPECT_EQ(runs, 1);

    // openDocument is logged with the document path in the program field, as the third entry.
    auto calls = recorder.calls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].kind, platform::ProcessLauncherRecorder::CallKind::StartDetached);
    EXPECT_EQ(calls[0].args, std::vector<std::string>{"f 1.pcm"});
    EXPECT_EQ(calls[1].args, (std::vector<std::string>{"in", "0", "out", "1"}));
    EXPECT_EQ(calls[2].kind, platform::ProcessLauncherRecorder::CallKind::OpenDocument);
    EXPECT_EQ(calls[2].program, "/d/Rep.txt");
}

} // namespace
