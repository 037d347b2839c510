#include "RWThread_DMD.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <sys/stat.h>

#include "ReaderSinks.h"
#include "VirelHWClass.h"
#include "platform/FailureText.h"

namespace {

std::string DMDEventName(std::uint8_t Slot, std::uint8_t Channel) {
    return "Global\\tarnu" + std::to_string(Slot) + "evnt" + std::to_string(Channel);
}

// The collection is reserved at once up to this size (the longest search is 32768000 bytes).
constexpr std::uint32_t MaxReserve = 64u << 20;

} // namespace

TRWThread_DMD::TRWThread_DMD(std::uint8_t NumCannel, const TReaderContext& Context)
    : TReaderThread(Context, DMDEventName(Context.Board ? Context.Board->SlotNum : 0, NumCannel)),
      ChannelID(NumCannel), FileName1(ExePath() + "Analysis/Analysis.pcm"),
      OutFile(ExePath() + "Analysis/Out.txt") {}

TRWThread_DMD::~TRWThread_DMD() {
    // The thread must not run on in a half-destroyed object.
    Terminate();
    WaitFor();
}

void TRWThread_DMD::BlockLoop() {
    KillFirstBlock = true;
    while (!Terminated()) {
        const bool signalled = WaitBlock(1000);
        if (!Go) {
            // A recording stopped without StopRecord (a search start clears Go): its file is
            // closed now, not at the end of the search.
            CloseFile();
        }
        if (!signalled || !TakeBlock(IRQCounter, ChannelID, nDX, lpData, dwLength))
            continue;
        // Go and GoAnalysis before the drop request: their starters set KillFirstBlock first.
        const bool go = Go;
        const bool goAnalysis = GoAnalysis;
        if (KillFirstBlock.exchange(false))
            continue;
        try {
            if (go)
                Record();
            if (goAnalysis)
                Collect();
        } catch (...) {
            // A failed window call or an exhausted memory costs this block only.
        }
    }
}

std::uint32_t TRWThread_DMD::BlockBytes() const {
    return BoardKind == 3 ? ChanBufBytes[ChannelID].load() : DefaultBufBytes.load();
}

void TRWThread_DMD::Record() {
    const std::uint8_t dest =
        std::atomic_ref<std::uint8_t>(Ctx.Board->RecDest).load(std::memory_order_relaxed);
    std::string error;
    {
        std::lock_guard lock(streamLock_);
        // Looked at again under the lock: a stop that closed the file or dropped the handle
        // meanwhile must not see the file created anew (and emptied) by this block.
        if (!Go || Terminated())
            return;
        if (dest == 0) {
            if (fileFailed_)
                return;
            // UpdateRecSize: the size follows the file as its writes complete.
            if (!Stream.IsOpen())
                Stream.Open(FileName.Get(), dwLength, RingBytes,
                            [this](std::uint64_t Bytes) { RecSize = static_cast<std::uint32_t>(Bytes); });
            if (!Stream.Append(lpData, dwLength)) {
                fileFailed_ = true;
                error = Stream.FaultText(Stream.Close());
            }
        } else if (dest == 1) {
            const PondHandle handle = MemHandle;
            if (handle != 0 && WriteToMem(handle, lpData) == POND_OK) {
                RcSize += BlockBytes(); // UpdateRecSize
                RecSize = RcSize.load();
            }
        }
    }
    if (!error.empty())
        ReportRecordError(error);
}

void TRWThread_DMD::Collect() {
    std::vector<std::uint8_t> collected;
    std::uint8_t kind = 0;
    {
        std::lock_guard lock(streamLock_);
        // A search closed meanwhile must not find a collection started anew.
        if (!GoAnalysis || Terminated())
            return;
        kind = FindKind;
        if (kind != 1 && kind != 2)
            return;
        const std::uint32_t size = FSize;
        if (!MemStream) {
            MemStream.emplace();
            MemStream->reserve(std::min(size, MaxReserve));
        }
        const std::uint64_t threshold = kind == 1 ? size : ExternalThreshold;
        if (MemStream->size() >= threshold) {
            // The collection leaves the lock; MemStream stays, empty, while the search runs.
            collected.swap(*MemStream);
            Analysing = true;
        } else {
            if (MemStream->size() < size) {
                const auto* p = static_cast<const std::uint8_t*>(lpData);
                MemStream->insert(MemStream->end(), p, p + dwLength);
            }
            return;
        }
    }
    struct TDone {
        std::atomic<bool>& Flag;
        ~TDone() { Flag = false; }
    } done{Analysing};
    Launch(kind, std::move(collected));
}

