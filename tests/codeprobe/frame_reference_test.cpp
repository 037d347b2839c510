// The frame searches and the six frame detectors against a plain reference written from the codes'
// description: streams of one bit per byte built in full (L bits and spare zeros), every start position
// compared bit by bit, no candidate filter, no packing, no cut of the streams to what a search reads.
// Inputs are random, or random with frames planted at the codes' periods with errors around the
// tolerance and mixed polarities, so that matches, near misses and decoys all occur.
#include "Detectors.h"
#include "FixtureFrames.h"
#include "FrameSearch.h"
#include "LabelTables8psk.h"
#include "Qam16Maps.h"

#include <gtest/gtest.h>

#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace {

using TBitVec = std::vector<uint8_t>;

// Characters other than '0' and '1' are skipped, so spaced words such as "0000 0001" give their 8
// bits and the battery's word strings can be read the same way.
TBitVec BitsOf(std::string_view text) {
    TBitVec w;
    for (const char c : text)
        if (c == '0' || c == '1')
            w.push_back(static_cast<uint8_t>(c == '1'));
    return w;
}

// This inverts BitsOf, one character per byte, with any nonzero byte written as '1'; it supplies
// the text from which a TUniqueWord is built.
std::string TextOf(const TBitVec& w) {
    std::string s;
    for (const uint8_t b : w)
        s += b ? '1' : '0';
    return s;
}

// Random bits, 32 from each draw.
void FillRandomBits(TBitVec& bits, std::mt19937& rng) {
    uint32_t r = 0;
    // r is shifted right after every bit and redrawn at each multiple of 32, so bit i is bit i %
    // 32 of draw i / 32; an empty vector draws nothing.
    for (std::size_t i = 0; i < bits.size(); ++i, r >>= 1) {
        if (i % 32 == 0)
            r = static_cast<uint32_t>(rng());
        bits[i] = static_cast<uint8_t>(r & 1);
    }
}

// The four searches on a bit-per-byte stream; bits past its end read 0.
struct TRefSearch {
    // These are held by reference, so both vectors must outlive the searcher; W needs at least a
    // bits.
    const TBitVec& S;
    const TBitVec& W;
    // The count of word bits compared at each place; tol is the largest number of wrong bits a
    // place may have and still match.
    int a;
    int tol;

    // d counts differing bits and e counts equal bits. The result is 1 for a direct match (d <=
    // tol), 2 for an inverted one (e <= tol, the number of bits the inverted word would miss) and
    // 0 otherwise. The loop stops early once both exceed tol, because neither count can fall
    // again. Example: word 00000001 against zeros with tol 1 gives d = 1 and e = 7, so the result
    // is 1.
    int Match(std::size_t pos) const {
        const uint8_t* s = S.data();
        const uint8_t* w = W.data();
        const std::size_t size = S.size();
        int d = 0, e = 0;
        for (int i = 0; i < a; ++i) {
            const std::size_t at = pos + static_cast<std::size_t>(i);
            ((at < size ? s[at] : 0) != w[i] ? d : e) += 1;
            if (d > tol && e > tol)
                return 0;
        }
        // When both counts are within tol (a = 2, tol = 1, d = e = 1), direct wins.
        return d <= tol ? 1 : e <= tol ? 2 : 0;
    }
    // The caller has already matched pos. This requires the same polarity m at each of the N
    // further places pos + k * period, so a place of the other polarity breaks the chain; N = 0
    // always succeeds.
    bool Repeats(std::size_t pos, std::size_t period, int N, int m) const {
        for (int k = 1; k <= N; ++k)
            if (Match(pos + period * static_cast<std::size_t>(k)) != m)
                return false;
        return true;
    }
    // Start positions run over 0 to 2(a + b) - 1, and the first start that matches and repeats N
    // times at period b gives 1. For a = 20 and b = 4116 that is starts 0 to 8271, and a read
    // reaches pos + N * b + a - 1.
    int Fixed(int b, int N) const {
        for (std::size_t pos = 0; pos < 2 * static_cast<std::size_t>(a + b); ++pos)
            if (const int m = Match(pos); m != 0 && Repeats(pos, static_cast<std::size_t>(b), N, m))
                return 1;
        return 0;
    }
    // Here b is the step: the period tried is a + b * n for n = 1 to nmax, smallest first. The
    // earliest start wins over a smaller n at a later start. The result is the n found, and starts
    // cover 2(b * nmax + a).
    int Multiple(int b, int N, int nmax) const {
        for (std::size_t pos = 0; pos < 2 * (static_cast<std::size_t>(b) * nmax + a); ++pos)
            if (const int m = Match(pos); m != 0)
                for (int n = 1; n <= nmax; ++n)
                    if (Repeats(pos, static_cast<std::size_t>(a + b * n), N, m))
                        return n;
        return 0;
    }
    // Periods pmin, pmin + step, ... up to pmax are tried at each start in 0 to 2(pmax + 50) - 1,
    // and the first period that repeats is returned. An off-grid period such as pmin + 1 with step
    // 2 is never found, and pmin > pmax yields 0.
    int Period(int N, int pmin, int pmax, int step) const {
        for (std::size_t pos = 0; pos < 2 * static_cast<std::size_t>(pmax + 50); ++pos)
            if (const int m = Match(pos); m != 0)
                for (int p = pmin; p <= pmax; p += step)
                    if (Repeats(pos, static_cast<std::size_t>(p), N, m))
                        return p;
        return 0;
    }
};

