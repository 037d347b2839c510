// The readers on the simulated board: the recording files equal the streams that the board's
// block-content function regenerates, byte for byte, also across a block-counter reset and a
// DMA restart, with no block overrun.
#include <gtest/gtest.h>

#include "RWThread_DMD.h"
#include "RWThread_IQ.h"
#include "ReaderRig.h"
#include "platform/Services.h"
#include "platform/virelm/SimBoardControl.h"

namespace {

using virelm::sim::SimBoardControl;

constexpr uint8_t Ch = 2;
constexpr unsigned IQ = 16;

// The expected bytes of blocks [first, last) of a stream with these settings.
std::vector<uint8_t> Regenerate(const virelm::sim::StreamSettings& s, uint64_t first, uint64_t last,
                                uint32_t size) {
    std::vector<uint8_t> out;
    for (uint64_t b = first; b < last; ++b) {
        const auto block = SimBoardControl::ExpectedBlock(s, b, size);
        out.insert(out.end(), block.begin(), block.end());
    }
    return out;
}

class SimReaderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        oldMessages = platform::SetMessageService(&boxes); // missing filter tables are only reported
        SimBoardControl::Reset();
        SimBoardControl::SetManualStepping(true);
        folder = scratch.Path().string() + "/";
        platform::SetExePath(folder);
        ASSERT_EQ(CreateDeviceInstance(&dev), 0);
        board = std::make_unique<TVirelHWClass>(dev);
        board->SlotNum = GetDeviceSlotID(&dev);
        ASSERT_EQ(BoardKind, 3);

        board->MCClockFreq[Ch] = 1000;
        board->MCModKind[Ch] = 1;
        board->SetClockFreq_M(Ch);
        board->SetKindOFModulation_M(Ch);
        board->RecFormat[Ch] = 3; // demodulated soft symbols
        board->DMDChannel[Ch].Enable = 1;
        board->SetDMDChannel(Ch);
        board->GetBuffers();
        board->DMDBufSize[Ch] = 7; // 1024-byte blocks
        board->IQBufSize = 6;      // 2048-byte blocks
        board->SetBuffersSize();
        board->IQChannel.Master = 1;
        board->IQChannel.StartStop = 0; // continuous
        board->IQChannel.Format = 0;    // soft-symbol capture words
        board->SetIQChannel(Ch);

        TReaderContext ctx{board.get(), &sinks, &invoker, &boxes, nullptr};
        iq = std::make_unique<TRWThread_IQ>(16, ctx);
        dmd = std::make_unique<TRWThread_DMD>(Ch, ctx);
        ASSERT_FALSE(iq->IsTerminated);
        ASSERT_FALSE(dmd->IsTerminated);
        iq->Start();
        dmd->Start();
    }
    void TearDown() override {
        if (iq) {
            TReaderThread* all[] = {iq.get(), dmd.get()};
            TReaderThread::TerminateAndWait(all, invoker);
        }
        iq.reset();
        dmd.reset();
        board.reset();
        SimBoardControl::Reset();
        platform::SetExePath("");
        platform::SetMessageService(oldMessages);
    }
    bool Pump(const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            invoker.waitAndServe(std::chrono::milliseconds(5));
        }
        return true;
    }
    // One block of both streams, taken and recorded by both readers.
    void StepBoth(uint32_t dmdBytes, size_t iqBlocks) {
        ASSERT_TRUE(SimBoardControl::Step(dev, Ch));
        ASSERT_TRUE(SimBoardControl::Step(dev, IQ));
        ASSERT_TRUE(Pump([&] { return dmd->RecSize == dmdBytes && IQShown(iqBlocks); }));
    }
    // The IQ size cell shows iqBlocks blocks of 2048 bytes.
    bool IQShown(size_t iqBlocks) const {
        const auto sizes = sinks.Calls("RecSizeIQ");
        return !sizes.empty() && sizes.back().text == TRWThread_IQ::RecSizeText(iqBlocks * 2048);
    }

    platform::MessageRecorder boxes;
    platform::MessageService* oldMessages = nullptr;
    platform::MainThreadInvoker invoker;
    TSinkRecorder sinks;
    testsupport::TScratchDir scratch{"rdr"};
    std::string folder;
    uint8_t dev = 0;
    std::unique_ptr<TVirelHWClass> board;
    std::unique_ptr<TRWThread_IQ> iq;
    std::unique_ptr<TRWThread_DMD> dmd;
};

TEST_F(SimReaderTest, RecordingsEqualTheRegeneratedStreamsAcrossACounterResetAndDmaRestart) {
    const std::string dmdPath = folder + "rec_CH3", iqPath = folder + "iq_CH3";
    dmd->FileName = dmdPath;
    dmd->KillFirstBlock = true;
    dmd->Go = true;
    iq->FileName = iqPath;
    iq->ChCur = Ch;
    iq->Go = true;
    board->StartMaster();
    const auto dmdSettings = SimBoardControl::Settings(dev, Ch);
    const auto iqSettings = SimBoardControl::Settings(dev, IQ);
    ASSERT_EQ(dmdSettings.kind, virelm::sim::StreamKind::DemodSoft);
    ASSERT_EQ(iqSettings.kind, virelm::sim::StreamKind::IqSymbols);

    // Run 1: six blocks; the channel's first is dropped.
    ASSERT_TRUE(SimBoardControl::Step(dev, Ch));
    for (uint32_t b = 1; b <= 5; ++b)
        StepBoth(b * 1024, b);
    ASSERT_TRUE(SimBoardControl::Step(dev, IQ));
    ASSERT_TRUE(Pump([&] { return IQShown(6); }));

    // The block table is rewritten: DMA stops, every counter goes to 0, DMA starts again at
    // block 0 of every ring. The recordings go on without a dropped block.
    board->SetBuffersSize();
    iq->IRQCounter = 0;
    dmd->IRQCounter = 0;
    board->StartMaster();
    for (uint32_t b = 1; b <= 3; ++b)
        StepBoth((5 + b) * 1024, 6 + b);

    dmd->Go = false;
    dmd->StopRecord();
    iq->Go = false;
    ASSERT_TRUE(Pump([&] { return OpenCount(iqPath) == 0; }));

    auto dmdExpected = Regenerate(dmdSettings, 1, 6, 1024);
    auto again = Regenerate(dmdSettings, 0, 3, 1024);
    dmdExpected.insert(dmdExpected.end(), again.begin(), again.end());
    EXPECT_EQ(ReadAll(dmdPath), dmdExpected);

    auto iqExpected = Regenerate(iqSettings, 0, 6, 2048);
    again = Regenerate(iqSettings, 0, 3, 2048);
    iqExpected.insert(iqExpected.end(), again.begin(), again.end());
    EXPECT_EQ(ReadAll(iqPath), iqExpected);

    EXPECT_EQ(SimBoardControl::Stats(dev, Ch).overruns, 0u);
    EXPECT_EQ(SimBoardControl::Stats(dev, IQ).overruns, 0u);
}

} // namespace
