// The FEC-code search in a channel reader: collection to the size asked, the analyser run with
// its argument vector, the report handed to the search window, and what an operator sees when
// the report is missing or the analyser cannot start.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sched.h>

#include "RWThread_DMD.h"
#include "ReaderRig.h"

namespace {

constexpr int Ch = 9;

std::vector<std::string> Lines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

class SearchTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const auto stub = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "stub_analyser";
        std::filesystem::create_symlink(stub, rig.Folder + "Analysis/codeprobe");
        std::filesystem::create_symlink(stub, rig.Folder + "Analysis/muxsift");
        pcm = rig.Folder + "Analysis/Analysis.pcm";
        out = rig.Folder + "Analysis/Out.txt";
        unsetenv("STUB_ANALYSER_MODE");
        reader = std::make_unique<TRWThread_DMD>(Ch, rig.Context());
        reader->Start();
    }
    void TearDown() override {
        TReaderThread* all[] = {reader.get()};
        TReaderThread::TerminateAndWait(all, rig.Invoker);
        unsetenv("STUB_ANALYSER_MODE");
    }
    // A search start as the search buttons make it.
    void StartSearch(uint8_t kind, uint32_t fsize, uint8_t modKind, uint8_t rsize) {
        rig.Board.DMDChannel[Ch].Enable = 1;
        reader->OldDemDec = 6;
        rig.Board.RecFormat[Ch] = kind == 1 ? 3 : 5;
        reader->KillFirstBlock = true;
        reader->Go = false;
        reader->FindKind = kind;
        reader->FSize = fsize;
        reader->RSize = rsize;
        reader->ModKind = modKind;
        reader->GoAnalysis = true;
    }
    // Produces blocks first..last-1, each once the reader has taken the one before.
    void Produce(uint32_t first, uint32_t last) {
        for (uint32_t seq = first; seq < last; ++seq) {
            rig.Produce(Ch, seq);
            ASSERT_TRUE(rig.PumpUntil([&] { return reader->IRQCounter == seq + 1; }));
        }
    }
    bool SearchEnded() {
        return rig.PumpUntil([&] {
            for (const auto& c : rig.Sinks.Calls())
                if (c.what == "Report" || (c.what == "Info" && c.text != "Поиск..."))
                    return true;
            return false;
        });
    }

    TReaderRig rig;
    std::unique_ptr<TRWThread_DMD> reader;
    std::string pcm, out;
};

struct SearchCase {
    const char* name;
    uint8_t kind;
    uint32_t fsize;
    uint8_t modKind, rsize;
    uint32_t keptBlocks; // blocks saved: the collection rounded up to whole blocks
    const char* program;
};

void PrintTo(const SearchCase& c, std::ostream* os) {
    *os << c.name;
}

class SearchRunTest : public SearchTest, public ::testing::WithParamInterface<SearchCase> {};

TEST_P(SearchRunTest, CollectsSavesRunsTheAnalyserAndHandsOverItsReport) {
    const SearchCase& c = GetParam();
    StartSearch(c.kind, c.fsize, c.modKind, c.rsize);
    // Block 0 is dropped, 1..keptBlocks are collected, the next one completes the collection.
    Produce(0, c.keptBlocks + 2);
    ASSERT_TRUE(SearchEnded());

    EXPECT_EQ(ReadAll(pcm), rig.Expected(Ch, 1, c.keptBlocks + 1));
    std::vector<std::string> args =
        c.kind == 1 ? std::vector<std::string>{pcm, std::to_string(c.modKind), out, std::to_string(c.rsize)}
                    : std::vector<std::string>{pcm, out};
    EXPECT_EQ(Lines(rig.Folder + "Analysis/" + c.program + ".args"), args);
    // The analyser runs as an ordinary program, never at the reader's raised priority.
    EXPECT_EQ(Lines(rig.Folder + "Analysis/" + c.program + ".sched"),
              std::vector<std::string>{std::to_string(SCHED_OTHER)});
    const auto calls = rig.Sinks.Calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].what, "Info");
    EXPECT_EQ(calls[0].text, "Поиск...");
    EXPECT_EQ(calls[1].what, "Report");
    EXPECT_EQ(calls[1].text, out);
    EXPECT_EQ(ReadAll(out).size() > 0, true);
    // The channel gets its record format back, its output is switched off, the search ends.
    EXPECT_EQ(rig.Board.RecFormat[Ch], 6);
    EXPECT_EQ(rig.Board.DMDChannel[Ch].Enable, 0);
    EXPECT_FALSE(reader->GoAnalysis);
    EXPECT_TRUE(rig.Messages.texts().empty());
    // The search is over once its report has been handed over.
    EXPECT_TRUE(rig.PumpUntil([&] { return !reader->Analysing; }));
}