// ---- The searches ----

struct TSearchTrial {
    TBitVec Word;
    int A = 0, Tol = 0;
    TBitVec S;
    // The same bits as S, appended to a TBitStream one call per bit, so the tested searches and
    // the reference see one stream.
    TBitStream Packed{0};
};

// Random word of a bits (sometimes so light that zeros match it), random filler, and the word planted
// from `first` every `period` bits with up to tol + 1 errors per place and an occasional flipped place.
TSearchTrial MakeTrial(std::mt19937& rng, int a, std::size_t size, std::size_t first, std::size_t period) {
    TSearchTrial t;
    t.A = a;
    // The tolerance ranges from 0 to 4.
    t.Tol = static_cast<int>(rng() % 5);
    // In one trial in six, each word bit is 1 with probability 1/8, so zeros past the stream's end
    // can match the word directly.
    const bool light = rng() % 6 == 0;
    for (int i = 0; i < a; ++i)
        t.Word.push_back(static_cast<uint8_t>(light ? rng() % 8 == 0 : rng() & 1));
    t.S.resize(size);
    FillRandomBits(t.S, rng);
    const bool inverted = rng() & 1;
    for (std::size_t pos = first; pos < size; pos += period) {
        // Every place takes the trial's polarity, but about one in ten takes the other, which
        // breaks the polarity chain Repeats requires.
        const bool flip = inverted != (rng() % 10 == 0);
        for (int i = 0; i < a && pos + i < size; ++i)
            t.S[pos + i] = static_cast<uint8_t>(t.Word[static_cast<std::size_t>(i)] ^ flip);
        // From 0 to tol + 1 flips are made, so some places exceed the tolerance by one. Two flips
        // can hit the same bit and cancel, and places running past size are truncated.
        const int errors = static_cast<int>(rng() % static_cast<unsigned>(t.Tol + 2));
        for (int e = 0; e < errors; ++e)
            if (const std::size_t at = pos + rng() % static_cast<unsigned>(a); at < size)
                t.S[at] ^= 1;
    }
    t.Packed = TBitStream(size);
    for (const uint8_t b : t.S)
        t.Packed.Append(b, 1);
    return t;
}

TEST(FrameSearchReference, MatchAgreesAtEveryPositionAndPastTheEnd) {
    std::mt19937 rng(2024);
    for (int trial = 0; trial < 300; ++trial) {
        // Words of 1 to 128 bits, so positions up to size + 139 always include places lying wholly
        // past the end.
        const int a = 1 + static_cast<int>(rng() % 128);
        const std::size_t size = 200 + rng() % 600;
        // The period is at least a, so planted places never overlap.
        TSearchTrial t = MakeTrial(rng, a, size, rng() % 100, static_cast<std::size_t>(a) + rng() % 60);
        const TUniqueWord word(TextOf(t.Word).c_str());
        const TRefSearch ref{t.S, t.Word, t.A, t.Tol};
        for (std::size_t pos = 0; pos < size + 140; ++pos)
            ASSERT_EQ(MatchUniqueWord(word, t.Packed, pos, t.A, t.Tol), ref.Match(pos))
                << "trial " << trial << " a " << a << " tol " << t.Tol << " pos " << pos;
    }
}

