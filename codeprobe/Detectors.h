// The analyser's code detectors. Each gets the hard-decision streams A and B
// (one decision per byte, N symbols each) and returns 0 when its code is not found.
// N is the number of symbols in each stream; no detector reads A[N] or beyond.
#pragma once

#include <cstddef>
#include <cstdint>

// Syndrome counters: rate-1/2 convolutional (K=7, K=8) and systematic codes.
int32_t DetectNsc12(const uint8_t* A, const uint8_t* B, int32_t type, std::size_t N);
int32_t DetectNsc12K8(const uint8_t* A, const uint8_t* B, int32_t type, std::size_t N);
int32_t DetectSsc12(const uint8_t* A, const uint8_t* B, int32_t type, std::size_t N);
int32_t DetectSsc34(const uint8_t* A, const uint8_t* B, int32_t type, std::size_t N);
int32_t DetectSsc78(const uint8_t* A, const uint8_t* B, int32_t type, std::size_t N);
int32_t DetectSsc34A(const uint8_t* A, const uint8_t* B, int32_t type, std::size_t N);
int32_t DetectSsc78A(const uint8_t* A, const uint8_t* B, int32_t type, std::size_t N);
int32_t DetectNsc12Bpsk(const uint8_t* A, const uint8_t* B, int32_t type, std::size_t N);
int32_t DetectSsc12Bpsk(const uint8_t* A, const uint8_t* B, int32_t type, std::size_t N);
int32_t DetectNsc12K8Bpsk(const uint8_t* A, const uint8_t* B, int32_t type, std::size_t N);

// Viterbi path metric: punctured convolutional codes, plain and DVB placements.
int32_t DetectNsc34(const uint8_t* A, const uint8_t* B, int32_t type, std::size_t N);
int32_t DetectNsc78(const uint8_t* A, const uint8_t* B, int32_t type, std::size_t N);
int32_t DetectNsc56(const uint8_t* A, const uint8_t* B, std::size_t N);
int32_t DetectNsc23(const uint8_t* A, const uint8_t* B, std::size_t N);
int32_t DetectNsc34Dvb(const uint8_t* A, const uint8_t* B, std::size_t N);
int32_t DetectNsc23Dvb(const uint8_t* A, const uint8_t* B, std::size_t N);
int32_t DetectNsc56Dvb(const uint8_t* A, const uint8_t* B, std::size_t N);
int32_t DetectNsc78Dvb(const uint8_t* A, const uint8_t* B, std::size_t N);

// Trellis-coded 8PSK.
int32_t DetectTrellis23(const uint8_t* A, const uint8_t* B, std::size_t N);

// Unique-word frames (turbo product and LDPC); n receives the frame multiplier or period.
int32_t DetectBlockQpsk(const uint8_t* A, const uint8_t* B, int32_t type, int32_t SIZE, int32_t* n,
                        std::size_t N);
int32_t DetectBlockBpsk(const uint8_t* A, int32_t SIZE, int32_t* n, std::size_t N);
int32_t DetectBlock8psk(const uint8_t* A, const uint8_t* B, int32_t SIZE, int32_t* n, std::size_t N);
int32_t DetectLdpc8pskConventional(const uint8_t* A, const uint8_t* B, int32_t SIZE, int32_t* n,
                                   std::size_t N);
int32_t DetectBlock16qamEn300744(const uint8_t* A, const uint8_t* B, int32_t SIZE, int32_t* n,
                                 std::size_t N);
int32_t DetectBlock16qamAha(const uint8_t* A, const uint8_t* B, int32_t SIZE, int32_t* n, std::size_t N);
