// Shared rig of the soft-symbol display tests (constellation and histogram): the started program
// on the simulated board with the displays' opening pause cut, the IQ control words the board
// received, and capture blocks of format 0 as the board lays them out.
#pragma once

#include <cstdint>
#include <vector>

#include "DisplayWindow.h"
#include "MainGlobals.h"
#include "NoOpenPause.h"
#include "StartupFixture.h"
#include "board/VirelHWClass.h"
#include "fmVectDiag.h"

namespace vectrig {

// Fields of an IQ control word (register $160): bits 4, 5, 16..19 and 29..30.
struct IqWord {
    unsigned master, startStop, channel, format;
};

// The IQ control words written since the last ClearLogs, oldest first.
inline std::vector<IqWord> IqWrites() {
    std::vector<IqWord> out;
    for (const virelm::sim::RegisterWrite& w : virelm::sim::SimBoardControl::Writes())
        if (w.index == 0x160)
            out.push_back(
                {(w.value >> 4) & 1u, (w.value >> 5) & 1u, (w.value >> 16) & 0xFu, (w.value >> 29) & 3u});
    return out;
}

// One symbol: A = I8 << 24 | Q8 << 16 | 1, then Second (the board puts Q8 there).
inline void PutSymbol(std::vector<std::uint8_t>& b, std::int8_t i8, std::int8_t q8, std::uint32_t Second) {
    const std::uint32_t a =
        std::uint32_t{std::uint8_t(i8)} << 24 | std::uint32_t{std::uint8_t(q8)} << 16 | 1u;
    for (std::uint32_t w : {a, Second})
        for (int k = 0; k < 4; ++k)
            b.push_back(std::uint8_t(w >> (8 * k)));
}
inline void PutSymbol(std::vector<std::uint8_t>& b, std::int8_t i8, std::int8_t q8) {
    PutSymbol(b, i8, q8, std::uint8_t(q8));
}

// Three BPSK symbols, I8 = 40, 60, 50 with a zero second byte and Q = 0: under Ps/Pn the
// constellation shows "ОСШ = 14.07дБ" for them (worked out in the constellation tests).
inline std::vector<std::uint8_t> Figure1407Block() {
    std::vector<std::uint8_t> block;
    for (std::int8_t i8 : {40, 60, 50})
        PutSymbol(block, i8, 0, 0);
    return block;
}

class TSoftSymbolDisplay : public TStartup {
  protected:
    void SetUp() override {
        TStartup::SetUp();
        UseSeparator(U'.');
    }
    // Board mode, polling stopped, the logs cleared; the board's producers held (manual
    // stepping) unless Live.
    void StartBoard(const virelm::sim::SimConfig& config = virelm::sim::SimConfig::Defaults(),
                    bool Live = false) {
        Start(0, config);
        ASSERT_FALSE(Exits.exitCode());
        ASSERT_NE(BoardObj, nullptr);
        StopPolling();
        if (!Live)
            virelm::sim::SimBoardControl::SetManualStepping(true);
        virelm::sim::SimBoardControl::ClearLogs();
    }
    // The constellation shown for the current channel under BPSK with the figure as Ps/Pn.
    static void ShowBpskPsPn() {
        BoardObj->MCModKind[BoardObj->CurrentChannel] = 0;
        BoardObj->SNRKind = 0;
        fmVectDiag->show();
    }
    TNoOpenPause NoPause;
};

} // namespace vectrig
