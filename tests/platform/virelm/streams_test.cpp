// Stream production: enable rules, pace, overrun counting, event counts, determinism, threads.
#include <cstdlib>
#include <vector>

#include <ostream>

#include <gtest/gtest.h>

#include "CaseName.h"
#include "SimTestBoard.h"
#include "platform/NamedEventRegistry.h"

using namespace simtest;
using virelm::sim::SimBoardControl;
using virelm::sim::SimConfig;

namespace {

class Streams : public ::testing::Test {
  protected:
    void SetUp() override { Open(SimConfig::Defaults(), true); }
    void TearDown() override {
        unsetenv("VIRELM_SPEED");
        SimBoardControl::Reset(SimConfig::Defaults());
    }
    void Open(const SimConfig& c, bool manual) {
        SimBoardControl::Reset(c);
        SimBoardControl::SetManualStepping(manual);
        BringUp(dev, images);
        ASSERT_EQ(MasterGetBuffers(&dev, &table), VIRELM_OK);
        blocks = static_cast<BlockDescriptor*>(table.Buffers);
    }
    void SetSizes(unsigned stream, std::uint32_t size) {
        for (int k = 0; k < 4; ++k)
            blocks[4 * stream + k].Size = size;
    }
    std::shared_ptr<platform::NamedEvent> Event(unsigned stream) {
        return platform::NamedEventRegistry::instance().open(SimBoardControl::EventName(dev, stream));
    }
    std::vector<std::uint8_t> Slot(unsigned stream, std::uint64_t n, std::uint32_t size) {
        auto* p = static_cast<std::uint8_t*>(blocks[4 * stream + n % 4].Data);
        return {p, p + size};
    }
    std::uint8_t dev = 0;
    ImageFolder images;
    TMapMemData table{};
    BlockDescriptor* blocks = nullptr;
};

TEST_F(Streams, ADemodulatorStreamRunsWhileItsOutputIsEnabled) {
    ProgramChannel(dev, 4, 1000000, 500, 1);
    StartDma(dev);
    EXPECT_FALSE(SimBoardControl::Step(dev, 4));
    Write(dev, 0x170 + 4, OutputWord(7, true, 2));
    EXPECT_TRUE(SimBoardControl::Stats(dev, 4).running);
    EXPECT_TRUE(SimBoardControl::Step(dev, 4));
    Write(dev, 0x170 + 4, OutputWord(7, false, 2));
    EXPECT_FALSE(SimBoardControl::Step(dev, 4));
    Write(dev, 0x170 + 4, OutputWord(7, true, 2));
    EXPECT_TRUE(SimBoardControl::Step(dev, 4));
    EXPECT_EQ(SimBoardControl::Stats(dev, 4).ring, 2u) << "the ring goes on across a pause of the output";
    EXPECT_FALSE(SimBoardControl::Step(dev, 5)) << "other channels stay off";
}

TEST_F(Streams, NoClockNoBlocks) {
    Write(dev, 0x090 + 6, CarrierWord(1000000, 1000000)); // carrier only
    StartDma(dev);
    Write(dev, 0x170 + 6, OutputWord(7, true, 2));
    EXPECT_FALSE(SimBoardControl::Step(dev, 6));
    ProgramClock(dev, 6, 100);
    EXPECT_TRUE(SimBoardControl::Step(dev, 6));
}

// A scripted reader against a manually stepped producer. After every `batch` blocks the reader
// takes the `batch` blocks signalled so far; with `handsBack` it then waits again (finds nothing),
// which hands the last of them back, else it still holds that one while the next blocks are made.
// A block is lapped when block n + 4 begins in its slot before the reader handed block n back:
// the counts below follow from that rule by hand.
struct LapCase {
    const char* what;
    int steps;
    int batch; // 0: nobody reads the stream
    bool handsBack;
    std::uint64_t overruns;
};

void PrintTo(const LapCase& c, std::ostream* os) {
    *os << c.what;
}

class Laps : public Streams, public ::testing::WithParamInterface<LapCase> {};

TEST_P(Laps, EveryBlockRefilledBeforeItsReaderHandedItBackIsCounted) {
    const LapCase c = GetParam();
    ProgramChannel(dev, 0, 1000000, 1000, 1);
    StartDma(dev);
    Write(dev, 0x170, OutputWord(7, true, 2));
    auto event = Event(0);
    ASSERT_NE(event, nullptr);
    for (int n = 0; n < c.steps; ++n) {
        ASSERT_TRUE(SimBoardControl::Step(dev, 0)) << n;
        if (c.batch == 0 || (n + 1) % c.batch != 0)
            continue;
        for (int k = 0; k < c.batch; ++k)
            ASSERT_EQ(event->wait(0), platform::NamedEvent::WaitResult::Signaled) << n;
        if (c.handsBack) {
            ASSERT_EQ(event->wait(0), platform::NamedEvent::WaitResult::Timeout) << n;
        }
    }
    const auto stats = SimBoardControl::Stats(dev, 0);
    EXPECT_EQ(stats.blocks, static_cast<std::uint64_t>(c.steps));
    EXPECT_EQ(stats.overruns, c.overruns);
}

INSTANTIATE_TEST_SUITE_P(, Laps,
                         ::testing::Values(
                             // blocks 4..11 overwrite blocks 0..7 in the ring: eight laps
                             LapCase{"nobody reads: 12 blocks lap 8", 12, 0, false, 8},
                             LapCase{"every block handed back at once", 100, 1, true, 0},
                             // one block in hand, three more in the ring: just fits
                             LapCase{"each block held until the next", 100, 1, false, 0},
                             LapCase{"four at a time, handed back", 100, 4, true, 0},
                             // the reader holds block 4k + 3 while block 4k + 7 begins (k = 0..23): never
                             // more than four signals pending, yet 24 blocks refilled under the reader
                             LapCase{"four at a time, the last one held", 100, 4, false, 24},
                             // block 5k is overwritten by block 5k + 4 before the reader comes (k = 0..19)
                             LapCase{"five at a time, handed back", 100, 5, true, 20}),
                         [](const auto& info) { return testsupport::IndexedName(info, info.param.what); });

TEST_F(Streams, LapsCountUntilResetAndADmaRestartStartsTheRingAfresh) {
    ProgramChannel(dev, 0, 1000000, 1000, 1);
    StartDma(dev);
    Write(dev, 0x170, OutputWord(7, true, 2));
    auto event = Event(0);
    ASSERT_NE(event, nullptr);
    ASSERT_EQ(event->wait(0), platform::NamedEvent::WaitResult::Timeout); // the reader is waiting
    for (int n = 0; n < 6; ++n)
        ASSERT_TRUE(SimBoardControl::Step(dev, 0));
    EXPECT_EQ(SimBoardControl::Stats(dev, 0).overruns, 2u);
    // The reader was still holding a block of the old ring: a restart forgets it.
    ASSERT_EQ(event->wait(0), platform::NamedEvent::WaitResult::Signaled);
    ASSERT_EQ(MasterStop(&dev), VIRELM_OK);
    StartDma(dev);
    Write(dev, 0x170, OutputWord(7, true, 2));
    for (int n = 0; n < 4; ++n)
        ASSERT_TRUE(SimBoardControl::Step(dev, 0));
    EXPECT_EQ(SimBoardControl::Stats(dev, 0).overruns, 2u) << "the new ring's first four blocks lap nothing";
    ASSERT_TRUE(SimBoardControl::Step(dev, 0));
    EXPECT_EQ(SimBoardControl::Stats(dev, 0).overruns, 3u) << "block 0 of the new ring was never taken";
    SimBoardControl::ResetCounters(dev);
    EXPECT_EQ(SimBoardControl::Stats(dev, 0).overruns, 0u);
}

struct PaceCase {
    const char* what;
    unsigned stream;
    std::uint32_t control; // output word ($170 + ch) or IQ word ($160)
    double clockKHz;
    std::uint32_t size;
    double bytesPerSecond; // expected delivery rate, computed here
};

void PrintTo(const PaceCase& c, std::ostream* os) {
    *os << c.what;
}

class Pace : public Streams, public ::testing::WithParamInterface<PaceCase> {};

TEST_P(Pace, BlockPeriodFollowsClockAndFormat) {
    const PaceCase c = GetParam();
    const unsigned ch = c.stream < 16 ? c.stream : 3;
    ProgramChannel(dev, ch, 1000000, c.clockKHz, 1);
    SetSizes(c.stream, c.size);
    StartDma(dev);
    Write(dev, c.stream < 16 ? 0x170 + c.stream : 0x160, c.control);
    const double expected = c.size / c.bytesPerSecond;
    EXPECT_NEAR(SimBoardControl::Stats(dev, c.stream).periodSeconds, expected, expected * 1e-6) << c.what;
    SimBoardControl::SetSpeed(4);
    EXPECT_NEAR(SimBoardControl::Stats(dev, c.stream).periodSeconds, expected / 4, expected * 1e-6) << c.what;
    SimBoardControl::SetSpeed(0);
    EXPECT_EQ(SimBoardControl::Stats(dev, c.stream).periodSeconds, 0.0) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    , Pace,
    ::testing::Values(
        // two bytes per symbol
        PaceCase{"8-bit soft symbols", 2, OutputWord(7, true, 2), 1000, 131072, 2 * 1000e3},
        // 16 two-bit items per 32-bit word: 4 bytes per 16 symbols
        PaceCase{"packed QPSK", 2, OutputWord(2, true, 16), 250, 4096, 250e3 * 4 / 16},
        // one 32-bit word per symbol
        PaceCase{"IQ 8 bit of 16 channels", 9, OutputWord(10, true, 1), 36, 16, 36e3 * 4},
        // one data bit per coded bit pair of QPSK: 2 bits per symbol x 1/2, 8 bits per byte
        PaceCase{"decoder output", 1, OutputWord(8, true, 32), 1000, 8192, 1000e3 * 2 * 0.5 / 8},
        // soft-symbol capture words: 8 bytes per symbol
        PaceCase{"IQ format 0", 16, IqWord(true, false, 3, 0), 300, 131072, 300e3 * 8},
        // complex 16-bit baseband at twice the clock: 8 bytes per symbol
        PaceCase{"IQ format 1", 16, IqWord(true, false, 3, 1), 1457, 2048, 1457e3 * 8},
        // 16-bit ADC samples at 186.67 MHz exceed the bus: the bus limit (132 MB/s) paces
        PaceCase{"IQ format 2", 16, IqWord(true, false, 3, 2), 1000, 131072, 132e6}),
    [](const auto& info) { return testsupport::NameText(info.param.what); });

TEST_F(Streams, BlocksAreAFunctionOfSettingsAndBlockNumber) {
    auto record = [&](std::uint64_t seed) {
        SimConfig c = SimConfig::Defaults();
        c.seed = seed;
        Open(c, true);
        ProgramChannel(dev, 7, 1000000, 1000, 4);
        SetSizes(7, 1024);
        StartDma(dev);
        Write(dev, 0x170 + 7, OutputWord(7, true, 2));
        std::vector<std::uint8_t> all;
        for (int n = 0; n < 3; ++n) {
            EXPECT_TRUE(SimBoardControl::Step(dev, 7));
            auto b = Slot(7, n, 1024);
            EXPECT_EQ(b, SimBoardControl::ExpectedBlock(SimBoardControl::Settings(dev, 7), n, 1024));
            all.insert(all.end(), b.begin(), b.end());
        }
        return all;
    };
    auto first = record(1), again = record(1), other = record(2);
    EXPECT_EQ(first, again);
    EXPECT_NE(first, other);
}

TEST_F(Streams, ABlockContinuesWhereThePreviousEnded) {
    // Two blocks of 512 bytes hold what one block of 1024 bytes holds.
    ProgramChannel(dev, 0, 1000000, 1000, 1);
    Write(dev, 0x170, OutputWord(7, true, 2));
    auto s = SimBoardControl::Settings(dev, 0);
    auto big = SimBoardControl::ExpectedBlock(s, 1, 1024);
    auto a = SimBoardControl::ExpectedBlock(s, 2, 512), b = SimBoardControl::ExpectedBlock(s, 3, 512);
    a.insert(a.end(), b.begin(), b.end());
    EXPECT_EQ(a, big);
}

TEST_F(Streams, ProducerThreadsSignalEveryBlockInRingOrder) {
    Open(SimConfig::Defaults(), false);
    // 20 kB/s: 2048-byte blocks every 102.4 ms, so that a reader held up by a loaded machine
    // still takes each block before the producer may refill its slot (three intervals on)
    ProgramChannel(dev, 5, 1000000, 10, 1);
    SetSizes(5, 2048);
    StartDma(dev);
    auto event = Event(5);
    Write(dev, 0x170 + 5, OutputWord(7, true, 2));
    auto settings = SimBoardControl::Settings(dev, 5);
    for (std::uint64_t n = 0; n < 8; ++n) {
        ASSERT_EQ(event->wait(5000), platform::NamedEvent::WaitResult::Signaled) << n;
        EXPECT_EQ(Slot(5, n, 2048), SimBoardControl::ExpectedBlock(settings, n, 2048)) << n;
    }
    ASSERT_EQ(MasterStop(&dev), VIRELM_OK);
    EXPECT_EQ(event->pending(), 0u);
    EXPECT_EQ(event->wait(100), platform::NamedEvent::WaitResult::Timeout) << "nothing after DMA stop";
}

// The pace on a virtual clock that only the test moves: each block's signal time is exact.
class VirtualPace : public Streams {
  protected:
    static constexpr unsigned Ch = 5;
    // 2048-byte blocks of two bytes per symbol at 40 kHz.
    static constexpr double P = 2048 / (2 * 40e3);

