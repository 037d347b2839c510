/*
 * Turns the lengths of a two- or three-axis product code into the decoder's register words.
 * AxisCode gives each axis a type and a pad, and DeriveTPC adds the block byte count and
 * soft-value widths. TPCRegisterWrites lays these out as index/value pairs, and TPCRegisterMisfit
 * uses the same derivation to say why a code cannot be written.
 */
#include "DecProductCode.h"

namespace {

constexpr std::int32_t BLimit = 16384; // the block byte count has 14 bits

} // namespace

namespace {

// Hamming codes with Checks check bits (4 up to MaxChecks) fill 2^(Checks-1) bits; single-parity
// codes fill the next power of two from 4 up to Longest.
TAxisCode AxisCode(std::int32_t n, std::int32_t k, std::int32_t MaxChecks, std::int32_t Longest) {
    // Hamming example: n=30, k=24 has 6 checks, giving type 5 and pad 32 - 30 = 2; n=63, k=57
    // gives pad -31, which TPCRegisterMisfit refuses.
    const std::int32_t checks = n - k;
    if (checks >= 4 && checks <= MaxChecks)
        return {static_cast<std::uint32_t>(checks - 1), (1 << (checks - 1)) - n};
    if (checks == 1 && n <= Longest) {
        // The room doubles from 4 until n fits, one type step per doubling: n=12 goes 4, 8, 16 and
        // gives type 12 with pad 4.
        std::uint32_t type = 10;
        std::int32_t room = 4;
        while (n > room) {
            ++type;
            room *= 2;
        }
        return {type, room - n};
    }
    return {0, 0};
}

} // namespace

TAxisCode XYAxisCode(std::int32_t n, std::int32_t k) {
    return AxisCode(n, k, 8, 128);
}

TAxisCode ZAxisCode(std::int32_t n, std::int32_t k) {
    return AxisCode(n, k, 5, 16);
}

TTPCDerived DeriveTPC(const TTPCRegisterParams& p) {
    TTPCDerived d{};
    d.nY = p.nY;
    d.nZ = p.nZ;
    // The additional parity lengthens the last axis present, so one is taken off nZ, or off nY
    // when there is no Z axis, before the types are chosen.
    if (p.DopOs != 0) {
        if (p.nZ == 0)
            d.nY = p.nY - 1;
        else
            d.nZ = p.nZ - 1;
    }
    d.X = XYAxisCode(p.nX, p.kX);
    d.Y = XYAxisCode(d.nY, p.kY);
    d.Z = ZAxisCode(d.nZ, p.kZ);
    // Signed division truncating toward zero, as the firmware's tables were computed.
    const std::int64_t info = d.nZ == 0 ? std::int64_t(p.kX) * p.kY : std::int64_t(p.kX) * p.kY * p.kZ;
    // Example: kX = kY = 57 with no Z axis and Reduce1 = 9 gives (3249 - 9) / 8 + 1 = 406.
    const std::int64_t raw = (info - p.Reduce1) / 8 + 1;
    d.RawB = static_cast<std::int32_t>(raw);
    // A count needing 14 bits or more is written as 0, and TPCRegisterMisfit refuses it through
    // RawB.
    d.B = raw >= BLimit ? 0 : d.RawB;
    const std::uint32_t v = d.nZ == 0 ? 16 : 12;
    d.vX = d.vY = d.vZ = v;
    // Widths are 16 on two axes and 12 on three. A single-parity axis takes 28, or 24 when it is
    // the axis carrying the additional parity.
    if (p.nX - p.kX == 1)
        d.vX = 28;
    if (d.nY - p.kY == 1)
        d.vY = (p.DopOs != 0 && d.nZ == 0) ? 24 : 28;
    if (d.nZ - p.kZ == 1)
        d.vZ = p.DopOs != 0 ? 24 : 28;
    return d;
}

std::vector<std::pair<std::uint32_t, std::uint32_t>> TPCRegisterWrites(const TTPCRegisterParams& p) {
    const TTPCDerived d = DeriveTPC(p);
    const auto u = [](std::int64_t x) { return static_cast<std::uint32_t>(x); };
    const std::uint32_t B = u(d.B);
    std::vector<std::pair<std::uint32_t, std::uint32_t>> w;
    w.emplace_back(121, 1);
    // Register 64 holds bits 8-10 of B with bit 7 set, and register 65 takes B itself; B = 406
    // gives 0x81 and 406.
    w.emplace_back(64, ((B >> 8) & 7) | 0x80);
    w.emplace_back(65, B);
    if (p.ScrPol != 0) {
        w.emplace_back(73, 17);
        w.emplace_back(74, p.ScrPol >> 8);
        w.emplace_back(75, p.ScrPol);
        w.emplace_back(76, p.ScrSet >> 8);
        w.emplace_back(77, p.ScrSet);
    }
    w.emplace_back(80, (d.X.Type << 4) | d.Y.Type);
    w.emplace_back(81, (p.DPRMG != 0 ? 0x80u : 0u) | (p.DopOs << 4) | d.Z.Type);
    w.emplace_back(82, u(d.X.Pad));
    w.emplace_back(83, u(d.Y.Pad));
    w.emplace_back(84, u(d.Z.Pad));
    w.emplace_back(85, u(p.Reduce1));
    w.emplace_back(86, u(p.Reduce2));
    w.emplace_back(88, (d.vY << 5) | d.vX);
    // vY is split over two words: register 88 carries it from bit 5 beside vX, and register 89
    // carries its bits from 3 up, again from bit 5, beside vZ.
    w.emplace_back(89, ((d.vY >> 3) << 5) | d.vZ);
    w.emplace_back(90, 24);
    w.emplace_back(91, 24);
    w.emplace_back(92, p.RateCode);
    w.emplace_back(104, 0);
    w.emplace_back(105, 78);
    w.emplace_back(121, 16);
    return w;
}

std::optional<std::string> TPCRegisterMisfit(const TTPCRegisterParams& p) {
    const TTPCDerived d = DeriveTPC(p);
    const auto axis = [](const TAxisCode& a, const char* name) -> std::optional<std::string> {
        if (a.Type == 0)
            return std::string("код оси ") + name + " не поддерживается декодером";
        if (a.Pad < 0)
            return std::string("длина кода оси ") + name + " больше допустимой для его вида";
        return std::nullopt;
    };
    if (auto why = axis(d.X, "X"))
        return why;
    if (auto why = axis(d.Y, "Y"))
        return why;
    if (d.nZ != 0)
        if (auto why = axis(d.Z, "Z"))
            return why;
    if (d.RawB < 1 || d.RawB >= BLimit)
        return std::string("объем информации блока не помещается в регистры декодера");
    return std::nullopt;
}
