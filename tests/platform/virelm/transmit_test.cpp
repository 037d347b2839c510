// The simulated transmitters: the encoders against references worked out by hand or computed
// here from the codes' definitions, the transmit-chain setting, and the soft symbols of each
// chain (hard decisions of a noise-free stream decoded back here).
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CaseName.h"
#include "SimTestBoard.h"
#include "platform/virelm/ConvolutionalCode.h"
#include "platform/virelm/ProductCode.h"
#include "platform/virelm/ReedSolomon.h"
#include "platform/virelm/Scrambler.h"
#include "platform/virelm/TransmitChain.h"

using namespace simtest;
using virelm::sim::InnerCode;
using virelm::sim::Modulation;
using virelm::sim::SimBoardControl;
using virelm::sim::SimConfig;
using virelm::sim::StreamKind;
using virelm::sim::StreamSettings;
using virelm::sim::TxChain;
using virelm::sim::TxChains;

namespace {

using Bits = std::vector<std::uint8_t>;
using Bytes = std::vector<std::uint8_t>;

// Keeps only the characters '0' and '1', so the spaces in the tables below group bits without
// changing them; for example "11 10" gives {1, 1, 1, 0}.
Bits FromText(const std::string& text) {
    Bits b;
    for (char c : text)
        if (c == '0' || c == '1')
            b.push_back(static_cast<std::uint8_t>(c - '0'));
    return b;
}

// ---- K=7 code and its puncturing -------------------------------------------------------------

struct ConvCase {
    // Used unchanged as the case name, so it must hold only letters, digits and '_'.
    const char* name;
    InnerCode code;
    // Information bits as text for FromText. The encoder adds no tail: "1000000" gives 14 bits at
    // rate 1/2, and "100000" gives 8 bits at 3/4.
    const char* input;
    const char* sent; // worked out by hand: X = 1111001, Y = 1011011 is the impulse response
};

class ConvCode : public ::testing::TestWithParam<ConvCase> {};

// Compares the whole output, so its length is checked as well as its bits: a bit appended or
// dropped by the encoder fails the case.
TEST_P(ConvCode, SendsTheHandComputedBits) {
    const ConvCase& c = GetParam();
    EXPECT_EQ(virelm::sim::ConvEncode(c.code, FromText(c.input)), FromText(c.sent));
}

// For example, Dvb23 keeps X1 Y1 of step 1 and Y2 of step 2 from the impulse response: steps 1–2
// give 1 1 0, steps 3–4 give 1 1 1, steps 5–6 give 0 0 1.
INSTANTIATE_TEST_SUITE_P(Known, ConvCode,
                         ::testing::Values(
                             // Rate 1/2: pairs X Y per step; X = 1000101, Y = 1110110 for two ones.
                             ConvCase{"Half_Impulse", InnerCode::K7Half, "1000000", "11 10 11 11 00 01 11"},
                             ConvCase{"Half_TwoOnes", InnerCode::K7Half, "11000000",
                                      "11 01 01 00 11 01 10 11"},
                             // 2/3: X1 Y1 Y2 per two steps.
                             ConvCase{"Dvb23_Impulse", InnerCode::Dvb23, "100000", "110 111 001"},
                             // 3/4: X1 Y1 Y2 X3 per three steps.
                             ConvCase{"Dvb34_Impulse", InnerCode::Dvb34, "100000", "1101 1100"},
                             // 5/6: X1 Y1 Y2 X3 Y4 X5.
                             ConvCase{"Dvb56_Impulse", InnerCode::Dvb56, "10000", "110110"},
                             // 7/8: X1 Y1 Y2 Y3 Y4 X5 Y6 X7.
                             ConvCase{"Dvb78_Impulse", InnerCode::Dvb78, "1000000", "11011011"},
                             ConvCase{"Dvb78_TwoOnes", InnerCode::Dvb78, "1100000", "11110111"}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Reed-Solomon (204,188) ------------------------------------------------------------------

// GF(256) of x^8 + x^4 + x^3 + x^2 + 1, multiplication by shifts.
std::uint8_t GfMul(std::uint8_t a, std::uint8_t b) {
    // Shift-and-add product. r collects x for each set bit of b, and x doubles every step, folded
    // back by 0x11D when it reaches bit 8. For example, 0x80 · 2 = 0x100, which becomes 0x1D.
    unsigned r = 0, x = a;
    for (; b; b >>= 1) {
        if (b & 1)
            r ^= x;
        x <<= 1;
        if (x & 0x100)
            x ^= 0x11D;
    }
    return static_cast<std::uint8_t>(r);
}

// c(a^i) of the 204 bytes, first byte the highest power.
std::uint8_t Syndrome(const Bytes& cw, unsigned i) {
    // a is the element 2, so a^i is reached by i doublings from 1.
    std::uint8_t root = 1;
    for (unsigned k = 0; k < i; ++k)
        root = GfMul(root, 2);
    // Horner's rule, s = s·root + c. The first of the 204 bytes ends up multiplied by root^203.
    std::uint8_t s = 0;
    for (std::uint8_t c : cw)
        s = static_cast<std::uint8_t>(GfMul(s, root) ^ c);
    return s;
}

// The 188 information bytes come first. resize pads them with zeros, and Encode then writes the 16
// parity bytes into positions 188..203.
Bytes RsCodeword(const Bytes& info) {
    Bytes cw = info;
    cw.resize(204);
    virelm::sim::ReedSolomon204::Encode(info.data(), cw.data() + 188);
    return cw;
}

TEST(ReedSolomon204, CodewordsHaveTheSixteenRootsOfTheGenerator) {
    std::vector<std::pair<std::string, Bytes>> messages;
    messages.push_back({"all zero", Bytes(188, 0)});
    Bytes single(188, 0);
    single[187] = 1; // the codeword is the generator polynomial itself
    messages.push_back({"last byte 1", single});
    Bytes first(188, 0);
    first[0] = 0x47;
    messages.push_back({"first byte 47h", first});
    Bytes ramp(188);
    for (unsigned i = 0; i < 188; ++i)
        ramp[i] = static_cast<std::uint8_t>(i * 37 + 11);
    messages.push_back({"ramp", ramp});
    for (const auto& [name, info] : messages) {
        SCOPED_TRACE(name);
        const Bytes cw = RsCodeword(info);
        // A systematic code leaves the information bytes unchanged at the front of the codeword.
        EXPECT_TRUE(std::equal(info.begin(), info.end(), cw.begin())) << "systematic";
        for (unsigned i = 0; i < 16; ++i)
            EXPECT_EQ(Syndrome(cw, i), 0) << "root a^" << i;
    }
    // The code is linear, so an all-zero message must give all-zero parity.
    EXPECT_EQ(RsCodeword(Bytes(188, 0)), Bytes(204, 0));
    // The generator (x + a^0)...(x + a^15) is monic of degree 16: its constant term is
    // a^(0 + 1 + ... + 15) = a^120, which the single-byte message ends with.
    std::uint8_t a120 = 1;
    for (int k = 0; k < 120; ++k)
        a120 = GfMul(a120, 2);
    EXPECT_EQ(RsCodeword(single).back(), a120);
    // One changed byte leaves a non-zero syndrome.
    Bytes broken = RsCodeword(ramp);
    // At root a^0 the syndrome is the XOR of all bytes. Flipping one bit changes that XOR by 0x01,
    // so the OR below is non-zero whatever the other root gives.
    broken[100] ^= 0x01;
    EXPECT_NE(Syndrome(broken, 0) | Syndrome(broken, 1), 0);
}

// ---- Scrambler -------------------------------------------------------------------------------

TEST(MultScrambler, PrbsOfTheV35PolynomialFromTheAllOnesState) {
    // y(k) = y(k-3) ^ y(k-20) with y(-1) .. y(-20) = 1: while k < 20, y(k) = y(k-3) ^ 1, which
    // gives 000111 000111 000111 00; then y(20) = y(17) ^ y(0) = 1, y(21..23) = 0.
    virelm::sim::MultScrambler s(0xFFFFF);
    Bytes first;
    for (int b = 0; b < 3; ++b) {
        std::uint8_t v = 0;
        for (int t = 0; t < 8; ++t)
            v = static_cast<std::uint8_t>((v << 1) | (s.scramble(false) ? 1 : 0));
        first.push_back(v);
    }
    // The bits 00011100 01110001 11001000 from the trace above give 0x1C, 0x71 and 0xC8.
    EXPECT_EQ(first, (Bytes{0x1C, 0x71, 0xC8}));

    // x^20 + x^3 + 1 is primitive: the state returns after 2^20 - 1 steps, and not after any
    // proper divisor of it (3, 5, 5, 11, 31, 41 are its prime factors).
    const std::uint32_t period = (1u << 20) - 1;
    // Starts from state 1, the value that the check at the end expects again after the full
    // period.
    virelm::sim::MultScrambler g(1);
    std::vector<std::uint32_t> divisors;
    // 2^20 − 1 = 1048575 = 3·5²·11·31·41. Every proper divisor of the period divides period/p for
    // some prime p, and a state that repeats after m steps also repeats after every multiple of m.
    // So these five checks cover all proper divisors.
    for (std::uint32_t p : {3u, 5u, 11u, 31u, 41u})
        divisors.push_back(period / p);
    for (std::uint32_t k = 1; k <= period; ++k) {
        g.scramble(false);
        for (std::uint32_t d : divisors) {
            if (k == d) {
                EXPECT_NE(g.state(), 1u) << "returned after " << k;
            }
        }
    }
    EXPECT_EQ(g.state(), 1u);
}

TEST(MultScrambler, DescramblerRecoversTheDataTwentyBitsAfterAnyStart) {
    // The two sides start in different states. The descrambler's register fills with received line
    // bits, so after 20 bits it holds the same contents as the scrambler's register.
    virelm::sim::MultScrambler tx(0x5A5A5), rx(0x0F0F0);
    unsigned wrong = 0, wrongLate = 0;
    for (unsigned k = 0; k < 2000; ++k) {
        // Varied data bits, taken from bit 7 of k times a fixed multiplier.
        const bool x = ((k * 2654435761u) >> 7) & 1;
        const bool back = rx.descramble(tx.scramble(x));
        wrong += back != x;
        if (k >= 20)
            wrongLate += back != x;
    }
    EXPECT_GT(wrong, 0u) << "different states at the start";
    EXPECT_EQ(wrongLate, 0u);
}

// ---- Product code ----------------------------------------------------------------------------

// Extended Hamming check of n bits: the first n - 1 are a multiple of x^6 + x + 1 and the parity
// of all n is even.
bool HammingCodeword(const Bits& v) {
    // rem is the remainder of the first n − 1 bits, highest power first, modulo x^6 + x + 1
    // (0x43). parity runs over all n bits.
    unsigned rem = 0, parity = 0;
    for (size_t i = 0; i < v.size(); ++i) {
        parity ^= v[i];
        // The last bit is the overall parity bit. It takes part only in the parity and not in the
        // division.
        if (i + 1 == v.size())
            break;
        rem = (rem << 1) | v[i];
        if (rem & 0x40)
            rem ^= 0x43;
    }
    return rem == 0 && parity == 0;
}

TEST(ProductCode, RowsAndColumnsAreExtendedHammingCodewords) {
    using virelm::sim::ProductCode;
    for (unsigned seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        Bits info(ProductCode::kInfo), coded(ProductCode::kCoded);
        for (unsigned i = 0; i < info.size(); ++i)
            info[i] = static_cast<std::uint8_t>(((i + 1) * 2654435761u * seed >> 13) & 1);
        ProductCode::Encode(info.data(), coded.data());
        // The coded block is 46 rows of 64 bits, row by row.
        for (unsigned r = 0; r < 46; ++r) {
            Bits row(coded.begin() + r * 64, coded.begin() + (r + 1) * 64);
            ASSERT_TRUE(HammingCodeword(row)) << "row " << r;
        }
        for (unsigned c = 0; c < 64; ++c) {
            Bits col;
            for (unsigned r = 0; r < 46; ++r)
                col.push_back(coded[r * 64 + c]);
            ASSERT_TRUE(HammingCodeword(col)) << "column " << c;
        }
        for (unsigned i = 0; i < info.size(); ++i)
            ASSERT_EQ(coded[(i / 57) * 64 + i % 57], info[i]) << "information bit " << i;
    }
    // A single changed bit is caught by its row.
    Bits one(64, 0);
    // A single 1 at position 5 leaves a remainder of x^(62−5) mod x^6 + x + 1, and its parity is
    // odd.
    one[5] = 1;
    EXPECT_FALSE(HammingCodeword(one));
}

// ---- The transmit-chain setting --------------------------------------------------------------

TEST(TxChainSetting, ParsesTheChannelsAndKeepsTheRestAtRateHalf) {
    TxChains c;
    // Channels are counted from 1 in the text and stored from index 0. The TxChain fields are the
    // inner code, Reed-Solomon and scrambler.
    ASSERT_TRUE(virelm::sim::ParseTxChains("1:dvb-3/4;2:none;3:tpc+rs+scr", c));
    EXPECT_EQ(c[0], (TxChain{InnerCode::Dvb34, false, false}));
    EXPECT_EQ(c[1], (TxChain{InnerCode::None, false, false}));
    EXPECT_EQ(c[2], (TxChain{InnerCode::Tpc, true, true}));
    // Entries not named in the text keep their default.
    for (unsigned ch = 3; ch < 16; ++ch)
        EXPECT_EQ(c[ch], TxChain{}) << ch;
    // Blanks around numbers and separators, a trailing ';' and the order "scr+rs" are accepted.
    // TxChainText writes the order "rs+scr".
    ASSERT_TRUE(virelm::sim::ParseTxChains(" 16 : k7-1/2+scr+rs ; 9:dvb-7/8 ;", c));
    EXPECT_EQ(c[15], (TxChain{InnerCode::K7Half, true, true}));
    EXPECT_EQ(c[8], (TxChain{InnerCode::Dvb78, false, false}));
    EXPECT_EQ(virelm::sim::TxChainText(c[15]), "k7-1/2+rs+scr");

    const TxChains before = c;
    // Each bad text, including one whose first entry is valid, must leave c exactly as it was. So
    // nothing is stored before the whole text has parsed.
    for (const char* bad :
         {"17:none", "0:none", "1:k7", "1:none+rs+rs", "1 none", "1:tpc+fec", "x:none", "1:dvb-3/4;2:nope"}) {
        EXPECT_FALSE(virelm::sim::ParseTxChains(bad, c)) << bad;
        EXPECT_EQ(c, before) << bad;
    }
}

// Sets an environment variable for the life of the object.
class EnvVar {
  public:
    // Records the earlier value, if any, so the destructor can restore it or remove the variable.
    EnvVar(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name))
            old_ = old;
        ::setenv(name, value, 1);
    }
    ~EnvVar() {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }

  private:
    // Points at the caller's string, which must outlive this object.
    const char* name_;
    std::optional<std::string> old_;
};

TEST(TxChainSetting, ComesFromTheEnvironment) {
    {
        EnvVar tx("VIRELM_TX", "2:tpc+rs;5:none");
        const SimConfig c = SimConfig::FromEnvironment();
        // "2:" lands at index 1 and "5:" at index 4.
        EXPECT_EQ(c.tx[1], (TxChain{InnerCode::Tpc, true, false}));
        EXPECT_EQ(c.tx[4], (TxChain{InnerCode::None, false, false}));
        EXPECT_EQ(c.tx[0], TxChain{});
    }
    {
        EnvVar tx("VIRELM_TX", "2:turbo");
        // One bad entry discards the whole value, so the entry "2:" is not applied either.
        EXPECT_EQ(SimConfig::FromEnvironment().tx, TxChains{}) << "a malformed value keeps the default";
    }
    {
        EnvVar heat("VIRELM_OVERHEAT", "RS");
        const SimConfig c = SimConfig::FromEnvironment();
        // The value "RS" sets only the Reed-Solomon flag.
        EXPECT_FALSE(c.decOverheat);
        EXPECT_TRUE(c.rsOverheat);
    }
}

// ---- What the soft symbols carry -------------------------------------------------------------

// Noise-free soft symbols of channel `ch` with a chain, as hard-decision bits in sending order.
Bits SentBits(const TxChain& tx, Modulation m, std::size_t symbols, unsigned ch = 2) {
    // An SNR of 80 dB makes the hard decisions error-free in practice.
    StreamSettings s;
    s.kind = StreamKind::DemodSoft;
    s.channel = ch;
    s.modulation = m;
    s.clockHz = 1e6;
    s.snrDb = 80;
    s.seed = 7;
    s.tx = tx;
    // Block 0 of two bytes per symbol, so the stream is read from its first symbol.
    const Bytes rec = SimBoardControl::ExpectedBlock(s, 0, static_cast<std::uint32_t>(2 * symbols));
    Bits bits;
    for (std::size_t k = 0; k < symbols; ++k) {
        // The sign bit decides each hard bit: set gives 0, clear gives 1. The odd byte of a pair
        // carries the first bit. For BPSK only that byte is used.
        const int a = (rec[2 * k + 1] & 0x80) ? 0 : 1, b = (rec[2 * k] & 0x80) ? 0 : 1;
        bits.push_back(static_cast<std::uint8_t>(a));
        if (m != Modulation::Bpsk)
            bits.push_back(static_cast<std::uint8_t>(b));
    }
    return bits;
}

// The channel's random data bits, the payload of every chain: the source data of a chain
// without scrambler, first bit of each byte the most significant.
Bits Payload(std::size_t n, unsigned ch = 2) {
    // A chain with no scrambler sends its source data unchanged, so that source data is the
    // payload.
    StreamSettings s;
    s.channel = ch;
    s.seed = 7;
    s.tx = {InnerCode::None, false, false};
    // (n + 7) / 8 rounds up to whole bytes. For example, n = 9 reads 2 bytes.
    const Bytes data = SimBoardControl::SourceData(s, 0, static_cast<std::uint32_t>((n + 7) / 8));
    Bits u;
    for (std::size_t k = 0; k < n; ++k)
        u.push_back(static_cast<std::uint8_t>((data[k / 8] >> (7 - k % 8)) & 1));
    return u;
}

struct ConvChain {
    InnerCode code;
    Modulation modulation;
};

class ConvChainSymbols : public ::testing::TestWithParam<ConvChain> {};

TEST_P(ConvChainSymbols, AreThePunctureCodeOfThePayload) {
    const ConvChain& c = GetParam();
    // 8192 symbols give 16384 bits for QPSK and 8192 bits for BPSK.
    const Bits sent = SentBits({c.code, false, false}, c.modulation, 8192);
    // Every code here has a rate of at most 1, so sent.size() payload bits encode to at least as
    // many bits. Only the prefix is compared.
    Bits expected = virelm::sim::ConvEncode(c.code, Payload(sent.size()));
    ASSERT_GE(expected.size(), sent.size());
    expected.resize(sent.size());
    EXPECT_EQ(sent, expected);
}

INSTANTIATE_TEST_SUITE_P(Chains, ConvChainSymbols,
                         ::testing::Values(ConvChain{InnerCode::K7Half, Modulation::Qpsk},
                                           ConvChain{InnerCode::K7Half, Modulation::Bpsk},
                                           ConvChain{InnerCode::Dvb23, Modulation::Qpsk},
                                           ConvChain{InnerCode::Dvb34, Modulation::Qpsk},
                                           ConvChain{InnerCode::Dvb56, Modulation::Qpsk},
                                           ConvChain{InnerCode::Dvb78, Modulation::Qpsk},
                                           ConvChain{InnerCode::Dvb34, Modulation::Bpsk}),
                         [](const auto& info) {
                             // The other chain fields keep their defaults. Only the code and the
                             // modulation name the case.
                             return testsupport::NameText(virelm::sim::TxChainText({info.param.code})) +
                                    (info.param.modulation == Modulation::Bpsk ? "_Bpsk" : "_Qpsk");
                         });

TEST(ChainSymbols, UncodedDataIsThePayload) {
    // 4096 QPSK symbols carry 8192 bits. The same holds with the scrambler, which leaves the line
    // bits unchanged.
    EXPECT_EQ(SentBits({InnerCode::None, false, false}, Modulation::Qpsk, 4096), Payload(8192));
    EXPECT_EQ(SentBits({InnerCode::None, false, true}, Modulation::Qpsk, 4096), Payload(8192))
        << "the scrambler's line bits are the random payload";
}

TEST(ChainSymbols, ReedSolomonPacketsBehindTheInterleaver) {
    // Uncoded, so the line bits are the interleaved Reed-Solomon bytes.
    const Bits sent = SentBits({InnerCode::None, true, false}, Modulation::Qpsk, 4 * 204 * 40);
    Bytes line;
    for (std::size_t k = 0; k + 8 <= sent.size(); k += 8) {
        std::uint8_t v = 0;
        for (int t = 0; t < 8; ++t)
            v = static_cast<std::uint8_t>((v << 1) | sent[k + t]);
        line.push_back(v);
    }
    const Bits payload = Payload(8 * 188 * 30);
    // Byte i of the codeword sequence leaves branch i mod 12 with a delay of 204 (i mod 12).
    for (unsigned j = 0; j < 25; ++j) {
        Bytes cw;
        for (unsigned o = 0; o < 204; ++o) {
            const std::size_t i = 204 * j + o;
            // For example, byte i = 13 is on branch 1 and appears 204 bytes later, at line[217].
            cw.push_back(line[i + (i % 12) * 204]);
        }
        // All 16 roots vanish, so every packet taken out of the interleaver is a whole codeword.
        for (unsigned s = 0; s < 16; ++s)
            ASSERT_EQ(Syndrome(cw, s), 0) << "packet " << j << " root " << s;
        // Packet j carries payload bytes 188j .. 188j + 187.
        for (unsigned o = 0; o < 188; ++o) {
            std::uint8_t v = 0;
            for (int t = 0; t < 8; ++t)
                v = static_cast<std::uint8_t>((v << 1) | payload[8 * (188 * j + o) + t]);
            ASSERT_EQ(cw[o], v) << "packet " << j << " byte " << o;
        }
    }
    EXPECT_EQ(line[1], 0) << "branch 1 starts with its empty cells";
}

TEST(ChainSymbols, ProductCodeFramesBehindTheUniqueWord) {
    using virelm::sim::ProductCode;
    // A frame is a 20-bit unique word followed by 46 × 64 = 2944 coded bits, 2964 in all. 4456
    // QPSK symbols, or 8912 bits, cover three frames.
    const Bits sent = SentBits({InnerCode::Tpc, false, false}, Modulation::Qpsk, 3 * 2964 / 2 + 10);
    const Bits uw = FromText("1111 0101 0000 1011 1000");
    const Bits payload = Payload(3 * 2223);
    for (unsigned f = 0; f < 3; ++f) {
        SCOPED_TRACE(f);
        const auto frame = sent.begin() + f * 2964;
        EXPECT_EQ(Bits(frame, frame + 20), uw);
        for (unsigned r = 0; r < 46; ++r)
            ASSERT_TRUE(HammingCodeword(Bits(frame + 20 + 64 * r, frame + 20 + 64 * (r + 1)))) << "row " << r;
        for (unsigned i = 0; i < 2223; ++i)
            ASSERT_EQ(frame[20 + (i / 57) * 64 + i % 57], payload[2223 * f + i]) << "bit " << i;
    }
}

TEST(ChainSymbols, SourceIsThePayloadDescrambled) {
    // Scrambling the source from the zero state gives the payload back (computed here).
    StreamSettings s;
    s.channel = 2;
    s.seed = 7;
    s.tx = {InnerCode::Tpc, true, true};
    const Bytes source = SimBoardControl::SourceData(s, 0, 512);
    const Bits payload = Payload(512 * 8);
    std::vector<int> y;
    for (std::size_t k = 0; k < payload.size(); ++k) {
        const int x = (source[k / 8] >> (7 - k % 8)) & 1;
        // The scrambler here is y(k) = x(k) ^ y(k−3) ^ y(k−20), with zero before k = 0.
        const int v = x ^ (k >= 3 ? y[k - 3] : 0) ^ (k >= 20 ? y[k - 20] : 0);
        y.push_back(v);
        ASSERT_EQ(v, payload[k]) << "bit " << k;
    }
    // Without the scrambler the source is the payload; a later start continues the same data.
    s.tx.scr = false;
    const Bytes plain = SimBoardControl::SourceData(s, 0, 64);
    // Starting 32 bytes in gives the same bytes as positions 32..63 of the start at 0.
    const Bytes later = SimBoardControl::SourceData(s, 32, 32);
    EXPECT_TRUE(std::equal(later.begin(), later.end(), plain.begin() + 32));
    for (std::size_t k = 0; k < 64 * 8; ++k)
        ASSERT_EQ((plain[k / 8] >> (7 - k % 8)) & 1, payload[k]) << "bit " << k;
}

TEST(ChainSymbols, ABlockContinuesWhereThePreviousEnded) {
    for (const TxChain& tx : {TxChain{InnerCode::Dvb78, true, true}, TxChain{InnerCode::Tpc, true, false},
                              TxChain{InnerCode::Dvb23, false, false}}) {
        SCOPED_TRACE(virelm::sim::TxChainText(tx));
        StreamSettings s;
        s.kind = StreamKind::DemodSoft;
        s.channel = 1;
        s.clockHz = 1e6;
        s.tx = tx;
        // One 18000-byte block from 0 must equal three consecutive 6000-byte blocks. For example,
        // block 2 is bytes 12000..17999, so encoder, interleaver and frame position carry over
        // between blocks.
        const Bytes whole = SimBoardControl::ExpectedBlock(s, 0, 3 * 6000);
        for (std::uint64_t b = 0; b < 3; ++b) {
            const Bytes part = SimBoardControl::ExpectedBlock(s, b, 6000);
            ASSERT_TRUE(std::equal(part.begin(), part.end(), whole.begin() + b * 6000)) << "block " << b;
        }
    }
}

TEST(ChainSymbols, TheBoardTakesTheChannelsChains) {
    SimConfig c = SimConfig::Defaults();
    ASSERT_TRUE(virelm::sim::ParseTxChains("2:tpc+rs+scr", c.tx));
    // The board's state is process-wide, so it starts from this configuration.
    SimBoardControl::Reset(c);
    SimBoardControl::SetManualStepping(true);
    ImageFolder images;
    BringUp(0, images);
    ProgramChannel(0, 1, 1000000, 1000, 1);
    ProgramChannel(0, 2, 1000000, 1000, 1);
    Write(0, 0x170 + 1, OutputWord(7, true, 2));
    Write(0, 0x170 + 2, OutputWord(7, true, 2));
    // The entry "2:" reaches index 1. Index 2 keeps the default chain.
    EXPECT_EQ(SimBoardControl::Settings(0, 1).tx, (TxChain{InnerCode::Tpc, true, true}));
    EXPECT_EQ(SimBoardControl::Settings(0, 2).tx, TxChain{});
    Write(0, 0x160, IqWord(true, false, 1, 0));
    // After the write at 0x160, index 16 carries the same chain as index 1.
    EXPECT_EQ(SimBoardControl::Settings(0, 16).tx, (TxChain{InnerCode::Tpc, true, true}));
    // Restores the defaults so that later tests in this process do not inherit the TPC chain.
    SimBoardControl::Reset(SimConfig::Defaults());
}

} // namespace