    void SetUp() override {
        Open(SimConfig::Defaults(), false);
        ProgramChannel(dev, Ch, 1000000, 40, 1);
        SetSizes(Ch, 2048);
        StartDma(dev);
        SimBoardControl::UseVirtualTime(dev);
        Write(dev, 0x170 + Ch, OutputWord(7, true, 2));
    }
    // The time the producer waits for next; the blocks signalled meanwhile took the time now.
    double Settle() {
        const double until = SimBoardControl::PacedWaitUntil(dev, Ch);
        EXPECT_GT(until, Now) << "the producer does not wait for the clock";
        while (Signalled.size() < SimBoardControl::Stats(dev, Ch).blocks)
            Signalled.push_back(Now);
        return until;
    }
    void AdvanceTo(double t) {
        Now = t;
        SimBoardControl::AdvanceTimeTo(dev, t);
    }
    double Now = 0;
    std::vector<double> Signalled; // virtual time of each block's signal
};

// A slot is refilled no sooner than three block intervals after its block was signalled: a
// producer held up by 1.5 intervals at block 0 makes block 1 at once (its time has come) but block
// 4, which refills block 0's slot, half an interval after its own time.
TEST_F(VirtualPace, NoSlotIsRefilledSoonerThanThreeIntervalsAfterItsBlock) {
    EXPECT_NEAR(Settle(), P, 1e-7) << "block 0 takes one interval";
    AdvanceTo(2.5 * P); // held up
    while (Signalled.size() < 9 && !HasFailure())
        AdvanceTo(Settle());
    const std::vector<double> expected{2.5, 2.5, 3, 4, 5.5, 6, 7, 8, 9};
    ASSERT_EQ(Signalled.size(), expected.size());
    for (std::size_t n = 0; n < expected.size(); ++n)
        EXPECT_NEAR(Signalled[n], expected[n] * P, 1e-7) << "block " << n;
    for (std::size_t n = 4; n < Signalled.size(); ++n)
        EXPECT_GE(Signalled[n] + 1e-7, Signalled[n - 4] + 3 * P) << "block " << n;
}

// A change of pace ends the wait under the old pace: the block in progress is begun again at the
// new one.
TEST_F(VirtualPace, AChangeOfPaceEndsTheWaitOfTheOldOne) {
    EXPECT_NEAR(Settle(), P, 1e-7);
    SimBoardControl::SetSpeed(4);
    EXPECT_NEAR(Settle(), P / 4, 1e-7) << "four times the pace from now";
    auto event = Event(Ch);
    ASSERT_NE(event, nullptr);
    SimBoardControl::SetSpeed(0); // as fast as possible: the virtual clock stands still
    for (int n = 0; n < 8; ++n)
        ASSERT_EQ(event->wait(10000), platform::NamedEvent::WaitResult::Signaled) << n;
}

TEST_F(Streams, AsFastAsPossible) {
    setenv("VIRELM_SPEED", "max", 1);
    SimBoardControl::Reset();
    EXPECT_EQ(SimBoardControl::Config().speed, 0.0);
    BringUp(dev, images);
    ProgramChannel(dev, 0, 1000000, 1, 1); // a slow channel: 2 kB/s in real time
    StartDma(dev);
    auto event = Event(0);
    Write(dev, 0x170, OutputWord(7, true, 2));
    EXPECT_EQ(SimBoardControl::Stats(dev, 0).periodSeconds, 0.0);
    for (int n = 0; n < 20; ++n)
        ASSERT_EQ(event->wait(10000), platform::NamedEvent::WaitResult::Signaled) << n;
}

} // namespace