TEST(FrameSearchReference, FixedMultipleAndPeriodSearchesAgree) {
    std::mt19937 rng(77);
    int found[3] = {0, 0, 0};
    for (int trial = 0; trial < 600; ++trial) {
        const int a = 1 + static_cast<int>(rng() % 90);
        const int N = 1 + static_cast<int>(rng() % 3);
        // The kind cycles through fixed, multiple and period, giving 200 trials each.
        const int kind = trial % 3;
        // Periods and ranges small enough for streams of a few thousand bits; the first place near the
        // end of the start positions, before it or beyond it; the stream sometimes shorter than them.
        const int b = a + static_cast<int>(rng() % 200);
        const int step = 1 + static_cast<int>(rng() % 40), nmax = 1 + static_cast<int>(rng() % 8);
        // n runs to nmax + 1, so about one trial in nmax + 1 plants a multiplier the search may
        // not accept.
        const int n = 1 + static_cast<int>(rng() % static_cast<unsigned>(nmax + 1));
        const int pmin = a + static_cast<int>(rng() % 100), pmax = pmin + static_cast<int>(rng() % 120);
        const int pstep = 1 + static_cast<int>(rng() % 6);
        // p can reach pmax + 2 and need not lie on the pmin + k * pstep grid, which gives decoys
        // for the period search.
        const int p = pmin + static_cast<int>(rng() % static_cast<unsigned>(pmax - pmin + 3));
        // The count of start positions the matching reference search tries, copied from the loop
        // bounds of Fixed, Multiple and Period.
        const std::size_t starts = kind == 0   ? 2u * static_cast<std::size_t>(a + b)
                                   : kind == 1 ? 2u * static_cast<std::size_t>(step * nmax + a)
                                               : 2u * static_cast<std::size_t>(pmax + 50);
        const std::size_t period = kind == 0   ? static_cast<std::size_t>(b)
                                   : kind == 1 ? static_cast<std::size_t>(a + step * n)
                                               : static_cast<std::size_t>(p);
        // Half the trials start in the last three start positions; the rest start anywhere up to
        // starts + 3, so sometimes beyond every start.
        const std::size_t first = rng() % 2 ? starts - 1 - rng() % 3 : rng() % (starts + 4);
        // One stream in four is no longer than the start range, so repeats are read from the zeros
        // past the end; otherwise there is room for a start below starts, N + 1 periods and a
        // word.
        const std::size_t size = rng() % 4 == 0 ? rng() % (starts + 1) : starts + (N + 1) * period + a;
        TSearchTrial t = MakeTrial(rng, a, size, first, period);
        const TUniqueWord word(TextOf(t.Word).c_str());
        const TRefSearch ref{t.S, t.Word, t.A, t.Tol};
        int got = 0, expected = 0;
        switch (kind) {
        case 0:
            got = FindUniqueWord(word, t.Packed, a, b, N, t.Tol);
            expected = ref.Fixed(b, N);
            break;
        case 1:
            got = FindUniqueWordMultiple(word, t.Packed, a, step, N, t.Tol, nmax);
            expected = ref.Multiple(step, N, nmax);
            break;
        default:
            got = FindUniqueWordPeriod(word, t.Packed, a, N, t.Tol, pmin, pmax, pstep);
            expected = ref.Period(N, pmin, pmax, pstep);
            break;
        }
        ASSERT_EQ(got, expected) << "trial " << trial << " kind " << kind << " a " << a << " tol " << t.Tol
                                 << " first " << first << " size " << size;
        // Found trials are counted per kind to show both outcomes occur.
        found[kind] += expected != 0;
    }
    // The trials reach both outcomes of every search.
    for (const int f : found) {
        // Each kind runs 200 trials, so this demands more than 20 finds and more than 20 misses.
        EXPECT_GT(f, 20);
        EXPECT_LT(f, 180);
    }
}

TEST(FrameSearchReference, ZerosPastTheEndOfAShortStreamMatchAWordTheyFit) {
    // A word with one 1 and a tolerance of 1 matches zeros. Inside the stream of ones every place is
    // inverted, past its end direct, so the first frame found starts past the end.
    const TBitVec w = BitsOf("0000 0001");
    // Inside the ones, Match gives 2 (e = 1); past the end it gives 1 (d = 1). A start in the
    // stream therefore repeats with the wrong polarity, and the fixed search's starts 0 to 415
    // always reach beyond the at most 127 ones. With size 0, start 0 and its repeats at 200, 400
    // and 600 all match directly.
    const TUniqueWord word("0000 0001");
    for (const std::size_t size : {0u, 1u, 63u, 64u, 65u, 100u, 127u}) {
        const TBitVec S(size, 1);
        TBitStream packed(size);
        for (std::size_t i = 0; i < size; ++i)
            packed.Append(1, 1);
        const TRefSearch ref{S, w, 8, 1};
        EXPECT_EQ(ref.Fixed(200, 3), 1);
        EXPECT_EQ(FindUniqueWord(word, packed, 8, 200, 3, 1), 1) << size;
        // The multiplier and period results are only compared with the reference, not pinned to a
        // value.
        EXPECT_EQ(FindUniqueWordMultiple(word, packed, 8, 200, 3, 1, 2), ref.Multiple(200, 3, 2)) << size;
        EXPECT_EQ(FindUniqueWordPeriod(word, packed, 8, 3, 1, 300, 400, 7), ref.Period(3, 300, 400, 7))
            << size;
    }
}

// ---- The detectors ----

struct TRefEntry {
    int Code;
    char Kind; // 'F' fixed, 'M' multiple, 'P' period
    const char* Word;
    // Period is the fixed period for 'F', the step b for 'M' and the step between tried periods
    // for 'P' (see RefBattery). Nmax is used only by 'M', Pmin and Pmax only by 'P'.
    int A, Period, N, Tol, Nmax, Pmin, Pmax;
};

using namespace fixture;

// One word can serve several codes with different periods (kUw1 for codes 1, 2 and 7). Entry looks
// codes up here, and a code absent from the table, such as 5, throws.
constexpr TRefEntry kBattery[] = {
    {1, 'F', kUw1, 20, 4116, 3, 2, 0, 0, 0},        {2, 'F', kUw1, 20, 2964, 3, 2, 0, 0, 0},
    {3, 'F', kUw3, 32, 3872, 3, 3, 0, 0, 0},        {4, 'F', kUw4, 22, 2916, 3, 2, 0, 0, 0},
    {6, 'F', kUw3, 32, 16320, 3, 3, 0, 0, 0},       {7, 'F', kUw1, 20, 4032, 3, 2, 0, 0, 0},
    {8, 'F', kUw8, 12, 3248, 3, 1, 0, 0, 0},        {9, 'F', kUw9, 21, 960, 3, 2, 0, 0, 0},
    {10, 'F', kUw10, 16, 3600, 3, 1, 0, 0, 0},      {11, 'F', kUw11, 80, 25168, 3, 4, 0, 0, 0},
    {12, 'F', kUw12, 80, 25168, 3, 4, 0, 0, 0},     {13, 'F', kUw13, 33, 4096, 3, 3, 0, 0, 0},
    {14, 'F', kUw14, 7, 4096, 3, 0, 0, 0, 0},       {15, 'F', kUw4, 22, 1232, 3, 2, 0, 0, 0},
    {20, 'M', kUw20, 64, 4096, 2, 4, 175, 0, 0},    {22, 'M', kUw11, 80, 3584, 3, 4, 80, 0, 0},
    {23, 'M', kUw12, 80, 3584, 3, 4, 80, 0, 0},     {30, 'M', kUw20, 64, 1024, 3, 4, 256, 0, 0},
    {40, 'P', kUw40, 48, 8, 3, 4, 0, 16200, 98304},
};

