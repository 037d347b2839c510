// Rate-1/2 syndrome detectors of QPSK and OQPSK recordings: the K=7 and K=8
// convolutional codes and the systematic code of memory 35.
#include "Arrangement.h"
#include "CounterStreams.h"
#include "Detectors.h"
#include "SyndromeCounters.h"

namespace {

constexpr std::size_t kPositions = 16384;

using TCounter = int32_t (*)(const uint8_t*, const uint8_t*, std::size_t);

// Tries the hypotheses in order. A hypothesis with a delayed stream fills
// positions 1..16383 only: position 0 keeps what the previous one left there.
// With invertedRetry a failed test is repeated on both streams inverted in
// place, and a count over the threshold then returns 1.
int32_t DetectRateHalf(const uint8_t* A, const uint8_t* B, int32_t type, std::size_t N, TCounter counter,
                       int32_t threshold, bool invertedRetry) {
    if (N < kPositions)
        return 0;
    TCounterStreams<2> streams(kPositions);
    if (!streams.Ok())
        return 0;
    uint8_t* X = streams[0];
    uint8_t* Y = streams[1];
    for (const TArrangement& h : SyndromeHypotheses(type)) {
        for (std::size_t t = h.HasDelayed() ? 1 : 0; t < kPositions; ++t) {
            X[t] = h.P.At(A, B, t);
            Y[t] = h.Q.At(A, B, t);
        }
        if (counter(X, Y, kPositions) > threshold)
            return h.Result;
        if (invertedRetry) {
            InvertBits(X, kPositions);
            InvertBits(Y, kPositions);
            if (counter(X, Y, kPositions) > threshold)
                return 1;
        }
    }
    return 0;
}

} // namespace

int32_t DetectNsc12(const uint8_t* A, const uint8_t* B, int32_t type, std::size_t N) {
    return DetectRateHalf(A, B, type, N, CountSyndromeK7, 80, false);
}

int32_t DetectSsc12(const uint8_t* A, const uint8_t* B, int32_t type, std::size_t N) {
    return DetectRateHalf(A, B, type, N, CountSyndromeSys36, 10, false);
}

int32_t DetectNsc12K8(const uint8_t* A, const uint8_t* B, int32_t type, std::size_t N) {
    return DetectRateHalf(A, B, type, N, CountSyndromeK8, 80, true);
}
