// Peak searches of the spectrum window on a drawn spectrum.
#pragma once

#include <cstdint>
#include <optional>

// Strongest bin between offsets F1 and F2 (kHz from the carrier) of Values, N points in
// transform order with bin spacing StepX (kHz). The range is first held within the drawn span
// -N/2 .. N/2 - 1 bins and ordered; a range that runs through 0 kHz searches both halves. The
// first bin wins a tie. Returns the bin's offset in kHz (negative for the upper half), 0 when
// N is 0 or StepX is not a positive number.
float FindPeakFreq(const float* Values, std::uint32_t N, float StepX, float F1, float F2);

// The clock's pair of lines about the carrier line, kHz from the channel's carrier: F1 below it,
// F2 above it. Either may lie beyond the drawn span's edge: the spectrum folds over there, and a
// right clock puts both lines on the fold (F2 - F1 is then the span).
struct TClockLines {
    float F1 = 0, F2 = 0;
};

// The clock's lines in Values (N points in transform order, bin spacing StepX kHz): the carrier
// line is the strongest bin of the whole spectrum; the pair is searched at distances from
// HalfWidth - Band to HalfWidth (kHz) on both sides of it, the spectrum taken as periodic (a band
// that passes the span's edge goes on at its other edge). A HalfWidth beyond half the span counts
// as half the span, Band shrinking in proportion. The two lines lie symmetric about the carrier
// line (one bin of play on each side), beyond its main lobe, and both at least MinRise dB above
// the spectrum's median; of such pairs the one whose weaker line is strongest wins. nullopt when
// there is no such pair or an input is unusable. Allocates a copy of Values (for the median).
std::optional<TClockLines> FindClockLines(const float* Values, std::uint32_t N, float StepX, float HalfWidth,
                                          float Band, float MinRise);

// Signed bin (-N/2 .. N - N/2 - 1) nearest to the offset F (kHz) with bin spacing StepX, held
// within the drawn span; 0 when N is 0 or StepX is not a positive number.
std::int64_t SpanBin(std::uint32_t N, float StepX, double F);

// Local maximum near point Index of Points (Count points in display order, point i at distance
// i StepX from the left edge): the largest value among points Index - 500 .. Index + 500, the
// window held within 0 .. Count - 1 (an Index outside is held within too). The first point
// wins a tie. Returns the position of the maximum times StepX, kHz; 0 when Count is 0.
double FindLocalMax(const double* Points, std::uint32_t Count, std::int64_t Index, float StepX);

// Half-width of the local-maximum window, points.
constexpr std::int64_t LocalMaxReach = 500;
