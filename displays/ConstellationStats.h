// Running statistics of the constellation's decision regions and the figure S: the average over
// the modulation's region slots of each region's centre power to noise variance. No Qt.
#pragma once

#include <array>
#include <cstdint>

#include "ConstellationRegions.h"

class TConstellationStats {
  public:
    TConstellationStats() { Reset(); }

    // Every region empty (the window's one-second reset, a show, a channel or modulation change).
    void Reset() noexcept;

    // Start of a block: the modulation of its symbols; no symbol of the block is counted yet.
    void BeginBlock(std::uint8_t ModKind) noexcept;
    // Counts one symbol of the block in its decision region. A symbol that meets no condition of
    // its rule goes to the region of the symbol before it in the same block; the block's first
    // symbol is then not counted. Returns the region, or -1.
    int AddSymbol(int I, int Q) noexcept;
    // Counts (I, Q) in region Region (0..63) directly. With n the new count:
    //   mean := ((n - 1) mean + x) / n;  variance := ((x - mean)^2 + (n - 1) variance) / n,
    // the deviation taken from the new mean.
    void Add(int Region, double I, double Q) noexcept;

    // Linear ratio of centre power to the sum of the I and Q variances of a region; 1.0 while the
    // region holds fewer than two symbols (one symbol has no variance yet).
    double Ratio(int Region) const noexcept;
    // S over the PointCount slots of ModKind: the mean of their ratios; 1 when that is not a
    // positive number (or the index has no points).
    double Figure(std::uint8_t ModKind) const noexcept;

    std::int64_t Count(int Region) const noexcept { return FCount[Region]; }
    double MeanI(int Region) const noexcept { return FMeanI[Region]; }
    double MeanQ(int Region) const noexcept { return FMeanQ[Region]; }
    // Running variances of the recurrence above; 0 before the first symbol.
    double VarI(int Region) const noexcept { return FVarI[Region]; }
    double VarQ(int Region) const noexcept { return FVarQ[Region]; }

  private:
    static constexpr int N = constellation::RegionSlots;
    std::array<double, N> FMeanI{}, FMeanQ{}, FVarI{}, FVarQ{};
    std::array<std::int64_t, N> FCount{};
    std::uint8_t FModKind = 0;
    int FPrevRegion = -1;
};
