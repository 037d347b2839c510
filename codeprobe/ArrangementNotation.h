// Stream arrangements in their written form: "A", "!A" (inverted), "B'" (delayed by one symbol), "!B'".
#pragma once

#include "Arrangement.h"

#include <cstddef>
#include <cstdint>

constexpr TStreamRef StreamRefOf(const char* text) {
    const bool invert = *text == '!';
    if (invert)
        ++text;
    return TStreamRef{*text == 'B', invert, text[1] == '\''};
}

// The ordered pair (P, Q) and the result (or arrangement number) it stands for.
constexpr TArrangement ArrangementOf(const char* p, const char* q, int32_t result) {
    return TArrangement{StreamRefOf(p), StreamRefOf(q), result};
}

// First symbol an arrangement may start at: 1 with a delayed stream, so that position k-1 exists.
constexpr std::size_t FirstSymbolOf(const TArrangement& a) {
    return a.P.Delayed || a.Q.Delayed ? 1 : 0;
}
