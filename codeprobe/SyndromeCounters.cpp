#include "SyndromeCounters.h"

#include "Parity.h"

namespace {

// 8-bit code registers RX and RY (start 0x55), new bit at bit `top`; a position
// counts when the last 16 checks, kept in H (start 0xFFFF), were all zero.
template <unsigned top, uint8_t maskX, uint8_t maskY>
int32_t CountConvolutional(const uint8_t* X, const uint8_t* Y, std::size_t len) {
    uint8_t RX = 0x55;
    uint8_t RY = 0x55;
    uint32_t H = 0xFFFF;
    int32_t count = 0;
    for (std::size_t i = 0; i < len; ++i) {
        RX = static_cast<uint8_t>((RX >> 1) | (X[i] << top));
        RY = static_cast<uint8_t>((RY >> 1) | (Y[i] << top));
        const uint32_t s = ParityTable[RX & maskX] ^ ParityTable[RY & maskY];
        H = (H >> 1) | (s << 15);
        if (H == 0)
            ++count;
    }
    return count;
}

} // namespace

int32_t CountSyndromeK7(const uint8_t* X, const uint8_t* Y, std::size_t len) {
    return CountConvolutional<6, 0x5B, 0x79>(X, Y, len);
}

int32_t CountSyndromeK8(const uint8_t* X, const uint8_t* Y, std::size_t len) {
    return CountConvolutional<7, 0xF9, 0xA7>(X, Y, len);
}

int32_t CountSyndromeSys36(const uint8_t* X, const uint8_t* Y, std::size_t len) {
    constexpr uint64_t mask = 0x0E64C72ACBull; // bytes 0..4: CB 2A C7 64 0E
    uint64_t U = 0xAA5A5A5A5ull;               // bits 0..31 0xA5A5A5A5, bits 32..35 1010
    uint64_t H = (uint64_t{1} << 36) - 1;
    int32_t count = 0;
    for (std::size_t i = 0; i < len; ++i) {
        U = (U >> 1) | (uint64_t{X[i]} << 35);
        const uint64_t s = Y[i] ^ Parity64(U & mask);
        H = (H >> 1) | (s << 35);
        if (H == 0)
            ++count;
    }
    return count;
}

int32_t CountSyndromeSys63(const uint8_t* X, const uint8_t* Y, const uint8_t* M, std::size_t len) {
    constexpr uint64_t mask = 0x77BD116E78A3F5E1ull; // bytes 0..7: E1 F5 A3 78 6E 11 BD 77
    uint64_t U = 0xA5A5A5A5A5A5A5A5ull;              // bits 63 drifts down through the insertion bit
    uint64_t H = ~uint64_t{0};
    int32_t count = 0;
    for (std::size_t i = 0; i < len; ++i) {
        U = (U >> 1) | (uint64_t{X[i]} << 62);
        const uint64_t s = (Y[i] ^ Parity64(U & mask)) & M[i];
        H = (H >> 1) | (s << 62);
        if (H == 0)
            ++count;
    }
    return count;
}

int32_t CountSyndromeSys89(const uint8_t* X, const uint8_t* Y, const uint8_t* M, std::size_t len) {
    // 96-bit register U and 89-bit history H, each as a low word (bits 0..63)
    // and a high word (bits 64 and up).
    constexpr uint64_t maskLo = 0x7FC0740D7F36FA2Full; // bytes 0..7: 2F FA 36 7F 0D 74 C0 7F
    constexpr uint64_t maskHi = 0x01FECCECull;         // bytes 8..11: EC CC FE 01
    uint64_t ULo = 0xA5A5A5A5A5A5A5A5ull;
    uint64_t UHi = 0xA5A5A5A5ull; // bits 89..95 drift down through the insertion bit
    uint64_t HLo = ~uint64_t{0};
    uint64_t HHi = (uint64_t{1} << 25) - 1; // bits 64..88
    int32_t count = 0;
    for (std::size_t i = 0; i < len; ++i) {
        ULo = (ULo >> 1) | (UHi << 63);
        UHi = (UHi >> 1) | (uint64_t{X[i]} << 24);
        const uint64_t s = (Y[i] ^ Parity64((ULo & maskLo) ^ (UHi & maskHi))) & M[i];
        HLo = (HLo >> 1) | (HHi << 63);
        HHi = (HHi >> 1) | (s << 24);
        if ((HLo | HHi) == 0)
            ++count;
    }
    return count;
}
