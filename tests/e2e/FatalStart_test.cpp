// Fatal start failures of the program: firmware missing or refused by the driver.
#include "ProgramFolder.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

bool Logged(const std::vector<std::string>& log, const std::string& prefix) {
    return std::any_of(log.begin(), log.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
}

// Position of the first line starting with prefix, or the log's size.
size_t Position(const std::vector<std::string>& log, const std::string& prefix) {
    return std::find_if(log.begin(), log.end(),
                        [&](const std::string& l) { return l.rfind(prefix, 0) == 0; }) -
           log.begin();
}

struct FatalCase {
    const char* name;
    std::string missingFile; // below Firmware/
    std::string fail;        // VIRELM_FAIL
    std::string box;         // the error box's text, or its file name for a missing file
};

void PrintTo(const FatalCase& c, std::ostream* os) {
    *os << c.name;
}

class FatalStart : public ::testing::TestWithParam<FatalCase> {};

TEST_P(FatalStart, ExitCodeOneDeviceReleasedNothingSaved) {
    const FatalCase& c = GetParam();
    TProgramFolder folder(c.missingFile.empty());
    if (!c.missingFile.empty()) {
        fs::copy(BuiltProgramFolder() / "Firmware", folder.File("Firmware"), fs::copy_options::recursive);
        ASSERT_TRUE(fs::remove(folder.File("Firmware/" + c.missingFile)));
    }
    std::map<std::string, std::string> env;
    if (!c.fail.empty())
        env["VIRELM_FAIL"] = c.fail;
    const TRunResult run = folder.Run({}, env);
    ASSERT_FALSE(run.TimedOut);
    EXPECT_EQ(run.ExitCode, 1) << run.Err;
    EXPECT_EQ(run.Out, ""); // the main window never got to its caption
    if (c.missingFile.empty()) {
        EXPECT_EQ(run.Boxes(), "[error] " + c.box + "\n");
    } else {
        EXPECT_EQ(run.Boxes(), "[error] Файл " + folder.File("Firmware/" + c.missingFile).string() +
                                   " не найден! Для корректной работы программы необходимо наличие данного "
                                   "файла!\n");
    }
    EXPECT_FALSE(fs::exists(folder.File("Config.ini")));
    const std::vector<std::string> log = folder.CallLog();
    EXPECT_TRUE(Logged(log, "CreateDeviceInstance dev=0"));
    EXPECT_TRUE(Logged(log, "ReleaseDeviceInstance dev=0"));
    EXPECT_FALSE(Logged(log, "MasterStart"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FatalStart,
    ::testing::Values(
        FatalCase{"load_image_missing", "FPGA/M/LOAD_RAM.BIT", "", ""},
        FatalCase{"demod_image_missing", "FPGA/M/DEM_M.BIT", "", ""},
        FatalCase{"fpga_load_refused", "", "FPGALoad:7:Ошибка загрузки ПЛИС", "Ошибка загрузки ПЛИС"},
        FatalCase{"ram_load_refused", "", "RAMLoad:7:Ошибка загрузки ОЗУ", "Ошибка загрузки ОЗУ"}),
    [](const ::testing::TestParamInfo<FatalCase>& info) { return std::string(info.param.name); });

// A normal run stops DMA and releases the device after the readers, at the close.
TEST(Program, CloseStopsDmaThenReleasesDevice) {
    TProgramFolder folder;
    const TRunResult run = folder.Run({});
    ASSERT_FALSE(run.TimedOut);
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    const std::vector<std::string> log = folder.CallLog();
    ASSERT_FALSE(log.empty());
    const size_t start = Position(log, "MasterStart");
    const size_t stop = Position(log, "MasterStop");
    const size_t release = Position(log, "ReleaseDeviceInstance");
    EXPECT_LT(start, log.size());
    EXPECT_LT(release, log.size());
    EXPECT_LT(stop, release);
    EXPECT_EQ(release, log.size() - 1); // the last driver call
}

// The test close falls due while the start-up's error box is still open (a real box, not the
// stderr stand-in): the box is answered first and the start-up ends as the fatal failure it is,
// instead of the shutdown freeing the board object under the waiting start-up.
TEST(Program, TestCloseDuringStartupBoxAnswersTheBoxFirst) {
    TProgramFolder folder(false);
    const TRunResult run = folder.Run({}, {{"VIRELM_TEST_MESSAGES", ""}}, 300);
    ASSERT_FALSE(run.TimedOut);
    EXPECT_EQ(run.ExitCode, 1) << run.Err;
    EXPECT_EQ(run.Out, ""); // the main window never got to its caption
    const std::vector<std::string> log = folder.CallLog();
    EXPECT_TRUE(Logged(log, "ReleaseDeviceInstance dev=0"));
    EXPECT_FALSE(Logged(log, "MasterStart"));
}

} // namespace
