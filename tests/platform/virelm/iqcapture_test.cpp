// Capture control of the IQ stream: Master runs it, StartStop 1 arms one block per control
// write (a write while that block fills is ignored), StartStop 0 streams continuously.
#include <gtest/gtest.h>

#include <vector>

#include "SimTestBoard.h"
#include "platform/NamedEventRegistry.h"

using namespace simtest;
using virelm::sim::SimBoardControl;
using virelm::sim::SimConfig;
using virelm::sim::StreamKind;

namespace {

class IqCapture : public ::testing::Test {
  protected:
    void SetUp() override {
        SimBoardControl::Reset(SimConfig::Defaults());
        SimBoardControl::SetManualStepping(true);
        BringUp(dev, images);
        ProgramChannel(dev, 3, 1000000, 1000, 1);
        ProgramChannel(dev, 8, 1010000, 250, 3);
        StartDma(dev);
    }
    void TearDown() override { SimBoardControl::Reset(SimConfig::Defaults()); }
    void Control(bool master, bool startStop, unsigned ch, unsigned format) {
        Write(dev, 0x160, IqWord(master, startStop, ch, format));
    }
    bool Step() { return SimBoardControl::Step(dev, 16); }
    std::uint8_t dev = 0;
    ImageFolder images;
};

TEST_F(IqCapture, MasterOffProducesNothing) {
    Control(false, false, 3, 0);
    EXPECT_FALSE(Step());
    Control(false, true, 3, 0);
    EXPECT_FALSE(Step());
}

TEST_F(IqCapture, OneBlockPerArmingWrite) {
    Control(true, true, 3, 0);
    EXPECT_TRUE(Step());
    EXPECT_FALSE(Step()) << "one block per write";
    Control(true, true, 3, 0);
    EXPECT_TRUE(Step());
    EXPECT_FALSE(Step());
    EXPECT_EQ(SimBoardControl::Stats(dev, 16).blocks, 2u);
}

TEST_F(IqCapture, AWriteWhileTheBlockFillsIsIgnored) {
    Control(true, true, 3, 0);
    Control(true, true, 3, 0); // the block armed above is still filling
    EXPECT_EQ(SimBoardControl::Settings(dev, 16).kind, StreamKind::IqSymbols);
    EXPECT_TRUE(Step());
    EXPECT_FALSE(Step()) << "the extra write armed nothing";
}

// A display that switches format or channel while a block is armed gets a block of the new
// capture: the one under way is dropped and the capture armed again (one block, not two).
TEST_F(IqCapture, AChangeOfFormatOrChannelReArms) {
    TMapMemData table{};
    ASSERT_EQ(MasterGetBuffers(&dev, &table), VIRELM_OK);
    const auto* blocks = static_cast<const BlockDescriptor*>(table.Buffers);
    struct Case {
        const char* name;
        unsigned ch, format;
        StreamKind kind;
    } cases[] = {{"format 0 -> 2", 3, 2, StreamKind::IqWideband},
                 {"format 2 -> 1", 3, 1, StreamKind::IqBaseband},
                 {"channel 3 -> 8", 8, 1, StreamKind::IqBaseband},
                 {"both", 3, 0, StreamKind::IqSymbols}};
    unsigned prevCh = 3, prevFormat = 0;
    std::uint64_t blocksBefore = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Control(true, true, prevCh, prevFormat); // armed in the old capture
        Control(true, true, c.ch, c.format);     // changed before that block is complete
        const auto settings = SimBoardControl::Settings(dev, 16);
        EXPECT_EQ(settings.kind, c.kind);
        EXPECT_EQ(settings.channel, c.ch);
        const std::uint64_t ring = SimBoardControl::Stats(dev, 16).ring;
        ASSERT_TRUE(Step());
        EXPECT_FALSE(Step()) << "one block for the two writes";
        EXPECT_EQ(SimBoardControl::Stats(dev, 16).blocks, ++blocksBefore);
        // The block handed over is the new capture's.
        const BlockDescriptor& d = blocks[16 * VIRELM_BLOCKS_PER_STREAM + ring % VIRELM_BLOCKS_PER_STREAM];
        const auto* data = static_cast<const std::uint8_t*>(d.Data);
        EXPECT_EQ(std::vector<std::uint8_t>(data, data + d.Size),
                  SimBoardControl::ExpectedBlock(settings, ring, d.Size));
        prevCh = c.ch;
        prevFormat = c.format;
    }
}

TEST_F(IqCapture, ContinuousStreaming) {
    Control(true, false, 8, 1);
    for (int n = 0; n < 10; ++n)
        ASSERT_TRUE(Step()) << n;
    EXPECT_EQ(SimBoardControl::Stats(dev, 16).ring, 10u);
    Control(true, true, 8, 1); // the block in progress becomes the single capture
    EXPECT_TRUE(Step());
    EXPECT_FALSE(Step());
}

TEST_F(IqCapture, MasterOffDropsAnArmedCapture) {
    Control(true, true, 3, 2);
    Control(false, true, 3, 2);
    EXPECT_FALSE(Step());
    EXPECT_EQ(SimBoardControl::Stats(dev, 16).blocks, 0u);
}

