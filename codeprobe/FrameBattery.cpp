/*
 * Holds a constant table of frame searches, one entry per frame code, and the order in which each
 * detector tries those codes. RunBattery walks an order, looks up each code, skips codes 20 and up
 * unless SIZE is 1, and runs the entry's kind of search on the stream until one finds its word.
 * BatteryReach walks the same entries and takes the most bits any of them may read, so a caller
 * builds only that much stream.
 */
#include "FrameBattery.h"

#include "FrameSearch.h"
#include "UniqueWords.h"

#include <algorithm>
#include <iterator>

namespace {

using enum TFrameSearch;

// Fields follow TBatteryEntry's order. For code 20, the word's 64 bits are sought again at
// multiples of 64 + 4096*n for n up to 175, with 2 repeats and up to 4 differing bits.
constexpr TBatteryEntry Battery[] = {
    {1, Fixed, &UW1, 20, 4116, 3, 2},
    {2, Fixed, &UW1, 20, 2964, 3, 2},
    {3, Fixed, &UW3, 32, 3872, 3, 3},
    {4, Fixed, &UW4, 22, 2916, 3, 2},
    {6, Fixed, &UW3, 32, 16320, 3, 3},
    {7, Fixed, &UW1, 20, 4032, 3, 2},
    {8, Fixed, &UW8, 12, 3248, 3, 1},
    {9, Fixed, &UW9, 21, 960, 3, 2},
    {10, Fixed, &UW10, 16, 3600, 3, 1},
    {11, Fixed, &UW11, 80, 25168, 3, 4},
    {12, Fixed, &UW12, 80, 25168, 3, 4},
    {13, Fixed, &UW13, 33, 4096, 3, 3},
    {14, Fixed, &UW14, 7, 4096, 3, 0},
    {15, Fixed, &UW4, 22, 1232, 3, 2},
    {20, Multiple, &UW20, 64, 4096, 2, 4, 175},
    {22, Multiple, &UW11, 80, 3584, 3, 4, 80},
    {23, Multiple, &UW12, 80, 3584, 3, 4, 80},
    {30, Multiple, &UW20, 64, 1024, 3, 4, 256},
    {40, Period, &UW40, 48, 8, 3, 4, 0, 16200, 98304},
};

constexpr int32_t OrderBpsk[] = {2, 1, 3, 4, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 20, 22, 23, 30, 40};
// The first code whose search succeeds is reported, so QPSK tries code 6 before code 1, while the
// other orders try code 1 first.
constexpr int32_t OrderQpsk[] = {2, 6, 1, 3, 4, 7, 8, 9, 10, 11, 12, 13, 14, 15, 20, 22, 23, 30, 40};
// Code 30 has no place here, so the 8PSK and 16QAM detectors never try it.
constexpr int32_t OrderPsk8Qam16[] = {2, 1, 3, 4, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 20, 22, 23, 40};
constexpr int32_t OrderLdpc[] = {40};

// SIZE 1 marks the long record; any other SIZE skips the entries that need one.
bool Runs(const TBatteryEntry& e, int32_t SIZE) {
    return SIZE == 1 || !e.NeedsLongRecord();
}

} // namespace

const std::span<const int32_t> BatteryOrderBpsk(OrderBpsk);
const std::span<const int32_t> BatteryOrderQpsk(OrderQpsk);
const std::span<const int32_t> BatteryOrderPsk8Qam16(OrderPsk8Qam16);
const std::span<const int32_t> BatteryOrderLdpc(OrderLdpc);

const TBatteryEntry* FindBatteryEntry(int32_t code) {
    const auto it = std::find_if(std::begin(Battery), std::end(Battery),
                                 [code](const TBatteryEntry& e) { return e.Code == code; });
    // A code missing from the table gives nullptr, which ForEachRunning skips without running a
    // search.
    return it == std::end(Battery) ? nullptr : &*it;
}

namespace {

// The entries of the order that run with SIZE, in order.
template <class TVisit> void ForEachRunning(std::span<const int32_t> order, int32_t SIZE, TVisit visit) {
    for (const int32_t code : order)
        if (const TBatteryEntry* e = FindBatteryEntry(code); e != nullptr && Runs(*e, SIZE))
            if (visit(*e))
                return;
}

// The entry's search on S: the multiplier or period, 1 for a found fixed frame, 0 when nothing is found.
int32_t Search(const TBatteryEntry& e, const TBitStream& S) {
    switch (e.Search) {
    case Fixed:
        return FindUniqueWord(*e.Word, S, e.A, e.Period, e.Repeats, e.Tolerance);
    case Multiple:
        return FindUniqueWordMultiple(*e.Word, S, e.A, e.Period, e.Repeats, e.Tolerance, e.Nmax);
    case Period:
        return FindUniqueWordPeriod(*e.Word, S, e.A, e.Repeats, e.Tolerance, e.Pmin, e.Pmax, e.Period);
    }
    // Reached only for a Search value outside the three kinds; 0 reads as nothing found.
    return 0;
}

std::size_t Reach(const TBatteryEntry& e) {
    switch (e.Search) {
    case Fixed:
        // For code 1, StartCount(20 + 4116) = 8272 starts, plus 4116 * 3 for the repeats, plus 20
        // word bits, gives 20640.
        return FindUniqueWordReach(e.A, e.Period, e.Repeats);
    case Multiple:
        return FindUniqueWordMultipleReach(e.A, e.Period, e.Repeats, e.Nmax);
    case Period:
        return FindUniqueWordPeriodReach(e.A, e.Repeats, e.Pmax);
    }
    return 0;
}

} // namespace

int32_t RunBattery(std::span<const int32_t> order, int32_t SIZE, const TBitStream& S, int32_t* n) {
    int32_t found = 0;
    ForEachRunning(order, SIZE, [&](const TBatteryEntry& e) {
        const int32_t r = Search(e, S);
        if (r == 0)
            return false;
        // A fixed search returns 1, not a period, so *n keeps its old value in that case; n may be
        // null.
        if (e.Search != Fixed && n != nullptr)
            *n = r;
        found = e.Code;
        return true;
    });
    return found;
}

std::size_t BatteryReach(std::span<const int32_t> order, int32_t SIZE) {
    std::size_t reach = 0;
    ForEachRunning(order, SIZE, [&](const TBatteryEntry& e) {
        // The visitor always returns false, so every running entry counts toward the maximum; an
        // empty order gives 0.
        reach = std::max(reach, Reach(e));
        return false;
    });
    return reach;
}
