// Rate-1/2 syndrome detectors of BPSK recordings: both code outputs follow
// one another in stream A; stream B and the type are not used.
#include "CounterStreams.h"
#include "Detectors.h"
#include "SyndromeCounters.h"

namespace {

// Symbols of stream A that the longest pair search reads (phase 1, 16384 pairs).
constexpr std::size_t kSymbols = 32769;

using TCounter = int32_t (*)(const uint8_t*, const uint8_t*, std::size_t);

// Pairs (A[s+2t], A[s+2t+1]) for s = 0, 1 give 1; the reversed pairs give 3.
// With invertedRetry a failed test is repeated on both streams inverted in
// place, and a count over the threshold then returns 1 in either order.
int32_t DetectBpskPairs(const uint8_t* A, std::size_t N, TCounter counter, std::size_t pairs,
                        std::size_t streamBytes, int32_t threshold, bool invertedRetry) {
    if (N < kSymbols)
        return 0;
    TCounterStreams<2> streams(streamBytes);
    if (!streams.Ok())
        return 0;
    uint8_t* X = streams[0];
    uint8_t* Y = streams[1];
    for (const bool reversed : {false, true}) {
        for (std::size_t s = 0; s < 2; ++s) {
            for (std::size_t t = 0; t < pairs; ++t) {
                const uint8_t first = A[s + 2 * t];
                const uint8_t second = A[s + 2 * t + 1];
                X[t] = reversed ? second : first;
                Y[t] = reversed ? first : second;
            }
            if (counter(X, Y, pairs) > threshold)
                return reversed ? 3 : 1;
            if (invertedRetry) {
                InvertBits(X, pairs);
                InvertBits(Y, pairs);
                if (counter(X, Y, pairs) > threshold)
                    return 1;
            }
        }
    }
    return 0;
}

} // namespace

int32_t DetectNsc12Bpsk(const uint8_t* A, const uint8_t*, int32_t, std::size_t N) {
    return DetectBpskPairs(A, N, CountSyndromeK7, 8160, 8164, 20, false);
}

int32_t DetectSsc12Bpsk(const uint8_t* A, const uint8_t*, int32_t, std::size_t N) {
    return DetectBpskPairs(A, N, CountSyndromeSys36, 8160, 8164, 15, false);
}

int32_t DetectNsc12K8Bpsk(const uint8_t* A, const uint8_t*, int32_t, std::size_t N) {
    return DetectBpskPairs(A, N, CountSyndromeK8, 16384, 16388, 80, true);
}
