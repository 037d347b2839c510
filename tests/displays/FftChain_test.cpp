// The spectrum chain against references that do not come from it: the window's closed form, a
// naive DFT, the level of a bin-centred tone and the floor of averaged noise in dB.
#include "FftForward.h"
#include "FftSpectrum.h"
#include "FftSteps.h"
#include "NaiveDft.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <random>
#include <stdexcept>
#include <vector>

namespace {

using cd = std::complex<double>;
constexpr double Pi = std::numbers::pi;

// Complex 16-bit samples (I, Q) of a tone of amplitude Amp (1 = 16384) at bin K of N.
std::vector<std::int16_t> Tone(std::uint32_t N, double K, double Amp = 1.0, double Phase = 0.3) {
    std::vector<std::int16_t> iq(2 * N);
    for (std::uint32_t n = 0; n < N; ++n) {
        const double a = 2 * Pi * K * n / N + Phase;
        iq[2 * n] = static_cast<std::int16_t>(std::lround(16384 * Amp * std::cos(a)));
        iq[2 * n + 1] = static_cast<std::int16_t>(std::lround(16384 * Amp * std::sin(a)));
    }
    return iq;
}

std::uint32_t ArgMax(const float* v, std::uint32_t n) {
    std::uint32_t best = 0;
    for (std::uint32_t k = 1; k < n; ++k)
        if (v[k] > v[best])
            best = k;
    return best;
}

// Blackman window as published: w(n) = 0.42 - 0.5 cos(2 pi n / M) + 0.08 cos(4 pi n / M),
// M = N - 1, in long double.
long double ClosedBlackman(std::uint32_t n, std::uint32_t N) {
    const long double x = 2.0L * std::numbers::pi_v<long double> * n / (N - 1);
    return 0.42L - 0.5L * std::cos(x) + 0.08L * std::cos(2 * x);
}

} // namespace

TEST(BlackmanWindow, MatchesItsClosedFormAndIsSymmetric) {
    for (std::uint32_t N : {2u, 3u, 7u, 64u, 1023u, 32768u}) {
        SCOPED_TRACE(N);
        std::vector<float> w(N);
        fftsteps::BlackmanWindow(w.data(), N);
        long double sum = 0;
        for (std::uint32_t k = 0; k < N; ++k) {
            EXPECT_NEAR(w[k], static_cast<double>(ClosedBlackman(k, N)), 1e-6);
            EXPECT_EQ(w[k], w[N - 1 - k]); // the weighting reads one half for both
            sum += w[k];
        }
        // Ends at 0; for odd N the middle point is 1; from N = 4 on (no cosine aliased onto a
        // constant) the sum is 0.42 (N - 1).
        EXPECT_NEAR(w[0], 0.0, 1e-7);
        if (N % 2 == 1) {
            EXPECT_NEAR(w[N / 2], 1.0, 1e-6);
        }
        if (N >= 4) {
            EXPECT_NEAR(static_cast<double>(sum), 0.42 * (N - 1), 1e-3);
        }
    }
}

TEST(FftForward, EqualsANaiveDftDividedByN) {
    std::mt19937 random(7);
    std::normal_distribution<float> gauss(0.0f, 1.0f);
    for (std::uint32_t N : {2u, 16u, 256u, 2048u}) {
        SCOPED_TRACE(N);
        TFftForward fft(N);
        // The second time round on the arrays exchanged: the last output taken as the input.
        for (const bool swapped : {false, true}) {
            SCOPED_TRACE(swapped ? "arrays exchanged" : "arrays as made");
            if (swapped) {
                const std::complex<float>* lastOut = fft.Out();
                fft.SwapArrays();
                EXPECT_EQ(fft.In(), lastOut);
            }
            std::vector<cd> x(N);
            for (std::uint32_t n = 0; n < N; ++n) {
                fft.In()[n] = {gauss(random), gauss(random)};
                x[n] = cd(fft.In()[n].real(), fft.In()[n].imag());
            }
            const auto reference = testsupport::NaiveDftDividedByN(x);
            fft.Execute();
            const double worst = testsupport::LargestDifference(fft.Out(), reference);
            // Input of unit power: each bin about 1/sqrt(N); single precision.
            EXPECT_LT(worst, 1e-5) << "largest difference to the naive DFT";
            // The input is kept.
            EXPECT_EQ(fft.In()[1].real(), static_cast<float>(x[1].real()));
        }
    }
}

