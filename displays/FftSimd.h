// The FFT chain's element loops are also compiled for AVX2 and FMA; the loader takes that build
// only on a processor that has them (the transform itself, FFTW, chooses its own code the same
// way). The magnitude and average loops fuse multiplies and adds in the AVX2 build, so a value
// there may differ from the plain build's in its last place.
// Not in sanitizer builds, whose run-time does not expect the loader's selection code.
#pragma once

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(__SANITIZE_ADDRESS__) &&     \
    !defined(__SANITIZE_THREAD__)
#define FFT_SIMD_CLONES __attribute__((target_clones("arch=x86-64-v3", "default")))
#else
#define FFT_SIMD_CLONES
#endif
