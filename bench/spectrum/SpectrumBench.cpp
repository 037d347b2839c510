// One spectrum frame of 32768 points (scaling and window, FFT, magnitude, logarithm, average)
// against FFTW's bare transform of the same size and plan, reported as a ratio; and the spectrum
// window's whole processing of a 32768-point block (copy, frame, drawing into the plot, repaint):
// the frames per second it sustains and the share of a core it takes at the capture timer's pace
// (one block per 50 ms). Build Release; run build/bench-bin/bench_spectrum.
#include "FftSpectrum.h"
#include "ScopePlot.h"
#include "fmSpectr.h"

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <QApplication>
#include <QComboBox>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr std::uint32_t N = 32768;
constexpr double CaptureTicksPerSecond = 20; // RefreshTimer1, 50 ms

// Complex 16-bit noise of N points (the transform's cost does not depend on the content).
const std::vector<std::int16_t>& Samples() {
    static const std::vector<std::int16_t> iq = [] {
        std::vector<std::int16_t> v(2 * N);
        std::mt19937 random(5);
        std::normal_distribution<double> gauss(0, 3000);
        for (auto& s : v)
            s = static_cast<std::int16_t>(std::lround(gauss(random)));
        return v;
    }();
    return iq;
}

// FFTW's transform alone, planned as the chain plans it (estimate) and by measurement.
void BareFft(benchmark::State& state, unsigned flags) {
    fftwf_complex* in = fftwf_alloc_complex(N);
    fftwf_complex* out = fftwf_alloc_complex(N);
    fftwf_plan plan = fftwf_plan_dft_1d(N, in, out, FFTW_FORWARD, flags);
    const auto& iq = Samples();
    for (std::uint32_t k = 0; k < N; ++k) {
        in[k][0] = iq[2 * k] / 16384.0f;
        in[k][1] = iq[2 * k + 1] / 16384.0f;
    }
    for (auto _ : state) {
        fftwf_execute(plan);
        benchmark::DoNotOptimize(out[N / 3][0]);
    }
    fftwf_destroy_plan(plan);
    fftwf_free(in);
    fftwf_free(out);
}
void BM_FftwBare(benchmark::State& state) {
    BareFft(state, FFTW_ESTIMATE);
}
void BM_FftwBareMeasured(benchmark::State& state) {
    BareFft(state, FFTW_MEASURE);
}

// One frame of the chain; range(0): the power P.
void BM_SpectrumFrame(benchmark::State& state) {
    TFftSpectrum chain(N, 20);
    const auto& iq = Samples();
    const auto harm = static_cast<unsigned>(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(chain.AddComplex16(iq.data(), harm, 0.0f));
}

// The window's entry for one 32768-point block at a 2000 kHz baseband (one sub-block: no pacing
// timer), with the plot repainted at once.
void BM_SpectrWindowFrame(benchmark::State& state) {
    TDisplayWindow::OpenPauseMs = 0;
    TfmSpectr window;
    window.show();
    QApplication::processEvents();
    window.cbSizeFFT->setCurrentIndex(5);
    emit window.cbSizeFFT->activated(5);
    const auto& iq = Samples();
    for (auto _ : state) {
        window.FFT(iq.data(), static_cast<std::uint32_t>(iq.size() * 2), 2000.0f);
        window.iXYPlotSpectr->repaint();
    }
    state.counters["frames_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    window.close();
}

BENCHMARK(BM_FftwBare)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FftwBareMeasured)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SpectrumFrame)->Arg(1)->Arg(4)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SpectrWindowFrame)->Unit(benchmark::kMicrosecond);

// The console's report plus the figures set against each other.
class TRatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            // Single runs, or the medians of repeated ones.
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (!(run.run_type == Run::RT_Iteration || median) || run.iterations == 0)
                continue;
            CpuUs[run.run_name.str()] = run.GetAdjustedCPUTime();
            RealUs[run.run_name.str()] = run.GetAdjustedRealTime();
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        const auto bare = CpuUs.find("BM_FftwBare");
        const auto frame = CpuUs.find("BM_SpectrumFrame/1");
        if (bare != CpuUs.end() && frame != CpuUs.end() && bare->second > 0)
            std::printf("frame / bare transform (CPU time): %.2f\n", frame->second / bare->second);
        const auto window = CpuUs.find("BM_SpectrWindowFrame");
        const auto windowReal = RealUs.find("BM_SpectrWindowFrame");
        if (window != CpuUs.end() && windowReal != RealUs.end() && windowReal->second > 0) {
            std::printf("window: %.0f frames/s sustained, %.1f %% of a core at %g blocks/s\n",
                        1e6 / windowReal->second, window->second * 1e-6 * CaptureTicksPerSecond * 100,
                        CaptureTicksPerSecond);
        }
    }

  private:
    std::map<std::string, double> CpuUs, RealUs;
};

} // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // The offscreen platform's notes about window geometry are no figures.
    setenv("QT_LOGGING_RULES", "default.warning=false", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
