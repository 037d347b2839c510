// The moving average in dB against the plain mean of the last spectra, also after many spectra.
#include "FftAverage.h"
#include "FftSteps.h"

#include <gtest/gtest.h>

#include <complex>
#include <deque>
#include <random>
#include <vector>

TEST(FftAverage, FollowsTheMeanOfTheHeldSpectraWithoutDrift) {
    constexpr std::uint32_t N = 64;
    for (std::uint16_t depth : {1, 3, 20, 256}) {
        SCOPED_TRACE(depth);
        TFftAverage average(N, depth);
        std::deque<std::vector<double>> held;
        std::mt19937 random(depth);
        // Levels as a display meets them: mostly -40 .. -120 dB, now and then the -300 dB floor.
        std::uniform_real_distribution<float> level(-120.0f, -40.0f);
        std::vector<float> db(N), out(N);
        double worst = 0;
        for (int s = 0; s < 5000; ++s) {
            for (auto& v : db)
                v = (random() % 50 == 0) ? -300.0f : level(random);
            held.emplace_back(db.begin(), db.end());
            if (held.size() > depth)
                held.pop_front();
            average.Add(db.data(), out.data(), 3.0f);
            ASSERT_EQ(average.Filled(), held.size());
            for (std::uint32_t k = 0; k < N; k += 7) {
                double mean = 0;
                for (const auto& h : held)
                    mean += h[k];
                mean /= static_cast<double>(held.size());
                worst = std::max(worst, std::abs(out[k] - (mean - 3.0)));
            }
        }
        EXPECT_LT(worst, 0.01) << "largest distance to the exact mean, dB";
        EXPECT_FLOAT_EQ(average.Last()[5], db[5]);
    }
}

TEST(FftAverage, DepthIsHeldWithinOneTo256AndOutputMayBeTheInput) {
    EXPECT_EQ(TFftAverage(4, 0).Depth(), 1);
    EXPECT_EQ(TFftAverage(4, 300).Depth(), 256);
    TFftAverage average(4, 2);
    EXPECT_EQ(average.Last(), nullptr);
    std::vector<float> a{1, 2, 3, 4}, b{3, 4, 5, 6};
    average.Add(a.data(), a.data(), 0);
    average.Add(b.data(), b.data(), 0);
    EXPECT_EQ(b, (std::vector<float>{2, 3, 4, 5}));
}

// The one-pass path gives bit for bit what the magnitude step followed by Add gives: across the
// chunks it works in, in a last chunk short of a whole one, at the floor and below it; also when it
// writes its result over the very complex values it is made from (the chain keeps its result in
// the transform's output).
TEST(FftAverage, MagnitudesInOnePassMatchMagnitudeThenAdd) {
    for (std::uint32_t n : {4u, 64u, 1029u, 4096u}) {
        SCOPED_TRACE(n);
        TFftAverage onePass(n, 3), twoSteps(n, 3), overInput(n, 3);
        std::mt19937 random(n);
        std::normal_distribution<float> gauss(0.0f, 1e-3f);
        std::vector<std::complex<float>> x(n);
        std::vector<float> db(n), expected(n), out(n);
        for (int s = 0; s < 5; ++s) {
            for (auto& v : x)
                v = {gauss(random), gauss(random)};
            x[(7u * s) % n] = 0.0f;                    // the floor, -300 dB
            x[(11u * s + 1) % n] = {0.0f, 2e-20f};    // below the floor's power, its own level
            fftsteps::MagnitudeDb(x.data(), db.data(), n);
            twoSteps.Add(db.data(), expected.data(), 1.5f);
            onePass.AddMagnitudes(x.data(), out.data(), 1.5f);
            ASSERT_EQ(out, expected) << "spectrum " << s;
            ASSERT_EQ(std::vector<float>(onePass.Last(), onePass.Last() + n), db);
            auto own = x;
            auto* ownFloats = reinterpret_cast<float*>(own.data());
            overInput.AddMagnitudes(own.data(), ownFloats, 1.5f);
            ASSERT_EQ(std::vector<float>(ownFloats, ownFloats + n), expected) << "over its input, spectrum " << s;
        }
    }
}
