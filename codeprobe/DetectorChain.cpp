/*
 * Turns the detectors' integer results into the report text for one recording. QPSK and OQPSK try
 * the syndrome steps of kQpskSteps in order and then the block detector. BPSK tries its three
 * steps and then its block detector. 8PSK tries trellis, block and then LDPC, and 16QAM tries two
 * maps. The first nonzero result ends the chain, even when it has no text. The block and LDPC
 * results carry a code in the low byte and a height in the bits above.
 */
#include "DetectorChain.h"

#include <string_view>

namespace {

constexpr const char* kNotFound = "\nПУ код не определен\n";

// A QPSK/OQPSK step: its detector and its texts for m = 1, 3, 5, 7 (nullptr: nothing).
struct TQpskStep {
    int32_t (*Run)(const TDetectorSet& d, const uint8_t* A, const uint8_t* B, int32_t type, std::size_t N);
    const char* Text[4];
};

// Typed and Pair bring the two detector signatures to one Run pointer, Pair dropping the type, so
// the step table can stay constexpr.
template <TDetectorSet::TTyped TDetectorSet::*detector>
int32_t Typed(const TDetectorSet& d, const uint8_t* A, const uint8_t* B, int32_t type, std::size_t N) {
    return (d.*detector)(A, B, type, N);
}

template <TDetectorSet::TPair TDetectorSet::*detector>
int32_t Pair(const TDetectorSet& d, const uint8_t* A, const uint8_t* B, int32_t, std::size_t N) {
    return (d.*detector)(A, B, N);
}

// The order of the table is the order of trial, so an earlier step that fires hides every later
// one.
constexpr TQpskStep kQpskSteps[] = {
    {Typed<&TDetectorSet::Nsc12>,
     {"НСК 1/2\nAB \n", "НСК 1/2\nBA \n", "НСК 1/2\nAB инверсия\n", "НСК 1/2\nBA инверсия\n"}},
    {Typed<&TDetectorSet::Nsc34>,
     {"НСК 3/4\n \n", "НСК 3/4\n \n", "НСК 3/4\n инверсия\n", "НСК 3/4\n инверсия\n"}},
    {Pair<&TDetectorSet::Nsc56>,
     {"НСК 5/6\n \n", "НСК 5/6\n \n", "НСК 5/6\n инверсия\n", "НСК 5/6\n инверсия\n"}},
    {Typed<&TDetectorSet::Nsc78>,
     {"НСК 7/8\nAB \n", "НСК 7/8\nBA \n", "НСК 7/8\nAB инверсия\n", "НСК 7/8\nBA инверсия\n"}},
    {Pair<&TDetectorSet::Nsc23>,
     {"НСК 2/3\n \n", "НСК 2/3\n \n", "НСК 2/3\n инверсия\n", "НСК 2/3\n инверсия\n"}},
    {Pair<&TDetectorSet::Nsc34Dvb>, {"НСК 3/4 DVB\n \n", "НСК 3/4 DVB\n \n", nullptr, nullptr}},
    {Pair<&TDetectorSet::Nsc23Dvb>, {"НСК 2/3 DVB\nAB \n", "НСК 2/3 DVB\nBA \n", nullptr, nullptr}},
    {Pair<&TDetectorSet::Nsc56Dvb>, {"НСК 5/6 DVB\n \n", "НСК 5/6 DVB\n \n", nullptr, nullptr}},
    {Pair<&TDetectorSet::Nsc78Dvb>, {"НСК 7/8 DVB\nAB \n", "НСК 7/8 DVB\nBA \n", nullptr, nullptr}},
    {Typed<&TDetectorSet::Ssc12>,
     {"ССК 1/2 \nAB \n", "ССК 1/2 \nBA \n", "ССК 1/2 \nAB инверсия\n", "ССК 1/2 \nBA инверсия\n"}},
    {Typed<&TDetectorSet::Ssc34>,
     {"ССК 3/4 \nAB \n", "ССК 3/4 \nBA \n", "ССК 3/4 \nAB инверсия\n", "ССК 3/4 \nBA инверсия\n"}},
    {Typed<&TDetectorSet::Ssc78>,
     {"ССК 7/8 \n \n", "ССК 7/8 \n \n", "ССК 7/8 \n инверсия\n", "ССК 7/8 \n инверсия\n"}},
    {Typed<&TDetectorSet::Ssc34A>,
     {"ССК 34A \nAB \n", "ССК 34A \nBA \n", "ССК 34A \nAB инверсия\n", "ССК 34A \nBA инверсия\n"}},
    {Typed<&TDetectorSet::Ssc78A>,
     {"ССК 7/8A \n \n", "ССК 7/8A \n \n", "ССК 7/8A \n инверсия\n", "ССК 7/8A \n инверсия\n"}},
    {Typed<&TDetectorSet::Nsc12K8>,
     {"НСК 1/2 K=8\n \n", "НСК 1/2 K=8\n \n", "НСК 1/2 K=8\n инверсия\n", "НСК 1/2 K=8\n инверсия\n"}},
};

// BPSK steps 1 to 3: texts for r = 1 and r = 3.
struct TBpskStep {
    TDetectorSet::TTyped TDetectorSet::*Detector;
    const char* Text1;
    const char* Text3;
};

constexpr TBpskStep kBpskSteps[] = {
    {&TDetectorSet::Nsc12Bpsk, "НСК 1/2 \nAB \n", "НСК 1/2 \nBA \n"},
    {&TDetectorSet::Ssc12Bpsk, "ССК 1/2 \nAB \n", "ССК 1/2 \nBA \n"},
    {&TDetectorSet::Nsc12K8Bpsk, "НСК 1/2 K=8\nAB \n", "НСК 1/2 K=8\nBA \n"},
};

// Which chain a code line is written for: the 8PSK and 16QAM chains have no
// line for code 30, and the 8PSK chain names code 40 "Gray".
enum class TCodeLines { Common, Psk8, Qam16 };

// The 8PSK and 16QAM chains get nullptr for code 30, and a code not listed also gives nullptr,
// which WithN turns into an empty line.
const char* CodeLineFormat(int32_t code, TCodeLines lines) {
    switch (code) {
    case 1:
        return "TPC (64,57)x(64,57) | (32,26)x(32,26)x(4,3)\n";
    case 2:
        return "TPC (64,57)x(46,39)\n";
    case 3:
        return "TPC (15,10)x(16,11)x(16,11)\n";
    case 4:
        return "TPC (54,47)x(54,47)\n";
    case 6:
        return "TPC (128,120)x(128,120)\n";
    case 7:
        return "TPC (64,63)x(63,61)\n";
    case 8:
        return "TPC (58,51)x(56,48)\n";
    case 9:
        return "TPC (64,57)x(15,13)\n";
    case 10:
        return "TPC (16,15)x(16,15)x14\n";
    case 11:
        return "TPC (28,22)x(32,26)x(4,3)x7\n";
    case 12:
        return "TPC (28,22)x(32,26)x(4,3)x7 ADD\n";
    case 13:
        return "TPC (64,57)x(64,57)-33\n";
    case 14:
        return "TPC (64,57)x(64,63)\n";
    case 15:
        return "TPC (56,55)x(22x21)\n";
    case 20:
        return "TPC (64,57)x(64,57) X %d\n";
    case 22:
        return "TPC (28,26)x(32,26)x(4,3) X %d\n";
    case 23:
        return "TPC (28,26)x(32,26)x(4,3) X %d ADD\n";
    case 30:
        return lines == TCodeLines::Common ? "TPC (32,26)x(32,21) X %d\n" : nullptr;
    case 40:
        return lines == TCodeLines::Psk8 ? "LDPC период %d Gray\n" : "LDPC период %d\n";
    default:
        return nullptr;
    }
}

// The format with its "%d" (if any) replaced by n.
std::string WithN(const char* format, int32_t n) {
    // Only the first "%d" is replaced: code 20 with n = 4 gives "TPC (64,57)x(64,57) X 4\n".
    if (format == nullptr)
        return {};
    std::string text = format;
    if (const auto at = text.find("%d"); at != std::string::npos)
        text.replace(at, 2, std::to_string(n));
    return text;
}

// The line of h of the 8PSK and 16QAM frame results.
const char* HeightLine(int32_t h) {
    // Heights other than 0 and 2 add nothing.
    if (h == 0)
        return "\n";
    if (h == 2)
        return "инверсия\n";
    return "";
}

std::string RunQpskChain(const uint8_t* A, const uint8_t* B, std::size_t N, int32_t type, int32_t SIZE,
                         const TDetectorSet& d) {
    const int32_t mask = type == 0 ? 3 : 7;
    for (const TQpskStep& step : kQpskSteps) {
        const int32_t r = step.Run(d, A, B, type, N);
        if (r == 0)
            continue;
        // The result's bit 2 is flipped and masked. For QPSK, r = 1 or 5 gives m = 1 (Text[0]) and
        // r = 3 or 7 gives m = 3 (Text[1]). For OQPSK, r = 1 gives m = 5 (Text[2]), r = 3 gives 7
        // (Text[3]), r = 5 gives 1 and r = 7 gives 3.
        const int32_t m = (r ^ 4) & mask;
        const char* text = (m & 1) ? step.Text[m >> 1] : nullptr;
        // An even r, or a step without text for that m, as the DVB steps for m = 5 and 7, ends the
        // chain with an empty string.
        return text != nullptr ? text : "";
    }
    int32_t n = 0;
    const int32_t r = d.BlockQpsk(A, B, type, SIZE, &n, N);
    if (r == 0)
        return kNotFound;
    const int32_t code = r & 255;
    const int32_t h = r >> 8;
    static constexpr const char* kStreamLines[] = {"AB\n", "BA\n", "AB инверсия\n", "BA инверсия\n"};
    // The height picks the stream line. h = 3 gives AB and h = 2 gives BA. For OQPSK, h = 1 and 0
    // give the inverted lines, while QPSK keeps only bit 0, so h = 1 gives AB.
    const int32_t g = (h ^ 3) & (type == 0 ? 1 : 3);
    return WithN(CodeLineFormat(code, TCodeLines::Common), n) + kStreamLines[g];
}

std::string RunBpskChain(const uint8_t* A, const uint8_t* B, std::size_t N, int32_t type, int32_t SIZE,
                         const TDetectorSet& d) {
    for (const TBpskStep& step : kBpskSteps) {
        const int32_t r = (d.*step.Detector)(A, B, type, N);
        if (r == 0)
            continue;
        // A nonzero result other than 1 or 3 still stops the chain, with empty text.
        return r == 1 ? step.Text1 : r == 3 ? step.Text3 : "";
    }
    int32_t n = 0;
    const int32_t r = d.BlockBpsk(A, SIZE, &n, N);
    if (r == 0)
        return kNotFound;
    // The BPSK block result is the code itself, with no height byte.
    return WithN(CodeLineFormat(r, TCodeLines::Common), n);
}

std::string Run8pskChain(const uint8_t* A, const uint8_t* B, std::size_t N, int32_t SIZE,
                         const TDetectorSet& d) {
    if (const int32_t r = d.Trellis23(A, B, N); r != 0)
        return r == 1 ? "Trellis 2/3 \nAB/BA инверсия\n" : r == 5 ? "Trellis 2/3 \nAB/BA\n" : "";
    int32_t n = 0;
    if (const int32_t r = d.Block8psk(A, B, SIZE, &n, N); r != 0)
        return WithN(CodeLineFormat(r & 255, TCodeLines::Psk8), n) + HeightLine(r >> 8);
    if (const int32_t r = d.Ldpc8pskConventional(A, B, SIZE, &n, N); r != 0) {
        // Of the LDPC results, only code 40 has a line; any other code reports just its height
        // line.
        const char* format = (r & 255) == 40 ? "LDPC период %d conventional Gray\n" : nullptr;
        return WithN(format, n) + HeightLine(r >> 8);
    }
    return kNotFound;
}

std::string Run16qamChain(const uint8_t* A, const uint8_t* B, std::size_t N, int32_t SIZE,
                          const TDetectorSet& d) {
    struct TMapStep {
        TDetectorSet::TFrame TDetectorSet::*Detector;
        const char* Name;
    };
    static constexpr TMapStep kSteps[] = {
        {&TDetectorSet::Block16qamEn300744, "EN 300 744\n"},
        {&TDetectorSet::Block16qamAha, "COMTECH AHA\n"},
    };
    int32_t n = 0;
    // The EN 300 744 map is tried before the AHA one, and the map's name follows the code and
    // height lines.
    for (const TMapStep& step : kSteps) {
        const int32_t r = (d.*step.Detector)(A, B, SIZE, &n, N);
        if (r != 0)
            return WithN(CodeLineFormat(r & 255, TCodeLines::Qam16), n) + HeightLine(r >> 8) + step.Name;
    }
    return kNotFound;
}

} // namespace

std::string RunDetectorChain(const uint8_t* A, const uint8_t* B, std::size_t N, int32_t type, int32_t SIZE,
                             const TDetectorSet& detectors) {
    switch (type) {
    case 0:
    case 1:
        return RunQpskChain(A, B, N, type, SIZE, detectors);
    case 2:
        return RunBpskChain(A, B, N, type, SIZE, detectors);
    case 3:
        return Run8pskChain(A, B, N, SIZE, detectors);
    case 4:
        return Run16qamChain(A, B, N, SIZE, detectors);
    // CodeprobeMain admits only types 0..4, so this branch gives an empty report only to other
    // callers.
    default:
        return {};
    }
}
