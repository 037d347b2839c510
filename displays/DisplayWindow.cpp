/*
 * Shared opening and closing machinery of the display windows: a list of every live display, a
 * timed pause between the main window's repaint and OpenAfterPause, and switches that change and
 * later restore main-window controls, tracking flags and the board's IQ capture. FOpen marks a
 * window between its opening and closing steps. showEvent sets it, and closeEvent and hideEvent
 * clear it so the closing steps follow a complete opening once. Board calls return at once without
 * BoardObj, and MainLink calls are skipped when it is null.
 */
#include "DisplayWindow.h"

#include "board/Defines.h"
#include "board/RWThread_DMD.h"
#include "board/RWThread_IQ.h"
#include "board/VirelHWClass.h"
#include "platform/qt/OnScreenMessageBox.h"
#include "widgets/KeyHold.h"
#include "widgets/MainLink.h"
#include "widgets/SlotGuard.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHideEvent>
#include <QMessageBox>
#include <QShowEvent>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <vector>

namespace {

// The display windows in creation order. Main thread.
std::vector<TDisplayWindow*>& Displays() {
    static std::vector<TDisplayWindow*> displays;
    return displays;
}

bool BoxConfirm(const std::string& Text) {
    // Titled as the message service titles its boxes by kind.
    platform::OnScreenMessageBox box(QMessageBox::Question, QStringLiteral("Подтверждение"),
                                     QString::fromStdString(Text), QMessageBox::Ok | QMessageBox::Cancel,
                                     QApplication::activeWindow());
    box.setDefaultButton(QMessageBox::Ok);
    return box.exec() == QMessageBox::Ok;
}

} // namespace

std::function<bool(const std::string& Text)> TDisplayWindow::Confirm = BoxConfirm;

TDisplayWindow::TDisplayWindow(const QString& name, const QString& caption)
    : TForm(name, caption), FPauseTimer(new QTimer(this)), FPauseKeys(new TKeyHold(this)) {
    Displays().push_back(this);
    CloseOnEscape();
    FPauseTimer->setSingleShot(true);
    // When the timer expires, the pause ends with the typed keys handed on; a close or hide ends
    // it earlier through FinishOpening(false).
    connect(FPauseTimer, &QTimer::timeout, this, [this] { FinishOpening(true); });
}

TDisplayWindow::~TDisplayWindow() {
    auto& displays = Displays();
    // Erase-remove drops every entry equal to this pointer, so the list never keeps a destroyed
    // window.
    displays.erase(std::remove(displays.begin(), displays.end(), this), displays.end());
}

QToolButton* TDisplayWindow::PlotToolButton(const QString& name, const QString& text, const QString& hint,
                                            bool checkable) {
    auto* b = new QToolButton;
    b->setObjectName(name);
    b->setText(text);
    b->setAccessibleName(text);
    b->setToolTip(hint);
    b->setCheckable(checkable);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
}

void TDisplayWindow::CloseAllDisplays() {
    // A copy: a closing window may not change the list, but the list must not change under us.
    const std::vector<TDisplayWindow*> displays = Displays();
    for (TDisplayWindow* display : displays)
        if (display->Visible() || display->FOpen)
            RunGuarded([display] { display->close(); });
}

void TDisplayWindow::CloseOtherDisplays() {
    const std::vector<TDisplayWindow*> displays = Displays();
    for (TDisplayWindow* display : displays)
        if (display != this && (display->Visible() || display->FOpen))
            RunGuarded([display] { display->close(); });
}

void TDisplayWindow::PauseThenOpen() {
    if (MainLink != nullptr)
        MainLink->RepaintNow();
    if (OpenPauseMs <= 0) {
        OpenAfterPause();
        return;
    }
    // Hold comes before the timer starts, and Release or Drop follows in FinishOpening once the
    // pause ends.
    FPauseKeys->Hold();
    FPauseTimer->start(OpenPauseMs);
}

bool TDisplayWindow::OpeningPaused() const noexcept {
    return FPauseTimer->isActive();
}

void TDisplayWindow::FinishOpening(bool HandOnKeys) {
    // The timer is stopped first, so OpeningPaused is already false while OpenAfterPause runs, and
    // a close from inside it does not enter FinishOpening again.
    FPauseTimer->stop();
    RunGuarded([this] { OpenAfterPause(); });
    if (HandOnKeys)
        FPauseKeys->Release();
    else
        FPauseKeys->Drop();
}

