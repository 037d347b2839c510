#include "FrameSearch.h"

#include <algorithm>
#include <array>
#include <bit>

namespace {

// Population count without the processor's instruction (the build targets baseline x86-64, where
// std::popcount becomes a library call).
constexpr int32_t BitCount(uint64_t x) {
    x -= x >> 1 & 0x5555555555555555u;
    x = (x & 0x3333333333333333u) + (x >> 2 & 0x3333333333333333u);
    x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
    return static_cast<int32_t>((x * 0x0101010101010101u) >> 56);
}

constexpr auto ByteBits = [] {
    std::array<uint8_t, 256> t{};
    for (int i = 0; i < 256; ++i)
        t[static_cast<std::size_t>(i)] = static_cast<uint8_t>(BitCount(static_cast<uint64_t>(i)));
    return t;
}();

// The word's first a bits (a <= 128) compared with the stream at a place.
class TComparer {
  public:
    TComparer(const TUniqueWord& word, int32_t a, int32_t tolerance)
        : W0(word.Bits[0]), W1(word.Bits[1]), Mask0(LowBits(std::min(a, 64))), Mask1(LowBits(a - 64)),
          PrefixMask(LowBits(std::min(a, 16))), Prefix(std::min(a, 16)), Long(a > 64), A(a),
          Tolerance(tolerance) {}

    // Start positions worth trying out of `starts`: past the stream's end every bit reads 0, and a word
    // that zeros cannot match does not match there.
    std::size_t Starts(const TBitStream& S, std::size_t starts) const {
        const int32_t ones = BitCount(W0 & Mask0) + BitCount(W1 & Mask1);
        const bool zerosMatch = ones <= Tolerance || A - ones <= Tolerance;
        return zerosMatch ? starts : std::min(starts, S.Size());
    }

    // 1 direct, 2 inverted, 0 no match.
    int32_t Match(const TBitStream& S, std::size_t pos) const {
        const uint64_t x = S.Window(pos) ^ W0;
        // The first (up to) 16 bits settle most places: when more than the tolerance of them differ and
        // more than the tolerance of them agree, neither polarity can match.
        const uint64_t p = x & PrefixMask;
        const int32_t dp = ByteBits[p & 0xFF] + ByteBits[p >> 8];
        if (dp > Tolerance && Prefix - dp > Tolerance)
            return 0;
        int32_t d = BitCount(x & Mask0);
        if (Long)
            d += BitCount((S.Window(pos + 64) ^ W1) & Mask1);
        if (d <= Tolerance)
            return 1;
        return A - d <= Tolerance ? 2 : 0;
    }

    // True when the word matches with polarity m at pos + period*k for k = 1..repeats.
    bool Repeats(const TBitStream& S, std::size_t pos, std::size_t period, int32_t repeats, int32_t m) const {
        for (int32_t k = 1; k <= repeats; ++k)
            if (Match(S, pos + period * static_cast<std::size_t>(k)) != m)
                return false;
        return true;
    }

  private:
    static uint64_t LowBits(int32_t n) {
        return n <= 0 ? 0 : n >= 64 ? ~uint64_t{0} : (uint64_t{1} << n) - 1;
    }

    uint64_t W0, W1, Mask0, Mask1, PrefixMask;
    int32_t Prefix;
    bool Long;
    int32_t A, Tolerance;
};

// Candidate start positions of a word, 64 consecutive ones at a time: those whose first P = min(a, 24)
// bits differ from the word in at most `tolerance` places or agree with it in at most `tolerance`. Only
// a candidate can match; the 64 positions are counted together, one bit-sliced counter per position.
class TCandidates {
  public:
    TCandidates(const TUniqueWord& word, int32_t a, int32_t tolerance)
        : P(std::min(a, 24)), Tolerance(tolerance) {
        for (int32_t j = 0; j < P; ++j)
            Flip[j] = word.At(j) != 0 ? ~uint64_t{0} : 0;
    }

    // Bit i set: start position 64 * block + i is a candidate.
    uint64_t Block(const TBitStream& S, std::size_t block) const {
        const uint64_t lo = S.Word(block), hi = S.Word(block + 1);
        uint64_t c0 = 0, c1 = 0, c2 = 0, c3 = 0, c4 = 0; // differences per position, bit-sliced (0..24)
        for (int32_t j = 0; j < P; ++j) {
            uint64_t carry = ((j == 0 ? lo : lo >> j | hi << (64 - j))) ^ Flip[j];
            uint64_t t = c0 & carry;
            c0 ^= carry;
            carry = t;
            t = c1 & carry;
            c1 ^= carry;
            carry = t;
            t = c2 & carry;
            c2 ^= carry;
            carry = t;
            t = c3 & carry;
            c3 ^= carry;
            c4 ^= t;
        }
        const uint64_t planes[5] = {c0, c1, c2, c3, c4};
        return AtMost(planes, Tolerance) | ~AtMost(planes, P - Tolerance - 1);
    }

