// Capture pacing of the displays that watch the current channel's clock rate: the capture
// interval for a clock rate, or a pause while the rate is too low for the board to fill a block
// in time.
#pragma once

#include <cstdint>

// The windows whose capture depends on the channel's clock rate.
enum class TCaptureWindow {
    Spectrum,      // TfmSpectr: complex baseband (format 1)
    Constellation, // TfmVectDiag: soft I/Q symbols (format 0)
    Histogram,     // TfmHistogramm: soft I/Q symbols (format 0)
};

struct TCaptureRate {
    bool Pause = false;  // capture timer off, slow-rate timer on, StartStop 0
    int IntervalMs = 50; // capture timer interval while not paused, ms
};

// Decision of a capture tick for clock rate ClockKHz (MCClockFreq of the current channel, kHz)
// on interface generation BoardKind. Spectrum: 50 ms from 150 kHz on, else pause (every board).
// Constellation and histogram: generation 3 50 ms from 10 kHz on, else pause; other boards 50 ms
// from 300 kHz, 80 ms from 200 kHz, else pause. A rate that is no number pauses.
TCaptureRate CheckCaptureRate(std::uint8_t BoardKind, TCaptureWindow Window, double ClockKHz);

// Test of a slow-rate tick: true when a paused capture resumes. Spectrum: from 150 kHz on.
// Constellation and histogram: generation 3 from 10 kHz on; other boards above 200 kHz (strict).
bool CaptureResumes(std::uint8_t BoardKind, TCaptureWindow Window, double ClockKHz);
