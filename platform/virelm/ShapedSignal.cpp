#include "ShapedSignal.h"

#include <array>
#include <cmath>
#include <vector>

#include "SymbolSource.h"

namespace virelm::sim {

namespace {

// Unit-energy root-raised cosine at u symbols.
double Rrc(double u) {
    const double a = ShapedSignal::kRollOff;
    if (std::fabs(u) < 1e-9)
        return 1.0 - a + 4.0 * a / M_PI;
    const double edge = 1.0 / (4.0 * a);
    if (std::fabs(std::fabs(u) - edge) < 1e-9)
        return a / std::sqrt(2.0) *
               ((1 + 2 / M_PI) * std::sin(M_PI / (4 * a)) + (1 - 2 / M_PI) * std::cos(M_PI / (4 * a)));
    const double num = std::sin(M_PI * u * (1 - a)) + 4 * a * u * std::cos(M_PI * u * (1 + a));
    const double den = M_PI * u * (1 - (4 * a * u) * (4 * a * u));
    return num / den;
}

// Raised cosine at u symbols: 1 at 0, 0 at the other whole symbols.
double Rc(double u) {
    const double a = ShapedSignal::kRollOff;
    if (std::fabs(u) < 1e-9)
        return 1.0;
    const double sinc = std::sin(M_PI * u) / (M_PI * u);
    const double d = 1 - (2 * a * u) * (2 * a * u);
    if (std::fabs(d) < 1e-9)
        return M_PI / 4 * sinc;
    return sinc * std::cos(M_PI * a * u) / d;
}

double Blackman(double u) {
    const double k = ShapedSignal::kSpan;
    return 0.42 + 0.5 * std::cos(M_PI * u / k) + 0.08 * std::cos(2 * M_PI * u / k);
}

constexpr int kTaps = 2 * ShapedSignal::kSpan + 1;

// row[p][i] = pulse at p / kPhases + (i - kSpan) symbols.
struct PulseTable {
    std::array<std::array<double, kTaps>, ShapedSignal::kPhases> row{};
    explicit PulseTable(ShapedSignal::Shape shape) {
        for (int p = 0; p < ShapedSignal::kPhases; ++p)
            for (int i = 0; i < kTaps; ++i)
                row[p][i] = ShapedSignal::Pulse(shape, static_cast<double>(p) / ShapedSignal::kPhases +
                                                           (i - ShapedSignal::kSpan));
    }
};

const PulseTable& Table(ShapedSignal::Shape shape) {
    static const PulseTable rrc(ShapedSignal::Shape::RootRaisedCosine);
    static const PulseTable rc(ShapedSignal::Shape::RaisedCosine);
    return shape == ShapedSignal::Shape::RaisedCosine ? rc : rrc;
}

} // namespace

double ShapedSignal::Pulse(Shape shape, double u) {
    if (std::fabs(u) >= kSpan)
        return 0.0;
    if (shape == Shape::RaisedCosine)
        return Blackman(u) * Rc(u); // the window is 1 at the centre: still 1 there, 0 at whole symbols
    // Blackman window over +-kSpan; the windowed pulse's energy is brought back to 1.
    static const double gain = [] {
        double e = 0;
        const int steps = 64 * kSpan;
        for (int k = -steps; k <= steps; ++k) {
            const double v = static_cast<double>(k) / 64.0;
            e += (Rrc(v) * Blackman(v)) * (Rrc(v) * Blackman(v)) / 64.0;
        }
        return 1.0 / std::sqrt(e);
    }();
    return gain * Blackman(u) * Rrc(u);
}

void ShapedSignal::Render(const InputSignal& sig, std::uint64_t seed, Shape shape, long double t0, double dt,
                          std::uint32_t n, std::complex<double>* out) {
    if (n == 0)
        return;
    const double rate = sig.clockHz;
    if (!(rate > 0)) {
        for (std::uint32_t k = 0; k < n; ++k)
            out[k] = 0;
        return;
    }
    // Grid of kPhases points per symbol; sample k lies at grid position v0 + k * dv.
    const long double u0 = t0 * static_cast<long double>(rate);
    const long double gStart = std::floor(u0 * kPhases);
    const double v0 = static_cast<double>(u0 * kPhases - gStart);
    const double dv = dt * rate * kPhases;
    const long double gEnd = gStart + std::floor(v0 + dv * (n - 1)) + 1;

    // The symbols that reach those grid points.
    const long double qFirst = std::floor(gStart / kPhases) - kSpan;
    const long double qLast = std::floor(gEnd / kPhases) + kSpan;
    const auto count = static_cast<std::size_t>(qLast - qFirst + 1);
    std::vector<std::complex<double>> sym(count, 0.0);
    const long double firstSent = qFirst < 0 ? 0 : qFirst;
    if (qLast >= 0) {
        SymbolSource source(seed, sig.channel, sig.modulation, static_cast<std::uint64_t>(firstSent), sig.tx);
        for (std::size_t j = static_cast<std::size_t>(firstSent - qFirst); j < count; ++j) {
            const Point p = source.next().point;
            sym[j] = {p.i, p.q};
        }
    }

    const PulseTable& table = Table(shape);
    // Grid point gStart + m lies p / kPhases after symbol q: q = qStart + (pStart + m) / kPhases.
    const long double qStartL = std::floor(gStart / kPhases);
    const auto pStart = static_cast<long long>(gStart - qStartL * kPhases);
    const auto baseStart = static_cast<long long>(qStartL - qFirst); // symbol qStart sits at sym[baseStart]
    const std::complex<double>* symbols = sym.data();
    auto grid = [&](long long m) {
        const long long pm = pStart + m;
        const long long qOff = pm / kPhases;
        const auto& h = table.row[static_cast<std::size_t>(pm - qOff * kPhases)];
        // symbol q - i contributes pulse(p / kPhases + i), i = -kSpan .. kSpan
        const std::complex<double>* a = symbols + (baseStart + qOff + kSpan);
        double re = 0, im = 0;
        for (int t = 0; t < kTaps; ++t) {
            re += a[-t].real() * h[t];
            im += a[-t].imag() * h[t];
        }
        return std::complex<double>(re, im);
    };

    // Grid points are computed once for neighbouring samples and only where a sample needs them.
    long long at = -2;
    bool haveNext = false;
    std::complex<double> here = 0, next = 0;
    for (std::uint32_t k = 0; k < n; ++k) {
        const double v = v0 + dv * k;
        const long long m = static_cast<long long>(std::floor(v));
        const double frac = v - static_cast<double>(m);
        if (m != at) {
            here = m == at + 1 && haveNext ? next : grid(m);
            haveNext = false;
            at = m;
        }
        if (frac == 0.0) {
            out[k] = here;
            continue;
        }
        if (!haveNext) {
            next = grid(m + 1);
            haveNext = true;
        }
        out[k] = {here.real() + frac * (next.real() - here.real()),
                  here.imag() + frac * (next.imag() - here.imag())};
    }
}

} // namespace virelm::sim