const TRefEntry& Entry(int code) {
    for (const TRefEntry& e : kBattery)
        if (e.Code == code)
            return e;
    // A code absent from kBattery throws out_of_range, which fails the test rather than reading a
    // wrong entry.
    throw std::out_of_range("no such code");
}

// The orders in which each battery tries its codes. The first code found wins, so order decides
// between codes that both match. QPSK tries 6 second, the labelled order leaves out 30, and the
// conventional 8PSK battery tries only 40.
const std::vector<int> kOrderBpsk = {2, 1, 3, 4, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 20, 22, 23, 30, 40};
const std::vector<int> kOrderQpsk = {2, 6, 1, 3, 4, 7, 8, 9, 10, 11, 12, 13, 14, 15, 20, 22, 23, 30, 40};
const std::vector<int> kOrderLabels = {2, 1, 3, 4, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 20, 22, 23, 40};
const std::vector<int> kOrderLdpc = {40};

// Codes from 20 up are tried only when SIZE is 1. The first code found is returned, and for 'M'
// and 'P' entries the multiplier or period is stored in *n. A fixed code or no find leaves *n as
// the caller set it.
int RefBattery(const std::vector<int>& order, int SIZE, const TBitVec& S, int32_t* n) {
    for (const int code : order) {
        const TRefEntry& e = Entry(code);
        if (code >= 20 && SIZE != 1)
            continue;
        const TBitVec w = BitsOf(e.Word);
        const TRefSearch ref{S, w, e.A, e.Tol};
        const int r = e.Kind == 'F'   ? ref.Fixed(e.Period, e.N)
                      : e.Kind == 'M' ? ref.Multiple(e.Period, e.N, e.Nmax)
                                      : ref.Period(e.N, e.Pmin, e.Pmax, e.Period);
        if (r != 0) {
            if (e.Kind != 'F')
                *n = r;
            return code;
        }
    }
    return 0;
}

std::size_t StreamBits(int SIZE) {
    // SIZE 1 selects the long stream length, and every other value the short one.
    return SIZE == 1 ? 4096000 : 262144;
}

// An arrangement as written: P, Q ("A", "!B", "B'", ...) and h.
struct TRefArrangement {
    const char* P;
    const char* Q;
    // H is reported in bits 8 and up of a found code.
    int H;
};

const std::vector<TRefArrangement> kQpsk = {{"A", "B", 0}, {"!B", "A", 0}, {"B", "A", 1}, {"!A", "B", 1}};
const std::vector<TRefArrangement> kOqpsk = {{"A", "B", 0},   {"!B'", "A", 0}, {"B'", "A", 1},
                                             {"!A", "B", 1},  {"A", "B'", 2},  {"!B", "A", 2},
                                             {"!B", "!A", 3}, {"!A", "B'", 3}};

// A delayed arrangement reads symbol k - 1, so its stream starts at symbol 1 to keep the index
// from going below zero.
bool Delayed(const TRefArrangement& r) {
    return std::string_view(r.P).ends_with('\'') || std::string_view(r.Q).ends_with('\'');
}

// Where a written stream takes symbol k from: the array, the index and the inversion.
struct TSource {
    TBitVec* Array;
    std::size_t Index;
    uint8_t Invert;
};

// Example: "!B'" at k = 5 gives array B, index 4 and inversion 1. After the '!', any first letter
// other than 'B' selects A.
TSource SourceOf(std::string_view text, TBitVec& A, TBitVec& B, std::size_t k) {
    const bool invert = text.starts_with('!');
    if (invert)
        text.remove_prefix(1);
    return {text[0] == 'B' ? &B : &A, text.ends_with('\'') ? k - 1 : k, static_cast<uint8_t>(invert)};
}

// A and B are taken by value because SourceOf needs non-const arrays. Each arrangement builds
// symbol first + i into bits 2i and 2i + 1, stopping at L bits or at the last decision. The first
// arrangement whose battery finds a code returns code | H << 8, so code 9 under H = 2 gives 521.
int32_t RefBlockQpsk(TBitVec A, TBitVec B, int type, int SIZE, int32_t* n) {
    const std::size_t L = StreamBits(SIZE);
    for (const TRefArrangement& r : type == 0 ? kQpsk : kOqpsk) {
        // Unfilled bits and the 32 spare bits stay zero, the same value TRefSearch reads past the
        // end.
        TBitVec S(L + 32, 0);
        const std::size_t first = Delayed(r) ? 1 : 0;
        for (std::size_t i = 0; 2 * i < L && first + i < A.size(); ++i) {
            const TSource p = SourceOf(r.P, A, B, first + i), q = SourceOf(r.Q, A, B, first + i);
            S[2 * i] = (*p.Array)[p.Index] ^ p.Invert;
            S[2 * i + 1] = (*q.Array)[q.Index] ^ q.Invert;
        }
        if (const int code = RefBattery(kOrderQpsk, SIZE, S, n))
            return code | r.H << 8;
    }
    return 0;
}

