// The program from its command line to its exit code, on the simulated board.
#include "ProgramFolder.h"

#include <cctype>
#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

// The exact standard output of a run with "-1": one caption line that carries no device or slot
// number.
const std::string NoBoardCaption = "caption: ВИРЕЛ-М V2.2\n";
// The caption of a run that opened a board, compared byte for byte with the output, so the double
// blanks count; BoardCaption(2, 5) gives "caption: ВИРЕЛ-М(М)  Dev.№ 2 / Slot № 5  v3.02\n".
std::string BoardCaption(int dev, int slot) {
    return "caption: ВИРЕЛ-М(М)  Dev.№ " + std::to_string(dev) + " / Slot № " + std::to_string(slot) +
           "  v3.02\n";
}

// Three devices: indices 0 and 2 match, index 1 does not; slots 3, 4, 5.
const std::map<std::string, std::string> ThreeDevices = {
    {"VIRELM_DEVICES", "VIREL-M bbbb:0016 A;VIREL-M cccc:0017 B;PCI 0016 bbbb C"}};

// Takes the map by value, so the shared ThreeDevices stays as it is; the copy comes back with the
// key set, replacing any value it had.
std::map<std::string, std::string> With(std::map<std::string, std::string> env, const std::string& key,
                                        const std::string& value) {
    env[key] = value;
    return env;
}

// Run with no argument and no environment of its own, the caption names device 0 in slot 3, no
// message box is shown, and the settings file exists once the program has closed.
TEST(Program, BoardModeStartsAndClosesWithSettingsWritten) {
    TProgramFolder folder;
    const TRunResult run = folder.Run({});
    // A hung run has no exit code or output worth checking, so the test stops here.
    ASSERT_FALSE(run.TimedOut);
    // Streaming the standard error puts the program's own messages into the failure report.
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(run.Out, BoardCaption(0, 3));
    EXPECT_EQ(run.Boxes(), "") << run.Err;
    EXPECT_TRUE(fs::is_regular_file(folder.File("Config.ini")));
}

TEST(Program, NoBoardModeKeepsCaptionAndWritesSettings) {
    TProgramFolder folder;
    // "-1" is the no-board mode: the caption has no device part, yet the settings are still saved.
    const TRunResult run = folder.Run({"-1"});
    ASSERT_FALSE(run.TimedOut);
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(run.Out, NoBoardCaption);
    EXPECT_TRUE(fs::is_regular_file(folder.File("Config.ini")));
}

// One argument that must be refused and the exact text of the error box it brings.
struct CmdLineCase {
    std::string arg;
    std::string message;
};

// Makes gtest name a failing case by its quoted argument rather than by the raw bytes of the
// struct.
void PrintTo(const CmdLineCase& c, std::ostream* os) {
    *os << "argument " << ::testing::PrintToString(c.arg);
}

class BadCommandLine : public ::testing::TestWithParam<CmdLineCase> {};

// A refused argument still exits with 0, but only after one error box; with no window there is no
// caption, and nothing is saved.
TEST_P(BadCommandLine, ErrorBoxNoWindowExitZero) {
    TProgramFolder folder;
    const TRunResult run = folder.Run({GetParam().arg});
    ASSERT_FALSE(run.TimedOut);
    EXPECT_EQ(run.ExitCode, 0);
    EXPECT_EQ(run.Boxes(), "[error] " + GetParam().message + "\n");
    EXPECT_EQ(run.Out, ""); // no main window was shown
    EXPECT_FALSE(fs::exists(folder.File("Config.ini")));
}

// "-2" gets the range message, not the numerical one, so a negative number is parsed before its
// range is checked; "2x" shows that trailing characters after digits are refused.
INSTANTIATE_TEST_SUITE_P(Cases, BadCommandLine,
                         ::testing::Values(CmdLineCase{"11", "Cmd line param must be in range 0 to 10!"},
                                           CmdLineCase{"256", "Cmd line param must be in range 0 to 10!"},
                                           CmdLineCase{"-2", "Cmd line param must be in range 0 to 10!"},
                                           CmdLineCase{"abc", "Cmd line param must be numerical!"},
                                           CmdLineCase{"2x", "Cmd line param must be numerical!"}),
                         [](const ::testing::TestParamInfo<CmdLineCase>& info) {
                             // gtest names may hold only letters, digits and '_', so each other
                             // character becomes '_': "-2" gives "arg__2" and "2x" gives "arg_2x",
                             // all five still distinct.
                             std::string name = "arg_";
                             for (char c : info.param.arg)
                                 name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

// One run of the device search: the simulated devices and failures in env, an optional argument,
// and the exit code, caption and boxes expected.
struct DiscoveryCase {
    const char* name;
    std::map<std::string, std::string> env;
    std::string arg;
    int exitCode;
    std::string out; // caption line, or empty when no window stayed
    std::string err;
};

void PrintTo(const DiscoveryCase& c, std::ostream* os) {
    *os << c.name;
}

class Discovery : public ::testing::TestWithParam<DiscoveryCase> {};

TEST_P(Discovery, OpensTheWantedMatchingDevice) {
    const DiscoveryCase& c = GetParam();
    TProgramFolder folder;
    // An empty arg means no argument at all rather than one empty string; std::vector{c.arg}
    // deduces a vector of strings.
    const TRunResult run = folder.Run(c.arg.empty() ? std::vector<std::string>{} : std::vector{c.arg}, c.env);
    ASSERT_FALSE(run.TimedOut);
    EXPECT_EQ(run.ExitCode, c.exitCode) << run.Err;
    EXPECT_EQ(run.Out, c.out);
    EXPECT_EQ(run.Boxes(), c.err) << run.Err;
    // A failed start saves nothing.
    EXPECT_EQ(fs::exists(folder.File("Config.ini")), c.exitCode == 0);
}

// In ThreeDevices, entries 0 and 2 match, so argument "1" opens the second match, index 2 in slot
// 5, and "2" finds no third match and exits 1 with no box. With index 0 failing to open, "0"
// passes to index 2; with both failing, or with only other devices, the exit is 1 and silent. Only
// a list with no devices at all shows a box, and "-1" runs even then.
INSTANTIATE_TEST_SUITE_P(
    Cases, Discovery,
    ::testing::Values(
        DiscoveryCase{"second_match_is_index_2", ThreeDevices, "1", 0, BoardCaption(2, 5), ""},
        DiscoveryCase{"first_match_is_index_0", ThreeDevices, "0", 0, BoardCaption(0, 3), ""},
        DiscoveryCase{"failed_open_passes_to_next", With(ThreeDevices, "VIRELM_OPEN_FAIL", "0"), "0", 0,
                      BoardCaption(2, 5), ""},
        DiscoveryCase{"no_third_match", ThreeDevices, "2", 1, "", ""},
        DiscoveryCase{"all_matches_fail_to_open", With(ThreeDevices, "VIRELM_OPEN_FAIL", "0,2"), "", 1, "",
                      ""},
        DiscoveryCase{"only_other_devices", {{"VIRELM_DEVICES", "PCI cccc:0017"}}, "", 1, "", ""},
        DiscoveryCase{
            "no_devices", {{"VIRELM_DEVICES", "none"}}, "", 1, "", "[error] Устройств ВИРЕЛ не найдено.\n"},
        DiscoveryCase{"no_devices_no_board_mode", {{"VIRELM_DEVICES", "none"}}, "-1", 0, NoBoardCaption, ""}),
    [](const ::testing::TestParamInfo<DiscoveryCase>& info) { return std::string(info.param.name); });

} // namespace
