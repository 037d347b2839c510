#include "RWThread_IQ.h"

#include <cmath>

#include "ReaderSinks.h"
#include "VirelHWClass.h"

namespace {

std::string IQEventName(std::uint8_t Slot) {
    return "Global\\tarnu" + std::to_string(Slot) + "evnt16";
}

} // namespace

TRWThread_IQ::TRWThread_IQ(std::uint8_t NumCannel, const TReaderContext& Context)
    : TReaderThread(Context, IQEventName(Context.Board ? Context.Board->SlotNum : 0)), ChannelID(NumCannel) {}

TRWThread_IQ::~TRWThread_IQ() {
    // The thread must not run on in a half-destroyed object.
    Terminate();
    WaitFor();
    sizeShown_.Stop();
}

std::string TRWThread_IQ::RecSizeText(std::uint64_t Bytes) {
    const double kb = std::nearbyint(static_cast<double>(Bytes) / 1024.0);
    return std::to_string(static_cast<std::uint64_t>(kb)) + " кБ";
}

void TRWThread_IQ::BlockLoop() {
    IRQCounter = 0;
    PanoramaGo = false;
    PanoramaGoP = false;
    while (!Terminated()) {
        if (!WaitBlock(100)) {
            // No block: a stopped recording is closed all the same.
            if (!Go)
                StopRecord();
            continue;
        }
        if (!TakeBlock(IRQCounter, ChannelID, nDX, lpData, dwLength))
            continue;
        try {
            HandOver();
        } catch (...) {
            // A window that failed on this block costs that window the block, never the recording.
        }
        try {
            if (!Go) {
                StopRecord();
                continue;
            }
            Record();
        } catch (...) {
            // A recording that failed on this block (no memory for its ring) tries the next one.
        }
    }
    // The last size shown needs the main thread, which serves the readers while they end.
    CloseStream();
    sizeShown_.Stop();
}

void TRWThread_IQ::HandOver() {
    TReaderSinks* sinks = Ctx.Sinks;
    if (!sinks)
        return;
    const std::uint32_t shown = sinks->VisibleDisplays();
    const void* data = lpData;
    const std::uint32_t bytes = dwLength;
    TVirelHWClass* board = Ctx.Board;
    // Twice the current channel's clock, read on the main thread, which writes it.
    auto fdis = [board] {
        const std::uint8_t ch = board->CurrentChannel;
        return ch < ChannelCount ? static_cast<float>(2.0 * board->MCClockFreq[ch]) : 0.0f;
    };
    if (shown & dbVectDiag)
        InMainThread([&] { sinks->DrawBlockVectDiag(data, bytes); });
    if ((shown & dbPanorama) && PanoramaGo)
        InMainThread([&] { sinks->PanoramaBlock(data, bytes); });
    if ((shown & dbPanorama) && PanoramaGoP)
        InMainThread([&] { sinks->PanoramaBlockFine(data, bytes, fdis()); });
    if (shown & dbSpectr)
        InMainThread([&] { sinks->SpectrBlock(data, bytes, fdis()); });
    if (shown & dbHistogramm)
        InMainThread([&] { sinks->HistogramBlock(data, bytes); });
}

void TRWThread_IQ::Record() {
    std::string error;
    {
        std::lock_guard lock(streamLock_);
        // Go and the stop request are looked at again under the lock: a stop that closed the
        // file meanwhile must not see it created anew (and emptied) by this block.
        if (!Go || Terminated() || fileFailed_)
            return;
        if (!Stream.IsOpen())
            Stream.Open(FileName.Get(), dwLength, RingBytes,
                        [this](std::uint64_t Bytes) { sizeShown_.Post(Bytes); });
        if (!Stream.Append(lpData, dwLength)) {
            fileFailed_ = true;
            error = Stream.FaultText(Stream.Close());
        }
    }
    if (!error.empty() && Ctx.Sinks)
        InMainThread([&] { Ctx.Sinks->ShowRecordError(error); });
}

void TRWThread_IQ::ShowRecSizeIQ(std::uint64_t Bytes) {
    TReaderSinks* sinks = Ctx.Sinks;
    if (!sinks)
        return;
    const std::string text = RecSizeText(Bytes);
    InMainThread([&] {
        if (Go)
            sinks->ShowRecSizeIQ(ChCur, text);
    });
}

bool TRWThread_IQ::CloseFile() {
    std::string error;
    bool wasOpen = false;
    {
        std::lock_guard lock(streamLock_);
        // A recording whose file failed runs on without it: it ends here all the same.
        wasOpen = Stream.IsOpen() || fileFailed_;
        // A fault met after the last block was queued shows only now.
        const TFileFault fault = Stream.Close();
        if (fault != TFileFault::None && !fileFailed_)
            error = Stream.FaultText(fault);
        fileFailed_ = false;
    }
    if (!error.empty() && Ctx.Sinks)
        InMainThread([&] { Ctx.Sinks->ShowRecordError(error); });
    return wasOpen;
}

void TRWThread_IQ::StopRecord() {
    if (!CloseFile())
        return;
    TVirelHWClass* board = Ctx.Board;
    if (!board)
        return;
    InMainThread([board] {
        board->IQChannel.Master = 0;
        board->SetIQChannel(board->CurrentChannel);
    });
}

void TRWThread_IQ::CloseStream() {
    std::lock_guard lock(streamLock_);
    Stream.Close();
}