// 8PSK and 16QAM: label tables, bits per label and the index of a symbol.
struct TRefLabels {
    std::vector<const uint8_t*> Tables;
    int Bits;
    int Shift; // 1 for 8PSK (the upper six of seven bits), 0 for 16QAM
};

// For 3-bit labels the low bit of each 7-bit value is dropped, giving 64 x 64 cells: values 5 and
// 9 give 2 * 64 + 4 = 132. For 16QAM the index is H * 4 + L, so 3 and 2 give 14.
std::size_t IndexOf(const TRefLabels& lab, int H, int L) {
    return lab.Bits == 3 ? static_cast<std::size_t>((H >> 1) * 64 + (L >> 1))
                         : static_cast<std::size_t>(H * 4 + L);
}

int32_t RefLabelled(const TRefLabels& lab, const std::vector<int>& order, const TBitVec& A, const TBitVec& B,
                    int SIZE, int32_t* n) {
    const std::size_t L = StreamBits(SIZE);
    // With h = 2, A supplies the high index and B the low; with h = 0 the roles swap. h = 2 is
    // tried first, and within it every table in order.
    for (const int h : {2, 0}) {
        const TBitVec& H = h == 2 ? A : B;
        const TBitVec& Lo = h == 2 ? B : A;
        std::vector<std::size_t> index(A.size());
        for (std::size_t k = 0; k < A.size(); ++k)
            index[k] = IndexOf(lab, H[k], Lo[k]);
        for (const uint8_t* table : lab.Tables) {
            TBitVec S;
            S.reserve(L + 32);
            // The length is checked before each symbol, so the stream can overshoot L by up to
            // Bits - 1. With L = 262144 and 3 bits, 87382 symbols give 262146 bits. Label bits go
            // out most significant first.
            for (std::size_t k = 0; k < index.size() && S.size() < L; ++k)
                for (int bit = lab.Bits - 1; bit >= 0; --bit)
                    S.push_back(static_cast<uint8_t>(table[index[k]] >> bit & 1));
            S.resize(S.size() + 32, 0);
            if (const int code = RefBattery(order, SIZE, S, n))
                return code | h << 8;
        }
    }
    return 0;
}

// Eight consecutive tables: 0 to 7 for firstTable 0, and 8 to 15 for 8.
TRefLabels Psk8Labels(int firstTable) {
    TRefLabels lab{{}, 3, 1};
    for (int r = firstTable; r < firstTable + 8; ++r)
        lab.Tables.push_back(LabelTable8psk(r));
    return lab;
}

// The four rows of the map serve as four tables.
TRefLabels Qam16Labels(const uint8_t (&map)[4][16]) {
    return {{map[0], map[1], map[2], map[3]}, 4, 0};
}

enum class TMod { Bpsk, Qpsk, Oqpsk, Psk8, Psk8Conventional, Qam16En, Qam16Aha };

// Indexed by the enum's value, so the names must stay in TMod's order.
const char* NameOf(TMod m) {
    static const char* names[] = {"BPSK",     "QPSK",     "OQPSK", "8PSK", "8PSK conventional",
                                  "16QAM EN", "16QAM AHA"};
    return names[static_cast<int>(m)];
}

struct TResult {
    int32_t Code;
    int32_t N;
};

TResult RunReal(TMod m, const TBitVec& A, const TBitVec& B, int SIZE) {
    // Both runs start n at -1, and the reference writes it only for multiplier and period codes,
    // so any other outcome must leave the same value.
    int32_t n = -1;
    int32_t r = 0;
    const std::size_t N = A.size();
    switch (m) {
    case TMod::Bpsk:
        r = DetectBlockBpsk(A.data(), SIZE, &n, N);
        break;
    case TMod::Qpsk:
    case TMod::Oqpsk:
        r = DetectBlockQpsk(A.data(), B.data(), m == TMod::Qpsk ? 0 : 1, SIZE, &n, N);
        break;
    case TMod::Psk8:
        r = DetectBlock8psk(A.data(), B.data(), SIZE, &n, N);
        break;
    case TMod::Psk8Conventional:
        r = DetectLdpc8pskConventional(A.data(), B.data(), SIZE, &n, N);
        break;
    case TMod::Qam16En:
        r = DetectBlock16qamEn300744(A.data(), B.data(), SIZE, &n, N);
        break;
    case TMod::Qam16Aha:
        r = DetectBlock16qamAha(A.data(), B.data(), SIZE, &n, N);
        break;
    }
    return {r, n};
}

