// The installed receive filters and pack tables: format, and what each must do.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <ostream>

#include <gtest/gtest.h>

#include "CaseName.h"

namespace {

// Both readers append a subfolder and a file name to this prefix, so every file is looked up under
// Firmware in the resource directory the build defines.
const std::string kFirmware = std::string(VIRELM_RESOURCES_DIR) + "/Firmware/";

// The board object's reading: numbers end at any character below code 33.
std::vector<double> ReadFilter(const std::string& name) {
    // A missing file leaves the stream failed and the text empty, so no numbers come back and the
    // test's 32-coefficient assertion catches it.
    std::ifstream f(kFirmware + "Filter/" + name, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    std::vector<double> v;
    std::string cur;
    // The extra space acts as a separator that flushes the last number when the file does not end
    // in whitespace: in "0.5\n-1" the -1 would otherwise stay in cur.
    for (char c : text + ' ') {
        // The cast keeps bytes of 128 and above from reading as negative and so counting as
        // separators; space, tab, CR and LF all fall below 33.
        if (static_cast<unsigned char>(c) < 33) {
            if (!cur.empty()) {
                size_t used = 0;
                // stod throws on a token that does not begin with a number, and the check below
                // catches trailing characters: "1.5x" parses only 3 of its 4 characters.
                v.push_back(std::stod(cur, &used));
                EXPECT_EQ(used, cur.size()) << name << ": " << cur;
                cur.clear();
            }
        } else {
            cur += c;
        }
    }
    return v;
}

// Magnitude response at f (in symbol rates) for 4 samples per symbol, relative to DC.
double Response(const std::vector<double>& h, double f) {
    // One symbol spans four taps, so each tap turns the phase by 2π·fr/4; at fr = 0.5 that is π/4
    // per tap, an eighth of the sample rate.
    auto at = [&](double fr) {
        double re = 0, im = 0;
        for (size_t i = 0; i < h.size(); ++i) {
            re += h[i] * std::cos(2 * M_PI * fr / 4 * i);
            im -= h[i] * std::sin(2 * M_PI * fr / 4 * i);
        }
        return std::hypot(re, im);
    };
    // at(0) is the plain sum of the taps, so the result is the gain relative to DC.
    return at(f) / at(0);
}

struct FilterCase {
    const char* file;
    // kind picks the set of response checks; rolloff only places the stopband probe of the two
    // Nyquist kinds.
    enum { RootNyquist, Nyquist, Wide } kind;
    double rolloff;
};

// gtest calls this to print a case, so a failure message names the file.
void PrintTo(const FilterCase& c, std::ostream* os) {
    *os << c.file;
}

class ReceiveFilter : public ::testing::TestWithParam<FilterCase> {};

TEST_P(ReceiveFilter, ThirtyTwoSymmetricCoefficientsOfTheRightShape) {
    const FilterCase c = GetParam();
    const std::vector<double> h = ReadFilter(c.file);
    // ASSERT ends the test here so the loops below can index all 32 taps.
    ASSERT_EQ(h.size(), 32u);
    double peak = 0;
    for (size_t i = 0; i < 32; ++i) {
        // Even symmetry about the midpoint 15.5; the matched-pair check below relies on it to look
        // at one side only.
        EXPECT_NEAR(h[i], h[31 - i], 1e-7) << "linear phase";
        peak = std::max(peak, std::fabs(h[i]));
    }
    EXPECT_NEAR(peak, 1.0, 1e-7) << "largest coefficient 2048 on the board";
    switch (c.kind) {
    case FilterCase::RootNyquist: { // half power at half the symbol rate; matched pair is Nyquist
        // Half power means amplitude √0.5 ≈ 0.707; the stopband probe sits 0.15 symbol rates past
        // the band edge, e.g. rolloff 0.35 gives (1 + 0.35)/2 + 0.15 = 0.825.
        EXPECT_NEAR(Response(h, 0.5), std::sqrt(0.5), 0.05);
        EXPECT_LT(Response(h, (1 + c.rolloff) / 2 + 0.15), 0.03);
        // pair is the full convolution of the filter with itself: 63 taps, peak at index 31, and
        // taps four apart are one symbol apart.
        std::vector<double> pair(63, 0.0);
        for (size_t i = 0; i < 32; ++i)
            for (size_t j = 0; j < 32; ++j)
                pair[i + j] += h[i] * h[j];
        // k = 1 to 7 reaches index 31 + 28 = 59 of 62; pair is symmetric because h is, so the side
        // before the peak would give the same values.
        for (int k = 1; k <= 7; ++k)
            EXPECT_LT(std::fabs(pair[31 + 4 * k] / pair[31]), 0.04) << "intersymbol interference at " << k;
        break;
    }
    case FilterCase::Nyquist:
        EXPECT_NEAR(Response(h, 0.5), 0.5, 0.03);
        EXPECT_LT(Response(h, (1 + c.rolloff) / 2 + 0.15), 0.05);
        break;
    case FilterCase::Wide:
        // The wide filter passes up to half the symbol rate almost flat, is at half amplitude at
        // the symbol rate and is stopped by 1.5 symbol rates.
        EXPECT_GT(Response(h, 0.5), 0.95);
        EXPECT_NEAR(Response(h, 1.0), 0.5, 0.05);
        EXPECT_LT(Response(h, 1.5), 0.03);
        break;
    }
}

// The Wide case gives rolloff 0 because its branch never reads it.
INSTANTIATE_TEST_SUITE_P(, ReceiveFilter,
                         ::testing::Values(FilterCase{"ibsd_4.dat", FilterCase::RootNyquist, 0.35},
                                           FilterCase{"n20d_4.dat", FilterCase::RootNyquist, 0.20},
                                           FilterCase{"n25d_4.dat", FilterCase::RootNyquist, 0.25},
                                           FilterCase{"n30d_4.dat", FilterCase::RootNyquist, 0.30},
                                           FilterCase{"n40d_4.dat", FilterCase::RootNyquist, 0.40},
                                           FilterCase{"n50d_4.dat", FilterCase::RootNyquist, 0.50},
                                           FilterCase{"n60d_4.dat", FilterCase::RootNyquist, 0.60},
                                           FilterCase{"nf40d_4.dat", FilterCase::Nyquist, 0.40},
                                           FilterCase{"nf60d_4.dat", FilterCase::Nyquist, 0.60},
                                           FilterCase{"wded_4.dat", FilterCase::Wide, 0}),
                         [](const auto& info) { return testsupport::NameText(info.param.file); });

std::vector<std::uint32_t> ReadPack(const std::string& name) {
    std::ifstream f(kFirmware + "DMDPack/" + name, std::ios::binary);
    std::vector<char> b((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    // EXPECT lets reading go on; the test asserts the word count itself.
    EXPECT_EQ(b.size(), 1024u) << name;
    std::vector<std::uint32_t> w(b.size() / 4);
    // Bytes beyond a multiple of four are dropped, and the words take the host byte order.
    std::memcpy(w.data(), b.data(), w.size() * 4);
    return w;
}

// Signed value at the centre of a cell of the quantised soft sample (top four bits).
int Centre(unsigned nibble) {
    // The nibble is 4-bit two's complement, so 8 to 15 stand for -8 to -1; times 16 gives the
    // cell's lower edge and +8 its middle: nibble 7 gives 120, nibble 8 gives -120, nibble 15
    // gives -8. No centre is zero.
    return (nibble >= 8 ? static_cast<int>(nibble) - 16 : static_cast<int>(nibble)) * 16 + 8;
}

struct PackCase {
    const char* file;
    // table must appear in the top byte of every word and bits in the byte below it; a null label
    // skips the label check.
    unsigned table;
    unsigned bits;
    // Expected label of a cell centre, from the modulation's decision regions.
    unsigned (*label)(int i, int q);
};

// Gray level pair of 16QAM on one axis: -3, -1, +1, +3 (x 32) are 00, 01, 11, 10.
unsigned QamPair(int v) {
    // The points sit at ±32 and ±96, so the thresholds -64, 0 and 64 lie midway between them: -8
    // gives 1 (01), 72 gives 2 (10).
    return v < -64 ? 0 : v < 0 ? 1 : v < 64 ? 3 : 2;
}

void PrintTo(const PackCase& c, std::ostream* os) {
    *os << c.file;
}

class PackTable : public ::testing::TestWithParam<PackCase> {};

TEST_P(PackTable, OneWordPerCellWithTheNearestPointsLabel) {
    const PackCase c = GetParam();
    const std::vector<std::uint32_t> w = ReadPack(c.file);
    ASSERT_EQ(w.size(), 256u);
    for (unsigned index = 0; index < 256; ++index) {
        // Layout checked in turn: table number in bits 31..24, the cell's own index in 23..16,
        // bits per symbol in 15..8, label in 7..0.
        EXPECT_EQ(w[index] >> 24, c.table);
        EXPECT_EQ((w[index] >> 16) & 0xFF, index);
        EXPECT_EQ((w[index] >> 8) & 0xFF, c.bits);
        const int i = Centre(index >> 4), q = Centre(index & 15);
        const bool tie = c.table == 3 && std::abs(i) == std::abs(q); // on an 8PSK decision boundary
        // Since no centre is zero, the 8PSK octant boundaries on the axes are never hit; on a
        // diagonal either label is accepted.
        if (c.label && !tie) {
            EXPECT_EQ(w[index] & 0xFF, c.label(i, q)) << c.file << " " << index;
        }
        // Checked for every case, OQAM_8.DAT included, which has no label function.
        EXPECT_LT(w[index] & 0xFF, 1u << c.bits);
    }
}

INSTANTIATE_TEST_SUITE_P(
    , PackTable,
    ::testing::Values(
        PackCase{"OPM_2.DAT", 0, 1, [](int i, int) { return i >= 0 ? 1u : 0u; }},
        PackCase{"OPM_4.DAT", 1, 2, [](int i, int q) { return (i >= 0 ? 2u : 0u) | (q >= 0 ? 1u : 0u); }},
        PackCase{"OPM_4S.DAT", 2, 2, [](int i, int q) { return (i >= 0 ? 2u : 0u) | (q >= 0 ? 1u : 0u); }},
        PackCase{"OPM_8.DAT", 3, 3,
                 [](int i, int q) {
                     // Degrees in (-180, 180], shifted into [0, 360) below.
                     double a = std::atan2(q, i) * 180 / M_PI;
                     // The % 8 sends a shifted angle that comes out as exactly 360 back to octant
                     // 0.
                     unsigned k = static_cast<unsigned>(std::floor((a < 0 ? a + 360 : a) / 45.0)) % 8;
                     // Gray code of the octant, so neighbouring octants differ in one bit: k = 2
                     // gives 3, k = 5 gives 7.
                     return k ^ (k >> 1);
                 }},
        PackCase{"OQAM_16.DAT", 4, 4, [](int i, int q) { return QamPair(i) << 2 | QamPair(q); }},
        PackCase{"OQAM_8.DAT", 5, 3, nullptr}),
    [](const auto& info) { return testsupport::NameText(info.param.file); });

} // namespace
