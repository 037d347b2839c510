// The spectrum window while its transforms' measured plans are made on the planner's thread: a
// measurement held in the middle does not hold the window, whose size changes keep drawing the
// right spectrum on the estimate plans, and the measured plans take over between frames.
#include "SpectrRig.h"

#include "FftPlanWatch.h"
#include "FftPlanner.h"

#include <QComboBox>

#include <cmath>
#include <memory>
#include <thread>

using testsupport::TFftPlanWatch;

namespace {

constexpr double Fs = 2000;  // kHz: the baseband at twice the rig's clock
constexpr double Amp = 4000; // of 16384

class TSpectrMeasuredPlan : public TSpectrRig {
  protected:
    void SetUp() override {
        Watch->Hold();
        Planner = std::make_unique<TFftPlanner>(TFftPlanner::TOptions{"", true, TFftPlanWatch::Hook(Watch)});
        TFftPlanner::Install(Planner.get());
        TSpectrRig::SetUp();
    }
    void TearDown() override {
        TSpectrRig::TearDown();
        Watch->Open();
        Planner->WaitIdle();
        TFftPlanner::Install(nullptr);
        Planner.reset();
    }

    static void ChooseSize(int item) {
        fmSpectr->cbSizeFFT->setCurrentIndex(item);
        emit fmSpectr->cbSizeFFT->activated(item);
    }
    // A tone at Fs / 8 handed over; it shows at bin N/8 with the window's coherent gain.
    static void FeedAndExpectTheTone(std::uint32_t N) {
        SCOPED_TRACE(N);
        Feed(Block(32768, Fs, {Fs / 8}, Amp), Fs);
        ASSERT_EQ(fmSpectr->FFT_Size, N);
        const float* spectrum = fmSpectr->UsredFFT();
        ASSERT_NE(spectrum, nullptr);
        std::uint32_t peak = 0;
        for (std::uint32_t k = 1; k < N; ++k)
            if (spectrum[k] > spectrum[peak])
                peak = k;
        EXPECT_EQ(peak, N / 8);
        EXPECT_NEAR(spectrum[peak], 20 * std::log10(Amp / 16384 * 0.42 * (N - 1) / N), 0.05);
    }

    std::shared_ptr<TFftPlanWatch> Watch = std::make_shared<TFftPlanWatch>();
    std::unique_ptr<TFftPlanner> Planner;
};

} // namespace

TEST_F(TSpectrMeasuredPlan, SizeChangesDuringAMeasurementKeepDrawingAndTheMeasuredPlansTakeOver) {
    StartBoard();
    Open();
    Watch->Clear();
    FeedAndExpectTheTone(16384); // the first frame asks for the measured plan
    ASSERT_TRUE(Watch->WaitHeld()) << "the measurement of 16384 points began";

    // 32768, 4096, and back to the size being measured.
    for (int item : {5, 2, 4}) {
        ChooseSize(item);
        FeedAndExpectTheTone(1024u << item);
        EXPECT_FALSE(fmSpectr->Transform()->RanMeasured());
    }
    EXPECT_FALSE(Planner->HasMeasured(16384));
    EXPECT_FALSE(Watch->TimedOut()) << "the window waited for the planner";

    Watch->Open();
    Planner->WaitIdle();
    for (std::uint32_t n : {16384u, 32768u, 4096u})
        EXPECT_TRUE(Planner->HasMeasured(n)) << n;
    // The transform in use swaps plans between two frames; its average goes on.
    FeedAndExpectTheTone(16384);
    EXPECT_TRUE(fmSpectr->Transform()->RanMeasured());
    EXPECT_EQ(fmSpectr->Transform()->Filled(), 2);
    for (int item : {5, 2}) {
        ChooseSize(item);
        FeedAndExpectTheTone(1024u << item);
        EXPECT_TRUE(fmSpectr->Transform()->RanMeasured());
    }
    for (const TFftPlanWatch::TPlan& p : Watch->Plans()) {
        EXPECT_TRUE(p.Measured) << p.Size;
        EXPECT_NE(p.Thread, std::this_thread::get_id()) << p.Size;
    }
}