TResult RunReference(TMod m, const TBitVec& A, const TBitVec& B, int SIZE) {
    int32_t n = -1;
    int32_t r = 0;
    switch (m) {
    case TMod::Bpsk: {
        // The BPSK stream is the decisions themselves plus 32 zero bits.
        TBitVec S(A);
        S.resize(S.size() + 32, 0);
        r = RefBattery(kOrderBpsk, SIZE, S, &n);
        break;
    }
    case TMod::Qpsk:
    case TMod::Oqpsk:
        r = RefBlockQpsk(A, B, m == TMod::Qpsk ? 0 : 1, SIZE, &n);
        break;
    case TMod::Psk8:
        r = RefLabelled(Psk8Labels(0), kOrderLabels, A, B, SIZE, &n);
        break;
    case TMod::Psk8Conventional:
        // On short records the conventional 8PSK reference reports nothing, since its only code,
        // 40, is tried just when SIZE is 1.
        r = SIZE == 1 ? RefLabelled(Psk8Labels(8), kOrderLdpc, A, B, SIZE, &n) : 0;
        break;
    case TMod::Qam16En:
        r = RefLabelled(Qam16Labels(Qam16MapEn300744), kOrderLabels, A, B, SIZE, &n);
        break;
    case TMod::Qam16Aha:
        r = RefLabelled(Qam16Labels(Qam16MapAha), kOrderLabels, A, B, SIZE, &n);
        break;
    }
    return {r, n};
}

// Hard decisions of N symbols: random values of the modulation (0..1, 0..127 or 0..3).
struct TDecisions {
    TBitVec A, B;
};

// Each range is a power of two, so range - 1 serves as a mask in RandomDecisions.
int ValueRange(TMod m) {
    switch (m) {
    case TMod::Psk8:
    case TMod::Psk8Conventional:
        return 128;
    case TMod::Qam16En:
    case TMod::Qam16Aha:
        return 4;
    default:
        return 2;
    }
}

// One draw per symbol: A takes the low bits and B the bits from 16 up, both masked. With range
// 128, A uses bits 0 to 6 and B bits 16 to 22, and the same seed gives the same decisions.
TDecisions RandomDecisions(TMod m, std::size_t N, uint32_t seed) {
    std::mt19937 rng(seed);
    TDecisions d{TBitVec(N), TBitVec(N)};
    const auto mask = static_cast<uint32_t>(ValueRange(m) - 1);
    uint8_t* a = d.A.data();
    uint8_t* b = d.B.data();
    for (std::size_t k = 0; k < N; ++k) {
        const auto r = static_cast<uint32_t>(rng());
        a[k] = static_cast<uint8_t>(r & mask);
        b[k] = static_cast<uint8_t>(r >> 16 & mask);
    }
    return d;
}

// A frame of a battery code in the bit stream of one view: from `first`, the word every `period` bits,
// each place with `errors` wrong bits (or a random number up to errors), inverted when asked, and one
// place of the other polarity when `mixed`.
struct TPlant {
    int Code;
    std::size_t First;
    std::size_t Period;
    int Errors;
    bool RandomErrors;
    bool Inverted;
    bool Mixed;
};

// Only whole places are planted, and Mixed flips the third place (place 2). Each place gets
// exactly the error count in distinct bits, tracked in hit, so the count must not exceed the
// word's length and the period must be nonzero.
void PlantFrames(TBitVec& S, const TPlant& p, std::mt19937& rng) {
    const TBitVec w = BitsOf(Entry(p.Code).Word);
    int place = 0;
    for (std::size_t pos = p.First; pos + w.size() <= S.size(); pos += p.Period, ++place) {
        const bool flip = p.Inverted != (p.Mixed && place == 2);
        for (std::size_t i = 0; i < w.size(); ++i)
            S[pos + i] = static_cast<uint8_t>(w[i] ^ flip);
        const int errors =
            p.RandomErrors ? static_cast<int>(rng() % static_cast<unsigned>(p.Errors + 1)) : p.Errors;
        TBitVec hit(w.size(), 0);
        for (int e = 0; e < errors;) {
            const std::size_t at = rng() % w.size();
            if (!hit[at]) {
                hit[at] = 1;
                S[pos + at] ^= 1;
                ++e;
            }
        }
    }
}

