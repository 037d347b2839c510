// The block table: header, descriptors, load checks, sizes, and the ring restart at DMA start.
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "SimTestBoard.h"
#include "platform/NamedEventRegistry.h"

using namespace simtest;
using virelm::sim::SimBoardControl;
using virelm::sim::SimConfig;

namespace {

// Each test brings the board up fresh with manual stepping, so a block appears only when the test
// calls Step. The table is fetched here but not loaded.
class BlockTableTest : public ::testing::Test {
  protected:
    void SetUp() override {
        SimBoardControl::Reset(SimConfig::Defaults());
        // Manual stepping means blocks appear only on SimBoardControl::Step.
        SimBoardControl::SetManualStepping(true);
        BringUp(dev, images);
        ASSERT_EQ(MasterGetBuffers(&dev, &table), VIRELM_OK);
        blocks = static_cast<BlockDescriptor*>(table.Buffers);
    }
    // Resetting again after the test leaves later suites the default configuration.
    void TearDown() override { SimBoardControl::Reset(SimConfig::Defaults()); }
    std::uint8_t dev = 0;
    ImageFolder images;
    TMapMemData table{};
    BlockDescriptor* blocks = nullptr;
};

TEST_F(BlockTableTest, HeaderAndDescriptors) {
    // Channel ch uses descriptors 4·ch..4·ch+3, as the later tests show, and the IQ stream uses
    // 64..67.
    EXPECT_EQ(table.Count, 68u);
    ASSERT_NE(blocks, nullptr);
    for (int i = 0; i < 68; ++i) {
        EXPECT_EQ(blocks[i].Size, 131072u);
        ASSERT_NE(blocks[i].Data, nullptr);
        if (i > 0) { // data areas do not overlap
            // A gap of at least 131072 bytes means each block fits before the next one. This check
            // assumes addresses rise with the index.
            EXPECT_GE(static_cast<std::uint8_t*>(blocks[i].Data) -
                          static_cast<std::uint8_t*>(blocks[i - 1].Data),
                      131072);
        }
    }
    TMapMemData again{};
    ASSERT_EQ(MasterGetBuffers(&dev, &again), VIRELM_OK);
    // A second fetch returns the same descriptor array, not a new one.
    EXPECT_EQ(again.Buffers, table.Buffers);
    void* data5 = blocks[5].Data;
    StartDma(dev);
    ASSERT_EQ(MasterStop(&dev), VIRELM_OK);
    EXPECT_EQ(blocks[5].Data, data5) << "descriptors and data stay where they are";
}

TEST_F(BlockTableTest, DescriptorsAndDataOutliveTheDevice) {
    blocks[3].Size = 64;
    ASSERT_EQ(ReleaseDeviceInstance(&dev), VIRELM_OK);
    // A reader still running while the program ends may touch them.
    EXPECT_EQ(blocks[3].Size, 64u);
    // This is the last byte of the last block (131072 − 1), and it is still writable after
    // release.
    static_cast<std::uint8_t*>(blocks[67].Data)[131071] = 1;
    ASSERT_EQ(CreateDeviceInstance(&dev), VIRELM_OK);
    TMapMemData again{};
    ASSERT_EQ(MasterGetBuffers(&dev, &again), VIRELM_OK);
    // Reopening gives back the same table with its sizes restored, but it clears the load.
    EXPECT_EQ(again.Buffers, table.Buffers) << "the same table at the same address";
    EXPECT_EQ(blocks[3].Size, 131072u) << "a new opening starts from full blocks";
    std::uint32_t mode = VIRELM_MASTER_MODE;
    EXPECT_EQ(MasterStart(&dev, &mode), VIRELM_E_SEQUENCE) << "and must load the table again";
}

TEST_F(BlockTableTest, LoadChecksTheTable) {
    TMapMemData foreign = table;
    // The copy has identical contents but a different address. Refusing it shows that MasterLoad
    // checks where the table lives, not only what it contains.
    std::vector<BlockDescriptor> copy(blocks, blocks + 68);
    foreign.Buffers = copy.data();
    EXPECT_EQ(MasterLoad(&dev, &foreign), VIRELM_E_TABLE);
    // A size of 0 and a size one past the block size are both refused.
    for (std::uint32_t bad : {0u, 131073u}) {
        blocks[5].Size = bad;
        EXPECT_EQ(MasterLoad(&dev, &table), VIRELM_E_TABLE) << bad;
    }
    // 16 is in range, so the load failing next can only be caused by block 6's null Data.
    // Restoring Data then lets the load succeed.
    blocks[5].Size = 16;
    void* data = blocks[6].Data;
    blocks[6].Data = nullptr;
    EXPECT_EQ(MasterLoad(&dev, &table), VIRELM_E_TABLE);
    blocks[6].Data = data;
    EXPECT_EQ(MasterLoad(&dev, &table), VIRELM_OK);
}

TEST_F(BlockTableTest, StartNeedsALoadedTableAndTheModeWord) {
    std::uint32_t mode = VIRELM_MASTER_MODE;
    // Starting before any load is a sequence error, while a mode word other than
    // VIRELM_MASTER_MODE is an argument error.
    EXPECT_EQ(MasterStart(&dev, &mode), VIRELM_E_SEQUENCE);
    ASSERT_EQ(MasterLoad(&dev, &table), VIRELM_OK);
    std::uint32_t other = 0;
    EXPECT_EQ(MasterStart(&dev, &other), VIRELM_E_ARGUMENT);
    EXPECT_EQ(MasterStart(&dev, &mode), VIRELM_OK);
    EXPECT_EQ(MasterLoad(&dev, &table), VIRELM_E_SEQUENCE) << "not while DMA runs";
    EXPECT_EQ(MasterStop(&dev), VIRELM_OK);
    EXPECT_EQ(MasterStop(&dev), VIRELM_OK) << "stopping twice is harmless";
}

TEST_F(BlockTableTest, BlocksHaveTheLoadedSizeAndTheRingRestartsAtBlockZero) {
    const unsigned ch = 2;
    for (int k = 0; k < 4; ++k) {
        // Channel 2 owns descriptors 8..11. Each is cut to 256 bytes while 512 bytes are filled
        // with 0xEE, so byte 256 shows any write past the loaded size.
        blocks[4 * ch + k].Size = 256;
        std::memset(blocks[4 * ch + k].Data, 0xEE, 512);
    }
    ProgramChannel(dev, ch, 1000000, 1000, 1);
    StartDma(dev);
    EXPECT_FALSE(SimBoardControl::Step(dev, ch)) << "output not enabled";
    Write(dev, 0x170 + ch, OutputWord(7, true, 2));
    // The settings are captured after output is enabled so that ExpectedBlock can recompute each
    // block's bytes.
    const auto settings = SimBoardControl::Settings(dev, ch);
    // Five steps on four slots: blocks 0..3 fill slots 0..3 and block 4 wraps into slot 0. So slot
    // 0 holds block 4 and slot 1 still holds block 1.
    for (int n = 0; n < 5; ++n)
        ASSERT_TRUE(SimBoardControl::Step(dev, ch));
    EXPECT_EQ(SimBoardControl::Stats(dev, ch).ring, 5u);
    auto slot = [&](int k) {
        auto* p = static_cast<std::uint8_t*>(blocks[4 * ch + k].Data);
        return std::vector<std::uint8_t>(p, p + 256);
    };
    EXPECT_EQ(slot(0), SimBoardControl::ExpectedBlock(settings, 4, 256));
    EXPECT_EQ(slot(1), SimBoardControl::ExpectedBlock(settings, 1, 256));
    EXPECT_EQ(static_cast<std::uint8_t*>(blocks[4 * ch].Data)[256], 0xEE) << "nothing beyond the block";

    // Each block signals the channel's named event once, so five steps leave five pending.
    auto event = platform::NamedEventRegistry::instance().open(SimBoardControl::EventName(dev, ch));
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(event->pending(), 5u);
    ASSERT_EQ(MasterStop(&dev), VIRELM_OK);
    EXPECT_EQ(event->pending(), 0u) << "DMA stop clears the events";
    EXPECT_FALSE(SimBoardControl::Step(dev, ch)) << "no DMA, no blocks";
    std::uint32_t mode = VIRELM_MASTER_MODE;
    // Restarting needs a new load. After it the ring count is 0 and numbering restarts at block 0.
    ASSERT_EQ(MasterLoad(&dev, &table), VIRELM_OK);
    ASSERT_EQ(MasterStart(&dev, &mode), VIRELM_OK);
    EXPECT_EQ(SimBoardControl::Stats(dev, ch).ring, 0u);
    ASSERT_TRUE(SimBoardControl::Step(dev, ch));
    EXPECT_EQ(slot(0), SimBoardControl::ExpectedBlock(settings, 0, 256)) << "block 0 again, in slot 0";
    EXPECT_EQ(event->pending(), 1u);
}

TEST_F(BlockTableTest, TheIqStreamUsesDescriptors64To67) {
    for (int k = 0; k < 4; ++k)
        blocks[64 + k].Size = 2048;
    ProgramChannel(dev, 1, 1000000, 1000, 1);
    StartDma(dev);
    Write(dev, 0x160, IqWord(true, false, 1, 0));
    // Stream index 16 is how Step and Settings address the IQ stream.
    const auto settings = SimBoardControl::Settings(dev, 16);
    for (int n = 0; n < 6; ++n)
        ASSERT_TRUE(SimBoardControl::Step(dev, 16));
    for (int k = 0; k < 4; ++k) {
        auto* p = static_cast<std::uint8_t*>(blocks[64 + k].Data);
        // Six steps give blocks 0..5.
        int n = k < 2 ? k + 4 : k; // blocks 4 and 5 overwrote slots 0 and 1
        EXPECT_EQ(std::vector<std::uint8_t>(p, p + 2048), SimBoardControl::ExpectedBlock(settings, n, 2048))
            << k;
    }
}

} // namespace
