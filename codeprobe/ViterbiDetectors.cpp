// Punctured 171/133 convolutional codes, plain and DVB bit placements, found by the least Viterbi metric.
#include "Detectors.h"

#include "ArrangementNotation.h"
#include "PuncturedLayout.h"
#include "PuncturedSearch.h"
#include "ViterbiMinMetric.h"

namespace {

// Shorthand that only forwards to ArrangementOf, so each table entry stays one short call.
constexpr TArrangement Arr(const char* p, const char* q, int32_t result) {
    return ArrangementOf(p, q, result);
}

// Layouts of one group: P and Q are the arrangement's streams, the digit the symbol's offset in the group.
constexpr TPuncturedLayout Nsc34Layout = MakePuncturedLayout(2, "P0Q0 P1-- --Q1", 8200);
constexpr TPuncturedLayout Nsc56Layout = MakePuncturedLayout(3, "P0Q0 --Q1 P1-- --Q2 P2--", 8224);
constexpr TPuncturedLayout Nsc78Layout = MakePuncturedLayout(4, "P0Q0 P1-- Q1-- P2-- --Q2 P3-- --Q3", 8208);
constexpr TPuncturedLayout Nsc23Layout = MakePuncturedLayout(3, "P0Q0 --Q1 P1Q2 --P2", 8208);
// The DVB layouts keep the plain layouts' group and stream sizes, except Nsc78DvbLayout, which has
// 8224 against 8208. Each places P and Q at other step positions.
constexpr TPuncturedLayout Nsc34DvbLayout = MakePuncturedLayout(2, "P0Q0 Q1-- --P1", 8200);
constexpr TPuncturedLayout Nsc23DvbLayout = MakePuncturedLayout(3, "P0Q0 Q1-- Q2P1 P2--", 8208);
constexpr TPuncturedLayout Nsc56DvbLayout = MakePuncturedLayout(3, "P0Q0 Q1-- --P1 Q2-- --P2", 8224);
constexpr TPuncturedLayout Nsc78DvbLayout =
    MakePuncturedLayout(4, "P0Q0 Q1-- P1-- Q2-- --P2 Q3-- --P3", 8224);

// Fill writes Groups(ViterbiSteps) * StepsPerGroup bytes into each stream, and each stream holds
// StreamSize bytes. The assert below stops the build when a layout's pattern or stream size would
// let Fill write past the end.
constexpr bool Fits(const TPuncturedLayout& l) {
    return l.Groups(ViterbiSteps) * static_cast<std::size_t>(l.StepsPerGroup) <= l.StreamSize;
}
static_assert(Fits(Nsc34Layout) && Fits(Nsc56Layout) && Fits(Nsc78Layout) && Fits(Nsc23Layout) &&
              Fits(Nsc34DvbLayout) && Fits(Nsc23DvbLayout) && Fits(Nsc56DvbLayout) && Fits(Nsc78DvbLayout));

// Arrangements in trial order with their results.
constexpr TArrangement Nsc34Qpsk[] = {Arr("A", "B", 1), Arr("!B", "A", 1)};
// There are eight entries against two for QPSK. Results repeat: A/B and !B'/A both give 5.
constexpr TArrangement Nsc34Oqpsk[] = {Arr("A", "B", 5),   Arr("!B'", "A", 5), Arr("B'", "A", 1),
                                       Arr("!A", "B", 1),  Arr("A", "B'", 1),  Arr("!B", "A", 1),
                                       Arr("!B", "!A", 5), Arr("!A", "B'", 5)};
constexpr TArrangement Nsc78Qpsk[] = {Arr("A", "B", 3), Arr("!B", "A", 3), Arr("B", "A", 1),
                                      Arr("!A", "B", 1)};
constexpr TArrangement Nsc78Oqpsk[] = {Arr("A", "B", 7),   Arr("!B'", "A", 7), Arr("B'", "A", 5),
                                       Arr("!A", "B", 5),  Arr("A", "B'", 3),  Arr("!B", "A", 3),
                                       Arr("!B", "!A", 1), Arr("!A", "B'", 1)};
// The rate-5/6 and rate-2/3 plain placements report 3 for every arrangement.
constexpr TArrangement PlainDirect[] = {Arr("A", "B", 3), Arr("!B", "A", 3)};
// DvbSwapped below tries the same two arrangements with result 1 instead of 3. DvbDirect equals
// PlainDirect, so that result is the only difference between the DVB lists and the plain ones.
constexpr TArrangement PlainSwapped[] = {Arr("B", "A", 3), Arr("!A", "B", 3)};
constexpr TArrangement DvbDirect[] = {Arr("A", "B", 3), Arr("!B", "A", 3)};
constexpr TArrangement DvbSwapped[] = {Arr("B", "A", 1), Arr("!A", "B", 1)};

// All four DVB detectors share these lists. They differ only in layout and in the two numbers of
// TPuncturedCode.
int32_t SearchDvb(const TPuncturedCode& code, const uint8_t* A, const uint8_t* B, std::size_t N) {
    return SearchPunctured(code, {DvbDirect, DvbSwapped}, A, B, N);
}

} // namespace

// Any type other than 0 selects the OQPSK list. Layout and code numbers are the same for both.
int32_t DetectNsc34(const uint8_t* A, const uint8_t* B, int32_t type, std::size_t N) {
    const TPuncturedCode code{Nsc34Layout, 400, 2};
    return type == 0 ? SearchPunctured(code, {Nsc34Qpsk}, A, B, N)
                     : SearchPunctured(code, {Nsc34Oqpsk}, A, B, N);
}

// This chooses by type in the same way as DetectNsc34. The code numbers 145 and 4 are shared with
// DetectNsc78Dvb.
int32_t DetectNsc78(const uint8_t* A, const uint8_t* B, int32_t type, std::size_t N) {
    const TPuncturedCode code{Nsc78Layout, 145, 4};
    return type == 0 ? SearchPunctured(code, {Nsc78Qpsk}, A, B, N)
                     : SearchPunctured(code, {Nsc78Oqpsk}, A, B, N);
}

// DetectNsc56 and DetectNsc23 take no type and pass the direct list before the swapped one. They
// differ only in layout and in the first code number, 290 against 400.
int32_t DetectNsc56(const uint8_t* A, const uint8_t* B, std::size_t N) {
    return SearchPunctured({Nsc56Layout, 290, 3}, {PlainDirect, PlainSwapped}, A, B, N);
}

int32_t DetectNsc23(const uint8_t* A, const uint8_t* B, std::size_t N) {
    return SearchPunctured({Nsc23Layout, 400, 3}, {PlainDirect, PlainSwapped}, A, B, N);
}

int32_t DetectNsc34Dvb(const uint8_t* A, const uint8_t* B, std::size_t N) {
    return SearchDvb({Nsc34DvbLayout, 400, 2}, A, B, N);
}

// This is the only DVB detector whose first code number differs from its plain counterpart: 500
// against 400 for DetectNsc23.
int32_t DetectNsc23Dvb(const uint8_t* A, const uint8_t* B, std::size_t N) {
    return SearchDvb({Nsc23DvbLayout, 500, 3}, A, B, N);
}

int32_t DetectNsc56Dvb(const uint8_t* A, const uint8_t* B, std::size_t N) {
    return SearchDvb({Nsc56DvbLayout, 290, 3}, A, B, N);
}

int32_t DetectNsc78Dvb(const uint8_t* A, const uint8_t* B, std::size_t N) {
    return SearchDvb({Nsc78DvbLayout, 145, 4}, A, B, N);
}
