// Loader of the demultiplexer stage against the simulated board: the index/value pairs of each
// level kind, the mask streaming, the non-standard frame with the frame tool's stand-in (its
// argument vector, a missing tool, a failed run, a run that never ends) and the table streamed
// only after a good run.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "../ui/ScopedEnv.h"
#include "BoardRig.h"
#include "CaseName.h"
#include "DMXLoader.h"

namespace board_test {
namespace {

namespace fs = std::filesystem;
using Words = std::vector<std::pair<std::uint32_t, std::uint32_t>>;

// Index/value pairs as the register writes they make: (652, index), (653, value).
Words Pairs(const Words& pairs) {
    Words out;
    for (const auto& [index, value] : pairs) {
        out.emplace_back(652, index);
        out.emplace_back(653, value);
    }
    return out;
}
Words Join(Words a, const Words& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
// The data-register writes of a stream of values.
Words Data(const std::vector<std::uint32_t>& values) {
    Words out;
    for (std::uint32_t v : values)
        out.emplace_back(653, v);
    return out;
}

class DMXLoad : public BoardRig {
  protected:
    void SetUp() override {
        BoardRig::SetUp();
        Board.emplace(0);
        SimBoardControl::ClearLogs();
    }
    void TearDown() override {
        Board.reset();
        BoardRig::TearDown();
    }

    // LoadDMX with the report paths recorded.
    bool Load(const TDMX& dmx, std::chrono::milliseconds timeout = FrameToolTimeout) {
        return LoadDMX(
            *Board, dmx, Root, [this](const std::string& path) { Reports.push_back(path); }, timeout);
    }
    std::string Path(const std::string& relative) const { return (Dir / relative).string(); }

    std::optional<TVirelHWClass> Board;
    std::vector<std::string> Reports;
};

TDMX With(TDopLevel dop) {
    TDMX d;
    d.DMXON = true;
    d.DopLevel = dop;
    d.DopLevel.ON_OFF = true;
    return d;
}
TDopLevel Dop(std::uint8_t kind, std::uint8_t inversion) {
    TDopLevel d;
    d.Kind = kind;
    d.Inversion = inversion;
    d.IBSPeriod = 512;
    d.IBSKadr = 256;
    d.EDMACPeriod = 1008;
    d.K2944SKadr = 2;
    d.K2944Kadr = 64;
    return d;
}
TDMX Second(std::uint8_t kind, std::uint8_t thread, std::uint8_t inversion) {
    TDMX d;
    d.DMXON = true;
    d.SecondLevel = {true, kind, thread, inversion};
    return d;
}
TDMX First(std::uint8_t kind, std::uint8_t inversion) {
    TDMX d;
    d.DMXON = true;
    d.FirstLevel = {true, kind, inversion};
    return d;
}

struct WriteCase {
    const char* name;
    TDMX dmx;
    Words writes;
};

class DMXWrites : public DMXLoad, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(DMXWrites, PairsInOrder) {
    const WriteCase& c = GetParam();
    EXPECT_TRUE(Load(c.dmx));
    EXPECT_EQ(Writes(), c.writes);
    EXPECT_TRUE(Messages.texts().empty());
    EXPECT_TRUE(Reports.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Levels, DMXWrites,
    ::testing::Values(
        // IBS: parameters first, then the control value 1 ^ 128 (inverted) ^ 64 (descrambler).
        WriteCase{"ibs_512_256_descrambler_inverted",
                  [] {
                      TDopLevel d = Dop(0, 1);
                      d.IBSDecrmb = 1;
                      return With(d);
                  }(),
                  Pairs({{4, 511}, {5, 1}, {6, 255}, {2, 193}})},
        WriteCase{"ibs_48_8_plain",
                  [] {
                      TDopLevel d = Dop(0, 0);
                      d.IBSPeriod = 48;
                      d.IBSKadr = 8;
                      return With(d);
                  }(),
                  Pairs({{4, 47}, {5, 0}, {6, 7}, {2, 1}})},
        // The period less one goes out whole, not cut to 8 bits.
        WriteCase{"ibs_65535",
                  [] {
                      TDopLevel d = Dop(0, 0);
                      d.IBSPeriod = 65535;
                      return With(d);
                  }(),
                  Pairs({{4, 65534}, {5, 255}, {6, 255}, {2, 1}})},
        WriteCase{"idr_8448",
                  [] {
                      TDopLevel d = Dop(1, 0);
                      d.IDRSpeed = 3;
                      return With(d);
                  }(),
                  Pairs({{2, 2}, {4, 3}})},
        WriteCase{"idr_1544_inverted", With(Dop(1, 1)), Pairs({{2, 130}, {4, 0}})},
        WriteCase{"edmac_65535_inverted",
                  [] {
                      TDopLevel d = Dop(2, 1);
                      d.EDMACPeriod = 65535;
                      return With(d);
                  }(),
                  Pairs({{2, 131}, {4, 65534}, {5, 255}})},
        WriteCase{"edmac_1008", With(Dop(2, 0)), Pairs({{2, 3}, {4, 1007}, {5, 3}})},
        // K2944: the superframe and the frame themselves, not less one.
        WriteCase{"k2944_2_64_inverted", With(Dop(3, 1)), Pairs({{2, 132}, {4, 2}, {6, 64}})},
        WriteCase{"k2944_256_8",
                  [] {
                      TDopLevel d = Dop(3, 0);
                      d.K2944SKadr = 256;
                      d.K2944Kadr = 8;
                      return With(d);
                  }(),
                  Pairs({{2, 4}, {4, 256}, {6, 8}})},
        WriteCase{"k128", With(Dop(4, 0)), Pairs({{2, 5}})},
        WriteCase{"k128_inverted_descrambler_ignored",
                  [] {
                      TDopLevel d = Dop(4, 1);
                      d.IBSDecrmb = 1;
                      return With(d);
                  }(),
                  Pairs({{2, 133}})},
        WriteCase{"second_g747b_inverted_thread4", Second(4, 3, 1), Pairs({{8, 133}, {9, 3}})},
        WriteCase{"second_g742_thread1", Second(0, 0, 0), Pairs({{8, 1}, {9, 0}})},
        WriteCase{"first_g732_16", First(0, 0), Pairs({{10, 1}})},
        WriteCase{"first_g733_24_inverted", First(3, 1), Pairs({{10, 132}})},
        // Three levels: additional, second, first in that order; the levels that are off are not
        // touched.
        WriteCase{"dop_second_first_in_order",
                  [] {
                      TDMX d = With(Dop(4, 0));
                      d.SecondLevel = {true, 2, 1, 0};
                      d.FirstLevel = {true, 1, 0};
                      return d;
                  }(),
                  Pairs({{2, 5}, {8, 3}, {9, 1}, {10, 2}})},
        // The stage off: nothing at all, whatever the levels say.
        WriteCase{"stage_off",
                  [] {
                      TDMX d = With(Dop(0, 1));
                      d.DMXON = false;
                      d.SecondLevel = {true, 4, 3, 1};
                      d.FirstLevel = {true, 3, 1};
                      d.Demux = {true, 1, 1, "/nonexistent/mask.txt"};
                      d.NS = {true, 1, 1, "/nonexistent/frame.txt"};
                      return d;
                  }(),
                  {}},
        // The stage on but every level off: nothing either.
        WriteCase{"all_levels_off",
                  [] {
                      TDMX d;
                      d.DMXON = true;
                      return d;
                  }(),
                  {}}),
    [](const auto& info) { return std::string(info.param.name); });

// A writer called for a level that is off writes 0 to the level's control index and nothing else.
TEST_F(DMXLoad, WriterOfALevelThatIsOffWritesZeroControl) {
    TDMX d = With(Dop(0, 1));
    d.DopLevel.ON_OFF = false;
    d.SecondLevel = {false, 4, 3, 1};
    d.FirstLevel = {false, 3, 1};
    d.Demux = {false, 1, 1, Path("mask.txt")};
    d.NS = {false, 1, 1, Path("frame.txt")};
    WriteFile("mask.txt", ".#");
    WriteFile("frame.txt", "frame");
    const std::pair<const char*, std::function<void()>> writers[] = {
        {"dop", [&] { LoadDopLevel(*Board, d.DopLevel); }},
        {"second", [&] { LoadSecondLevel(*Board, d.SecondLevel); }},
        {"first", [&] { LoadFirstLevel(*Board, d.FirstLevel); }},
        {"demux", [&] { EXPECT_TRUE(LoadDemux(*Board, d.Demux)); }},
        {"ns", [&] { EXPECT_TRUE(LoadNS(*Board, d.NS, Root, {})); }},
    };
    const std::uint32_t controls[] = {2, 8, 10, 14, 15};
    for (std::size_t i = 0; i < std::size(writers); ++i) {
        SCOPED_TRACE(writers[i].first);
        SimBoardControl::ClearLogs();
        writers[i].second();
        EXPECT_EQ(Writes(), Pairs({{controls[i], 0}}));
    }
    EXPECT_TRUE(Messages.texts().empty());
}

TDMX Demux(std::uint8_t whereOn, std::uint8_t sync, const std::string& mask) {
    TDMX d;
    d.DMXON = true;
    d.Demux = {true, whereOn, sync, mask};
    return d;
}

// After the first level with superframe sync: 14 gets 2, then 2 ^ 16 = 18. The mask streams '.'
// as 0 and '#' as 1 and skips the line break.
TEST_F(DMXLoad, DemuxAfterFirstLevelSuperframeStreamsMask) {
    WriteFile("Firmware/DMX/mask.txt", ".#.#\r\n##..");
    EXPECT_TRUE(Load(Demux(1, 1, Path("Firmware/DMX/mask.txt"))));
    const Words expected =
        Join(Join(Pairs({{14, 2}, {14, 18}, {12, 0}}), {{652, 13}}), Data({0, 1, 0, 1, 1, 1, 0, 0}));
    EXPECT_EQ(Writes(), expected);
    EXPECT_TRUE(Messages.texts().empty());
}

// After the additional level with frame sync: one control write; every byte other than '.' and
// '#' is skipped, a UTF-8 letter and a NUL included.
TEST_F(DMXLoad, DemuxAfterAdditionalLevelSkipsOtherBytes) {
    WriteFile("mask.txt", std::string("# .\tЖ\0#x..", 12));
    EXPECT_TRUE(Load(Demux(0, 0, Path("mask.txt"))));
    const Words expected = Join(Join(Pairs({{14, 1}, {12, 0}}), {{652, 13}}), Data({1, 0, 1, 0, 0}));
    EXPECT_EQ(Writes(), expected);
}

// A missing mask file (also an empty name or a folder): the control and the mask start are
// written, the message shown, nothing streamed, the next level still written.
TEST_F(DMXLoad, MissingMaskReportedNothingStreamed) {
    fs::create_directories(Dir / "folder");
    for (const std::string& mask : {Path("absent.txt"), std::string(), Path("folder")}) {
        SCOPED_TRACE(mask);
        SimBoardControl::ClearLogs();
        Messages.clear();
        TDMX d = Demux(1, 0, mask);
        d.FirstLevel = {true, 0, 0};
        d.NS = {false, 0, 0, ""};
        EXPECT_FALSE(Load(d));
        EXPECT_EQ(Writes(), Join(Join(Pairs({{10, 1}, {14, 2}, {12, 0}}), {{652, 13}}), {}));
        const auto messages = Messages.messages();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].kind, platform::MessageKind::Error);
        EXPECT_EQ(messages[0].text,
                  "Имя файла, указанное в параметре \"Маска\" установок демультиплексора неверно "
                  "или файл не существует!");
    }
}

// A mask file of the size limit is streamed; one byte more is refused and streams nothing.
TEST_F(DMXLoad, MaskFileSizeLimit) {
    std::string mask(1048576, ' ');
    mask.back() = '#';
    WriteFile("mask.txt", mask);
    const Words start = Join(Pairs({{14, 1}, {12, 0}}), {{652, 13}});
    EXPECT_TRUE(Load(Demux(0, 0, Path("mask.txt"))));
    EXPECT_EQ(Writes(), Join(start, Data({1})));
    EXPECT_TRUE(Messages.texts().empty());

    WriteFile("mask.txt", mask + "#");
    SimBoardControl::ClearLogs();
    EXPECT_FALSE(Load(Demux(0, 0, Path("mask.txt"))));
    EXPECT_EQ(Writes(), start);
    EXPECT_EQ(Messages.texts(), std::vector<std::string>{"Файл маски демультиплексора " + Path("mask.txt") +
                                                         " больше 1048576 байт! Маска не загружена."});
}

// Non-standard frame with the frame tool's stand-in -------------------------------------------------

// Processes whose parent is this process: running children and ended ones not yet reaped.
std::vector<int> ChildProcesses() {
    std::vector<int> children;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::ifstream in(entry.path() / "stat");
        std::string stat;
        std::getline(in, stat);
        const std::size_t end = stat.rfind(')'); // the command name may hold blanks and brackets
        if (end == std::string::npos)
            continue;
        std::istringstream rest(stat.substr(end + 1));
        char state = 0;
        int parent = 0;
        if (rest >> state >> parent && parent == static_cast<int>(getpid()))
            children.push_back(std::stoi(name));
    }
    return children;
}

std::size_t ThreadCount() {
    return static_cast<std::size_t>(
        std::distance(fs::directory_iterator("/proc/self/task"), fs::directory_iterator()));
}

const std::string Tool = "Firmware/DMX/framewalk";
const std::string Table = "Firmware/DMX/Thread.bit";
const std::string Report = "Firmware/DMX/Rep.txt";

class DMXFrameTool : public DMXLoad {
  protected:
    void SetUp() override {
        DMXLoad::SetUp();
        // A description path with a blank and Cyrillic letters: it must reach the tool verbatim.
        Descript = Path("описание кадра.txt");
        WriteFile("описание кадра.txt", "frame description");
        fs::create_directories(Dir / "Firmware/DMX");
    }
    // The stand-in as the frame tool of the program folder Folder.
    void InstallTool(const fs::path& Folder) {
        const fs::path stub = fs::read_symlink("/proc/self/exe").parent_path() / "stub_framewalk";
        ASSERT_TRUE(fs::exists(stub)) << stub;
        fs::create_directories((Folder / Tool).parent_path());
        fs::copy_file(stub, Folder / Tool, fs::copy_options::overwrite_existing);
    }
    void InstallTool() { InstallTool(Dir); }
    TDMX NS(std::uint8_t whereOn = 0, std::uint8_t inversion = 1) const {
        TDMX d;
        d.DMXON = true;
        d.NS = {true, whereOn, inversion, Descript};
        return d;
    }
    std::vector<std::string> ToolArgs() const { return ToolArgs(Dir); }
    std::vector<std::string> ToolArgs(const fs::path& Folder) const {
        std::ifstream in(Folder / (Tool + ".args"));
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
    std::string Descript;
};

// A good run: the tool gets (description, table, report) as separate arguments, its report is
// shown, and its table follows the control value: (0, 0), index 1, every byte.
TEST_F(DMXFrameTool, GoodRunStreamsTableAndShowsReport) {
    InstallTool();
    TScopedEnv mode("STUB_FRAMEWALK_MODE", "ok");
    TScopedEnv table("STUB_FRAMEWALK_TABLE", "00ff1a807f");
    const std::size_t threads = ThreadCount();
    EXPECT_TRUE(Load(NS(0, 1)));
    // The tool is reaped and the watchdog, which would sleep out the whole time-out, is gone.
    EXPECT_TRUE(ChildProcesses().empty());
    EXPECT_EQ(ThreadCount(), threads);
    EXPECT_EQ(ToolArgs(), (std::vector<std::string>{Descript, Root + Table, Root + Report}));
    EXPECT_EQ(Reports, std::vector<std::string>{Root + Report});
    EXPECT_TRUE(fs::exists(Root + Report));
    const Words expected =
        Join(Join(Pairs({{15, 129}, {0, 0}}), {{652, 1}}), Data({0x00, 0xff, 0x1a, 0x80, 0x7f}));
    EXPECT_EQ(Writes(), expected);
    EXPECT_TRUE(Messages.texts().empty());
}

// Control value of the non-standard level: WhereOn + 1, bit 7 when inverted.
TEST_F(DMXFrameTool, ControlValueAfterFirstLevelNotInverted) {
    InstallTool();
    TScopedEnv mode("STUB_FRAMEWALK_MODE", "ok");
    TScopedEnv table("STUB_FRAMEWALK_TABLE", "");
    EXPECT_TRUE(Load(NS(1, 0)));
    EXPECT_EQ(Writes(), Join(Pairs({{15, 2}, {0, 0}}), {{652, 1}}));
}

// A missing tool is reported with its path; a table left by an earlier run is not streamed.
TEST_F(DMXFrameTool, MissingToolReportedStaleTableNotStreamed) {
    WriteFile(Table, "\x01\x02\x03");
    EXPECT_FALSE(Load(NS()));
    EXPECT_EQ(Messages.texts(), std::vector<std::string>{"Файл " + Root + Tool + "не найден!!!"});
    EXPECT_EQ(Writes(), Pairs({{15, 129}}));
    EXPECT_TRUE(Reports.empty());
}

// A missing description: reported, the tool not run, no table streamed.
TEST_F(DMXFrameTool, MissingDescriptionReported) {
    InstallTool();
    WriteFile(Table, "\x01\x02\x03");
    TDMX d = NS();
    d.NS.Descript = Path("absent.txt");
    EXPECT_FALSE(Load(d));
    EXPECT_EQ(Messages.texts(),
              std::vector<std::string>{"Имя файла, указанное в параметре \"Описание\" установок "
                                       "демультиплексора неверно или файл не существует!"});
    EXPECT_FALSE(fs::exists(Dir / (Tool + ".args")));
    EXPECT_EQ(Writes(), Pairs({{15, 129}}));
    EXPECT_TRUE(Reports.empty());
}

// A tool that ends with an error: its report is shown, the failure reported, and the table it
// wrote is not streamed.
TEST_F(DMXFrameTool, FailedRunStreamsNothing) {
    InstallTool();
    TScopedEnv mode("STUB_FRAMEWALK_MODE", "fail");
    TScopedEnv table("STUB_FRAMEWALK_TABLE", "0102");
    EXPECT_FALSE(Load(NS()));
    EXPECT_EQ(Reports, std::vector<std::string>{Root + Report});
    EXPECT_EQ(Writes(), Pairs({{15, 129}}));
    const auto texts = Messages.texts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_NE(texts[0].find("(код 3)"), std::string::npos) << texts[0];
}

// A run that writes no table: the one of an earlier run is gone, not streamed.
TEST_F(DMXFrameTool, RunWithoutTableDoesNotStreamEarlierTable) {
    InstallTool();
    WriteFile(Table, "\x01\x02\x03");
    TScopedEnv mode("STUB_FRAMEWALK_MODE", "notable");
    EXPECT_FALSE(Load(NS()));
    EXPECT_FALSE(fs::exists(Dir / Table));
    EXPECT_EQ(Writes(), Pairs({{15, 129}}));
    EXPECT_EQ(Reports, std::vector<std::string>{Root + Report});
    EXPECT_EQ(Messages.count(), 1u);
}

// A run without a report: the report's path is handed on all the same (the window says it is
// missing) and an earlier report is not passed off as this run's.
TEST_F(DMXFrameTool, RunWithoutReportLeavesNoEarlierReport) {
    InstallTool();
    WriteFile(Report, "old report");
    TScopedEnv mode("STUB_FRAMEWALK_MODE", "noreport");
    TScopedEnv table("STUB_FRAMEWALK_TABLE", "05");
    EXPECT_TRUE(Load(NS()));
    EXPECT_EQ(Reports, std::vector<std::string>{Root + Report});
    EXPECT_FALSE(fs::exists(Dir / Report));
    EXPECT_EQ(Writes(), Join(Join(Pairs({{15, 129}, {0, 0}}), {{652, 1}}), Data({5})));
}

// A tool that never ends is stopped at the time-out and the time-out is reported; nothing is
// streamed and no report shown.
TEST_F(DMXFrameTool, HangingToolStoppedAtTimeout) {
    InstallTool();
    TScopedEnv mode("STUB_FRAMEWALK_MODE", "hang");
    ASSERT_TRUE(ChildProcesses().empty());
    const std::size_t threads = ThreadCount();
    EXPECT_FALSE(Load(NS(), std::chrono::milliseconds(300)));
    // The tool is killed and reaped, the watchdog gone.
    EXPECT_TRUE(ChildProcesses().empty());
    EXPECT_EQ(ThreadCount(), threads);
    const auto texts = Messages.texts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_NE(texts[0].find("не завершила работу за отведённое время"), std::string::npos) << texts[0];
    EXPECT_EQ(Writes(), Pairs({{15, 129}}));
    EXPECT_TRUE(Reports.empty());
}

// A table longer than the size limit is refused and streams nothing.
TEST_F(DMXFrameTool, TableOverSizeLimitNotStreamed) {
    InstallTool();
    TScopedEnv mode("STUB_FRAMEWALK_MODE", "ok");
    TScopedEnv size("STUB_FRAMEWALK_TABLE_SIZE", "1048577");
    EXPECT_FALSE(Load(NS()));
    EXPECT_EQ(Writes(), Pairs({{15, 129}}));
    EXPECT_EQ(Reports, std::vector<std::string>{Root + Report});
    EXPECT_EQ(Messages.texts(), std::vector<std::string>{"Таблица нестандартного кадра " + Root + Table +
                                                         " больше 1048576 байт! Таблица не загружена."});
}

// A program folder with a blank and Cyrillic letters: the tool is found and run there, and each
// path reaches it whole as one argument.
TEST_F(DMXFrameTool, ProgramFolderWithBlankAndCyrillic) {
    const fs::path folder = Dir / "Программа VIREL M";
    InstallTool(folder);
    const std::string root = folder.string() + "/";
    TScopedEnv mode("STUB_FRAMEWALK_MODE", "ok");
    TScopedEnv table("STUB_FRAMEWALK_TABLE", "3c");
    EXPECT_TRUE(LoadDMX(*Board, NS(), root, [this](const std::string& path) { Reports.push_back(path); }));
    EXPECT_EQ(ToolArgs(folder), (std::vector<std::string>{Descript, root + Table, root + Report}));
    EXPECT_EQ(Reports, std::vector<std::string>{root + Report});
    EXPECT_EQ(Writes(), Join(Join(Pairs({{15, 129}, {0, 0}}), {{652, 1}}), Data({0x3c})));
    EXPECT_TRUE(Messages.texts().empty());
}

// A tool that cannot be started (not executable): the system's text, nothing streamed.
TEST_F(DMXFrameTool, ToolThatCannotStartReported) {
    InstallTool();
    fs::permissions(Dir / Tool, fs::perms::owner_read | fs::perms::owner_write);
    WriteFile(Table, "\x01");
    EXPECT_FALSE(Load(NS()));
    ASSERT_EQ(Messages.count(), 1u);
    // What failed and the tool's file, then the system's text.
    const std::string text = Messages.texts()[0];
    EXPECT_EQ(text.rfind("Не удалось запустить ", 0), 0u) << text;
    EXPECT_NE(text.find(Tool + ": "), std::string::npos) << text;
    EXPECT_EQ(Writes(), Pairs({{15, 129}}));
    EXPECT_TRUE(Reports.empty());
}

// All five levels: additional, second, first, demultiplexer (with its mask), non-standard (with
// its table), in this order.
TEST_F(DMXFrameTool, AllFiveLevelsInOrder) {
    InstallTool();
    TScopedEnv mode("STUB_FRAMEWALK_MODE", "ok");
    TScopedEnv table("STUB_FRAMEWALK_TABLE", "aa");
    WriteFile("mask.txt", "#.");
    TDMX d = NS(1, 0);
    d.DopLevel = Dop(2, 0);
    d.DopLevel.ON_OFF = true;
    d.SecondLevel = {true, 3, 2, 1};
    d.FirstLevel = {true, 2, 0};
    d.Demux = {true, 0, 1, Path("mask.txt")};
    EXPECT_TRUE(Load(d));
    Words expected =
        Pairs({{2, 3}, {4, 1007}, {5, 3}, {8, 132}, {9, 2}, {10, 3}, {14, 1}, {14, 17}, {12, 0}});
    expected = Join(Join(expected, {{652, 13}}), Data({1, 0}));
    expected = Join(Join(Join(expected, Pairs({{15, 2}, {0, 0}})), {{652, 1}}), Data({0xaa}));
    EXPECT_EQ(Writes(), expected);
    EXPECT_TRUE(Messages.texts().empty());
}

} // namespace
} // namespace board_test