// Decisions whose view `view` (arrangement index, or 8 * (h == 2 ? 0 : 1) + table for the labelled
// modulations) carries the stream S from its first bit.
TDecisions DecisionsCarrying(TMod m, const TBitVec& S, std::size_t N, int view, std::mt19937& rng) {
    TDecisions d = RandomDecisions(m, N, static_cast<uint32_t>(rng()));
    switch (m) {
    case TMod::Bpsk:
        for (std::size_t k = 0; k < N && k < S.size(); ++k)
            d.A[k] = S[k];
        break;
    case TMod::Qpsk:
    case TMod::Oqpsk: {
        const TRefArrangement& r = (m == TMod::Qpsk ? kQpsk : kOqpsk)[static_cast<std::size_t>(view)];
        const std::size_t first = Delayed(r) ? 1 : 0;
        // This inverts RefBlockQpsk: each stream bit is written through the same source, with the
        // same inversion, that the reference reads.
        for (std::size_t i = 0; first + i < N && 2 * i + 1 < S.size(); ++i) {
            const TSource p = SourceOf(r.P, d.A, d.B, first + i), q = SourceOf(r.Q, d.A, d.B, first + i);
            (*p.Array)[p.Index] = S[2 * i] ^ p.Invert;
            (*q.Array)[q.Index] = S[2 * i + 1] ^ q.Invert;
        }
        break;
    }
    default: {
        const bool psk = ValueRange(m) == 128;
        const TRefLabels lab = m == TMod::Psk8               ? Psk8Labels(0)
                               : m == TMod::Psk8Conventional ? Psk8Labels(8)
                               : m == TMod::Qam16En          ? Qam16Labels(Qam16MapEn300744)
                                                             : Qam16Labels(Qam16MapAha);
        // Views below the table count put the high value in A (h = 2), as RefLabelled does first.
        // For 8PSK, views 0 to 7 use tables 0 to 7 with A high, and views 8 to 15 the same tables
        // with B high.
        const bool highIsA = static_cast<std::size_t>(view) < lab.Tables.size();
        const uint8_t* table = lab.Tables[static_cast<std::size_t>(view) % lab.Tables.size()];
        std::vector<std::size_t> cellsOf[16]; // the cells of each label
        // This inverts the table: 4096 cells for 8PSK and 16 for 16QAM, grouped by label. Every
        // label the stream asks for must appear in the table, and every entry must be below 16.
        for (std::size_t cell = 0; cell < (psk ? 4096u : 16u); ++cell)
            cellsOf[table[cell]].push_back(cell);
        for (std::size_t k = 0; k < N && lab.Bits * (k + 1) <= S.size(); ++k) {
            int label = 0;
            for (int b = 0; b < lab.Bits; ++b)
                label = label << 1 | S[lab.Bits * k + static_cast<std::size_t>(b)];
            const std::vector<std::size_t>& choice = cellsOf[label];
            // A random cell carrying the label is chosen, so equivalent cells all occur.
            const std::size_t cell = choice[rng() % choice.size()];
            const int hv = static_cast<int>(psk ? cell >> 6 : cell >> 2);
            const int lv = static_cast<int>(psk ? cell & 63 : cell & 3);
            // For 8PSK, value v becomes 2v plus a random low bit, the bit IndexOf drops. Cell 132
            // gives 2 and 4, stored as 4 or 5 and 8 or 9.
            const auto value = [&](int v) { return static_cast<uint8_t>(psk ? v << 1 | (rng() & 1) : v); };
            (highIsA ? d.A : d.B)[k] = value(hv);
            (highIsA ? d.B : d.A)[k] = value(lv);
        }
        break;
    }
    }
    return d;
}

// The number of views DecisionsCarrying accepts: the arrangements, or twice the tables for the
// labelled modulations.
int ViewCount(TMod m) {
    switch (m) {
    case TMod::Bpsk:
        return 1;
    case TMod::Qpsk:
        return 4;
    case TMod::Oqpsk:
        return 8;
    case TMod::Psk8:
    case TMod::Psk8Conventional:
        return 16;
    default:
        return 8;
    }
}

// Symbols of a record whose streams cover L bits, and one more for the delayed arrangements.
std::size_t Symbols(TMod m, int SIZE) {
    // QPSK uses L / 2 symbols to cover L bits, plus one for the delay. BPSK long records have
    // 3,000,000 symbols, fewer than L, and short ones exactly L.
    const std::size_t L = StreamBits(SIZE);
    switch (m) {
    case TMod::Bpsk:
        return SIZE == 1 ? 3000000 : 262144;
    case TMod::Qpsk:
    case TMod::Oqpsk:
        return L / 2 + 1;
    case TMod::Psk8:
    case TMod::Psk8Conventional:
        return L / 3 + 2;
    default:
        return L / 4 + 1;
    }
}

// The detector's result on the decisions, checked against the reference.
TResult ExpectSameAsReference(TMod m, const TDecisions& d, int SIZE, const std::string& what) {
    // EXPECT rather than ASSERT, so a mismatch still lets the other modulations run. The
    // detector's result is returned for counting.
    const TResult real = RunReal(m, d.A, d.B, SIZE);
    const TResult ref = RunReference(m, d.A, d.B, SIZE);
    EXPECT_EQ(real.Code, ref.Code) << NameOf(m) << " SIZE " << SIZE << " " << what;
    EXPECT_EQ(real.N, ref.N) << NameOf(m) << " SIZE " << SIZE << " " << what;
    return real;
}

constexpr TMod kAllMods[] = {TMod::Bpsk,    TMod::Qpsk,    TMod::Oqpsk, TMod::Psk8, TMod::Psk8Conventional,
                             TMod::Qam16En, TMod::Qam16Aha};

TEST(FrameDetectorReference, RandomShortRecordsAgree) {
    for (const TMod m : kAllMods)
        ExpectSameAsReference(m, RandomDecisions(m, Symbols(m, 0), 31), 0, "random");
}

