// Punctured convolutional and trellis detectors: not built yet, every one reports "not found".
#include "Detectors.h"

int32_t DetectNsc34(const uint8_t*, const uint8_t*, int32_t, std::size_t) { return 0; }
int32_t DetectNsc78(const uint8_t*, const uint8_t*, int32_t, std::size_t) { return 0; }
int32_t DetectNsc56(const uint8_t*, const uint8_t*, std::size_t) { return 0; }
int32_t DetectNsc23(const uint8_t*, const uint8_t*, std::size_t) { return 0; }
int32_t DetectNsc34Dvb(const uint8_t*, const uint8_t*, std::size_t) { return 0; }
int32_t DetectNsc23Dvb(const uint8_t*, const uint8_t*, std::size_t) { return 0; }
int32_t DetectNsc56Dvb(const uint8_t*, const uint8_t*, std::size_t) { return 0; }
int32_t DetectNsc78Dvb(const uint8_t*, const uint8_t*, std::size_t) { return 0; }
int32_t DetectTrellis23(const uint8_t*, const uint8_t*, std::size_t) { return 0; }
