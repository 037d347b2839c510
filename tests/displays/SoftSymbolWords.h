// Capture blocks of soft symbols (format 0) made the way the board lays them out, for the
// constellation and histogram tests: A = I8 << 24 | Q8 << 16 | 1, B = Q8 (signed 8-bit soft
// decisions), little-endian words.
#pragma once

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace softwords {

struct Pt {
    double i, q;
};

inline std::int8_t Clip8(double v) {
    const double r = std::nearbyint(v);
    return static_cast<std::int8_t>(r > 127 ? 127 : r < -128 ? -128 : r);
}

inline std::uint32_t WordA(std::int8_t i8, std::int8_t q8) {
    return std::uint32_t{static_cast<std::uint8_t>(i8)} << 24 |
           std::uint32_t{static_cast<std::uint8_t>(q8)} << 16 | 1u;
}

inline void PutWord(std::vector<std::uint8_t>& block, std::uint32_t w) {
    for (int k = 0; k < 4; ++k)
        block.push_back(static_cast<std::uint8_t>(w >> (8 * k)));
}

// Valid: bit 16 set, the board's mark of a valid 8QAM symbol.
inline void PutSymbol(std::vector<std::uint8_t>& block, std::int8_t i8, std::int8_t q8, bool valid = false) {
    PutWord(block, WordA(i8, q8) | (valid ? 1u << 16 : 0u));
    PutWord(block, static_cast<std::uint8_t>(q8));
}

// Ideal points in 8-bit units by modulation index, with head room below the 8-bit limit for the
// noise (the 16QAM and 8QAM grids are the board's: odd multiples of 32).
inline std::vector<Pt> Points(int modKind) {
    switch (modKind) {
    case 0:
        return {{-60, 0}, {60, 0}};
    case 1:
    case 2:
        return {{-50, -50}, {-50, 50}, {50, -50}, {50, 50}};
    case 3: {
        std::vector<Pt> p;
        for (int k = 0; k < 8; ++k) {
            const double a = (22.5 + 45.0 * k) * M_PI / 180.0;
            p.push_back({80 * std::cos(a), 80 * std::sin(a)});
        }
        return p;
    }
    case 4: {
        std::vector<Pt> p;
        for (int a : {-96, -32, 32, 96})
            for (int b : {-96, -32, 32, 96})
                p.push_back({double(a), double(b)});
        return p;
    }
    default: // 8QAM
        return {{-96, 0}, {-32, 0}, {32, 0}, {96, 0}, {-32, -64}, {-32, 64}, {32, -64}, {32, 64}};
    }
}

inline double MeanEnergy(const std::vector<Pt>& p) {
    double e = 0;
    for (const Pt& x : p)
        e += x.i * x.i + x.q * x.q;
    return e / p.size();
}

// Symbols of random points plus white Gaussian noise at Es/N0 = snrDb, seeded.
class Source {
  public:
    Source(int modKind, double snrDb, unsigned seed)
        : points_(Points(modKind)), rng_(seed), qam8_(modKind == 5),
          sigma_(std::sqrt(MeanEnergy(points_) / (2.0 * std::pow(10.0, snrDb / 10.0)))) {}

    // One block of Symbols symbols (8 bytes each).
    std::vector<std::uint8_t> Block(int symbols) {
        std::vector<std::uint8_t> b;
        std::uniform_int_distribution<std::size_t> pick(0, points_.size() - 1);
        std::normal_distribution<double> noise(0.0, sigma_);
        for (int k = 0; k < symbols; ++k) {
            const Pt& p = points_[pick(rng_)];
            PutSymbol(b, Clip8(p.i + noise(rng_)), Clip8(p.q + noise(rng_)), qam8_);
        }
        return b;
    }

  private:
    std::vector<Pt> points_;
    std::mt19937 rng_;
    bool qam8_;
    double sigma_;
};

} // namespace softwords
