// The planner of the display transforms: its wisdom file read, written and ignored when damaged
// or foreign; measured plans made only on its own thread; the measured plan's results against a
// naive DFT; its end in the middle of a measurement and between a measurement and its wisdom write.
#include "FftForward.h"
#include "FftPlanWatch.h"
#include "FftPlanner.h"
#include "FftSpectrum.h"
#include "NaiveDft.h"

#include "CaseName.h"
#include "ScratchDir.h"

#include <gtest/gtest.h>

#include <fftw3.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <set>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;
using testsupport::TFftPlanWatch;

namespace {

using cd = std::complex<double>;

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// FFTW's wisdom as text. Direct FFTW calls are safe here: no planner's thread runs between the
// tests' steps.
std::string Wisdom() {
    char* text = fftwf_export_wisdom_to_string();
    std::string wisdom(text);
    fftwf_free(text);
    return wisdom;
}

// Wisdom of one measured size in single (or double) precision; FFTW's state is left empty.
std::string MeasuredWisdom(int N) {
    fftwf_complex* in = fftwf_alloc_complex(N);
    fftwf_complex* out = fftwf_alloc_complex(N);
    fftwf_destroy_plan(fftwf_plan_dft_1d(N, in, out, FFTW_FORWARD, FFTW_MEASURE));
    fftwf_free(in);
    fftwf_free(out);
    std::string wisdom = Wisdom();
    fftwf_forget_wisdom();
    return wisdom;
}
std::string DoubleWisdom(int N) {
    fftw_complex* in = fftw_alloc_complex(N);
    fftw_complex* out = fftw_alloc_complex(N);
    fftw_destroy_plan(fftw_plan_dft_1d(N, in, out, FFTW_FORWARD, FFTW_MEASURE));
    fftw_free(in);
    fftw_free(out);
    char* text = fftw_export_wisdom_to_string();
    std::string wisdom(text);
    fftw_free(text);
    fftw_forget_wisdom();
    return wisdom;
}

ino_t Inode(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

std::vector<std::string> FolderNames(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    return names;
}

// Unit-power complex noise in the transform's input and in double precision.
std::vector<cd> Noise(TFftForward& fft, unsigned seed) {
    std::mt19937 random(seed);
    std::normal_distribution<float> gauss(0.0f, 1.0f);
    std::vector<cd> x(fft.Size());
    for (std::uint32_t n = 0; n < fft.Size(); ++n) {
        fft.In()[n] = {gauss(random), gauss(random)};
        x[n] = cd(fft.In()[n].real(), fft.In()[n].imag());
    }
    return x;
}

// Each test starts as a program does: FFTW without wisdom.
class TPlanner : public ::testing::Test {
  protected:
    void SetUp() override {
        fftwf_forget_wisdom();
        { const TFftPlanner planner; }
        StartWisdom = Wisdom();
        fftwf_forget_wisdom();
    }
    void TearDown() override { fftwf_forget_wisdom(); }

    TFftPlanner::TOptions Measuring(TFftPlanHook hook = {}) const {
        return {WisdomFile, true, std::move(hook)};
    }
    // Measuring, with both hooks of the watch.
    TFftPlanner::TOptions Watched(const std::shared_ptr<TFftPlanWatch>& watch) const {
        return {WisdomFile, true, TFftPlanWatch::Hook(watch), TFftPlanWatch::WisdomHook(watch)};
    }

    testsupport::TScratchDir Folder;
    const std::string WisdomFile = Folder.File(TFftPlanner::WisdomFileName);
    std::string StartWisdom; // FFTW's wisdom after a start without a file: the estimate plans'
};

} // namespace

TEST_F(TPlanner, WritesNewlyMeasuredPlansAndTakesThemAtTheNextStart) {
    {
        TFftPlanner planner(Measuring());
        EXPECT_FALSE(planner.WisdomRead()) << "no file yet";
        TFftForward fft(512, planner);
        fft.Execute();
        planner.WaitIdle();
        EXPECT_TRUE(planner.HasMeasured(512));
        EXPECT_EQ(planner.MeasuredPlans(), 1u);
        EXPECT_EQ(planner.WisdomWrites(), 1u);
        EXPECT_EQ(ReadText(WisdomFile), Wisdom()) << "the file holds FFTW's whole wisdom";
        EXPECT_NE(ReadText(WisdomFile), StartWisdom);
    }
    EXPECT_EQ(FolderNames(Folder.Path()), std::vector<std::string>{TFftPlanner::WisdomFileName})
        << "no temporary file is left";

    // The next start: FFTW knows nothing until the file is read.
    fftwf_forget_wisdom();
    const ino_t written = Inode(WisdomFile);
    TFftPlanner planner(Measuring());
    EXPECT_TRUE(planner.WisdomRead());
    TFftForward fft(512, planner);
    fft.Execute();
    planner.WaitIdle();
    EXPECT_TRUE(planner.HasMeasured(512));
    EXPECT_EQ(planner.MeasuredPlans(), 0u) << "the plan came from the file";
    EXPECT_EQ(planner.WisdomWrites(), 0u) << "nothing new to write";
    EXPECT_EQ(Inode(WisdomFile), written);
}

struct TBadFile {
    const char* Name;
    std::function<std::string()> Content; // nullptr: a FIFO
};

const TBadFile BadFiles[] = {
    {"random bytes",
     [] {
         std::mt19937 random(3);
         std::string bytes(4096, '\0');
         for (char& c : bytes)
             c = static_cast<char>(random());
         return bytes;
     }},
    {"empty", [] { return std::string(); }},
    // Entries that FFTW takes, then the file ends in the middle of one.
    {"wisdom cut short",
     [] {
         const std::string w = MeasuredWisdom(64);
         return w.substr(0, w.size() * 2 / 3);
     }},
    // Every entry well-formed, the last one naming a solver this FFTW does not have.
    {"wisdom with an unknown solver last",
     [] {
         std::string w = MeasuredWisdom(64);
         const std::size_t last = w.rfind("(fftwf_");
         return w.replace(last + 1, w.find(' ', last) - last - 1, "fftwf_no_such_solver");
     }},
    {"double-precision wisdom", [] { return DoubleWisdom(64); }},
    {"wisdom of ours padded past the limit",
     [] { return MeasuredWisdom(64) + std::string(TFftPlanner::MaxWisdomBytes, ' '); }},
    {"FIFO", nullptr},
};

class TBadWisdomFile : public TPlanner, public ::testing::WithParamInterface<TBadFile> {};

TEST_P(TBadWisdomFile, IsIgnoredWholeAndReplacedByTheNextMeasuredPlan) {
    if (GetParam().Content)
        WriteText(WisdomFile, GetParam().Content());
    else
        ASSERT_EQ(::mkfifo(WisdomFile.c_str(), 0600), 0);
    TFftPlanner planner(Measuring());
    EXPECT_FALSE(planner.WisdomRead());
    EXPECT_EQ(Wisdom(), StartWisdom) << "not one entry of the file is taken";
    // The size the good part of the file held is measured afresh, and the file replaced.
    TFftForward fft(64, planner);
    fft.Execute();
    planner.WaitIdle();
    EXPECT_EQ(planner.MeasuredPlans(), 1u);
    EXPECT_EQ(planner.WisdomWrites(), 1u);
    EXPECT_TRUE(fs::is_regular_file(WisdomFile));
    fftwf_forget_wisdom();
    EXPECT_EQ(fftwf_import_wisdom_from_string(ReadText(WisdomFile).c_str()), 1);
}

INSTANTIATE_TEST_SUITE_P(Table, TBadWisdomFile, ::testing::ValuesIn(BadFiles),
                         [](const auto& info) { return testsupport::IndexedName(info, info.param.Name); });

TEST_F(TPlanner, MakesNoPlanOnTheTransformsThreadAfterStartUp) {
    const auto watch = std::make_shared<TFftPlanWatch>();
    TFftPlanner planner(Measuring(TFftPlanWatch::Hook(watch)));
    // Start-up: the estimate plans of every size, here.
    std::set<std::uint32_t> estimated;
    for (const TFftPlanWatch::TPlan& p : watch->Plans()) {
        EXPECT_FALSE(p.Measured);
        EXPECT_EQ(p.Thread, std::this_thread::get_id());
        estimated.insert(p.Size);
    }
    EXPECT_EQ(estimated.size(), 16u);
    EXPECT_EQ(*estimated.begin(), 2u);
    EXPECT_EQ(*estimated.rbegin(), TFftPlanner::MaxSize);
    watch->Clear();

    // Transforms built and run here, directly and through the spectrum chain of the program's
    // planner, twice each.
    TFftPlanner::Install(&planner);
    {
        TFftForward a(1024, planner), b(1024, planner), c(2048, planner);
        TFftSpectrum chain(4096, 4);
        const std::vector<std::int16_t> iq(2 * 4096, 100);
        for (int run = 0; run < 2; ++run) {
            a.Execute();
            b.Execute();
            c.ExecuteUnscaled();
            chain.AddComplex16(iq.data(), 1, 0.0f);
        }
        planner.WaitIdle();
    }
    TFftPlanner::Install(nullptr);

    std::multiset<std::uint32_t> measured;
    for (const TFftPlanWatch::TPlan& p : watch->Plans()) {
        EXPECT_TRUE(p.Measured) << p.Size;
        EXPECT_NE(p.Thread, std::this_thread::get_id()) << p.Size;
        measured.insert(p.Size);
    }
    EXPECT_EQ(measured, (std::multiset<std::uint32_t>{1024, 2048, 4096})) << "one measured plan per size";
}

TEST_F(TPlanner, WithoutMeasurementPlansNothingAfterStartUp) {
    const auto watch = std::make_shared<TFftPlanWatch>();
    TFftPlanner planner({WisdomFile, false, TFftPlanWatch::Hook(watch)});
    watch->Clear();
    TFftForward fft(1024, planner);
    fft.Execute();
    planner.WaitIdle();
    EXPECT_TRUE(watch->Plans().empty());
    EXPECT_FALSE(planner.HasMeasured(1024));
    EXPECT_FALSE(fs::exists(WisdomFile));
    EXPECT_FALSE(TFftPlanner::Process().Measures()) << "the process's planner unless one is installed";
}

TEST_F(TPlanner, MeasuredPlanGivesTheNaiveDftAsTheEstimatePlanDoes) {
    TFftPlanner planner(Measuring());
    for (std::uint32_t N : {16u, 256u, 2048u}) {
        SCOPED_TRACE(N);
        TFftForward fft(N, planner);
        const std::vector<cd> reference = testsupport::NaiveDftDividedByN(Noise(fft, N));
        fft.Execute();
        ASSERT_FALSE(fft.RanMeasured()) << "the first run asks for the measured plan";
        const std::vector<std::complex<float>> estimated(fft.Out(), fft.Out() + N);
        planner.WaitIdle();
        fft.Execute();
        ASSERT_TRUE(fft.RanMeasured());
        // Input of unit power: each bin about 1/sqrt(N); single precision.
        EXPECT_LT(testsupport::LargestDifference(estimated.data(), reference), 1e-5);
        EXPECT_LT(testsupport::LargestDifference(fft.Out(), reference), 1e-5);
        double apart = 0;
        for (std::uint32_t k = 0; k < N; ++k)
            apart = std::max(apart, static_cast<double>(std::abs(fft.Out()[k] - estimated[k])));
        EXPECT_LT(apart, 1e-5) << "the two plans agree";
    }
}

TEST_F(TPlanner, EndingInTheMiddleOfAMeasurementNeitherWaitsNorWritesAndTheThreadEnds) {
    auto watch = std::make_shared<TFftPlanWatch>();
    std::future<void> gone = watch->Gone();
    watch->Hold();
    auto planner = std::make_unique<TFftPlanner>(Measuring(TFftPlanWatch::Hook(watch)));
    auto fft = std::make_unique<TFftForward>(256, *planner);
    const std::vector<cd> reference = testsupport::NaiveDftDividedByN(Noise(*fft, 9));
    fft->Execute();
    ASSERT_TRUE(watch->WaitHeld()) << "the measurement began";

    planner.reset(); // returns while the measurement is held
    EXPECT_FALSE(watch->TimedOut()) << "the end waited for the measurement";
    fft->Execute();
    EXPECT_LT(testsupport::LargestDifference(fft->Out(), reference), 1e-5) << "the plans outlive the planner";

    // The thread finishes the measurement alone; with the transform gone it is the last holder
    // of the planner's state (and of the watch, through the hook).
    watch->Open();
    watch.reset();
    fft.reset();
    EXPECT_EQ(gone.wait_for(std::chrono::seconds(60)), std::future_status::ready)
        << "the thread ended and gave back the planner's state";
    EXPECT_FALSE(fs::exists(WisdomFile)) << "nothing written after the end";
}

// The thread held after a fresh measurement, before it looked at the planner's end: the end
// returns at once, and the thread, let go, writes nothing (no file, no temporary file).
TEST_F(TPlanner, EndingRightAfterAMeasurementLeavesTheWisdomUnwritten) {
    auto watch = std::make_shared<TFftPlanWatch>();
    std::future<void> gone = watch->Gone();
    watch->Hold(TFftWisdomStep::Measured);
    auto planner = std::make_unique<TFftPlanner>(Watched(watch));
    auto fft = std::make_unique<TFftForward>(128, *planner);
    fft->Execute();
    ASSERT_TRUE(watch->WaitHeld()) << "the plan was measured";
    ASSERT_TRUE(planner->HasMeasured(128));

    planner.reset();
    EXPECT_FALSE(watch->TimedOut()) << "the end waited for the held thread";
    watch->Open();
    watch.reset();
    fft.reset();
    EXPECT_EQ(gone.wait_for(std::chrono::seconds(60)), std::future_status::ready)
        << "the thread ended and gave back the planner's state";
    EXPECT_EQ(FolderNames(Folder.Path()), std::vector<std::string>{}) << "nothing written after the end";
}

// The thread held when it has begun the wisdom write: the end waits for the write, so when it
// returns the file is there, whole, and no temporary file is left.
TEST_F(TPlanner, EndingDuringTheWisdomWriteWaitsForIt) {
    auto watch = std::make_shared<TFftPlanWatch>();
    watch->Hold(TFftWisdomStep::Writing);
    auto planner = std::make_unique<TFftPlanner>(Watched(watch));
    TFftForward fft(128, *planner);
    fft.Execute();
    ASSERT_TRUE(watch->WaitHeld()) << "the write began";

    std::vector<std::string> atEnd;
    std::thread end([&] {
        planner.reset();
        atEnd = FolderNames(Folder.Path());
    });
    watch->Open();
    end.join();
    EXPECT_FALSE(watch->TimedOut());
    EXPECT_EQ(atEnd, std::vector<std::string>{TFftPlanner::WisdomFileName})
        << "the end returned before the write";
    EXPECT_EQ(ReadText(WisdomFile), Wisdom()) << "the file holds FFTW's whole wisdom";
}
