// One spectrum frame of 32768 points (scaling and window, FFT, magnitude, logarithm, average) on
// the chain's measured plan against FFTW's bare transform of the same size, and the spectrum
// window's whole processing of a 32768-point block (copy, frame, drawing into the plot, repaint):
// the frames per second it sustains and the share of a core it takes at the capture timer's pace
// (one block per 50 ms).
// FFTW's bare transforms, planned by estimate and by measurement, run first in a child process of
// their own, before this process plans anything. The child's wisdom then becomes the chain's
// wisdom file, as the program's own file is at a later start: the chain measures nothing itself
// and runs the very plan FFTW measured for the bare transform (two measurements on a loaded
// machine often pick plans of different speed). The headline ratio times that plan bare and the
// frame in turns, block by block, so that both see the same load; the ratio of the two processes'
// separate timings is printed as well. Build Release; run build/bench-bin/bench_spectrum.
#include "FftAverage.h"
#include "FftForward.h"
#include "FftPlanner.h"
#include "FftSpectrum.h"
#include "ScopePlot.h"
#include "fmSpectr.h"

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <QApplication>
#include <QComboBox>

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>
#include <random>
#include <sstream>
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

// FFTW's transform alone, planned by estimate and by measurement (the child process).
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

// One frame of the chain on its measured plan; range(0): the power P.
void BM_SpectrumFrame(benchmark::State& state) {
    TFftSpectrum chain(N, 20);
    const auto& iq = Samples();
    const auto harm = static_cast<unsigned>(state.range(0));
    // The first frame asks for the measured plan; the frames timed run on it.
    chain.AddComplex16(iq.data(), harm, 0.0f);
    TFftPlanner::Process().WaitIdle();
    if (!TFftPlanner::Process().HasMeasured(N))
        state.SkipWithError("no measured plan");
    for (auto _ : state)
        benchmark::DoNotOptimize(chain.AddComplex16(iq.data(), harm, 0.0f));
}

// CPU time of this thread, µs.
double ThreadCpuUs() {
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) * 1e-3;
}

// The chain's transform alone (the plan FFTW measured for the bare transform, run bare on its own
// arrays) and the frame, in turns: each iteration times a block of transforms, then a block of
// frames, on the thread's CPU clock, so that both see the same load of the machine and each runs
// with its own data in the caches as it does when repeated. Counters transform_us and frame_us
// per run.
void BM_SpectrumFrameBesideTransform(benchmark::State& state) {
    constexpr int Block = 32;
    TFftForward fft(N);
    TFftSpectrum chain(N, 20);
    const auto& iq = Samples();
    for (std::uint32_t k = 0; k < N; ++k)
        fft.In()[k] = {iq[2 * k] / 16384.0f, iq[2 * k + 1] / 16384.0f};
    fft.ExecuteUnscaled();
    chain.AddComplex16(iq.data(), 1, 0.0f);
    TFftPlanner::Process().WaitIdle();
    fft.ExecuteUnscaled();
    if (!fft.RanMeasured())
        state.SkipWithError("no measured plan");
    double transformUs = 0, frameUs = 0;
    for (auto _ : state) {
        const double t0 = ThreadCpuUs();
        for (int r = 0; r < Block; ++r) {
            fft.ExecuteUnscaled();
            benchmark::DoNotOptimize(fft.Out()[N / 3]);
        }
        const double t1 = ThreadCpuUs();
        for (int r = 0; r < Block; ++r)
            benchmark::DoNotOptimize(chain.AddComplex16(iq.data(), 1, 0.0f));
        const double t2 = ThreadCpuUs();
        transformUs += t1 - t0;
        frameUs += t2 - t1;
    }
    const double runs = static_cast<double>(state.iterations()) * Block;
    state.counters["transform_us"] = transformUs / runs;
    state.counters["frame_us"] = frameUs / runs;
}

// The frame's steps after the transform: magnitude, logarithm and the average over 20.
void BM_SpectrumMagnitudeAverage(benchmark::State& state) {
    std::vector<std::complex<float>> x(N);
    const auto& iq = Samples();
    for (std::uint32_t k = 0; k < N; ++k)
        x[k] = {iq[2 * k] * 1e-6f, iq[2 * k + 1] * 1e-6f};
    TFftAverage average(N, 20);
    std::vector<float> out(N);
    for (auto _ : state) {
        average.AddMagnitudes(x.data(), out.data(), 0.0f);
        benchmark::DoNotOptimize(out[N / 3]);
    }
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
    window.FFT(iq.data(), static_cast<std::uint32_t>(iq.size() * 2), 2000.0f);
    TFftPlanner::Process().WaitIdle();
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
BENCHMARK(BM_SpectrumFrameBesideTransform)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SpectrumMagnitudeAverage)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SpectrWindowFrame)->Unit(benchmark::kMicrosecond);

// The console's report, keeping each benchmark's CPU and real time per iteration (µs): of single
// runs, or the medians of repeated ones.
class TFigures : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (!(run.run_type == Run::RT_Iteration || median) || run.iterations == 0 || run.error_occurred)
                continue;
            CpuUs[run.run_name.str()] = run.GetAdjustedCPUTime();
            for (const auto& [counter, value] : run.counters)
                Counters[run.run_name.str() + "." + counter] = value.value;
            RealUs[run.run_name.str()] = run.GetAdjustedRealTime();
        }
    }
    std::map<std::string, double> CpuUs, RealUs, Counters;
};

