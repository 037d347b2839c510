// The panorama's frequency arithmetic: tones at known input frequencies land at their frequency
// in every input mode, the view band, the marker search, the fine band gate and the carrier and
// clock formed from cursors.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <string>
#include <vector>

#include "CaseName.h"
#include "FftSpectrum.h"
#include "PanoramaMapping.h"

using namespace panorama;

namespace {

// The board's ADC rate, kHz: twice the upper IF zone edge of 93333.33 kHz.
constexpr double AdcRate = 2 * 93333.333333333;
constexpr double Pi = 3.14159265358979323846;

// One wideband block: 32768 real 16-bit samples of a sum of tones at ADC input frequencies (kHz).
std::vector<std::int16_t> AdcBlock(const std::vector<double>& tonesKHz, double amplitude = 6000) {
    std::vector<std::int16_t> block(CoarseBins);
    for (std::uint32_t n = 0; n < CoarseBins; ++n) {
        double v = 0;
        for (double f : tonesKHz)
            v += amplitude * std::cos(2 * Pi * f * n / AdcRate);
        block[n] = static_cast<std::int16_t>(std::lround(v));
    }
    return block;
}

struct TDrawn {
    std::vector<double> X, Y;
    std::size_t PeakIndex() const { return std::max_element(Y.begin(), Y.end()) - Y.begin(); }
};

TDrawn DrawCoarse(const std::vector<std::int16_t>& block, TInputMode mode, double centre, double viewBand) {
    TFftSpectrum spectrum(CoarseBins, 1);
    const float* db = spectrum.AddReal16(block.data(), 0);
    TDrawn d;
    d.X.resize(CoarseBins);
    d.Y.resize(CoarseBins);
    const std::size_t n = CoarsePoints(std::span<const float>(db, CoarseBins), CoarseGeometry(mode, centre),
                                       centre, viewBand, d.X, d.Y);
    d.X.resize(n);
    d.Y.resize(n);
    return d;
}

struct TToneCase {
    std::string Name;
    TInputMode Mode;
    double Centre; // converter centre or IF centre, kHz
    double Input;  // frequency of the signal at the board's input, kHz
};

// Where the input reaches the ADC: behind the L-band converter the band centre lies at a quarter
// of the ADC rate, spectrum upright; the IF inputs are sampled as they are (IF 140 in the second
// Nyquist zone, folded by the sampling itself).
double AdcFrequency(const TToneCase& c) {
    return c.Mode == TInputMode::LBand ? c.Input - c.Centre + AdcRate / 4 : c.Input;
}

class PanoramaTone : public ::testing::TestWithParam<TToneCase> {};

TEST_P(PanoramaTone, PeakDrawnAtTheInputFrequency) {
    const TToneCase& c = GetParam();
    const TDrawn d = DrawCoarse(AdcBlock({AdcFrequency(c)}), c.Mode, c.Centre, ViewBandMax);
    ASSERT_FALSE(d.X.empty());
    const double step = CoarseGeometry(c.Mode, c.Centre).StepX;
    EXPECT_NEAR(d.X[d.PeakIndex()], c.Input, 0.51 * step);
    // The peak stands well above the window's sidelobes elsewhere in the view.
    const double peak = d.Y[d.PeakIndex()];
    for (std::size_t i = 0; i < d.X.size(); ++i) {
        if (std::fabs(d.X[i] - c.Input) > 10 * step) {
            ASSERT_LT(d.Y[i], peak - 40) << "at " << d.X[i] << " kHz";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, PanoramaTone,
                         ::testing::Values(TToneCase{"LBand_centre", TInputMode::LBand, 1000000, 1000000},
                                           TToneCase{"LBand_above", TInputMode::LBand, 1000000, 1012345.6},
                                           TToneCase{"LBand_below", TInputMode::LBand, 1000000, 970000.3},
                                           TToneCase{"LBand_upper_edge", TInputMode::LBand, 1000000, 1035000},
                                           TToneCase{"LBand_other_centre", TInputMode::LBand, 1500000,
                                                     1478888.8},
                                           TToneCase{"IF140_centre", TInputMode::If140, 140000, 140000},
                                           TToneCase{"IF140_low", TInputMode::If140, 140000, 110000.7},
                                           TToneCase{"IF140_high", TInputMode::If140, 140000, 175000},
                                           TToneCase{"IF70_centre", TInputMode::If70, 70000, 70000},
                                           TToneCase{"IF70_low", TInputMode::If70, 70000, 50000.5},
                                           TToneCase{"IF70_high", TInputMode::If70, 70000, 92000}),
                         [](const auto& info) { return testsupport::NameText(info.param.Name); });

TEST(PanoramaTone, TwoSignalsKeepTheirDistance) {
    // Two channels 3 MHz apart behind the converter are drawn 3 MHz apart.
    const double centre = 1200000;
    const TToneCase a{"", TInputMode::LBand, centre, 1190000}, b{"", TInputMode::LBand, centre, 1193000};
    const TDrawn d = DrawCoarse(AdcBlock({AdcFrequency(a), AdcFrequency(b)}), TInputMode::LBand, centre, 72);
    auto peakNear = [&](double f) {
        std::size_t best = 0;
        for (std::size_t i = 0; i < d.X.size(); ++i)
            if (std::fabs(d.X[i] - f) < 100 && (std::fabs(d.X[best] - f) >= 100 || d.Y[i] > d.Y[best]))
                best = i;
        return d.X[best];
    };
    EXPECT_NEAR(peakNear(1193000) - peakNear(1190000), 3000, 2 * 5.7);
}

TEST(PanoramaView, LBandBinsAndTheirFrequencies) {
    const TCoarseGeometry g = CoarseGeometry(TInputMode::LBand, 1000000);
    EXPECT_NEAR(g.StepX, 186666.666666 / 32768, 1e-6);
    // Bin 8192, a quarter of the ADC rate, at the centre; the view from -35985.5 to +35974.1 kHz.
    EXPECT_NEAR(g.X(8192), 1000000, 1e-3);
    EXPECT_NEAR(g.X(g.FirstBin), 1000000 - 35985.5, 0.05);
    EXPECT_NEAR(g.X(g.LastBin), 1000000 + 35974.1, 0.05);
    EXPECT_EQ(g.LastBin - g.FirstBin + 1, 12633u);
}

TEST(PanoramaView, ViewBandCutsTheDrawing) {
    const std::vector<std::int16_t> silent(CoarseBins, 0);
    // L-band, 72 MHz: the band is wider than the view, all 12633 bins are drawn.
    EXPECT_EQ(DrawCoarse(silent, TInputMode::LBand, 1000000, 72).X.size(), 12633u);
    // L-band, 1 MHz: about 1000 / 5.6966 points, all strictly inside the band.
    const TDrawn narrow = DrawCoarse(silent, TInputMode::LBand, 1000000, 1);
    EXPECT_NEAR(static_cast<double>(narrow.X.size()), 1000 / 5.6966, 1.0);
    EXPECT_GT(narrow.X.front(), 999500);
    EXPECT_LT(narrow.X.back(), 1000500);
    // IF 140 centred on 140 MHz, 72 MHz: 104000 .. 176000 kHz, nothing beyond.
    const TDrawn if140 = DrawCoarse(silent, TInputMode::If140, 140000, 72);
    const double step = CoarseGeometry(TInputMode::If140, 140000).StepX;
    EXPECT_GT(if140.X.front(), 104000);
    EXPECT_LE(if140.X.front() - step, 104000);
    EXPECT_LT(if140.X.back(), 176000);
    EXPECT_GE(if140.X.back() + step, 176000);
    // IF 70 centred on 70 MHz: the band reaches past the zone, which ends the drawing.
    const TDrawn if70 = DrawCoarse(silent, TInputMode::If70, 70000, 72);
    EXPECT_NEAR(if70.X.front(), AdcRate / 4, 0.01);
    EXPECT_NEAR(if70.X.back(), AdcRate / 2 - step, 0.01);
    for (std::size_t i = 1; i < if70.X.size(); ++i)
        ASSERT_NEAR(if70.X[i] - if70.X[i - 1], step, 1e-9);
}

TEST(PanoramaView, ViewBandHeldTo1To72MHz) {
    EXPECT_EQ(ClampViewBand(0), 1);
    EXPECT_EQ(ClampViewBand(-5), 1);
    EXPECT_EQ(ClampViewBand(100), 72);
    EXPECT_EQ(ClampViewBand(10.5), 10.5);
    EXPECT_EQ(ClampViewBand(std::nan("")), 72);
}

TEST(PanoramaView, PointBufferNeverOverrun) {
    const std::vector<float> spectrum(CoarseBins, -50);
    std::vector<double> xs(10), ys(10);
    EXPECT_EQ(CoarsePoints(spectrum, CoarseGeometry(TInputMode::LBand, 1000000), 1000000, 72, xs, ys), 10u);
    // A spectrum shorter than the mode's bins gives what it has.
    const std::vector<float> shortSpectrum(100, -50);
    std::vector<double> big(CoarseBins), bigY(CoarseBins);
    EXPECT_EQ(CoarsePoints(shortSpectrum, CoarseGeometry(TInputMode::If140, 140000), 140000, 72, big, bigY),
              0u);
}

// Marker search over the points of a drawing: 0, 1, ... 99 kHz with two lines.
class MarkerSearch : public ::testing::Test {
  protected:
    void SetUp() override {
        for (int i = 0; i < 100; ++i) {
            X.push_back(i);
            Y.push_back(-60);
        }
        Y[30] = -10;
        Y[70] = 0;
    }
    std::optional<std::size_t> Find(double marker, double range, double lo = 0, double hi = 99) {
        return StrongestNear(X, Y, marker, range, lo, hi);
    }
    std::vector<double> X, Y;
};

TEST_F(MarkerSearch, StrongestWithinHalfTheRange) {
    EXPECT_EQ(Find(35, 20), 30u);
    EXPECT_EQ(Find(35, 100), 70u);
    // The visible range limits the search.
    EXPECT_EQ(Find(35, 100, 0, 60), 30u);
    // Edges are excluded: a line exactly at marker - range/2 is not taken.
    EXPECT_NE(Find(40, 20), std::optional<std::size_t>(30u));
}

TEST_F(MarkerSearch, NothingQualifiesOrTies) {
    std::fill(Y.begin(), Y.end(), -1200.0);
    EXPECT_FALSE(Find(50, 1000).has_value());
    Y[10] = -5;
    Y[20] = -5;
    EXPECT_EQ(Find(15, 30), 10u); // the first on ties
    // A range narrower than the spacing still covers one spacing.
    EXPECT_EQ(Find(10.2, 0.01), 10u);
    EXPECT_FALSE(StrongestNear({}, {}, 0, 10, -5, 5).has_value());
}

TEST(MarkerSearchRange, CutToTheVisibleSpan) {
    EXPECT_EQ(FitSearchRange(5000, 1000, 2000.4), 1000);
    EXPECT_EQ(FitSearchRange(500, 1000, 2000), 500);
}

struct TGateCase {
    std::string Name;
    TInputMode Mode;
    double Central; // kHz
    double Low, High;
    TFineGate Expected;
};

class FineGate : public ::testing::TestWithParam<TGateCase> {};

TEST_P(FineGate, WidthAndCentre) {
    const TGateCase& c = GetParam();
    EXPECT_EQ(CheckFineBand({c.Low, c.High}, c.Mode, c.Central), c.Expected);
}

INSTANTIATE_TEST_SUITE_P(
    Bands, FineGate,
    ::testing::Values(
        TGateCase{"exactly_100", TInputMode::LBand, 1000000, 1000000, 1000100, TFineGate::Accepted},
        TGateCase{"exactly_1400", TInputMode::LBand, 1000000, 1000000, 1001400, TFineGate::Accepted},
        TGateCase{"narrower_99_9", TInputMode::LBand, 1000000, 1000000, 1000099.9, TFineGate::TooNarrow},
        TGateCase{"wider_1400_1", TInputMode::LBand, 1000000, 1000000, 1001400.1, TFineGate::TooWide},
        TGateCase{"LBand_below_range", TInputMode::LBand, 960000, 940000, 941000,
                  TFineGate::CarrierOutOfRange},
        // The channel reaches 36000 kHz either side of the centre, both ends included.
        TGateCase{"LBand_36_MHz_above", TInputMode::LBand, 1000000, 1035500, 1036500, TFineGate::Accepted},
        TGateCase{"LBand_beyond_36_MHz", TInputMode::LBand, 1000000, 1035600, 1036600,
                  TFineGate::CarrierOutOfRange},
        TGateCase{"LBand_36_MHz_below", TInputMode::LBand, 1000000, 963500, 964500, TFineGate::Accepted},
        TGateCase{"LBand_beyond_36_MHz_below", TInputMode::LBand, 1000000, 963400, 964400,
                  TFineGate::CarrierOutOfRange},
        TGateCase{"IF140_in_range", TInputMode::If140, 140000, 139500, 140500, TFineGate::Accepted},
        TGateCase{"IF140_zone_edge", TInputMode::If140, 140000, 100000, 101000, TFineGate::CarrierOutOfRange},
        TGateCase{"IF70_above_range", TInputMode::If70, 70000, 93000, 94000, TFineGate::CarrierOutOfRange}),
    [](const auto& info) { return testsupport::NameText(info.param.Name); });

TEST(FineView, PointsCoverTheChosenBand) {
    // Coarse view 1000000..1001000 kHz: carrier 1000500, clock 1000, sampled at 2000 kHz.
    const std::vector<float> spectrum(FineSize, -80);
    std::vector<double> xs(FineSize), ys(FineSize);
    const std::size_t n = FinePoints(spectrum, 2000, 1000500, xs, ys);
    ASSERT_EQ(n, 4096u);
    EXPECT_DOUBLE_EQ(xs[0], 1000000);
    EXPECT_NEAR(xs[1] - xs[0], 1000.0 / 4096, 1e-9);
    EXPECT_NEAR(xs[n - 1], 1001000 - 1000.0 / 4096, 1e-9);
}

TEST(FineView, ToneInTheBasebandAtItsAbsoluteFrequency) {
    // The channel's baseband at twice a 1000 kHz clock: a line 123.4 kHz above the carrier.
    const double fs = 2000, offset = 123.4, carrier = 1500000;
    std::vector<std::int16_t> iq(2 * FineSize);
    for (std::uint32_t n = 0; n < FineSize; ++n) {
        const std::complex<double> v = 8000.0 * std::polar(1.0, 2 * Pi * offset * n / fs);
        iq[2 * n] = static_cast<std::int16_t>(std::lround(v.real()));
        iq[2 * n + 1] = static_cast<std::int16_t>(std::lround(v.imag()));
    }
    TFftSpectrum spectrum(FineSize, 1);
    const float* db = spectrum.AddComplex16(iq.data(), 1, 0);
    std::vector<double> xs(FineSize), ys(FineSize);
    const std::size_t n = FinePoints(std::span<const float>(db, FineSize), fs, carrier, xs, ys);
    const std::size_t peak = std::max_element(ys.begin(), ys.begin() + n) - ys.begin();
    EXPECT_NEAR(xs[peak], carrier + offset, 0.51 * fs / FineSize);
}

TEST(FineView, AllZeroBlockGivesTheFloor) {
    const std::vector<std::int16_t> iq(2 * FineSize, 0);
    TFftSpectrum spectrum(FineSize, 8);
    const float* db = spectrum.AddComplex16(iq.data(), 1, 0);
    for (std::uint32_t k = 0; k < FineSize; ++k)
        ASSERT_NEAR(db[k], -300, 0.01) << k;
}

TEST(BoardRounding, ElevenDigitsThenSixDecimals) {
    EXPECT_DOUBLE_EQ(BoardRound(1000500.1234567), 1000500.1235);
    EXPECT_DOUBLE_EQ(BoardRound(123.45678901234), 123.456789);
    EXPECT_DOUBLE_EQ(BoardRound(1000), 1000);
}

struct TCursorCase {
    std::string Name;
    TInputMode Mode;
    double Central; // kHz
    double X0, X1;
    TCursorSet Expected;
    double Carr, Clock;
};

class CursorSet : public ::testing::TestWithParam<TCursorCase> {};

TEST_P(CursorSet, CarrierAndClockFromCursors) {
    const TCursorCase& c = GetParam();
    TCarrClock out{-1, -1};
    EXPECT_EQ(CursorsToCarrClock(c.X0, c.X1, c.Mode, c.Central, out), c.Expected);
    if (c.Expected == TCursorSet::Ok) {
        EXPECT_DOUBLE_EQ(out.Carr, c.Carr);
        EXPECT_DOUBLE_EQ(out.Clock, c.Clock);
    } else {
        EXPECT_EQ(out.Carr, -1); // nothing is formed
        EXPECT_EQ(out.Clock, -1);
    }
}

INSTANTIATE_TEST_SUITE_P(Cursors, CursorSet,
                         ::testing::Values(TCursorCase{"apart_1000", TInputMode::LBand, 1000000, 1000000,
                                                       1001000, TCursorSet::Ok, 1000500, 1000},
                                           TCursorCase{"reversed_order", TInputMode::LBand, 1000000, 1001000,
                                                       1000000, TCursorSet::Ok, 1000500, 1000},
                                           TCursorCase{"fraction_in_double", TInputMode::LBand, 1500000,
                                                       1500000.3, 1500010.7, TCursorSet::Ok, 1500005.5, 10.4},
                                           TCursorCase{"lowest_clock", TInputMode::If140, 140000, 140000,
                                                       140002.9, TCursorSet::Ok, 140001.45, 2.9},
                                           TCursorCase{"highest_clock", TInputMode::If70, 70000, 60000, 61457,
                                                       TCursorSet::Ok, 60728.5, 1457},
                                           TCursorCase{"same_place", TInputMode::LBand, 1000000, 1000000,
                                                       1000000, TCursorSet::ClockOutOfRange, 0, 0},
                                           TCursorCase{"clock_above", TInputMode::LBand, 1000000, 1000000,
                                                       1001458, TCursorSet::ClockOutOfRange, 0, 0},
                                           TCursorCase{"carrier_below_LBand", TInputMode::LBand, 960000,
                                                       940000, 941000, TCursorSet::CarrierOutOfRange, 0, 0},
                                           TCursorCase{"carrier_beyond_36_MHz", TInputMode::LBand, 1000000,
                                                       1040000, 1041000, TCursorSet::CarrierOutOfRange, 0, 0},
                                           TCursorCase{"carrier_outside_IF140", TInputMode::If140, 140000,
                                                       180000, 180500, TCursorSet::CarrierOutOfRange, 0, 0}),
                         [](const auto& info) { return testsupport::NameText(info.param.Name); });

} // namespace
