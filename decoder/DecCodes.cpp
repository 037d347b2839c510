/*
 * Holds the constants of the eleven standard TPC-Hamming codes and maps decoder kind and
 * modulation codes to firmware image names, bits per symbol, refusal texts and 16QAM table names.
 * Every lookup returns nullptr or nullopt for a code outside its table, so callers can refuse a
 * setting instead of indexing past an array. The table's columns follow the field order of
 * TTPCHCode. For example, row 0 has L 2944 = 64·46 and I 2223 = 57·39. No function here touches
 * the board or any state beyond the constant table.
 */
#include "DecCodes.h"

namespace {

// clang-format off
const TTPCHCode Codes[TPCHStandardCount] = {
    {"(64,57)x(46,39)_ADD",         {0x000F50B8, 0, 0},                   20, 0, 2944,  2223,  1,  1, 3,
     {64, 57},   {46, 39},   {0, 0},   0,  0x906, 0x475, 0,     0,     0.75f},
    {"(64,57)x(46,39)",             {0x000F50B8, 0, 0},                   20, 0, 2944,  2223,  1,  1, 3,
     {64, 57},   {46, 39},   {0, 0},   0,  0,     0,     0,     0,     0.75f},
    {"(128,120)x(128,120)_ADD",     {0xF8DD4258, 0, 0},                   32, 0, 16288, 14280, 1,  1, 3,
     {128, 120}, {128, 120}, {0, 0},   96, 0x906, 0x23A, 0,     0,     0.875f},
    {"(128,120)x(128,120)",         {0xF8DD4258, 0, 0},                   32, 0, 16288, 14280, 1,  1, 3,
     {128, 120}, {128, 120}, {0, 0},   96, 0,     0,     0,     0,     0.875f},
    {"(64,57)x(64,57)",             {0x000F50B8, 0, 0},                   20, 0, 4096,  3249,  1,  1, 3,
     {64, 57},   {64, 57},   {0, 0},   0,  0,     0,     0,     0,     0.78935862f},
    {"(54,47)x(54,47)",             {0x003895B8, 0, 0},                   22, 1, 2916,  2209,  1,  1, 3,
     {54, 47},   {54, 47},   {0, 0},   0,  0,     0,     0,     0,     0.75f},
    {"(28,22)x(32,26)x(4,3)x7",     {0xF8DD4258, 0x0F0FAAAA, 0x0000CCCC}, 80, 0, 3584,  1716,  7,  3, 7,
     {28, 22},   {32, 26},   {4, 3},   0,  0,     0,     0,     0,     0.47727272f},
    {"(15,10)x(16,11)x(16,11)_ADD", {0xF8DD4258, 0, 0},                   32, 0, 3840,  1210,  1,  1, 3,
     {15, 10},   {16, 11},   {16, 11}, 0,  0,     0,     0x906, 0xB37, 0.3125f},
    {"(64,57)x(64,57)x30",          {0x0C0CFCC0, 0xF3CCF3F0, 0},          64, 0, 4096,  3249,  30, 2, 6,
     {64, 57},   {64, 57},   {0, 0},   0,  0,     0,     0,     0,     0.79279995f},
    {"(32,26)x(32,26)x(4,3)",       {0x000F50B8, 0, 0},                   20, 0, 4096,  2028,  1,  1, 3,
     {32, 26},   {32, 26},   {4, 3},   0,  0,     0,     0,     0,     0.48331743f},
    {"(16,15)x(16,15)x14_ADD",      {0x0000F50B, 0, 0},                   16, 0, 256,   225,   14, 0, 2,
     {16, 15},   {16, 15},   {0, 0},   0,  0x906, 0x475, 0,     0,     0.875f},
};
// clang-format on

} // namespace

// Index 11 (TPCHNonStandard) and anything above it give nullptr, because the non-standard code has
// no row and is built from the window's fields instead.
const TTPCHCode* StandardTPCHCode(std::uint8_t Kind) {
    return Kind < TPCHStandardCount ? &Codes[Kind] : nullptr;
}

// Callers use this block length as the divisor of the TPC-Hamming error ratio. For example, kind 0
// gives 2944, and kind 11 gives nullopt.
std::optional<std::uint32_t> StandardTPCHBlockLength(std::uint8_t Kind) {
    if (const TTPCHCode* code = StandardTPCHCode(Kind))
        return code->L;
    return std::nullopt;
}

// Mod8QAM (5) and every unknown code give nullopt. Callers that dereference the result rely on
// DecoderImage having already refused such a modulation.
std::optional<unsigned> BitsPerSymbol(std::uint8_t ModKind) {
    switch (ModKind) {
    case ModBPSK:
        return 1;
    case ModQPSK:
    case ModOQPSK:
        return 2;
    case Mod8PSK:
        return 3;
    case Mod16QAM:
        return 4;
    default:
        return std::nullopt;
    }
}

std::optional<std::string> DecoderImage(std::uint8_t DECKind, std::uint8_t ModKind) {
    // BPSK, QPSK and OQPSK are the only modulations the two NSK decoders take; both NSK cases test
    // this flag.
    const bool convolutional = ModKind == ModBPSK || ModKind == ModQPSK || ModKind == ModOQPSK;
    // SSK, DVB, RVK and LDPC fall to the default and give nullopt, as does any combination not
    // matched below. For example, Trellis with QPSK returns nullopt.
    switch (DECKind) {
    case DecNSK7:
        if (convolutional)
            return "VK7P24M.BIT";
        break;
    case DecTrellis:
        if (ModKind == Mod8PSK)
            return "TR23_M.BIT";
        break;
    case DecTPCH:
        // QPSK and OQPSK share one image here. Mod8QAM and unknown codes give nullopt.
        switch (ModKind) {
        case ModBPSK:
            return "TPCH_P2M.BIT";
        case ModQPSK:
        case ModOQPSK:
            return "TPCH_P4M.BIT";
        case Mod8PSK:
            return "TPCH_P8M.BIT";
        case Mod16QAM:
            return "TPCH_16M.BIT";
        default:
            break;
        }
        break;
    case DecTPC:
        if (ModKind == ModQPSK)
            return "H32B32P4M.BIT";
        break;
    case DecNSK8:
        if (convolutional)
            return "VK8P24M.BIT";
        break;
    default:
        break;
    }
    return std::nullopt;
}

// One text is used for the two NSK kinds and another for every other kind.
const char* ModulationRefusal(std::uint8_t DECKind) {
    if (DECKind == DecNSK7 || DECKind == DecNSK8)
        return "Данный вид модуляции не поддерживается!";
    return "Данный вид модуляции для данного декодера не поддерживается!";
}

// Code 3 has no entry here; the TPC-Hamming planner handles it separately as a user-chosen file
// before calling this.
const char* ModulationTableFile(std::uint8_t MODCode) {
    switch (MODCode) {
    case 0:
        return "en300744.iq";
    case 1:
        return "en300429.iq";
    case 2:
        return "comt_aha.iq";
    default:
        return nullptr;
    }
}