INSTANTIATE_TEST_SUITE_P(Kinds, SearchRunTest,
                         ::testing::Values(SearchCase{"QpskShort", 1, 262144, 0, 0, 2, "codeprobe"},
                                           SearchCase{"BpskShort", 1, 524288, 2, 0, 4, "codeprobe"},
                                           SearchCase{"SizeFlag", 1, 262144, 4, 1, 2, "codeprobe"},
                                           // 100000 bytes reached after one block of 131072
                                           SearchCase{"External", 2, 262144, 0, 0, 1, "muxsift"}),
                         [](const auto& info) { return std::string(info.param.name); });

struct ReportCase {
    const char* mode;
    const char* said; // part of the search window's line
};

void PrintTo(const ReportCase& c, std::ostream* os) {
    *os << c.mode;
}

class MissingReportTest : public SearchTest, public ::testing::WithParamInterface<ReportCase> {};

TEST_P(MissingReportTest, IsSaidPlainlyAndAnOldReportIsNeverShown) {
    { std::ofstream(out) << "report of the search before"; }
    setenv("STUB_ANALYSER_MODE", GetParam().mode, 1);
    StartSearch(1, 262144, 0, 0);
    Produce(0, 4);
    ASSERT_TRUE(SearchEnded());
    EXPECT_TRUE(rig.Sinks.Calls("Report").empty());
    const auto info = rig.Sinks.Calls("Info");
    ASSERT_EQ(info.size(), 2u);
    EXPECT_NE(info[1].text.find(GetParam().said), std::string::npos) << info[1].text;
    EXPECT_NE(info[1].text.find(out), std::string::npos) << info[1].text;
}

INSTANTIATE_TEST_SUITE_P(Modes, MissingReportTest,
                         ::testing::Values(ReportCase{"none", "не найден"}, ReportCase{"empty", "пуст"}),
                         [](const auto& info) { return std::string(info.param.mode); });

TEST_F(SearchTest, AnalyserThatCannotStartShowsTheSystemTextAndNoStaleReport) {
    std::filesystem::remove(rig.Folder + "Analysis/codeprobe");
    { std::ofstream(out) << "report of the search before"; }
    StartSearch(1, 262144, 0, 0);
    Produce(0, 4);
    ASSERT_TRUE(SearchEnded());
    const auto boxes = rig.Messages.messages();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].kind, platform::MessageKind::Error);
    // What failed and the analyser's file, then the system's text.
    const std::string head = "Не удалось запустить анализатор " + rig.Folder + "Analysis/codeprobe: ";
    EXPECT_EQ(boxes[0].text.rfind(head, 0), 0u) << boxes[0].text;
    EXPECT_GT(boxes[0].text.size(), head.size()) << boxes[0].text;
    EXPECT_TRUE(rig.Sinks.Calls("Report").empty());
    EXPECT_FALSE(std::filesystem::exists(out));
}

TEST_F(SearchTest, CloseDuringCollectionRunsNoAnalyserAndRestoresTheChannel) {
    StartSearch(1, 262144, 0, 0);
    // Block 1 collected: the reader has finished with it once it has taken block 2 (taking a
    // block is all Produce waits for).
    Produce(0, 3);
    // "Закрыть" of the search window.
    reader->GoAnalysis = false;
    reader->StopRecord();
    EXPECT_EQ(rig.Board.RecFormat[Ch], 6);
    EXPECT_EQ(rig.Board.DMDChannel[Ch].Enable, 0);
    Produce(3, 6);
    rig.Invoker.waitAndServe(std::chrono::milliseconds(50));
    EXPECT_TRUE(rig.Sinks.Calls().empty());
    EXPECT_FALSE(std::filesystem::exists(pcm));
    // The next search starts from an empty collection.
    StartSearch(1, 262144, 0, 0);
    Produce(6, 10);
    ASSERT_TRUE(SearchEnded());
    EXPECT_EQ(ReadAll(pcm), rig.Expected(Ch, 7, 9));
}

TEST_F(SearchTest, ShutdownEndsARunningAnalyser) {
    setenv("STUB_ANALYSER_MODE", "hang", 1);
    StartSearch(2, 262144, 0, 0);
    Produce(0, 3);
    const std::string args = rig.Folder + "Analysis/muxsift.args";
    ASSERT_TRUE(rig.PumpUntil([&] { return std::filesystem::exists(args); }));
    // While its analyser runs the search still counts, also after the collection has ended.
    EXPECT_TRUE(reader->Analysing);
    EXPECT_FALSE(reader->GoAnalysis);
    TReaderThread* all[] = {reader.get()};
    TReaderThread::TerminateAndWait(all, rig.Invoker); // returns although the analyser would run 60 s
    EXPECT_TRUE(reader->Finished());
    EXPECT_FALSE(reader->Analysing);
    EXPECT_TRUE(rig.Sinks.Calls("Report").empty());
}

} // namespace
