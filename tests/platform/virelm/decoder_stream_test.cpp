// The decoder-output stream made by the board's own producer threads while the main thread loads
// decoder chains into the decoder and Reed-Solomon FPGAs and reads their status and counters:
// blocks keep coming, and the stream follows the last chain loaded. The ThreadSanitizer copy of
// this program watches the state the producers and the main thread share.
#include <cstdint>

#include <gtest/gtest.h>

#include "SimTestBoard.h"
#include "platform/NamedEventRegistry.h"
#include "platform/virelm/TransmitChain.h"

using namespace simtest;
using virelm::sim::SimBoardControl;
using virelm::sim::SimConfig;

namespace {

constexpr std::uint8_t kDev = 0;

class DecoderStream : public ::testing::Test {
  protected:
    void TearDown() override { SimBoardControl::Reset(SimConfig::Defaults()); }

    void Load(const char* fpga, const std::string& path) {
        std::uint8_t dev = kDev;
        ASSERT_EQ(FPGALoad(&dev, fpga, path.c_str()), VIRELM_OK);
    }
    void Pair(std::uint32_t indexReg, std::uint32_t index, std::uint32_t value) {
        Write(kDev, indexReg, index);
        Write(kDev, indexReg + 1, value);
    }
    // The K=7 rate-1/2 decoder, the Reed-Solomon IESS (204,188) stage of the transmitter's
    // interleaver and the V.35 descrambler after it; `spoil` changes one of them.
    void LoadChain(unsigned spoil) {
        Load("DEC", images.dec());
        Write(kDev, 512, spoil == 1 ? 1u : 0u); // channel order B -> A
        Write(kDev, 520, 0);
        Load("RS", images.rs());
        Pair(642, 0, 204);
        Pair(642, 1, spoil == 2 ? 16u : 17u); // row shift
        Pair(642, 2, 12);
        Write(kDev, 642, 3);
        Write(kDev, 640, 0);
        Write(kDev, 648, spoil == 3 ? 0u : 1u << 2); // descrambler after RS: off or V.35
    }

    ImageFolder images;
};

TEST_F(DecoderStream, ProducersFollowTheChainWhileTheMainThreadReloadsIt) {
    SimConfig c = SimConfig::Defaults();
    ASSERT_TRUE(virelm::sim::ParseTxChains("1:k7-1/2+rs+scr", c.tx));
    c.speed = 0; // as fast as possible
    SimBoardControl::Reset(c);
    SimBoardControl::SetManualStepping(false);
    BringUp(kDev, images);
    ProgramChannel(kDev, 0, 1000000, 1000, 1);
    StartDma(kDev);
    auto event = platform::NamedEventRegistry::instance().open(SimBoardControl::EventName(kDev, 0));
    LoadChain(0);
    Write(kDev, 0x170, OutputWord(8, true, 32));

    for (unsigned round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        LoadChain(round % 4);
        // Status and counters of the channel, as the program's watch reads them.
        Write(kDev, 527, 0);
        const bool sync = Read(kDev, 513) & 1;
        EXPECT_EQ(sync, round % 4 != 1);
        Read(kDev, 514);
        Write(kDev, 655, 0);
        EXPECT_EQ((Read(kDev, 641) & 3) == 3, round % 4 == 0 || round % 4 == 3);
        EXPECT_EQ(SimBoardControl::Settings(kDev, 0).decoderGarbled, round % 4 != 0);
        ASSERT_EQ(event->wait(10000), platform::NamedEvent::WaitResult::Signaled);
    }
    LoadChain(0);
    const auto settings = SimBoardControl::Settings(kDev, 0);
    EXPECT_TRUE(settings.decoderRunning);
    EXPECT_FALSE(settings.decoderGarbled);
    std::uint8_t dev = kDev;
    ASSERT_EQ(MasterStop(&dev), VIRELM_OK);
    EXPECT_GE(SimBoardControl::Stats(kDev, 0).blocks, 40u);
}

} // namespace
