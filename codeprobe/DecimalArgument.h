// Conversion of the analyser's numeric arguments.
#pragma once

#include <cstdint>

// Plain decimal text to integer: leading white space and one sign are taken,
// conversion stops at the first non-digit, text without leading digits gives 0.
// A value beyond the 32-bit range saturates to INT32_MIN or INT32_MAX.
int32_t ParseDecimalArgument(const char* text);