// FFTW's bare transforms, run by the child: their CPU times as lines "name µs" on Out.
class TBareFigures : public TFigures {
  public:
    explicit TBareFigures(int Out) : FOut(Out) {}
    void Finalize() override {
        TFigures::Finalize();
        std::cout.flush();
        std::ostringstream lines;
        for (const auto& [name, us] : CpuUs)
            lines << name << ' ' << us << '\n';
        const std::string text = lines.str();
        if (::write(FOut, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
            std::perror("bench_spectrum: figures of the bare transforms");
    }

  private:
    int FOut;
};

// The chain's and the window's figures set against the bare transforms of the child.
class TRatioReporter : public TFigures {
  public:
    explicit TRatioReporter(std::map<std::string, double> Bare) : FBare(std::move(Bare)) {}
    void Finalize() override {
        TFigures::Finalize();
        const auto frame = CpuUs.find("BM_SpectrumFrame/1");
        const auto transform = Counters.find("BM_SpectrumFrameBesideTransform.transform_us");
        const auto beside = Counters.find("BM_SpectrumFrameBesideTransform.frame_us");
        const auto steps = CpuUs.find("BM_SpectrumMagnitudeAverage");
        if (transform != Counters.end() && beside != Counters.end() && steps != CpuUs.end() &&
            transform->second > 0) {
            std::printf("frame / measured FFT: %.2f (in turns: frame %.0f us = transform %.0f + magnitude, "
                        "logarithm and average %.0f + scaling, window and the rest %.0f)\n",
                        beside->second / transform->second, beside->second, transform->second, steps->second,
                        beside->second - transform->second - steps->second);
        }
        for (const auto& [name, label] :
             {std::pair<const char*, const char*>{"BM_FftwBare", "frame / bare transform planned by estimate"},
              {"BM_FftwBareMeasured", "frame / measured FFT, timed apart in the two processes"}}) {
            const auto bare = FBare.find(name);
            if (bare != FBare.end() && frame != CpuUs.end() && bare->second > 0)
                std::printf("%s: %.2f\n", label, frame->second / bare->second);
        }
        const auto window = CpuUs.find("BM_SpectrWindowFrame");
        const auto windowReal = RealUs.find("BM_SpectrWindowFrame");
        if (window != CpuUs.end() && windowReal != RealUs.end() && windowReal->second > 0) {
            std::printf("window: %.0f frames/s sustained, %.1f %% of a core at %g blocks/s\n",
                        1e6 / windowReal->second, window->second * 1e-6 * CaptureTicksPerSecond * 100,
                        CaptureTicksPerSecond);
        }
    }

  private:
    std::map<std::string, double> FBare;
};

// Runs FFTW's bare transforms in a child process (before any thread or plan of this one) and
// returns their figures by name; the child's wisdom goes to the file Wisdom.
std::map<std::string, double> BareInChild(int argc, char** argv, const std::string& Wisdom) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) {
        std::perror("bench_spectrum: pipe");
        std::exit(1);
    }
    std::fflush(stdout);
    std::cout.flush();
    const pid_t child = ::fork();
    if (child < 0) {
        std::perror("bench_spectrum: fork");
        std::exit(1);
    }
    if (child == 0) {
        ::close(pipeFds[0]);
        benchmark::Initialize(&argc, argv);
        TBareFigures figures(pipeFds[1]);
        benchmark::RunSpecifiedBenchmarks(&figures, "BM_FftwBare");
        benchmark::Shutdown();
        if (fftwf_export_wisdom_to_filename(Wisdom.c_str()) == 0)
            std::fprintf(stderr, "bench_spectrum: the bare transforms' wisdom was not written\n");
        std::fflush(stdout);
        std::cout.flush();
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) != 0;) {
        if (n > 0)
            text.append(buffer, static_cast<std::size_t>(n));
        else if (errno != EINTR)
            break;
    }
    ::close(pipeFds[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    std::map<std::string, double> figures;
    std::istringstream lines(text);
    std::string name;
    for (double us; lines >> name >> us;)
        figures[name] = us;
    return figures;
}

} // namespace

int main(int argc, char** argv) {
    char wisdom[] = "/tmp/bench_spectrum.wisdom.XXXXXX";
    const int wisdomFd = ::mkstemp(wisdom);
    if (wisdomFd < 0) {
        std::perror("bench_spectrum: wisdom file");
        return 1;
    }
    ::close(wisdomFd);
    std::map<std::string, double> bare = BareInChild(argc, argv, wisdom);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // The offscreen platform's notes about window geometry are no figures.
    setenv("QT_LOGGING_RULES", "default.warning=false", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // The chain's transforms as in the program: measured plans made on the planner's thread, here
    // from the bare transforms' wisdom.
    int status = 0;
    {
        TFftPlanner planner({wisdom, true, {}});
        TFftPlanner::Install(&planner);
        if (!planner.WisdomRead()) {
            std::fprintf(stderr, "bench_spectrum: the bare transforms' wisdom was not read\n");
            status = 1;
        } else {
            TRatioReporter reporter(std::move(bare));
            benchmark::RunSpecifiedBenchmarks(&reporter, "BM_Spectr");
        }
        benchmark::Shutdown();
    }
    ::unlink(wisdom);
    return status;
}
