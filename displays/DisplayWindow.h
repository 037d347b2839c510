// Base of the four display windows (spectrum, panorama, constellation, histogram) and the
// opening and closing steps they share. One display is open at a time; while one is open it owns
// the board object's IQ capture record and the IQ reader's hand-over flags.
//
// All of it runs on the main thread.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "widgets/Form.h"

class QTimer;
class QToolButton;
class TKeyHold;

class TDisplayWindow : public TForm {
  public:
    // Registers the window among the displays (in creation order). Key preview: Esc anywhere in
    // the window closes it.
    TDisplayWindow(const QString& name, const QString& caption);
    ~TDisplayWindow() override;

    // Closes every visible display through its normal close, so that its closing steps run.
    // The program's shutdown calls it before it saves the settings, which then hold the
    // channels' own tracking flags, not a display's.
    static void CloseAllDisplays();

    // Pause of opening step 2 after the main window's repaint, ms (tests shorten it).
    static inline int OpenPauseMs = 500;

    // The opening pause (PauseThenOpen) is running: the window is shown, the opening steps after
    // the pause have not run yet.
    bool OpeningPaused() const noexcept;

    // Confirmation box with OK and Cancel (modal, main thread): true on OK. Tests replace it.
    static std::function<bool(const std::string& Text)> Confirm;

  protected:
    // A speed button of a display's plot tools: caption `text` (also its accessible name),
    // hint `hint`.
    static QToolButton* PlotToolButton(const QString& name, const QString& text, const QString& hint,
                                       bool checkable);

    // Opening step 1: each other visible display is closed; its closing steps run now.
    void CloseOtherDisplays();
    // Opening step 2 and the steps after it: the main window repainted, then, OpenPauseMs later,
    // OpenAfterPause (at once without a pause). The event loop runs during the pause: the window
    // is on screen and takes the keyboard, and the keys typed meanwhile reach it after
    // OpenAfterPause. A close or hide during the pause runs OpenAfterPause first, so that the
    // closing steps always follow a complete opening.
    void PauseThenOpen();
    // The opening steps after the pause.
    virtual void OpenAfterPause() = 0;

    // Disables the main window's "Настройки" (mConfig) and, with Rec, its record group gbRec.
    // Only what was enabled is disabled, and only that is remembered.
    void DisableMainControls(bool Rec);
    // Enables again exactly what DisableMainControls disabled.
    void EnableMainControls();

    // Generation 3 only (BoardKind 3): IQBufSize := Code (0: 131072-byte IQ blocks, 6: 2048),
    // SetBuffersSize (stops DMA, rewrites the block sizes), the block counters of the IQ reader
    // and of the sixteen channel readers reset to 0, StartMaster. Nothing on other boards or
    // without the board object.
    static void SwitchIQBlockSize(std::uint8_t Code);

    // Tracking off on all sixteen channels, 0 to 15: SetARU2_M(ch); OldPLL1[ch] :=
    // MCClockFreqMon[ch], OldPLL2[ch] := MCCarrMon[ch]; both flags := 1 (off);
    // SetKindOFModulation_M(ch). A second call before TrackingRestore saves nothing anew.
    void TrackingOff(std::array<std::uint8_t, 16>& OldPLL1, std::array<std::uint8_t, 16>& OldPLL2);
    // The flags saved by TrackingOff restored on all sixteen channels: SetARU2_M(ch);
    // MCClockFreqMon[ch] := OldPLL1[ch], MCCarrMon[ch] := OldPLL2[ch];
    // SetKindOFModulation_M(ch); then the main window's demodulator page shows them
    // (UpdateMChannel). Nothing when TrackingOff has not run since the last restore.
    void TrackingRestore(const std::array<std::uint8_t, 16>& OldPLL1,
                         const std::array<std::uint8_t, 16>& OldPLL2);
    bool TrackingIsOff() const noexcept { return FTrackingOff; }

    // The board object's capture record (Master, StartStop, Format); with Send, SetIQChannel for
    // CurrentChannel at once. Nothing without the board object.
    static void SetCapture(std::uint8_t Master, std::uint8_t StartStop, std::uint8_t Format, bool Send);
    // SetIQChannel(CurrentChannel): re-arms one capture. Nothing without the board object.
    static void RearmCapture();

    // The window is between its opening and its closing steps. A close of a window that is not
    // open (a close before any show, a second close) runs no closing steps; a hide by any other
    // road than close runs them.
    bool DisplayOpen() const noexcept { return FOpen; }

    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    // Ends a running pause: OpenAfterPause now; the held keys handed on (HandOnKeys) or dropped.
    void FinishOpening(bool HandOnKeys);

    QTimer* FPauseTimer;
    TKeyHold* FPauseKeys;
    bool FOpen = false;
    bool FConfigDisabled = false;
    bool FRecDisabled = false;
    bool FTrackingOff = false;
};
