// Detector timings on a long record of random data, the analyser's worst case: no detector finds its
// code, so every arrangement, phase, table and search runs to its end. Build Release and run
// build/bench-bin/codeprobe_detector_bench.
#include "Detectors.h"
#include "ViterbiMinMetric.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

constexpr std::size_t kLong = 8192000;      // symbols of a long QPSK, 8PSK or 16QAM record
constexpr std::size_t kLongBpsk = 16384000; // and of a long BPSK one

// Hard decisions of random samples: 0/1 (QPSK, OQPSK, BPSK), 0..127 (8PSK), 0..3 (16QAM).
struct TRandomDecisions {
    std::vector<uint8_t> A, B;

    TRandomDecisions(std::size_t n, int shift, uint32_t seed) : A(n), B(n) {
        std::mt19937 rng(seed);
        for (std::size_t k = 0; k < n; ++k) {
            const uint32_t r = rng();
            A[k] = static_cast<uint8_t>((r & 0xFF) >> shift);
            B[k] = static_cast<uint8_t>((r >> 8 & 0xFF) >> shift);
        }
    }
};

const TRandomDecisions& Bits() {
    static const TRandomDecisions d(kLongBpsk, 7, 1);
    return d;
}
const TRandomDecisions& Psk8() {
    static const TRandomDecisions d(kLong, 1, 2);
    return d;
}
const TRandomDecisions& Qam16() {
    static const TRandomDecisions d(kLong, 6, 3);
    return d;
}

void BM_ViterbiPass(benchmark::State& state) {
    const auto& d = Bits();
    std::vector<uint8_t> present(ViterbiSteps, 1), work(4 * ViterbiSteps);
    for (auto _ : state)
        benchmark::DoNotOptimize(ViterbiMinMetric(d.A.data(), d.B.data(), present.data(), present.data(),
                                                  &work[0], &work[ViterbiSteps], &work[2 * ViterbiSteps],
                                                  &work[3 * ViterbiSteps]));
}
BENCHMARK(BM_ViterbiPass)->Unit(benchmark::kMicrosecond);

// The eight punctured detectors in chain order; argument 0 QPSK, 1 OQPSK.
void BM_PuncturedDetectors(benchmark::State& state) {
    const auto& d = Bits();
    const auto type = static_cast<int32_t>(state.range(0));
    for (auto _ : state) {
        int32_t r = DetectNsc34(d.A.data(), d.B.data(), type, kLong);
        r |= DetectNsc56(d.A.data(), d.B.data(), kLong);
        r |= DetectNsc78(d.A.data(), d.B.data(), type, kLong);
        r |= DetectNsc23(d.A.data(), d.B.data(), kLong);
        r |= DetectNsc34Dvb(d.A.data(), d.B.data(), kLong);
        r |= DetectNsc23Dvb(d.A.data(), d.B.data(), kLong);
        r |= DetectNsc56Dvb(d.A.data(), d.B.data(), kLong);
        r |= DetectNsc78Dvb(d.A.data(), d.B.data(), kLong);
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_PuncturedDetectors)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_Trellis23(benchmark::State& state) {
    const auto& d = Psk8();
    for (auto _ : state)
        benchmark::DoNotOptimize(DetectTrellis23(d.A.data(), d.B.data(), kLong));
}
BENCHMARK(BM_Trellis23)->Unit(benchmark::kMillisecond);

// Frame detectors on a long record (SIZE 1, every search runs); argument 0 QPSK, 1 OQPSK.
void BM_BlockQpsk(benchmark::State& state) {
    const auto& d = Bits();
    int32_t n = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(
            DetectBlockQpsk(d.A.data(), d.B.data(), static_cast<int32_t>(state.range(0)), 1, &n, kLong));
}
BENCHMARK(BM_BlockQpsk)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_BlockBpsk(benchmark::State& state) {
    int32_t n = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(DetectBlockBpsk(Bits().A.data(), 1, &n, kLongBpsk));
}
BENCHMARK(BM_BlockBpsk)->Unit(benchmark::kMillisecond);

void BM_Block8psk(benchmark::State& state) {
    const auto& d = Psk8();
    int32_t n = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(DetectBlock8psk(d.A.data(), d.B.data(), 1, &n, kLong));
        benchmark::DoNotOptimize(DetectLdpc8pskConventional(d.A.data(), d.B.data(), 1, &n, kLong));
    }
}
BENCHMARK(BM_Block8psk)->Unit(benchmark::kMillisecond);

void BM_Block16qam(benchmark::State& state) {
    const auto& d = Qam16();
    int32_t n = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(DetectBlock16qamEn300744(d.A.data(), d.B.data(), 1, &n, kLong));
        benchmark::DoNotOptimize(DetectBlock16qamAha(d.A.data(), d.B.data(), 1, &n, kLong));
    }
}
BENCHMARK(BM_Block16qam)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