TEST(FftForward, RefusesSizesThatAreNoPowerOfTwo) {
    for (std::uint32_t N : {0u, 1u, 3u, 1000u, 131072u})
        EXPECT_THROW(TFftForward{N}, std::invalid_argument) << N;
}

// A unit tone centred on a bin shows at that bin with the window's coherent gain:
// 20 log10(sum w / N) = 20 log10(0.42 (N - 1) / N).
class CentredTone : public ::testing::TestWithParam<std::uint32_t> {};

TEST_P(CentredTone, ShowsAtItsBinWithTheWindowsGain) {
    const std::uint32_t N = GetParam();
    const double expected = 20 * std::log10(0.42 * (N - 1) / N);
    TFftSpectrum chain(N, 1);
    for (const std::int64_t bin : {static_cast<std::int64_t>(N / 8 + 3), -static_cast<std::int64_t>(N / 5)}) {
        SCOPED_TRACE(bin);
        const std::uint32_t at = static_cast<std::uint32_t>((bin + N) % N);
        const auto iq = Tone(N, static_cast<double>(bin));
        const float* db = chain.AddComplex16(iq.data(), 1, 0.0f);
        EXPECT_EQ(ArgMax(db, N), at);
        EXPECT_NEAR(db[at], expected, 0.01);
        // Blackman sidelobes lie 58 dB down; a bin far away holds only the 16-bit rounding.
        EXPECT_LT(db[(at + N / 4) % N], expected - 90);
    }
    // A reference moves the whole trace down by itself.
    const auto iq = Tone(N, 5);
    TFftSpectrum referenced(N, 1);
    EXPECT_NEAR(referenced.AddComplex16(iq.data(), 1, -10.0f)[5], expected + 10, 0.01);
}

INSTANTIATE_TEST_SUITE_P(Sizes, CentredTone, ::testing::Values(1024u, 2048u, 4096u, 8192u, 16384u, 32768u),
                         [](const auto& info) { return "N" + std::to_string(info.param); });

// Random full-scale samples: every bin as 20 log10 |DFT of the samples times the closed-form window,
// divided by N|, for sizes whose weighting runs wholly in vectors, partly or not at all.
class WindowedDft : public ::testing::TestWithParam<std::uint32_t> {};

