/*
 * Splits interleaved soft sample pairs into the hard-decision streams A and B. The modulation type
 * picks the rule for each byte.
 */
#include "HardDecisions.h"

namespace {

uint8_t Decide(uint8_t sample, int32_t type) {
    switch (type) {
    case 3:
        return static_cast<uint8_t>(sample >> 1);
    case 4:
        return static_cast<uint8_t>(sample >> 6);
    default:
        // A clear sign bit means zero or positive.
        return (sample & 0x80u) ? 0 : 1;
    }
}

} // namespace

void MakeHardDecisions(const uint8_t* raw, std::size_t N, int32_t type, uint8_t* A, uint8_t* B) {
    for (std::size_t k = 0; k < N; ++k) {
        B[k] = Decide(raw[2 * k], type);
        A[k] = Decide(raw[2 * k + 1], type);
    }
}
