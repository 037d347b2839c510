// Unique-word frame detectors: not built yet, every one reports "not found".
#include "Detectors.h"

int32_t DetectBlockQpsk(const uint8_t*, const uint8_t*, int32_t, int32_t, int32_t*, std::size_t) { return 0; }
int32_t DetectBlockBpsk(const uint8_t*, int32_t, int32_t*, std::size_t) { return 0; }
int32_t DetectBlock8psk(const uint8_t*, const uint8_t*, int32_t, int32_t*, std::size_t) { return 0; }
int32_t DetectLdpc8pskConventional(const uint8_t*, const uint8_t*, int32_t, int32_t*, std::size_t) { return 0; }
int32_t DetectBlock16qamEn300744(const uint8_t*, const uint8_t*, int32_t, int32_t*, std::size_t) { return 0; }
int32_t DetectBlock16qamAha(const uint8_t*, const uint8_t*, int32_t, int32_t*, std::size_t) { return 0; }
