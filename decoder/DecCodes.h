// Format constants of the decoder firmware: the standard TPC-Hamming codes, the images per
// decoder kind and modulation, bits per symbol. Plain data, no board access.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

// Decoder kinds (index of the window's kind list, TDEC::DECKind).
enum TDecKind : std::uint8_t {
    DecNSK7 = 0,    // "НСК K=7"
    DecSSK = 1,     // "ССК" (no loader)
    DecDVB = 2,     // "НСК DVB" (no loader)
    DecTrellis = 3, // "Trellis"
    DecRVK = 4,     // "РВК" (no loader)
    DecTPCH = 5,    // "TPC-Hamming"
    DecTPC = 6,     // "TPC"
    DecLDPC = 7,    // "Дем-сор LDPC" (no loader)
    DecNSK8 = 8,    // "НСК 1/2 К=8"
};
inline constexpr int DecKindCount = 9;

// Modulation codes of the main window (channel 1).
enum TDecModKind : std::uint8_t {
    ModBPSK = 0,
    ModQPSK = 1,
    ModOQPSK = 2,
    Mod8PSK = 3,
    Mod16QAM = 4,
    Mod8QAM = 5
};

// Index of the non-standard TPC-Hamming code; 0..10 are the standard ones.
inline constexpr std::uint8_t TPCHNonStandard = 11;
inline constexpr int TPCHStandardCount = 11;

// One component code (n, k) of a product code; n = k = 0: no such axis.
struct TComponentCode {
    std::uint16_t n;
    std::uint16_t k;
};

// Constants of a standard TPC-Hamming code: frame synchronisation, product-code registers,
// additive scrambler and the code rate kept for the constellation's Eb/N0.
struct TTPCHCode {
    const char* Name;       // the window's item text
    std::uint32_t UW[3];    // unique word bits 0-31, 32-63, 64-95
    std::uint8_t UWLen;     // unique word length, bits
    std::uint8_t UWDel;     // 0 removed before the decoder, 1 after it
    std::uint16_t L;        // coded block length
    std::uint16_t I;        // information length per block
    std::uint16_t Blocks;   // blocks per frame
    std::uint8_t Search;    // sync threshold while searching
    std::uint8_t Check;     // sync threshold while checking
    TComponentCode X, Y, Z; // component codes
    std::uint16_t Reduce1;  // shortening of the first axis
    std::uint32_t DecPol;   // scrambler in the decoder registers (0: none)
    std::uint32_t DecSet;
    std::uint32_t ScrPol; // scrambler in the 522/523 file
    std::uint32_t ScrSet;
    float Cod1; // code rate
};

// The standard codes 0..10; nullptr for another index.
const TTPCHCode* StandardTPCHCode(std::uint8_t Kind);

// Coded block length of a standard TPC-Hamming code (0..10); nullopt for another index.
std::optional<std::uint32_t> StandardTPCHBlockLength(std::uint8_t Kind);

// Bits per symbol of a modulation code: BPSK 1, QPSK and OQPSK 2, 8PSK 3, 16QAM 4; nullopt else.
std::optional<unsigned> BitsPerSymbol(std::uint8_t ModKind);

// File name of the decoder image for a kind and modulation (below Firmware/DEC/M/), or nullopt
// when that decoder does not take the modulation (or the kind has no loader).
std::optional<std::string> DecoderImage(std::uint8_t DECKind, std::uint8_t ModKind);

// Refusal text of a kind for a modulation it does not take.
const char* ModulationRefusal(std::uint8_t DECKind);

// The 16QAM modulation tables below Firmware/DEC/: MODCode 0..2; nullptr for another code.
const char* ModulationTableFile(std::uint8_t MODCode);
// The 8PSK table of the TPC-Hamming decoder.
inline constexpr const char* TPCH8PSKTable = "TPC_P8M.IQ";
// The table loader image (below Firmware/DEC/).
inline constexpr const char* TableLoaderImage = "dec_ram.BIT";

// Code rate of the TPC decoder's code (32,26)x(32,21).
inline constexpr float TPCCodeRate = 26.0f * 21.0f / (32.0f * 32.0f);