TEST(FrameDetectorReference, PlantedShortRecordsAgree) {
    // Every fixed code in a random view of some modulation: the word at the code's period from a first
    // place anywhere up to the last start position, some inverted, some with one place of the other polarity;
    // the places carry exactly the tolerance in wrong bits, or (every third trial) up to one more.
    const int fixedCodes[] = {1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    const TMod mods[] = {TMod::Bpsk, TMod::Qpsk, TMod::Oqpsk, TMod::Psk8, TMod::Qam16En, TMod::Qam16Aha};
    std::mt19937 rng(5104);
    int found = 0, trials = 0;
    // Six modulations with four trials each. The index 4 * mi + j walks the 14 fixed codes in
    // order, so the 24 trials cover them all and repeat some.
    for (std::size_t mi = 0; mi < std::size(mods); ++mi)
        for (std::size_t j = 0; j < 4; ++j, ++trials) {
            const TMod m = mods[mi];
            const int code = fixedCodes[(4 * mi + j) % std::size(fixedCodes)];
            const TRefEntry& e = Entry(code);
            const int view = static_cast<int>(rng() % static_cast<unsigned>(ViewCount(m)));
            // In loose trials the error count is drawn from 0 to tol + 1; otherwise every place
            // has exactly tol errors.
            const bool loose = trials % 3 == 0;
            // Every other frame starts at the last start positions, so that their last place ends where
            // the search stops reading.
            const std::size_t last = 2 * static_cast<std::size_t>(e.A + e.Period) - 1;
            const TPlant p{code,
                           trials % 2 ? last - rng() % 2
                                      : rng() % (2 * static_cast<std::size_t>(e.Period) + 40),
                           static_cast<std::size_t>(e.Period),
                           loose ? e.Tol + 1 : e.Tol,
                           loose,
                           (rng() & 1) != 0,
                           rng() % 6 == 0};
            // A short stream plus 64 random spare bits, so places planted near its end are still
            // whole.
            TBitVec S(StreamBits(0) + 64);
            FillRandomBits(S, rng);
            PlantFrames(S, p, rng);
            const TDecisions d = DecisionsCarrying(m, S, Symbols(m, 0), view, rng);
            found += ExpectSameAsReference(m, d, 0,
                                           "code " + std::to_string(code) + " view " + std::to_string(view) +
                                               " first " + std::to_string(p.First))
                         .Code != 0;
        }
    // Both outcomes occur.
    EXPECT_GT(found, trials / 2);
    EXPECT_LT(found, trials);
}

TEST(FrameDetectorReference, LongRecordCodesInShortRecordsAgree) {
    // Multiplier and period frames that fit a short record; only a long record searches for them.
    const TPlant plants[] = {{20, 100, 64 + 4096 * 2, 0, false, false, false},
                             {22, 100, 80 + 3584 * 3, 0, false, true, false},
                             {23, 100, 80 + 3584 * 3, 0, false, false, false},
                             {30, 100, 64 + 1024 * 5, 0, false, false, false},
                             {40, 100, 16200, 0, false, true, false}};
    std::mt19937 rng(33);
    for (const TMod m : {TMod::Bpsk, TMod::Qpsk})
        for (const TPlant& p : plants) {
            TBitVec S(StreamBits(0) + 64);
            FillRandomBits(S, rng);
            PlantFrames(S, p, rng);
            const TDecisions d = DecisionsCarrying(m, S, Symbols(m, 0), 0, rng);
            ExpectSameAsReference(m, d, 0, "code " + std::to_string(p.Code));
        }
}

// Records use SIZE 1, so RefBattery also tries the multiplier and period codes.
TEST(FrameDetectorReference, LongRecordsAgree) {
    // The multiplier and period searches, found and missed, on the views that run them.
    struct Case {
        TMod M;
        int View;
        TPlant Plant;
    } cases[] = {
        {TMod::Bpsk, 0, {20, 900, 64 + 4096 * 9, 4, false, false, false}},
        {TMod::Bpsk, 0, {20, 900, 64 + 4096 * 9, 5, false, false, false}},
        {TMod::Bpsk, 0, {30, 77, 64 + 1024 * 201, 4, true, true, false}},
        {TMod::Bpsk, 0, {30, 77, 64 + 1024 * 5, 4, true, false, false}},
        {TMod::Bpsk, 0, {22, 5000, 80 + 3584 * 17, 4, true, true, false}},
        {TMod::Qpsk, 0, {23, 311, 80 + 3584 * 3, 4, true, false, false}},
        // The longest period from the last start position: the furthest any search reads.
        {TMod::Qpsk, 0, {20, 2 * (4096 * 175 + 64) - 1, 64 + 4096 * 175, 4, false, false, false}},
        {TMod::Oqpsk, 1, {40, 49000, 16208, 4, true, false, true}},
        {TMod::Psk8, 0, {20, 20, 64 + 4096 * 2, 4, true, true, false}},
        {TMod::Psk8Conventional, 1, {40, 98304 + 7, 98304, 4, true, false, false}},
        {TMod::Qam16Aha, 0, {22, 123, 80 + 3584 * 2, 4, true, false, false}},
    };
    std::mt19937 rng(17);
    for (const Case& c : cases) {
        TBitVec S(StreamBits(1) + 64);
        FillRandomBits(S, rng);
        PlantFrames(S, c.Plant, rng);
        const TDecisions d = DecisionsCarrying(c.M, S, Symbols(c.M, 1), c.View, rng);
        ExpectSameAsReference(c.M, d, 1,
                              "code " + std::to_string(c.Plant.Code) + " view " + std::to_string(c.View));
    }
    // A random long BPSK record with no planted frames.
    ExpectSameAsReference(TMod::Bpsk, RandomDecisions(TMod::Bpsk, Symbols(TMod::Bpsk, 1), 8), 1, "random");
}

} // namespace
