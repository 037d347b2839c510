/*
 * Drives the timers shared by the two soft-symbol displays. Each capture tick re-arms a capture
 * and then asks CheckCaptureRate whether the current channel's clock allows capturing. If it
 * allows it, the tick sets the interval. If not, the capture stops and the slow timer polls
 * CaptureResumes until capture can restart. OpenCapture and CloseCapture switch the pair of timers
 * on and off. SourceChanged remembers the last channel and modulation so that a display can reset
 * what it has accumulated.
 */
#include "SoftSymbolWindow.h"

#include "board/Defines.h"
#include "board/VirelHWClass.h"
#include "widgets/Timer.h"

namespace {
constexpr int CaptureMs = 50;
constexpr int SlowMs = 10;
} // namespace

TSoftSymbolWindow::TSoftSymbolWindow(const QString& name, const QString& caption, TCaptureWindow Kind,
                                     const QString& CaptureName, const QString& SlowName)
    : TDisplayWindow(name, caption), FCaptureTimer(new TTimer(CaptureName, CaptureMs, this)),
      FSlowTimer(new TTimer(SlowName, SlowMs, this)), FKind(Kind) {
    FCaptureTimer->OnTimer = [this] { CaptureTick(); };
    FSlowTimer->OnTimer = [this] { SlowTick(); };
}

std::uint8_t TSoftSymbolWindow::CurrentModKind() {
    // Taking the channel modulo ChannelCount keeps an out-of-range CurrentChannel inside the
    // per-channel arrays.
    return BoardObj != nullptr ? BoardObj->MCModKind[BoardObj->CurrentChannel % ChannelCount] : 0;
}

double TSoftSymbolWindow::CurrentClockKHz() {
    return BoardObj != nullptr ? BoardObj->MCClockFreq[BoardObj->CurrentChannel % ChannelCount] : 0.0;
}

bool TSoftSymbolWindow::Generation3() {
    return BoardKind == 3;
}

void TSoftSymbolWindow::CaptureTick() {
    if (!DisplayOpen())
        return;
    RearmCapture();
    CheckCaptureRate();
}

void TSoftSymbolWindow::CheckCaptureRate() {
    if (BoardObj == nullptr)
        return;
    const TCaptureRate rate = ::CheckCaptureRate(BoardKind, FKind, CurrentClockKHz());
    if (!rate.Pause) {
        if (FCaptureTimer->interval() != rate.IntervalMs)
            FCaptureTimer->setInterval(rate.IntervalMs);
        return;
    }
    // Boards other than generation 3 also get Master 1 and Format 0 written into the record before
    // StartStop goes to 0.
    if (!Generation3()) {
        BoardObj->IQChannel.Master = 1;
        BoardObj->IQChannel.Format = 0;
    }
    BoardObj->IQChannel.StartStop = 0;
    FCaptureTimer->SetEnabled(false);
    FSlowTimer->SetEnabled(true);
    // The re-arm comes after the record fields are changed, so the record that goes out carries
    // StartStop 0.
    RearmCapture();
}

void TSoftSymbolWindow::SlowTick() {
    if (!DisplayOpen() || BoardObj == nullptr)
        return;
    if (!CaptureResumes(BoardKind, FKind, CurrentClockKHz()))
        return;
    // StartStop returns to 1 before the re-arm, so the resumed capture is sent with it.
    BoardObj->IQChannel.StartStop = 1;
    RearmCapture();
    FCaptureTimer->SetEnabled(true);
    FSlowTimer->SetEnabled(false);
}

void TSoftSymbolWindow::OpenCapture() {
    SetCapture(1, 1, 0, false);
    FCaptureTimer->setInterval(CaptureMs);
    FSlowTimer->SetEnabled(false);
    FCaptureTimer->SetEnabled(true);
}

void TSoftSymbolWindow::CloseCapture() {
    FCaptureTimer->SetEnabled(false);
    FSlowTimer->SetEnabled(false);
    SetCapture(0, 0, 0, true);
}

bool TSoftSymbolWindow::SourceChanged() {
    if (BoardObj == nullptr)
        return false;
    const std::uint8_t ch = BoardObj->CurrentChannel;
    const std::uint8_t mod = CurrentModKind();
    const bool changed = !FHaveSource || ch != FChannel || mod != FModKind;
    FHaveSource = true;
    FChannel = ch;
    FModKind = mod;
    return changed;
}
