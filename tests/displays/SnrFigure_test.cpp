// The signal-to-noise figure's dB value by kind and code rates, and its label.
#include "SnrFigure.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {
double Db(double x) {
    return 10 * std::log10(x);
}
} // namespace

TEST(SnrFigure, KindsAndCodeRates) {
    const double S = 100.0; // 20 dB
    struct Case {
        const char* what;
        std::uint8_t kind;
        int bits;
        double cod1, cod2;
        double value;
        bool unknown;
    } cases[] = {
        {"Ps/Pn", 0, 3, 0.75, 1.0, 20.0, false},
        // 8PSK after a load of rate 3/4 without the outer code: 4.77 dB less, 1.25 dB more.
        {"Eb/No 8PSK 3/4", 1, 3, 0.75, 1.0, 20.0 - Db(3) - Db(0.75), false},
        {"Eb/No QPSK 1/2 with RS", 1, 2, 0.5, 188.0 / 204.0, 20.0 - Db(2) - Db(0.5) - Db(188.0 / 204.0),
         false},
        // No chain loaded yet: the rates are 0.0, taken as 1 and said to be unknown.
        {"Eb/No before a load", 1, 2, 0.0, 0.0, 20.0 - Db(2), true},
        {"Eb/No outer rate only missing", 1, 2, 0.5, 0.0, 20.0 - Db(2) - Db(0.5), true},
        {"Eb/No rate above 1", 1, 2, 1.5, 1.0, 20.0 - Db(2), true},
        {"Eb/No rate NaN", 1, 2, std::nan(""), 1.0, 20.0 - Db(2), true},
        {"unknown kind is Ps/Pn", 7, 2, 0.5, 1.0, 20.0, false},
        {"Ps/Pn ignores a missing rate", 0, 2, 0.0, 0.0, 20.0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TSnrFigure f = SnrFigure(S, c.kind, c.bits, c.cod1, c.cod2);
        EXPECT_NEAR(f.Value, c.value, 1e-9);
        EXPECT_EQ(f.RateUnknown, c.unknown);
    }
}

TEST(SnrFigure, EightPskThreeQuartersIs3Point52dBBelowPsPn) {
    const double s = 37.0;
    const double psPn = SnrFigure(s, 0, 3, 0.75, 1.0).Value;
    EXPECT_NEAR(psPn - SnrFigure(s, 1, 3, 0.75, 1.0).Value, 3.52, 0.005);
}

TEST(SnrFigure, FigureThatIsNoPositiveNumberCountsAsOne) {
    for (double s : {0.0, -5.0, std::nan(""), HUGE_VAL}) {
        SCOPED_TRACE(s);
        EXPECT_DOUBLE_EQ(SnrFigure(s, 0, 2, 1, 1).Value, 0.0);
    }
}

TEST(SnrFigure, LabelText) {
    EXPECT_EQ(SnrLabel(0.0, "."), "ОСШ = 0.00дБ");
    EXPECT_EQ(SnrLabel(12.345, ","), "ОСШ = 12,35дБ");
    EXPECT_EQ(SnrLabel(-3.0103, "."), "ОСШ = -3.01дБ");
    EXPECT_EQ(SnrLabel(123.4, "."), "ОСШ = 123.40дБ");
}
