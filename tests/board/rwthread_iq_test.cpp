// The IQ reader: blocks go to the visible displays in the system's order, every block from the
// first is recorded while Go is set, the size cell follows the file, and a stopped recording is
// closed and the IQ stream switched off.
#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>

#include "RWThread_IQ.h"
#include "ReaderRig.h"

namespace {

constexpr int IQ = 16;

class IqReaderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        reader = std::make_unique<TRWThread_IQ>(16, rig.Context());
        reader->Start();
        path = rig.Folder + "adc_CH3";
    }
    void TearDown() override {
        TReaderThread* all[] = {reader.get()};
        TReaderThread::TerminateAndWait(all, rig.Invoker);
    }
    // Produces block `seq` and serves the reader until it has taken it and `done` holds.
    void Step(uint32_t seq, const std::function<bool()>& done) {
        rig.Produce(IQ, seq);
        ASSERT_TRUE(rig.PumpUntil([&] { return reader->IRQCounter == seq + 1 && done(); })) << seq;
    }

    std::string LastSizeShown() const {
        const auto sizes = rig.Sinks.Calls("RecSizeIQ");
        return sizes.empty() ? std::string() : sizes.back().text;
    }

    TReaderRig rig{4096};
    std::unique_ptr<TRWThread_IQ> reader;
    std::string path;
};

struct HandOverCase {
    const char* name;
    uint32_t visible;
    bool panoramaGo, panoramaGoP;
    std::vector<std::string> calls;
};

void PrintTo(const HandOverCase& c, std::ostream* os) {
    *os << c.name;
}

class IqHandOverTest : public IqReaderTest, public ::testing::WithParamInterface<HandOverCase> {};