TEST_F(IqCapture, DmaStopDropsAnArmedCapture) {
    Control(true, true, 3, 0);
    ASSERT_EQ(MasterStop(&dev), VIRELM_OK);
    StartDma(dev);
    EXPECT_FALSE(Step());
    Control(true, true, 3, 0);
    EXPECT_TRUE(Step());
}

TEST_F(IqCapture, FormatAndChannelSelectTheContent) {
    struct Case {
        unsigned ch, format;
        StreamKind kind;
    } cases[] = {{3, 0, StreamKind::IqSymbols},
                 {8, 1, StreamKind::IqBaseband},
                 {3, 2, StreamKind::IqWideband},
                 {8, 3, StreamKind::Idle}};
    for (const Case& c : cases) {
        Control(true, false, c.ch, c.format);
        auto s = SimBoardControl::Settings(dev, 16);
        EXPECT_EQ(s.kind, c.kind) << c.format;
        if (c.kind != StreamKind::Idle && c.kind != StreamKind::IqWideband) {
            EXPECT_EQ(s.channel, c.ch);
        }
    }
    Control(true, false, 8, 3);
    EXPECT_FALSE(Step()) << "format 3 carries nothing";
}

TEST_F(IqCapture, EachBlockIsSignalledOnce) {
    auto event = platform::NamedEventRegistry::instance().open(SimBoardControl::EventName(dev, 16));
    ASSERT_NE(event, nullptr);
    for (int n = 0; n < 3; ++n) {
        Control(true, true, 3, 0);
        ASSERT_TRUE(Step());
    }
    EXPECT_EQ(event->pending(), 3u);
}

// The producer thread makes baseband and wideband blocks from the input signals while the main
// thread retunes channels, changes their clocks and tracking and switches the capture: blocks
// keep coming, and once the writes stop a block holds what its settings give (the
// ThreadSanitizer copy of this program checks that the producer reads nothing the main thread
// writes unlocked).
class IqCaptureThreads : public ::testing::Test {
  protected:
    void TearDown() override { SimBoardControl::Reset(SimConfig::Defaults()); }
};

TEST_F(IqCaptureThreads, ContentFollowsRegisterWritesWithoutRaces) {
    SimConfig config = SimConfig::Defaults();
    config.speed = 0; // as fast as possible: the producer runs all the time
    SimBoardControl::Reset(config);
    std::uint8_t dev = 0;
    ImageFolder images;
    BringUp(dev, images);
    for (unsigned ch = 0; ch < 4; ++ch)
        ProgramChannel(dev, ch, 1000000 + 3000 * ch, 500, ch % 4);
    TMapMemData table{};
    ASSERT_EQ(MasterGetBuffers(&dev, &table), VIRELM_OK);
    auto* blocks = static_cast<BlockDescriptor*>(table.Buffers);
    for (unsigned k = 0; k < VIRELM_BLOCKS_PER_STREAM; ++k)
        blocks[16 * VIRELM_BLOCKS_PER_STREAM + k].Size = 8192;
    StartDma(dev);
    auto event = platform::NamedEventRegistry::instance().open(SimBoardControl::EventName(dev, 16));
    ASSERT_NE(event, nullptr);
    auto waitForBlocks = [&](std::uint64_t more) {
        const std::uint64_t target = SimBoardControl::Stats(dev, 16).blocks + more;
        for (int n = 0; n < 2000 && SimBoardControl::Stats(dev, 16).blocks < target; ++n)
            event->wait(50);
        return SimBoardControl::Stats(dev, 16).blocks >= target;
    };
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        const unsigned ch = static_cast<unsigned>(round) % 4, format = 1 + static_cast<unsigned>(round) % 2;
        Write(dev, 0x160, IqWord(true, false, ch, format));
        // Retunes, clock changes and tracking flips while blocks are being made.
        for (unsigned c = 0; c < 4; ++c) {
            ProgramChannel(dev, c, 1000000 + 3000 * c + round, 250 + 50 * round, c % 4);
            Write(dev, 0x130 + c, ModeWord(c % 4, round % 2 == 0));
        }
        ASSERT_TRUE(waitForBlocks(2)) << "the producer stopped";
    }
    // The last capture, settled: a block handed over now holds the content of its settings.
    ASSERT_EQ(MasterStop(&dev), VIRELM_OK);
    SimBoardControl::SetManualStepping(true);
    StartDma(dev);
    Write(dev, 0x160, IqWord(true, false, 2, 2));
    const auto settings = SimBoardControl::Settings(dev, 16);
    EXPECT_EQ(settings.signalCount, 4u);
    ASSERT_TRUE(SimBoardControl::Step(dev, 16));
    const BlockDescriptor& d = blocks[16 * VIRELM_BLOCKS_PER_STREAM];
    const auto* data = static_cast<const std::uint8_t*>(d.Data);
    EXPECT_EQ(std::vector<std::uint8_t>(data, data + d.Size),
              SimBoardControl::ExpectedBlock(settings, 0, d.Size));
}

} // namespace