void TRWThread_DMD::Launch(std::uint8_t Kind, std::vector<std::uint8_t> Collected) {
    // The analyser must not inherit the reader's raised priority; the reader serves no block
    // until the search is over.
    RaisedPriority(false);
    struct TRestore {
        ~TRestore() { RaisedPriority(true); }
    } restore;
    ShowSearchInfo("Поиск...");
    {
        std::lock_guard lock(streamLock_);
        if (!MemStream) // the search window was closed meanwhile: no analyser
            return;
    }
    const bool saved = TRecordFile::WriteWhole(FileName1, Collected.data(), Collected.size());
    Collected = {};
    StopRecord();
    if (!saved) {
        ShowSearchInfo("Не удалось сохранить файл " + FileName1);
        return;
    }
    if (!SleepFor(std::chrono::milliseconds(1000)))
        return;

    // The report of an earlier search must never be shown as this one's.
    if (std::remove(OutFile.c_str()) != 0 && errno != ENOENT) {
        ShowSearchInfo("Не удалось удалить старый отчёт " + OutFile);
        return;
    }
    if (Kind == 1) {
        CMD_Line = {ExePath() + InternalAnalyserPath, FileName1, std::to_string(unsigned{ModKind}), OutFile,
                    std::to_string(unsigned{RSize})};
    } else {
        CMD_Line = {ExePath() + ExternalAnalyserPath, FileName1, OutFile};
    }
    const std::vector<std::string> args(CMD_Line.begin() + 1, CMD_Line.end());
    const platform::LaunchResult result = Launcher().runAndWait(CMD_Line.front(), args, StopToken());
    if (!result.started) {
        Messages().error(
            platform::FailureText("Не удалось запустить анализатор", CMD_Line.front(), result.errorText));
    } else if (result.stopped) {
        return; // shutdown ended the analyser
    }
    ShowSearchReport();
}

void TRWThread_DMD::ShowSearchReport() {
    struct stat st {};
    if (::stat(OutFile.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        ShowSearchInfo("Анализатор не оставил отчёта: файл " + OutFile + " не найден.");
    else if (st.st_size == 0)
        ShowSearchInfo("Отчёт анализатора пуст: " + OutFile);
    else if (Ctx.Sinks)
        InMainThread([this] { Ctx.Sinks->ShowSearchReport(OutFile); });
}

void TRWThread_DMD::ShowSearchInfo(const std::string& Text) {
    if (Ctx.Sinks)
        InMainThread([&] { Ctx.Sinks->ShowSearchInfo(Text); });
}

void TRWThread_DMD::ReportRecordError(const std::string& Text) {
    if (Ctx.Sinks)
        InMainThread([&] { Ctx.Sinks->ShowRecordError(Text); });
}

void TRWThread_DMD::CloseFile() {
    std::string error;
    {
        std::lock_guard lock(streamLock_);
        // A fault met after the last block was queued shows only now.
        const TFileFault fault = Stream.Close();
        if (fault != TFileFault::None && !fileFailed_)
            error = Stream.FaultText(fault);
        fileFailed_ = false;
    }
    if (!error.empty())
        ReportRecordError(error);
}

void TRWThread_DMD::StopRecord() {
    CloseFile();
    bool collecting = false;
    {
        std::lock_guard lock(streamLock_);
        MemHandle = 0;
        collecting = MemStream.has_value();
        MemStream.reset();
    }
    if (collecting)
        GoAnalysis = false;
    TVirelHWClass* board = Ctx.Board;
    if (!board)
        return;
    const std::uint8_t ch = static_cast<std::uint8_t>(ChannelID);
    const std::uint8_t oldFormat = OldDemDec;
    InMainThread([board, ch, collecting, oldFormat] {
        if (collecting)
            board->RecFormat[ch] = oldFormat;
        board->DMDChannel[ch].Enable = 0;
        board->SetDMDChannel(ch);
    });
}

void TRWThread_DMD::CloseStream() {
    std::lock_guard lock(streamLock_);
    Stream.Close();
}
