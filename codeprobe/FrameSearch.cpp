#include "FrameSearch.h"

#include <algorithm>
#include <bit>

namespace {

// The word's first a bits (a <= 128) compared with the stream: the number of differing bits.
class TComparer {
  public:
    TComparer(const TUniqueWord& word, int32_t a)
        : W0(word.Bits[0]), W1(word.Bits[1]), Mask0(a >= 64 ? ~uint64_t{0} : (uint64_t{1} << a) - 1),
          Mask1(a <= 64    ? 0
                : a >= 128 ? ~uint64_t{0}
                           : (uint64_t{1} << (a - 64)) - 1),
          Long(a > 64), A(a) {}

    int32_t Differences(const TBitStream& S, std::size_t pos) const {
        int32_t d = std::popcount((S.Window(pos) ^ W0) & Mask0);
        if (Long)
            d += std::popcount((S.Window(pos + 64) ^ W1) & Mask1);
        return d;
    }

    // Start positions worth trying out of `starts`: past the stream's end every bit reads 0, and a word
    // that zeros cannot match does not match there.
    std::size_t Starts(const TBitStream& S, std::size_t starts, int32_t tolerance) const {
        const int32_t ones = std::popcount(W0 & Mask0) + std::popcount(W1 & Mask1);
        const bool zerosMatch = ones <= tolerance || A - ones <= tolerance;
        return zerosMatch ? starts : std::min(starts, S.Size());
    }

    int32_t Match(const TBitStream& S, std::size_t pos, int32_t tolerance) const {
        const int32_t d = Differences(S, pos);
        if (d <= tolerance)
            return 1;
        return A - d <= tolerance ? 2 : 0;
    }

    // True when the word matches with polarity m at pos + period*k for k = 1..repeats.
    bool Repeats(const TBitStream& S, std::size_t pos, std::size_t period, int32_t repeats, int32_t tolerance,
                 int32_t m) const {
        for (int32_t k = 1; k <= repeats; ++k)
            if (Match(S, pos + period * static_cast<std::size_t>(k), tolerance) != m)
                return false;
        return true;
    }

  private:
    uint64_t W0, W1, Mask0, Mask1;
    bool Long;
    int32_t A;
};

std::size_t StartCount(int64_t span) {
    return span > 0 ? static_cast<std::size_t>(2 * span) : 0;
}

} // namespace

int32_t MatchUniqueWord(const TUniqueWord& word, const TBitStream& S, std::size_t pos, int32_t a,
                        int32_t tolerance) {
    return TComparer(word, a).Match(S, pos, tolerance);
}

int32_t FindUniqueWord(const TUniqueWord& word, const TBitStream& S, int32_t a, int32_t b, int32_t repeats,
                       int32_t tolerance) {
    const TComparer cmp(word, a);
    const std::size_t starts = cmp.Starts(S, StartCount(int64_t{a} + b), tolerance);
    for (std::size_t pos = 0; pos < starts; ++pos) {
        const int32_t m = cmp.Match(S, pos, tolerance);
        if (m != 0 && cmp.Repeats(S, pos, static_cast<std::size_t>(b), repeats, tolerance, m))
            return 1;
    }
    return 0;
}

int32_t FindUniqueWordMultiple(const TUniqueWord& word, const TBitStream& S, int32_t a, int32_t b,
                               int32_t repeats, int32_t tolerance, int32_t nmax) {
    const TComparer cmp(word, a);
    const std::size_t starts = cmp.Starts(S, StartCount(int64_t{b} * nmax + a), tolerance);
    for (std::size_t pos = 0; pos < starts; ++pos) {
        const int32_t m = cmp.Match(S, pos, tolerance);
        if (m == 0)
            continue;
        for (int32_t n = 1; n <= nmax; ++n)
            if (cmp.Repeats(S, pos, static_cast<std::size_t>(a) + static_cast<std::size_t>(b) * n, repeats,
                            tolerance, m))
                return n;
    }
    return 0;
}

int32_t FindUniqueWordPeriod(const TUniqueWord& word, const TBitStream& S, int32_t a, int32_t repeats,
                             int32_t tolerance, int32_t pmin, int32_t pmax, int32_t step) {
    if (step <= 0)
        return 0;
    const TComparer cmp(word, a);
    const std::size_t starts = cmp.Starts(S, StartCount(int64_t{pmax} + 50), tolerance);
    for (std::size_t pos = 0; pos < starts; ++pos) {
        const int32_t m = cmp.Match(S, pos, tolerance);
        if (m == 0)
            continue;
        for (int64_t p = pmin; p <= pmax; p += step)
            if (cmp.Repeats(S, pos, static_cast<std::size_t>(p), repeats, tolerance, m))
                return static_cast<int32_t>(p);
    }
    return 0;
}

std::size_t FindUniqueWordReach(int32_t a, int32_t b, int32_t repeats) {
    return StartCount(int64_t{a} + b) + static_cast<std::size_t>(b) * repeats + a;
}

std::size_t FindUniqueWordMultipleReach(int32_t a, int32_t b, int32_t repeats, int32_t nmax) {
    const std::size_t longest = static_cast<std::size_t>(a) + static_cast<std::size_t>(b) * nmax;
    return StartCount(int64_t{b} * nmax + a) + longest * repeats + a;
}

std::size_t FindUniqueWordPeriodReach(int32_t a, int32_t repeats, int32_t pmax) {
    return StartCount(int64_t{pmax} + 50) + static_cast<std::size_t>(pmax) * repeats + a;
}