TEST_P(IqHandOverTest, VisibleDisplaysGetTheBlockInOrder) {
    const HandOverCase& c = GetParam();
    rig.Board.CurrentChannel = 3;
    rig.Board.MCClockFreq[3] = 1234.567;
    // Block 0: the loop runs (it clears the panorama flags when it starts).
    Step(0, [] { return true; });
    rig.Sinks.visible = c.visible;
    reader->PanoramaGo = c.panoramaGo;
    reader->PanoramaGoP = c.panoramaGoP;
    rig.Sinks.Clear();
    // Block 1 lies in ring slot 1 (descriptor 65); block 2 shows that block 1 got nothing more.
    Step(1, [&] { return rig.Sinks.Calls().size() >= c.calls.size(); });
    Step(2, [&] { return rig.Sinks.Calls().size() >= 2 * c.calls.size(); });
    const auto calls = rig.Sinks.Calls();
    ASSERT_EQ(calls.size(), 2 * c.calls.size());
    for (size_t i = 0; i < c.calls.size(); ++i) {
        EXPECT_EQ(calls[i].what, c.calls[i]);
        EXPECT_EQ(calls[i].data, rig.Table[65].Data);
        EXPECT_EQ(calls[i].bytes, 4096u);
        if (calls[i].what == "PanoramaFine" || calls[i].what == "Spectr") {
            EXPECT_EQ(calls[i].fdis, static_cast<float>(2 * 1234.567));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Displays, IqHandOverTest,
    ::testing::Values(
        HandOverCase{"AllShownAllFlags",
                     dbVectDiag | dbPanorama | dbSpectr | dbHistogramm,
                     true,
                     true,
                     {"VectDiag", "Panorama", "PanoramaFine", "Spectr", "Histogram"}},
        HandOverCase{"NoneShown", 0, true, true, {}},
        HandOverCase{"PanoramaWithoutFlags", dbPanorama, false, false, {}},
        HandOverCase{"PanoramaFineOnly", dbPanorama, false, true, {"PanoramaFine"}},
        HandOverCase{"FlagsButPanoramaHidden", dbSpectr, true, true, {"Spectr"}},
        HandOverCase{
            "HistogramAndVector", dbHistogramm | dbVectDiag, false, false, {"VectDiag", "Histogram"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(IqReaderTest, RecordsEveryBlockFromTheFirstAndShowsTheSizeInTheChannelsRow) {
    reader->FileName = path;
    reader->ChCur = 2;
    reader->Go = true;
    for (uint32_t seq = 0; seq < 6; ++seq) // slots 0,1,2,3,0,1
        Step(seq, [&] { return LastSizeShown() == std::to_string(4 * (seq + 1)) + " кБ"; });
    // The size after the writes so far; sizes in between may be skipped, never shown out of order.
    const auto sizes = rig.Sinks.Calls("RecSizeIQ");
    for (size_t i = 0; i < sizes.size(); ++i) {
        EXPECT_EQ(sizes[i].row, 2);
        if (i > 0) {
            EXPECT_LT(std::stoi(sizes[i - 1].text), std::stoi(sizes[i].text));
        }
    }
    EXPECT_EQ(ReadAll(path), rig.Expected(IQ, 0, 6));
}

TEST_F(IqReaderTest, StoppedRecordingIsClosedAndTheIqStreamSwitchedOffWithoutAnotherBlock) {
    reader->FileName = path;
    reader->Go = true;
    Step(0, [&] { return OpenCount(path) == 1; });
    rig.Board.IQChannel.Master = 1;
    reader->Go = false; // "Стоп"
    ASSERT_TRUE(rig.PumpUntil([&] { return OpenCount(path) == 0 && rig.Board.IQChannel.Master == 0; }));
    // Go again: a new recording empties the file first.
    rig.Sinks.Clear();
    reader->Go = true;
    Step(1, [&] { return LastSizeShown() == "4 кБ"; });
    EXPECT_EQ(ReadAll(path), rig.Expected(IQ, 1, 2));
}

TEST_F(IqReaderTest, CounterResetOfADmaRestartStartsAgainAtSlotZero) {
    reader->FileName = path;
    reader->Go = true;
    Step(0, [&] { return LastSizeShown() == "4 кБ"; });
    Step(1, [&] { return LastSizeShown() == "8 кБ"; });
    reader->IRQCounter = 0;
    rig.Produce(IQ, 0);
    ASSERT_TRUE(rig.PumpUntil([&] { return LastSizeShown() == "12 кБ"; }));
    reader->Go = false;
    ASSERT_TRUE(rig.PumpUntil([&] { return OpenCount(path) == 0; }));
    auto expected = rig.Expected(IQ, 0, 2);
    const auto after = rig.Expected(IQ, 0, 1);
    expected.insert(expected.end(), after.begin(), after.end());
    EXPECT_EQ(ReadAll(path), expected);
}

TEST_F(IqReaderTest, StopAfterAFailedFileSwitchesTheIqStreamOffAsAnyStopDoes) {
    reader->FileName = rig.Folder + "no-such-folder/adc_CH1";
    rig.Board.IQChannel.Master = 1;
    reader->Go = true;
    // The writer finds the fault on its own; a later block hears of it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (uint32_t seq = 0; rig.Sinks.Calls("RecordError").empty(); ++seq) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << seq << " blocks";
        Step(seq, [] { return true; });
    }
    EXPECT_EQ(rig.Board.IQChannel.Master, 1); // the recording keeps running without a file
    reader->Go = false;                       // "Стоп"
    ASSERT_TRUE(rig.PumpUntil([&] { return rig.Board.IQChannel.Master == 0; }));
    EXPECT_EQ(rig.Sinks.Calls("RecordError").size(), 1u);
}

// A display window whose call fails: the failure stays with the display; the recording keeps
// every block.
class ThrowingDisplays : public TSinkRecorder {
  public:
    void DrawBlockVectDiag(const void*, uint32_t) override { throw std::runtime_error("display failed"); }
};

TEST(IqReaderFailingDisplay, RecordingKeepsEveryBlock) {
    TReaderRig rig{4096};
    ThrowingDisplays sinks;
    sinks.visible = dbVectDiag;
    TReaderContext context = rig.Context();
    context.Sinks = &sinks;
    TRWThread_IQ reader(16, context);
    reader.Start();
    const std::string path = rig.Folder + "adc_CH1";
    reader.FileName = path;
    reader.Go = true;
    for (uint32_t seq = 0; seq < 3; ++seq) {
        rig.Produce(IQ, seq);
        ASSERT_TRUE(rig.PumpUntil([&] {
            const auto sizes = sinks.Calls("RecSizeIQ");
            return !sizes.empty() && sizes.back().text == std::to_string(4 * (seq + 1)) + " кБ";
        })) << seq;
    }
    reader.Go = false;
    ASSERT_TRUE(rig.PumpUntil([&] { return OpenCount(path) == 0; }));
    EXPECT_EQ(ReadAll(path), rig.Expected(IQ, 0, 3));
    TReaderThread* all[] = {&reader};
    TReaderThread::TerminateAndWait(all, rig.Invoker);
}

TEST(IqRecSizeText, KilobytesRoundHalfToEven) {
    const std::pair<uint64_t, const char*> cases[] = {
        {0, "0 кБ"},    {512, "0 кБ"},  {513, "1 кБ"},  {1024, "1 кБ"},
        {1536, "2 кБ"}, {2560, "2 кБ"}, {3584, "4 кБ"}, {uint64_t{5} << 30, "5242880 кБ"},
    };
    for (const auto& [bytes, text] : cases)
        EXPECT_EQ(TRWThread_IQ::RecSizeText(bytes), text) << bytes;
}

} // namespace
