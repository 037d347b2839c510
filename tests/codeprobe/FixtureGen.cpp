/*
 * Generates test recordings. Random bits go through the convolutional, systematic or punctured
 * encoders to form A/B arm pairs, which Skip or Serialise can reshape. The modulators then map
 * those arms onto interleaved signed 8-bit sample pairs, applying rotation, I/Q swap, OQPSK offset
 * and seeded Gaussian noise. WriteFile and ReadFile move raw bytes to and from disk.
 */
#include "FixtureGen.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

namespace fixture {

// Parity tap delays: Ssc12 uses kDelaysSys36, PuncturedSystematic uses kDelaysSys63 for 3/4 and
// kDelaysSys89 for 7/8.
const std::vector<unsigned> kDelaysSys36 = {0,  1,  2,  5,  6,  9,  12, 13, 17, 18,
                                            19, 22, 24, 26, 28, 29, 32, 34, 35};
const std::vector<unsigned> kDelaysSys63 = {0,  1,  2,  4,  5,  6,  7,  9,  10, 11, 12, 14, 18,
                                            22, 24, 25, 27, 28, 29, 32, 33, 34, 35, 39, 41, 45,
                                            46, 47, 48, 49, 50, 52, 54, 55, 56, 57, 62};
const std::vector<unsigned> kDelaysSys89 = {0,  1,  2,  3,  4,  5,  6,  7,  9,  10, 13, 14, 17, 18,
                                            19, 21, 22, 26, 27, 28, 29, 30, 31, 32, 33, 34, 42, 43,
                                            44, 46, 53, 54, 56, 58, 59, 60, 61, 62, 63, 64, 67, 68,
                                            70, 71, 73, 74, 75, 76, 77, 79, 83, 85, 86, 87, 88};

// Each bit is the top bit of one mt19937 output, so the same seed always yields the same stream.
TBits RandomBits(std::size_t n, uint32_t seed) {
    std::mt19937 rng(seed);
    TBits bits(n);
    for (auto& b : bits)
        b = static_cast<uint8_t>(rng() >> 31);
    return bits;
}

// Generator bit K-1-d taps u[t-d], so the generator's most significant bit weights the current
// input; while t < K-1 the missing earlier bits count as zero. Both arms have u.size() entries.
TBitPair ConvolutionalEncode(std::span<const uint8_t> u, unsigned K, unsigned g1Octal, unsigned g2Octal) {
    // An octal literal written as decimal digits, e.g. 171 -> 0b1111001.
    auto fromOctal = [](unsigned digits) {
        // Example: 133 gives 3·1 + 3·8 + 1·64 = 91.
        unsigned value = 0;
        for (unsigned scale = 1; digits != 0; digits /= 10, scale *= 8)
            value += (digits % 10) * scale;
        return value;
    };
    const unsigned g[2] = {fromOctal(g1Octal), fromOctal(g2Octal)};
    TBitPair out;
    out.First.resize(u.size());
    out.Second.resize(u.size());
    for (std::size_t t = 0; t < u.size(); ++t) {
        unsigned sum[2] = {0, 0};
        for (unsigned d = 0; d < K && d <= t; ++d) {
            for (int j = 0; j < 2; ++j)
                sum[j] ^= ((g[j] >> (K - 1 - d)) & 1u) & u[t - d];
        }
        out.First[t] = static_cast<uint8_t>(sum[0]);
        out.Second[t] = static_cast<uint8_t>(sum[1]);
    }
    return out;
}

// p[t] is the XOR of u[t-d] over every delay d ≤ t; delay 0 includes the current bit.
TBits SystematicParity(std::span<const uint8_t> u, std::span<const unsigned> delays) {
    TBits p(u.size());
    for (std::size_t t = 0; t < u.size(); ++t) {
        unsigned sum = 0;
        for (const unsigned d : delays) {
            if (d <= t)
                sum ^= u[t - d];
        }
        p[t] = static_cast<uint8_t>(sum);
    }
    return p;
}

// Groups of 3 info bits fill 2 symbols (3/4) and groups of 7 fill 4 symbols (7/8); leftover bits
// that do not fill a group are dropped. Example for 3/4 group 0: symbol 0 is (u0, u1) and symbol 1
// is u2 with p2, parity on A unless the A layout moves it to B. Only the last bit's parity is
// sent.
TBitPair PuncturedSystematic(std::span<const uint8_t> u, TPuncture layout) {
    const bool rate78 = layout == TPuncture::Ssc78 || layout == TPuncture::Ssc78A;
    const bool parityOnB = layout == TPuncture::Ssc34A || layout == TPuncture::Ssc78A;
    const std::size_t infoPerGroup = rate78 ? 7 : 3;
    const std::size_t symbolsPerGroup = rate78 ? 4 : 2;
    const TBits parity = SystematicParity(u, rate78 ? kDelaysSys89 : kDelaysSys63);
    const std::size_t groups = u.size() / infoPerGroup;
    TBitPair arms;
    arms.First.resize(groups * symbolsPerGroup);
    arms.Second.resize(groups * symbolsPerGroup);
    for (std::size_t g = 0; g < groups; ++g) {
        const std::size_t j = g * symbolsPerGroup;
        const std::size_t i = g * infoPerGroup;
        // The first symbols of a group carry info on both arms: A then B.
        for (std::size_t k = 0; k + 1 < symbolsPerGroup; ++k) {
            arms.First[j + k] = u[i + 2 * k];
            arms.Second[j + k] = u[i + 2 * k + 1];
        }
        // The last symbol: the last info bit and its parity.
        const std::size_t last = j + symbolsPerGroup - 1;
        const uint8_t info = u[i + infoPerGroup - 1];
        const uint8_t check = parity[i + infoPerGroup - 1];
        arms.First[last] = parityOnB ? info : check;
        arms.Second[last] = parityOnB ? check : info;
    }
    return arms;
}

namespace {

// Quantises a soft value to a signed 8-bit sample.
uint8_t Sample(double v) {
    // Rounds, clamps to [-128, 127] and stores the two's-complement byte; e.g. -3.6 becomes -4,
    // i.e. 0xFC.
    const double r = std::clamp(std::nearbyint(v), -128.0, 127.0);
    return static_cast<uint8_t>(static_cast<int8_t>(r));
}

double Level(uint8_t bit, double amplitude) {
    return bit ? amplitude : -amplitude;
}

} // namespace

// Needs symbols + 1 entries per arm because offset sampling reaches tau = 2k + 3, which reads
// index k + 1.
std::vector<uint8_t> ModulateQpsk(const TBitPair& arms, bool offset, const TChannel& channel,
                                  std::size_t symbols) {
    if (arms.First.size() < symbols + 1 || arms.Second.size() < symbols + 1)
        throw std::invalid_argument("arms shorter than the recording");
    const double amp = channel.Amplitude;
    // Transmitted arms at time tau in half symbols: an arm holds symbol k on
    // [2k, 2k+2), the late arm of OQPSK on [2k+1, 2k+3).
    const bool lateI = offset && channel.DelayI;
    const bool lateQ = offset && !channel.DelayI;
    auto txI = [&](std::size_t tau) { return Level(arms.First[lateI ? (tau - 1) / 2 : tau / 2], amp); };
    auto txQ = [&](std::size_t tau) { return Level(arms.Second[lateQ ? (tau - 1) / 2 : tau / 2], amp); };
    // Receiver arms after the rotation (I, Q) -> (-Q, I) per quarter turn and the swap.
    const int turns = ((channel.QuarterTurns % 4) + 4) % 4;
    auto rx = [&](std::size_t tau, bool wantI) {
        double i = txI(tau);
        double q = txQ(tau);
        for (int t = 0; t < turns; ++t) {
            const double ni = -q;
            q = i;
            i = ni;
        }
        if (channel.SwapIQ)
            std::swap(i, q);
        return wantI ? i : q;
    };
    // The receiver's I arm carries the transmitted I arm when the turns are even
    // and the arms are not swapped, or the turns odd and the arms swapped.
    const bool iFromI = (turns % 2 == 0) != channel.SwapIQ;
    std::mt19937 rng(channel.NoiseSeed);
    // A zero sigma still needs a valid distribution parameter; noisy skips the draw in that case.
    std::normal_distribution<double> noise(0.0, channel.NoiseSigma > 0 ? channel.NoiseSigma : 1.0);
    auto noisy = [&](double v) { return channel.NoiseSigma > 0 ? v + noise(rng) : v; };
    std::vector<uint8_t> rec(2 * symbols);
    for (std::size_t k = 0; k < symbols; ++k) {
        double a;
        double b;
        if (offset) {
            const bool late = iFromI ? lateI : lateQ;
            // B is sampled half a symbol later, at tau + 1, so an OQPSK pair always spans both
            // arms' symbol k.
            const std::size_t tau = late ? 2 * k + 2 : 2 * k + 1; // middle of the receiver's I symbol
            a = rx(tau, true);
            b = rx(tau + 1, false);
        } else {
            a = rx(2 * k + 1, true);
            b = rx(2 * k + 1, false);
        }
        // Each pair stores the receiver's Q (B) first and its I (A) second.
        rec[2 * k] = Sample(noisy(b));
        rec[2 * k + 1] = Sample(noisy(a));
    }
    return rec;
}

// Accepts only 0 or 180 degrees without a swap; each symbol writes a noise-only Q byte, then the
// bit's level as I, in the same pair layout as QPSK.
std::vector<uint8_t> ModulateBpsk(std::span<const uint8_t> bits, const TChannel& channel,
                                  std::size_t symbols) {
    if (bits.size() < symbols)
        throw std::invalid_argument("bits shorter than the recording");
    if (channel.SwapIQ || channel.QuarterTurns % 2 != 0)
        throw std::invalid_argument("BPSK takes 0 or 180 degrees only");
    // Turns of 2 or -2 give -1 (for -2, -2 % 4 is -2); 0 or 4 give +1.
    const double sign = channel.QuarterTurns % 4 == 0 ? 1.0 : -1.0;
    std::mt19937 rng(channel.NoiseSeed);
    std::normal_distribution<double> noise(0.0, channel.NoiseSigma > 0 ? channel.NoiseSigma : 1.0);
    auto noisy = [&](double v) { return channel.NoiseSigma > 0 ? v + noise(rng) : v; };
    std::vector<uint8_t> rec(2 * symbols);
    for (std::size_t k = 0; k < symbols; ++k) {
        const double i = sign * Level(bits[k], channel.Amplitude);
        // Noise for Q is drawn before noise for I, which fixes which draw lands in which byte.
        rec[2 * k] = Sample(noisy(0.0));
        rec[2 * k + 1] = Sample(noisy(i));
    }
    return rec;
}

// Pair t becomes two consecutive bits, First then Second, or the reverse when secondFirst is set.
TBits Serialise(const TBitPair& code, bool secondFirst) {
    TBits out;
    out.reserve(2 * code.First.size());
    for (std::size_t t = 0; t < code.First.size(); ++t) {
        out.push_back(secondFirst ? code.Second[t] : code.First[t]);
        out.push_back(secondFirst ? code.First[t] : code.Second[t]);
    }
    return out;
}

// Drops the leading `symbols` entries from both arms; `symbols` must not exceed either arm's
// length.
TBitPair Skip(const TBitPair& arms, std::size_t symbols) {
    TBitPair out;
    out.First.assign(arms.First.begin() + static_cast<std::ptrdiff_t>(symbols), arms.First.end());
    out.Second.assign(arms.Second.begin() + static_cast<std::ptrdiff_t>(symbols), arms.Second.end());
    return out;
}

// Truncates any existing file and writes the bytes raw.
void WriteFile(const std::string& path, std::span<const uint8_t> bytes) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Returns the whole file as raw bytes.
std::vector<uint8_t> ReadFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

} // namespace fixture
