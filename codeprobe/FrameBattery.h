// The battery of frame searches: one entry per frame code, run in a detector's order on a bit stream.
#pragma once

#include "BitStream.h"
#include "UniqueWord.h"

#include <cstddef>
#include <cstdint>
#include <span>

enum class TFrameSearch { Fixed, Multiple, Period };

struct TBatteryEntry {
    int32_t Code;
    TFrameSearch Search;
    const TUniqueWord* Word;
    int32_t A;       // bits of the word compared
    int32_t Period;  // fixed: the frame period; multiple: the step b of the period a + b*n; period: the step
    int32_t Repeats; // places after the first that must match
    int32_t Tolerance; // bits that may differ
    int32_t Nmax = 0;  // multiple: largest n
    int32_t Pmin = 0;  // period search: the range of periods in bits
    int32_t Pmax = 0;

    // Codes 20 and up (the multiplier and period searches) run only on a long record.
    bool NeedsLongRecord() const { return Code >= 20; }
};

// The entry of a frame code (1..15, 20, 22, 23, 30, 40); nullptr for any other code.
const TBatteryEntry* FindBatteryEntry(int32_t code);

// Battery orders of the detectors.
extern const std::span<const int32_t> BatteryOrderBpsk;
extern const std::span<const int32_t> BatteryOrderQpsk;
extern const std::span<const int32_t> BatteryOrderPsk8Qam16; // 8PSK Gray and both 16QAM maps
extern const std::span<const int32_t> BatteryOrderLdpc;      // 8PSK conventional Gray

// Runs the order's entries on S, skipping the long-record ones unless SIZE is 1. Returns the first code
// found, 0 when none is; a multiplier or period code also writes its multiplier or period to *n.
int32_t RunBattery(std::span<const int32_t> order, int32_t SIZE, const TBitStream& S, int32_t* n);

// Bits of a stream that RunBattery may read for the order and SIZE; nothing beyond this is looked at.
std::size_t BatteryReach(std::span<const int32_t> order, int32_t SIZE);