TEST_P(WindowedDft, EveryBinMatchesTheDefinition) {
    const std::uint32_t N = GetParam();
    std::mt19937 random(N);
    std::uniform_int_distribution<int> sample(-32768, 32767);
    std::vector<std::int16_t> iq(2 * N);
    for (auto& s : iq)
        s = static_cast<std::int16_t>(sample(random));
    std::vector<std::complex<double>> x(N);
    for (std::uint32_t n = 0; n < N; ++n)
        x[n] = std::complex<double>(iq[2 * n], iq[2 * n + 1]) * static_cast<double>(ClosedBlackman(n, N)) / 16384.0;
    const auto X = testsupport::NaiveDftDividedByN(x);
    TFftSpectrum chain(N, 1);
    const float* db = chain.AddComplex16(iq.data(), 1, 0.0f);
    for (std::uint32_t k = 0; k < N; ++k) {
        // Bins far below the samples' level carry the float transform's rounding.
        if (std::abs(X[k]) > 1e-3) {
            EXPECT_NEAR(db[k], 20 * std::log10(std::abs(X[k])), 1e-3) << "bin " << k;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, WindowedDft, ::testing::Values(2u, 4u, 8u, 16u, 32u, 64u, 1024u),
                         [](const auto& info) { return "N" + std::to_string(info.param); });

TEST(FftSpectrum, AveragedNoiseFloorLiesAtTheMeanOfLogExponentialPower) {
    // Complex white Gaussian noise of power p per sample: each bin's power is exponential with
    // mean p sum(w^2) / N^2; the mean of its dB value lies 10 log10(e) * Euler's gamma = 2.507 dB
    // below the dB of that mean.
    constexpr std::uint32_t N = 4096;
    constexpr double sigma = 2000; // per component, in counts
    const double p = 2 * (sigma / 16384) * (sigma / 16384);
    long double sumW2 = 0;
    for (std::uint32_t k = 0; k < N; ++k)
        sumW2 += ClosedBlackman(k, N) * ClosedBlackman(k, N);
    const double expected = 10 * std::log10(p * static_cast<double>(sumW2) / (double(N) * N)) -
                            10 / std::numbers::ln10 * std::numbers::egamma;
    TFftSpectrum chain(N, 64);
    std::mt19937 random(11);
    std::normal_distribution<double> gauss(0.0, sigma);
    std::vector<std::int16_t> iq(2 * N);
    const float* db = nullptr;
    for (int s = 0; s < 64; ++s) {
        for (auto& v : iq)
            v = static_cast<std::int16_t>(std::lround(gauss(random)));
        db = chain.AddComplex16(iq.data(), 1, 0.0f);
    }
    EXPECT_EQ(chain.Filled(), 64);
    double mean = 0;
    for (std::uint32_t k = 0; k < N; ++k)
        mean += db[k];
    mean /= N;
    EXPECT_NEAR(mean, expected, 0.1);
}

TEST(FftSpectrum, EmptyRingSlotsDoNotCountAndOldSpectraLeave) {
    constexpr std::uint32_t N = 1024;
    const double level = 20 * std::log10(0.42 * (N - 1) / N);
    const auto loud = Tone(N, 40, 1.0);
    const auto quiet = Tone(N, 40, 0.1); // 20 dB down
    TFftSpectrum chain(N, 20);
    // The first spectrum shows at its own level, not a twentieth of it.
    EXPECT_NEAR(chain.AddComplex16(loud.data(), 1, 0)[40], level, 0.01);
    EXPECT_EQ(chain.Filled(), 1);
    // Two spectra: the mean of the two in dB.
    EXPECT_NEAR(chain.AddComplex16(quiet.data(), 1, 0)[40], level - 10, 0.02);
    // Twenty more quiet ones push the loud one out.
    const float* db = nullptr;
    for (int i = 0; i < 20; ++i)
        db = chain.AddComplex16(quiet.data(), 1, 0);
    EXPECT_EQ(chain.Filled(), 20);
    EXPECT_NEAR(db[40], level - 20, 0.02);
    // Emptied: the next spectrum stands alone again.
    chain.ResetAverage();
    EXPECT_EQ(chain.Filled(), 0);
    EXPECT_NEAR(chain.AddComplex16(loud.data(), 1, 0)[40], level, 0.01);
}

TEST(FftSpectrum, ZeroInputShowsTheMagnitudeFloor) {
    constexpr std::uint32_t N = 2048;
    TFftSpectrum chain(N, 3);
    const std::vector<std::int16_t> zero(2 * N, 0);
    const float* db = chain.AddComplex16(zero.data(), 1, 5.0f);
    for (std::uint32_t k = 0; k < N; k += 97)
        EXPECT_FLOAT_EQ(db[k], -305.0f);
    EXPECT_FLOAT_EQ(chain.LastDb()[0], -300.0f);
}

// The power law moves a tone at bin K to bin P K (mod N) and keeps a unit tone at unit level.
struct THarmCase {
    unsigned P;
    std::int64_t Bin;
};

class PowerLawTone : public ::testing::TestWithParam<THarmCase> {};

TEST_P(PowerLawTone, MovesTheLineToPTimesItsBin) {
    constexpr std::uint32_t N = 8192;
    const auto [P, bin] = GetParam();
    TFftSpectrum chain(N, 1);
    const auto iq = Tone(N, static_cast<double>(bin));
    const float* db = chain.AddComplex16(iq.data(), P, 0);
    const auto at = static_cast<std::uint32_t>(((static_cast<std::int64_t>(P) * bin) % N + N) % N);
    EXPECT_EQ(ArgMax(db, N), at);
    EXPECT_NEAR(db[at], 20 * std::log10(0.42 * (N - 1) / N), 0.05);
}

INSTANTIATE_TEST_SUITE_P(Harmonics, PowerLawTone,
                         ::testing::Values(THarmCase{1, 100}, THarmCase{2, 100}, THarmCase{3, -70},
                                           THarmCase{4, 33}, THarmCase{5, 12}, THarmCase{8, -45},
                                           THarmCase{16, 7}),
                         [](const auto& info) {
                             return "P" + std::to_string(info.param.P) + "_bin" +
                                    (info.param.Bin < 0 ? "m" : "") +
                                    std::to_string(std::abs(info.param.Bin));
                         });

TEST(PowerLaw, SquaringBpskLeavesAPureCarrierLine) {
    // Random +-1 symbols on a carrier at bin 21: the square is the carrier at bin 42 alone.
    constexpr std::uint32_t N = 4096;
    std::mt19937 random(3);
    std::vector<std::int16_t> iq(2 * N);
    for (std::uint32_t n = 0; n < N; ++n) {
        const double sign = (random() & 1) ? 1.0 : -1.0;
        const double a = 2 * Pi * 21 * n / N;
        iq[2 * n] = static_cast<std::int16_t>(std::lround(8192 * sign * std::cos(a)));
        iq[2 * n + 1] = static_cast<std::int16_t>(std::lround(8192 * sign * std::sin(a)));
    }
    TFftSpectrum plain(N, 1), squared(N, 1);
    const float* p1 = plain.AddComplex16(iq.data(), 1, 0);
    EXPECT_LT(p1[21], 20 * std::log10(0.42 * 0.5) - 10) << "no line before the power law";
    const float* p2 = squared.AddComplex16(iq.data(), 2, 0);
    EXPECT_EQ(ArgMax(p2, N), 42u);
    EXPECT_NEAR(p2[42], 20 * std::log10(0.42 * (N - 1) / N * 0.25), 0.05);
}

TEST(MagnitudeDb, FollowsLog10DownToTheSmallestMagnitudes) {
    std::vector<std::complex<float>> x;
    for (double e = -14.9; e < 4; e += 0.0137)
        x.emplace_back(static_cast<float>(std::pow(10.0, e)), 0.0f);
    // Below 1e-15, down to where a float's square underflows, and a subnormal magnitude.
    for (const float tiny : {3e-16f, 1e-21f, 2e-30f, 1e-40f})
        x.emplace_back(0.0f, tiny);
    // Only a magnitude of exactly 0 shows the floor, -300 dB.
    x.emplace_back(0.0f, 0.0f);
    std::vector<float> db(x.size());
    fftsteps::MagnitudeDb(x.data(), db.data(), static_cast<std::uint32_t>(x.size()));
    for (std::size_t k = 0; k + 1 < x.size(); ++k) {
        // The subnormal 1e-40 is held only to a few digits.
        const double tolerance = k + 2 == x.size() ? 1e-3 : 5e-5;
        ASSERT_NEAR(db[k], 20 * std::log10(static_cast<double>(std::abs(x[k]))), tolerance) << std::abs(x[k]);
    }
    EXPECT_EQ(db.back(), -300.0f);
}

// Random magnitudes and phases over the whole range the display meets, from the floor up: every
// interval of the logarithm's table and every exponent, against log10 in double; with a scale too.
TEST(MagnitudeDb, StaysWithinItsBoundAtRandomMagnitudesAndScales) {
    std::mt19937 random(11);
    std::uniform_real_distribution<double> decade(-15.0, 5.0), phase(0.0, 2 * Pi);
    std::vector<std::complex<float>> x(1 << 16);
    for (auto& v : x)
        v = std::polar(static_cast<float>(std::pow(10.0, decade(random))), static_cast<float>(phase(random)));
    std::vector<float> db(x.size());
    for (const float scale : {1.0f, 0.37f, 2048.0f}) {
        SCOPED_TRACE(scale);
        fftsteps::MagnitudeDb(x.data(), db.data(), static_cast<std::uint32_t>(x.size()), scale);
        double worst = 0;
        for (std::size_t k = 0; k < x.size(); ++k) {
            const double magnitude = std::abs(std::complex<double>(x[k])) * scale;
            worst = std::max(worst, std::abs(db[k] - 20 * std::log10(magnitude)));
        }
        EXPECT_LT(worst, 5e-5);
    }
}

TEST(FftSpectrum, RealSamplesShowBothSidesOfTheBand) {
    // A real cosine at bin 1000 of 32768: two lines of half the amplitude, at 1000 and N - 1000.
    constexpr std::uint32_t N = 32768;
    std::vector<std::int16_t> s(N);
    for (std::uint32_t n = 0; n < N; ++n)
        s[n] = static_cast<std::int16_t>(std::lround(16384 * std::cos(2 * Pi * 1000 * n / N)));
    TFftSpectrum chain(N, 8);
    const float* db = chain.AddReal16(s.data(), 0);
    const double half = 20 * std::log10(0.5 * 0.42 * (N - 1) / N);
    EXPECT_NEAR(db[1000], half, 0.01);
    EXPECT_NEAR(db[N - 1000], half, 0.01);
}
