// Loader of the board's Reed-Solomon stage: the FPGA image that matches the code, the code
// parameters in the Reed-Solomon FPGA's register file and the stage's code rate Cod2 on the board
// object. Plain C++; main thread, with the board's data streams stopped.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "board/RS.h"

class TVirelHWClass;

// Reed-Solomon FPGA registers (32-bit words by index).
inline constexpr std::uint32_t RSControlRegister = 640; // bit 7: RS-IESS additive descrambler
inline constexpr std::uint32_t RSIndexRegister = 642;   // parameter index
inline constexpr std::uint32_t RSDataRegister = 643;    // parameter data

// What a load of the stage does, worked out from the settings before anything is touched.
struct TRSLoadPlan {
    // Non-empty: the settings are refused with this text and nothing is loaded.
    std::string Refusal;
    // Image path under the program folder ("Firmware/RS/M/rs_i16_m.BIT").
    std::string Image;
    // Register writes after the image, in order (index, value).
    std::vector<std::pair<std::uint32_t, std::uint32_t>> Writes;
    // Code rate of the stage (0 < Cod2 <= 1).
    float Cod2 = 1.0f;
};

// The image of an RS-IESS code by its number of check symbols 2t = BlockLen - InfSymb: even 8..20
// has an image ("Firmware/RS/M/rs_iNN_m.BIT"); any other gives "".
std::string RSIESSImage(int CheckSymbols);

// The load for the settings: the bypass image when RSON is off, otherwise by Kind (0 RS-IESS,
// 1 RS-C, 2 RS-DVB). Refused (with a text, nothing loaded): an unknown kind or DVB code, a block
// or information length of 0, an information length not below the block length, an RS-IESS code
// whose 2t has no
// image, an RS-C block not longer than its 16 check symbols (its rate would not be positive).
TRSLoadPlan PlanRSLoad(const TRS& RS);

// Carries out PlanRSLoad on the board: a refusal or a missing image file is reported in an error
// box and changes nothing; otherwise the image is loaded under the FPGA name "RS", the registers
// are written, then Cod2 and RSLoaded := true are set. Returns whether the stage was loaded.
// Without a board only a refusal is reported; nothing is loaded or written and Cod2 takes the
// code's rate, but RSLoaded stays as it was (no FPGA holds an image whose temperature could be
// read). Never throws.
bool LoadRSStage(TVirelHWClass& Board, const TRS& RS) noexcept;
