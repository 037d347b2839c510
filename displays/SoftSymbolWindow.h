// Base of the two displays of the soft I/Q symbols (IQ capture format 0): the constellation and
// the histogram. The capture timer re-arms one capture per tick and watches the current
// channel's clock rate; below the board's lowest rate the capture pauses and the slow-rate timer
// resumes it when the rate allows. Main thread only.
#pragma once

#include <cstdint>

#include "CaptureRate.h"
#include "DisplayWindow.h"

class TTimer;

class TSoftSymbolWindow : public TDisplayWindow {
  public:
    // Kind: the window's rule of capture rates. CaptureName / SlowName: the system's names of the
    // capture timer (50 ms) and of the slow-rate timer (10 ms); both start off.
    TSoftSymbolWindow(const QString& name, const QString& caption, TCaptureWindow Kind,
                      const QString& CaptureName, const QString& SlowName);

  protected:
    // Capture timer tick: SetIQChannel(CurrentChannel) re-arms the next capture, then the rate
    // check.
    void CaptureTick();
    // Slow-rate timer tick: resumes a paused capture when the rate allows (StartStop 1, sent,
    // capture timer on, slow-rate timer off).
    void SlowTick();
    // The rate check of a capture tick: the capture interval, or the pause (StartStop 0 sent,
    // capture timer off, slow-rate timer on).
    void CheckCaptureRate();

    // Opening: capture record Master 1, StartStop 1, Format 0 (sent by the first capture tick),
    // capture timer on. Closing: both timers off, record 0/0/0 sent for the current channel.
    void OpenCapture();
    void CloseCapture();

    // True when the current channel or its modulation differs from those of the previous call
    // (the first call after ForgetSource is always true). Without the board object: false.
    bool SourceChanged();
    void ForgetSource() { FHaveSource = false; }

    // Current channel's modulation index and clock rate (kHz); 0 without the board object.
    static std::uint8_t CurrentModKind();
    static double CurrentClockKHz();
    static bool Generation3();

    TTimer* FCaptureTimer;
    TTimer* FSlowTimer;

  private:
    TCaptureWindow FKind;
    bool FHaveSource = false;
    std::uint8_t FChannel = 0;
    std::uint8_t FModKind = 0;
};