void TDisplayWindow::DisableMainControls(bool Rec) {
    if (MainLink == nullptr)
        return;
    // Only a control found enabled is disabled and flagged, so EnableMainControls does not enable
    // one that was disabled elsewhere.
    if (MainLink->ConfigItemEnabled()) {
        MainLink->SetConfigItemEnabled(false);
        FConfigDisabled = true;
    }
    if (Rec && MainLink->RecordGroupEnabled()) {
        MainLink->SetRecordGroupEnabled(false);
        FRecDisabled = true;
    }
}

void TDisplayWindow::EnableMainControls() {
    if (MainLink != nullptr) {
        if (FConfigDisabled)
            MainLink->SetConfigItemEnabled(true);
        if (FRecDisabled)
            MainLink->SetRecordGroupEnabled(true);
    }
    FConfigDisabled = false;
    FRecDisabled = false;
}

void TDisplayWindow::SwitchIQBlockSize(std::uint8_t Code) {
    if (BoardObj == nullptr || BoardKind != 3)
        return;
    BoardObj->IQBufSize = Code;
    BoardObj->SetBuffersSize();
    if (MainLink != nullptr)
        MainLink->ResetReaderCounters();
    BoardObj->StartMaster();
}

void TDisplayWindow::TrackingOff(std::array<std::uint8_t, 16>& OldPLL1,
                                 std::array<std::uint8_t, 16>& OldPLL2) {
    // A second call returns here, so the saved values are not overwritten with the 1s set below.
    if (BoardObj == nullptr || FTrackingOff)
        return;
    for (std::uint8_t ch = 0; ch < ChannelCount; ++ch) {
        BoardObj->SetARU2_M(ch);
        OldPLL1[ch] = BoardObj->MCClockFreqMon[ch];
        OldPLL2[ch] = BoardObj->MCCarrMon[ch];
        BoardObj->MCClockFreqMon[ch] = 1;
        BoardObj->MCCarrMon[ch] = 1;
        BoardObj->SetKindOFModulation_M(ch);
    }
    FTrackingOff = true;
}

void TDisplayWindow::TrackingRestore(const std::array<std::uint8_t, 16>& OldPLL1,
                                     const std::array<std::uint8_t, 16>& OldPLL2) {
    if (BoardObj == nullptr || !FTrackingOff)
        return;
    // The flag is cleared before the loop, so a repeated restore does nothing.
    FTrackingOff = false;
    for (std::uint8_t ch = 0; ch < ChannelCount; ++ch) {
        BoardObj->SetARU2_M(ch);
        BoardObj->MCClockFreqMon[ch] = OldPLL1[ch];
        BoardObj->MCCarrMon[ch] = OldPLL2[ch];
        BoardObj->SetKindOFModulation_M(ch);
    }
    // The demodulator page shows the tracking the board holds again.
    if (MainLink != nullptr)
        MainLink->UpdateMChannel();
}

void TDisplayWindow::SetCapture(std::uint8_t Master, std::uint8_t StartStop, std::uint8_t Format, bool Send) {
    if (BoardObj == nullptr)
        return;
    BoardObj->IQChannel.Master = Master;
    BoardObj->IQChannel.StartStop = StartStop;
    BoardObj->IQChannel.Format = Format;
    if (Send)
        BoardObj->SetIQChannel(BoardObj->CurrentChannel);
}

void TDisplayWindow::RearmCapture() {
    if (BoardObj != nullptr)
        BoardObj->SetIQChannel(BoardObj->CurrentChannel);
}

void TDisplayWindow::showEvent(QShowEvent* event) {
    // Spontaneous shows come from the window system, such as a restore from minimised, and start
    // no opening.
    if (!event->spontaneous())
        FOpen = true;
    TForm::showEvent(event);
}

void TDisplayWindow::closeEvent(QCloseEvent* event) {
    if (!FOpen) {
        event->accept();
        return;
    }
    // A close during the pause first completes the opening, with the held keys dropped.
    if (OpeningPaused())
        FinishOpening(false);
    TForm::closeEvent(event);
    // FOpen stays true when the close is refused, so a later close still runs the closing steps.
    if (event->isAccepted())
        FOpen = false;
}

void TDisplayWindow::hideEvent(QHideEvent* event) {
    if (!event->spontaneous() && FOpen) {
        // Hidden by another road than close: the closing steps all the same.
        FOpen = false;
        if (OpeningPaused())
            FinishOpening(false);
        RunGuarded([this] { FormClose(); });
    }
    TForm::hideEvent(event);
}
