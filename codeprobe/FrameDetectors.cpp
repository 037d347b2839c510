// Turbo product and LDPC frames found by their unique words, for every modulation.
#include "Detectors.h"

#include "ArrangementNotation.h"
#include "BitStream.h"
#include "FrameBattery.h"
#include "LabelTables8psk.h"
#include "Qam16Maps.h"

#include <algorithm>
#include <memory>
#include <new>
#include <span>

namespace {

// Arrangements of the QPSK streams; the Result is the arrangement number h.
constexpr TArrangement Arr(const char* p, const char* q, int32_t h) {
    return ArrangementOf(p, q, h);
}

constexpr TArrangement QpskArrangements[] = {Arr("A", "B", 0), Arr("!B", "A", 0), Arr("B", "A", 1),
                                             Arr("!A", "B", 1)};
constexpr TArrangement OqpskArrangements[] = {Arr("A", "B", 0),   Arr("!B'", "A", 0), Arr("B'", "A", 1),
                                              Arr("!A", "B", 1),  Arr("A", "B'", 2),  Arr("!B", "A", 2),
                                              Arr("!B", "!A", 3), Arr("!A", "B'", 3)};

// Length L of the built streams (QPSK, 8PSK, 16QAM).
std::size_t StreamLength(int32_t SIZE) {
    return SIZE == 1 ? 4096000 : 262144;
}

// Bits worth building: L, cut to what the order's searches can read (nothing past that is compared).
std::size_t BitsToBuild(std::span<const int32_t> order, int32_t SIZE) {
    return std::min(StreamLength(SIZE), BatteryReach(order, SIZE));
}

// S[2i] = P[i], S[2i+1] = Q[i] from the arrangement's first symbol on; pairs past symbol N-1 stay 0.
void BuildPairs(TBitStream& S, const TArrangement& arr, const uint8_t* A, const uint8_t* B, std::size_t N,
                std::size_t bits) {
    S.Clear();
    const std::size_t first = FirstSymbolOf(arr);
    const std::size_t end = std::min(N, first + (bits + 1) / 2);
    if (end > first)
        S.AppendEach(end - first, 2, [&](std::size_t i) {
            return arr.P.At(A, B, first + i) | arr.Q.At(A, B, first + i) << 1;
        });
}

// The label-mapped modulations: per symbol an index into the label tables, per table a stream of labels,
// most significant bit first.
struct TLabelling {
    int LabelBits;
    uint16_t (*Index)(uint8_t h, uint8_t l);
    const uint8_t* (*Table)(int r);
    int FirstTable;
    int Tables;
};

uint16_t Index8psk(uint8_t h, uint8_t l) {
    return static_cast<uint16_t>((h >> 1 & 63) << 6 | (l >> 1 & 63));
}
uint16_t Index16qam(uint8_t h, uint8_t l) {
    return static_cast<uint16_t>((h & 3) << 2 | (l & 3));
}
const uint8_t* En300744Table(int r) {
    return Qam16MapEn300744[r];
}
const uint8_t* AhaTable(int r) {
    return Qam16MapAha[r];
}

int32_t SearchLabelled(const TLabelling& lab, std::span<const int32_t> order, const uint8_t* A,
                       const uint8_t* B, std::size_t N, int32_t SIZE, int32_t* n) {
    const std::size_t bits = BitsToBuild(order, SIZE);
    const std::size_t symbols = std::min(N, (bits + lab.LabelBits - 1) / lab.LabelBits);
    std::unique_ptr<uint16_t[]> index(new (std::nothrow) uint16_t[symbols + 1]);
    TBitStream S(bits + 64);
    if (!index || !S.Ok())
        return 0;
    uint8_t reversed[16]; // labels with their bit order turned, so that the first bit sent lands in bit 0
    for (int v = 0; v < 16; ++v) {
        reversed[v] = 0;
        for (int b = 0; b < lab.LabelBits; ++b)
            reversed[v] = static_cast<uint8_t>(reversed[v] | (v >> b & 1) << (lab.LabelBits - 1 - b));
    }
    // First H = A, L = B (h = 2), then H = B, L = A (h = 0).
    for (const int32_t h : {2, 0}) {
        const uint8_t* H = h == 2 ? A : B;
        const uint8_t* L = h == 2 ? B : A;
        for (std::size_t k = 0; k < symbols; ++k)
            index[k] = lab.Index(H[k], L[k]);
        for (int r = lab.FirstTable; r < lab.FirstTable + lab.Tables; ++r) {
            const uint8_t* table = lab.Table(r);
            S.Clear();
            S.AppendEach(symbols, lab.LabelBits,
                         [&](std::size_t k) { return reversed[table[index[k]] & 15]; });
            if (const int32_t code = RunBattery(order, SIZE, S, n))
                return code | h << 8;
        }
    }
    return 0;
}

} // namespace

int32_t DetectBlockQpsk(const uint8_t* A, const uint8_t* B, int32_t type, int32_t SIZE, int32_t* n,
                        std::size_t N) {
    const std::span<const TArrangement> arrangements = type == 0
                                                           ? std::span<const TArrangement>(QpskArrangements)
                                                           : std::span<const TArrangement>(OqpskArrangements);
    const std::size_t bits = BitsToBuild(BatteryOrderQpsk, SIZE);
    TBitStream S(bits + 64);
    if (!S.Ok())
        return 0;
    for (const TArrangement& fa : arrangements) {
        BuildPairs(S, fa, A, B, N, bits);
        if (const int32_t code = RunBattery(BatteryOrderQpsk, SIZE, S, n))
            return code | fa.Result << 8;
    }
    return 0;
}

int32_t DetectBlockBpsk(const uint8_t* A, int32_t SIZE, int32_t* n, std::size_t N) {
    // The stream is A itself, packed; past symbol N-1 it reads 0.
    const std::size_t bits = std::min(N, BatteryReach(BatteryOrderBpsk, SIZE));
    TBitStream S(bits);
    if (!S.Ok())
        return 0;
    S.AppendEach(bits, 1, [&](std::size_t k) { return A[k] & 1; });
    return RunBattery(BatteryOrderBpsk, SIZE, S, n);
}

int32_t DetectBlock8psk(const uint8_t* A, const uint8_t* B, int32_t SIZE, int32_t* n, std::size_t N) {
    return SearchLabelled({3, Index8psk, LabelTable8psk, 0, 8}, BatteryOrderPsk8Qam16, A, B, N, SIZE, n);
}

int32_t DetectLdpc8pskConventional(const uint8_t* A, const uint8_t* B, int32_t SIZE, int32_t* n,
                                   std::size_t N) {
    if (SIZE != 1)
        return 0;
    return SearchLabelled({3, Index8psk, LabelTable8psk, 8, 8}, BatteryOrderLdpc, A, B, N, SIZE, n);
}

int32_t DetectBlock16qamEn300744(const uint8_t* A, const uint8_t* B, int32_t SIZE, int32_t* n,
                                 std::size_t N) {
    return SearchLabelled({4, Index16qam, En300744Table, 0, 4}, BatteryOrderPsk8Qam16, A, B, N, SIZE, n);
}

int32_t DetectBlock16qamAha(const uint8_t* A, const uint8_t* B, int32_t SIZE, int32_t* n, std::size_t N) {
    return SearchLabelled({4, Index16qam, AhaTable, 0, 4}, BatteryOrderPsk8Qam16, A, B, N, SIZE, n);
}
