// An arrangement of the two hard-decision streams: an ordered pair (P, Q), each A or B, possibly
// inverted (!A: every bit XOR 1) and possibly delayed by one symbol (B': position k takes B[k-1]).
#pragma once

#include <cstddef>
#include <cstdint>

struct TStreamArrangement {
    struct TSource {
        bool UseB = false;
        bool Inverted = false;
        bool Delayed = false;
    };

    TSource P, Q;

    // Builds an arrangement from its written form, e.g. ("!B'", "A").
    constexpr TStreamArrangement(const char* p, const char* q) : P(Parse(p)), Q(Parse(q)) {}

    constexpr bool Delayed() const { return P.Delayed || Q.Delayed; }

    // First symbol an arrangement may start at: 1 with a delayed stream, so that B[k-1] exists.
    constexpr std::size_t FirstSymbol() const { return Delayed() ? 1 : 0; }

    // Symbol k of a source (k >= FirstSymbol()); A and B hold 0 or 1 per byte.
    static uint8_t At(const TSource& s, const uint8_t* A, const uint8_t* B, std::size_t k) {
        const uint8_t* stream = s.UseB ? B : A;
        return static_cast<uint8_t>(stream[k - (s.Delayed ? 1 : 0)] ^ (s.Inverted ? 1 : 0));
    }

  private:
    static constexpr TSource Parse(const char* text) {
        TSource s;
        if (*text == '!') {
            s.Inverted = true;
            ++text;
        }
        s.UseB = *text == 'B';
        s.Delayed = text[1] == '\'';
        return s;
    }
};
