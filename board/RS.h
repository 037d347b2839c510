// Settings record of the Reed-Solomon decoder window (fmRS.RS); plain data.
#pragma once

#include <cstdint>

// RS-IESS code parameters.
struct TRS_IESS {
    std::uint16_t BlockLen{}; // code block length in symbols, 1..255
    std::uint16_t InfSymb{};  // information symbols per block, 1..255
    std::uint16_t StrShift{}; // interleaver row shift, 1..128
    std::uint16_t StrCount{}; // interleaver rows, 2..16
    std::uint8_t AddScrOn{};  // additive descrambler: 0 "Выкл.", 1 "Вкл."
};

// RS-C code parameters.
struct TRS_C {
    std::uint16_t BlockLen{}; // code block length, 1..255
    std::uint16_t StrCount{}; // rows, 2..16
    std::uint16_t SyncRS{};   // sync byte, 0..$FF
};

// RS-DVB code choice: 0 "204.188", 1 "160.146".
struct TRS_DVB {
    std::uint8_t Kind{};
};

struct TRS {
    bool RSON{};         // stage on (set from the main window's chain list)
    std::uint8_t Kind{}; // 0 "RS-IESS", 1 "RS-C", 2 "RS-DVB"
    TRS_IESS RS_IESS;
    TRS_C RS_C;
    TRS_DVB RS_DVB;
};
