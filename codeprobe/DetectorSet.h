// The detectors that the chain calls, as one table of functions, so that a
// test can put its own in place of any of them.
#pragma once

#include <cstddef>
#include <cstdint>

struct TDetectorSet {
    using TTyped = int32_t (*)(const uint8_t* A, const uint8_t* B, int32_t type, std::size_t N);
    using TPair = int32_t (*)(const uint8_t* A, const uint8_t* B, std::size_t N);
    using TFrame = int32_t (*)(const uint8_t* A, const uint8_t* B, int32_t SIZE, int32_t* n, std::size_t N);
    using TFrameQpsk = int32_t (*)(const uint8_t* A, const uint8_t* B, int32_t type, int32_t SIZE, int32_t* n,
                                   std::size_t N);
    using TFrameBpsk = int32_t (*)(const uint8_t* A, int32_t SIZE, int32_t* n, std::size_t N);

    TTyped Nsc12, Nsc34, Nsc78, Ssc12, Ssc34, Ssc78, Ssc34A, Ssc78A, Nsc12K8;
    TPair Nsc56, Nsc23, Nsc34Dvb, Nsc23Dvb, Nsc56Dvb, Nsc78Dvb;
    TTyped Nsc12Bpsk, Ssc12Bpsk, Nsc12K8Bpsk;
    TPair Trellis23;
    TFrameQpsk BlockQpsk;
    TFrameBpsk BlockBpsk;
    TFrame Block8psk, Ldpc8pskConventional, Block16qamEn300744, Block16qamAha;
};

// The analyser's own detectors.
const TDetectorSet& DefaultDetectors();
