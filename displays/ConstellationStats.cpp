/*
 * Keeps a running mean and variance of the soft values for each region and reduces them to one
 * figure. BeginBlock must come before the AddSymbol calls of each block, so that the region rule
 * and the fallback region belong to that block.
 */
#include "ConstellationStats.h"

#include <algorithm>
#include <cmath>

void TConstellationStats::Reset() noexcept {
    FMeanI.fill(0);
    FMeanQ.fill(0);
    FVarI.fill(0);
    FVarQ.fill(0);
    FCount.fill(0);
    FPrevRegion = -1;
}

void TConstellationStats::BeginBlock(std::uint8_t ModKind) noexcept {
    FModKind = ModKind;
    FPrevRegion = -1;
}

int TConstellationStats::AddSymbol(int I, int Q) noexcept {
    int r = constellation::DecisionRegion(FModKind, I, Q);
    if (r < 0)
        r = FPrevRegion;
    if (r < 0 || r >= N)
        return -1;
    Add(r, I, Q);
    FPrevRegion = r;
    return r;
}

void TConstellationStats::Add(int Region, double I, double Q) noexcept {
    if (Region < 0 || Region >= N)
        return;
    const int r = Region;
    // The count goes up first, so n is the new count, and a first symbol gives mean = x and
    // variance 0.
    const double n = static_cast<double>(++FCount[r]);
    FMeanI[r] = ((n - 1) * FMeanI[r] + I) / n;
    FMeanQ[r] = ((n - 1) * FMeanQ[r] + Q) / n;
    const double dI = I - FMeanI[r], dQ = Q - FMeanQ[r];
    FVarI[r] = (dI * dI + (n - 1) * FVarI[r]) / n;
    FVarQ[r] = (dQ * dQ + (n - 1) * FVarQ[r]) / n;
}

double TConstellationStats::Ratio(int Region) const noexcept {
    if (Region < 0 || Region >= N || FCount[Region] < 2)
        return 1.0;
    // The noise is never taken below the quantisation of the soft values (1/12 of a step squared
    // per component), so a noiseless region gives a large but finite ratio.
    constexpr double Quantisation = 1.0 / 12.0;
    const double power = FMeanI[Region] * FMeanI[Region] + FMeanQ[Region] * FMeanQ[Region];
    // A noiseless region with mean (1000, 0) gives 1e6 / (1/12 + 1/12) = 6e6.
    return power / (std::max(VarI(Region), Quantisation) + std::max(VarQ(Region), Quantisation));
}

double TConstellationStats::Figure(std::uint8_t ModKind) const noexcept {
    const int p = constellation::PointCount(ModKind);
    double s = 0;
    for (int r = 0; r < p; ++r)
        s += Ratio(r) / p;
    // An index with no points leaves s = 0 and returns 1.0.
    return std::isfinite(s) && s > 0 ? s : 1.0;
}
