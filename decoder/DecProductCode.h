// Register words of the product-code (TPC) decoder: component-code types and pads, the block
// byte count, the soft-value widths, and the write order of register file 524/525.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// Parameters of the decoder's product-code registers.
struct TTPCRegisterParams {
    std::int32_t nX{}, kX{}, nY{}, kY{}, nZ{}, kZ{}; // component codes; nZ = kZ = 0: two axes
    std::int32_t Reduce1{};                          // shortening of the first axis
    std::int32_t Reduce2{};                          // shortening of the first plane
    std::uint32_t DopOs{};                           // additional parity, 0 or 1
    std::uint32_t ScrPol{};                          // scrambler polynomial; 0: no scrambler
    std::uint32_t ScrSet{};                          // scrambler initial state
    std::uint32_t DPRMG{};                           // de-interleaver on (non-zero)
    std::uint32_t RateCode{};                        // TPC rate code (register 92)
};

// Type code and pad of one axis as the decoder registers take them.
struct TAxisCode {
    std::uint32_t Type; // 0: not a code the decoder knows
    std::int32_t Pad;   // filler up to the decoder's axis length; negative: does not fit
};

// X and Y axes: single parity (n - k = 1) or Hamming with 4 to 8 check bits.
TAxisCode XYAxisCode(std::int32_t n, std::int32_t k);
// Z axis: single parity, or Hamming with 4 or 5 check bits.
TAxisCode ZAxisCode(std::int32_t n, std::int32_t k);

// The derived words: types, pads, block byte count B and soft-value widths.
struct TTPCDerived {
    std::int32_t nY, nZ; // axis lengths after the additional parity is taken off
    TAxisCode X, Y, Z;
    std::int32_t B; // block byte count as written (0 when it does not fit 14 bits)
    std::int32_t RawB;
    std::uint32_t vX, vY, vZ;
};
TTPCDerived DeriveTPC(const TTPCRegisterParams& p);

// Index and value pairs of the product-code register file, in write order (121 first and last;
// 73-77 only with a scrambler polynomial).
std::vector<std::pair<std::uint32_t, std::uint32_t>> TPCRegisterWrites(const TTPCRegisterParams& p);

// Why a code's lengths do not fit the decoder's registers, or nullopt when they fit.
std::optional<std::string> TPCRegisterMisfit(const TTPCRegisterParams& p);
