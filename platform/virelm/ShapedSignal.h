// The complex envelope of one input signal: its channel's symbols (SymbolSource) shaped by a
// root-raised-cosine pulse of roll-off 0.35 as the transmitter sends them, or by the raised
// cosine that a channel's matched receive filter makes of it; each truncated to +-12 symbols
// under a Blackman window and sampled at any instants. A pure function of the signal, the
// seed, the shape and the instants.
#pragma once

#include <cmath>
#include <complex>
#include <cstdint>

#include "StreamSettings.h"

namespace virelm::sim {

class ShapedSignal {
  public:
    static constexpr double kRollOff = 0.35;
    static constexpr int kSpan = 12;   // pulse length each side, symbols
    static constexpr int kPhases = 32; // pulse table points per symbol (linear interpolation between)

    enum class Shape {
        RootRaisedCosine, // as sent: unit energy (its square integrates to 1 symbol)
        RaisedCosine,     // after the matched filter: 1 at its centre, 0 at the other symbols
    };
    // The pulse at u symbols from its centre.
    static double Pulse(Shape shape, double u);

    // out[k] := envelope at t0 + k * dt seconds, k < n. Symbol 0 is centred at t = 0; symbols
    // before it are silent. Constellation units (~100 full scale): with the root-raised cosine
    // the envelope's mean power is the constellation's mean energy; with the raised cosine the
    // envelope passes through the constellation points at the symbol instants.
    static void Render(const InputSignal& sig, std::uint64_t seed, Shape shape, long double t0, double dt,
                       std::uint32_t n, std::complex<double>* out);

    // Calls add(k, re, im) with gain * (env[k] + leak) * e^(j (phase + k * step)), k < n: an
    // envelope moved onto its carrier (radians), the rotation kept at its length.
    template <class Add>
    static void Modulate(const std::complex<double>* env, std::complex<double> leak, double gain,
                         double phase, double step, std::uint32_t n, Add add) {
        if (!(gain > 0))
            return;
        double rc = gain * std::cos(phase), rs = gain * std::sin(phase);
        const double sc = std::cos(step), ss = std::sin(step);
        for (std::uint32_t k = 0; k < n; ++k) {
            const double er = env[k].real() + leak.real(), ei = env[k].imag() + leak.imag();
            add(k, er * rc - ei * rs, er * rs + ei * rc);
            const double nc = rc * sc - rs * ss;
            rs = rc * ss + rs * sc;
            rc = nc;
            if ((k & 1023) == 1023) {
                const double norm = gain / std::hypot(rc, rs);
                rc *= norm;
                rs *= norm;
            }
        }
    }
};

} // namespace virelm::sim
