// Non-standard descrambler polynomial, shared by both multiplicative descramblers.
#pragma once

#include <cstdint>
#include <string>

struct TNonStandart {
    std::string PolynomC;    // the grid's 32 cells as "0"/"1" characters, column 1 first
    std::uint32_t Polynom{}; // polynomial word computed from the grid
};
