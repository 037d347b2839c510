// Arrangements of the two symbol streams A and B that the detectors try.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

// One symbol stream of an arrangement: A or B, possibly inverted (every bit
// XOR 1), possibly delayed by one symbol (position k takes position k-1).
struct TStreamRef {
    bool FromB;
    bool Invert;
    bool Delayed;

    // Bit k of this stream; k >= 1 when Delayed.
    uint8_t At(const uint8_t* A, const uint8_t* B, std::size_t k) const {
        const uint8_t* src = FromB ? B : A;
        return static_cast<uint8_t>(src[Delayed ? k - 1 : k] ^ (Invert ? 1u : 0u));
    }
};

// An ordered pair (P, Q) and the result a detector returns when it is accepted.
struct TArrangement {
    TStreamRef P;
    TStreamRef Q;
    int32_t Result;

    bool HasDelayed() const { return P.Delayed || Q.Delayed; }
};

// Hypotheses H1..H8 of the syndrome detectors in their order of trial:
// H1..H4 for QPSK (type 0), all eight for OQPSK (any other type).
std::span<const TArrangement> SyndromeHypotheses(int32_t type);
