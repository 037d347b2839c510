/*
 * Turns a command-line argument into an int32, keeping the running magnitude in 64 bits and capped
 * at INT32_MAX + 1.
 */
#include "DecimalArgument.h"

#include <limits>

int32_t ParseDecimalArgument(const char* text) {
    while (*text == ' ' || (*text >= '\t' && *text <= '\r'))
        ++text;
    bool negative = false;
    if (*text == '+' || *text == '-')
        negative = *text++ == '-';
    // Magnitude, held at most one past INT32_MAX so that it never overflows.
    constexpr int64_t limit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
    int64_t magnitude = 0;
    for (; *text >= '0' && *text <= '9'; ++text) {
        magnitude = magnitude * 10 + (*text - '0');
        if (magnitude > limit)
            magnitude = limit;
    }
    // "-2147483648" reaches the cap and negates to INT32_MIN exactly, while "99999999999" is
    // capped and then cut to INT32_MAX below.
    const int64_t value = negative ? -magnitude : magnitude;
    if (value > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(value);
}