  private:
    // Positions whose count is at most v.
    static uint64_t AtMost(const uint64_t (&planes)[5], int32_t v) {
        if (v < 0)
            return 0;
        if (v >= 31)
            return ~uint64_t{0};
        uint64_t less = 0, equal = ~uint64_t{0};
        for (int k = 4; k >= 0; --k) {
            if ((v >> k) & 1) {
                less |= equal & ~planes[k];
                equal &= planes[k];
            } else {
                equal &= ~planes[k];
            }
        }
        return less | equal;
    }

    int32_t P, Tolerance;
    uint64_t Flip[24] = {};
};

// Calls visit(pos) for every candidate start position below `starts`, in ascending order, until it
// returns true; returns whether one did.
template <class TVisit>
bool ForEachCandidate(const TCandidates& candidates, const TBitStream& S, std::size_t starts, TVisit visit) {
    for (std::size_t block = 0; 64 * block < starts; ++block) {
        uint64_t c = candidates.Block(S, block);
        const std::size_t left = starts - 64 * block;
        if (left < 64)
            c &= (uint64_t{1} << left) - 1;
        for (; c != 0; c &= c - 1)
            if (visit(64 * block + static_cast<std::size_t>(std::countr_zero(c))))
                return true;
    }
    return false;
}

std::size_t StartCount(int64_t span) {
    return span > 0 ? static_cast<std::size_t>(2 * span) : 0;
}

} // namespace

int32_t MatchUniqueWord(const TUniqueWord& word, const TBitStream& S, std::size_t pos, int32_t a,
                        int32_t tolerance) {
    return TComparer(word, a, tolerance).Match(S, pos);
}

int32_t FindUniqueWord(const TUniqueWord& word, const TBitStream& S, int32_t a, int32_t b, int32_t repeats,
                       int32_t tolerance) {
    const TComparer cmp(word, a, tolerance);
    const std::size_t starts = cmp.Starts(S, StartCount(int64_t{a} + b));
    return ForEachCandidate(TCandidates(word, a, tolerance), S, starts, [&](std::size_t pos) {
        const int32_t m = cmp.Match(S, pos);
        return m != 0 && cmp.Repeats(S, pos, static_cast<std::size_t>(b), repeats, m);
    });
}

int32_t FindUniqueWordMultiple(const TUniqueWord& word, const TBitStream& S, int32_t a, int32_t b,
                               int32_t repeats, int32_t tolerance, int32_t nmax) {
    const TComparer cmp(word, a, tolerance);
    const std::size_t starts = cmp.Starts(S, StartCount(int64_t{b} * nmax + a));
    int32_t found = 0;
    ForEachCandidate(TCandidates(word, a, tolerance), S, starts, [&](std::size_t pos) {
        const int32_t m = cmp.Match(S, pos);
        for (int32_t n = 1; m != 0 && n <= nmax; ++n)
            if (cmp.Repeats(S, pos, static_cast<std::size_t>(a) + static_cast<std::size_t>(b) * n, repeats,
                            m)) {
                found = n;
                return true;
            }
        return false;
    });
    return found;
}

int32_t FindUniqueWordPeriod(const TUniqueWord& word, const TBitStream& S, int32_t a, int32_t repeats,
                             int32_t tolerance, int32_t pmin, int32_t pmax, int32_t step) {
    if (step <= 0)
        return 0;
    const TComparer cmp(word, a, tolerance);
    const std::size_t starts = cmp.Starts(S, StartCount(int64_t{pmax} + 50));
    int32_t found = 0;
    ForEachCandidate(TCandidates(word, a, tolerance), S, starts, [&](std::size_t pos) {
        const int32_t m = cmp.Match(S, pos);
        for (int64_t p = pmin; m != 0 && p <= pmax; p += step)
            if (cmp.Repeats(S, pos, static_cast<std::size_t>(p), repeats, m)) {
                found = static_cast<int32_t>(p);
                return true;
            }
        return false;
    });
    return found;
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
