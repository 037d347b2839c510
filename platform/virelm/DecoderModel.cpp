/*
 * Models the decoder and Reed-Solomon FPGAs as stored register contents: write files each value
 * into a control word or an indexed array. The queries compare those contents, and the image names
 * in FirmwareState, with a channel's transmit chain, and decoderSync is the base check the others
 * build on. Error counts are binomial draws from seeded deterministic noise, latched by one
 * register read and returned byte by byte.
 */
#include "DecoderModel.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <utility>

#include "Constellation.h"
#include "DeterministicNoise.h"
#include "ProductCode.h"
#include "RegisterFile.h"
#include "Scrambler.h"

namespace virelm::sim {

namespace {

// Control words (512, 520 / 648, 640).
constexpr std::uint32_t kChOrderBit = 1u << 0, kInversionBit = 1u << 1, kOffsetBit = 1u << 7;
constexpr std::uint32_t kInverterBit = 1u << 0, kDiffBit = 1u << 1;
constexpr std::uint32_t kRsAddScrBit = 1u << 7;

// The transmitter's Reed-Solomon stage: block length, interleaver rows and row shift.
constexpr std::uint32_t kRsBlock = 204, kRsRows = 12, kRsShift = 17, kRsTwoT = 16;

// Size of the decoder FPGA's modulation-table RAM, bytes.
constexpr std::size_t kTableBytes = 65536;

// A counter window of the convolutional decoders, coded bits.
constexpr std::uint32_t kCounterWindow = 65536;

// Gaussian tail probability: Q(0) = 0.5, and Q(3) is about 0.00135.
double Q(double x) {
    return 0.5 * std::erfc(x / std::sqrt(2.0));
}

unsigned BitsPerSymbol(Modulation m) {
    return Constellation::Of(m).bitsPerSymbol();
}

} // namespace

DecoderModel::DecImage DecoderModel::DecKind(const FirmwareState& fw) {
    const std::string& n = fw.decImage;
    if (n.empty())
        return DecImage::None;
    if (n == "DEC_RAM.BIT")
        return DecImage::TableLoader;
    if (n == "VK7P24M.BIT")
        return DecImage::K7;
    if (n == "VK8P24M.BIT")
        return DecImage::K8;
    if (n == "TR23_M.BIT")
        return DecImage::Trellis;
    if (n == "TPCH_P2M.BIT")
        return DecImage::Tpch2;
    if (n == "TPCH_P4M.BIT")
        return DecImage::Tpch4;
    if (n == "TPCH_P8M.BIT")
        return DecImage::Tpch8;
    if (n == "TPCH_16M.BIT")
        return DecImage::Tpch16;
    if (n == "H32B32P4M.BIT")
        return DecImage::Tpc;
    return DecImage::Other;
}

DecoderModel::RsImage DecoderModel::RsKind(const FirmwareState& fw, unsigned* twoT) {
    const std::string& n = fw.rsImage;
    if (n.empty())
        return RsImage::None;
    if (n == "RS_OFF_M.BIT")
        return RsImage::Off;
    if (n == "RS_C_M.BIT")
        return RsImage::C;
    if (n == "RS_DVB_S.BIT")
        return RsImage::Dvb204;
    if (n == "RS160D_S.BIT")
        return RsImage::Dvb160;
    // rs_iNN_m.BIT: the IESS decoder for 2t = NN.
    if (n.size() == 12 && n.compare(0, 4, "RS_I") == 0 && n.compare(6, 6, "_M.BIT") == 0 &&
        std::isdigit(static_cast<unsigned char>(n[4])) && std::isdigit(static_cast<unsigned char>(n[5]))) {
        // A name such as RS_I16_M.BIT gives 2t = 16; for every other kind twoT is left untouched,
        // so callers start it at 0.
        if (twoT)
            *twoT = static_cast<unsigned>((n[4] - '0') * 10 + (n[5] - '0'));
        return RsImage::Iess;
    }
    return RsImage::Other;
}

// The modulation table survives an image reload; only a table still being loaded is dropped.
void DecoderModel::clearDecoder() {
    control_ = divisor_ = descr1_ = 0;
    syncIndex_ = scrIndex_ = tpcIndex_ = 0;
    sync_.fill(0);
    scr_.fill(0);
    tpc_.fill(0);
    tableLoading_ = false;
    pending_.clear();
}

void DecoderModel::clearReedSolomon() {
    rsControl_ = descr2_ = 0;
    rsIndex_ = descr2Index_ = 0;
    rsParams_.fill(0);
    descr2Poly_.fill(0);
}

// Indexed files work as address then data: the data register writes the entry at the last index
// and does not advance it, so each entry needs its own index write, and indices past the array are
// ignored.
void DecoderModel::write(std::uint32_t index, std::uint32_t value, const FirmwareState& fw) {
    const bool tableLoader = DecKind(fw) == DecImage::TableLoader;
    switch (index) {
    case 512:
        control_ = value;
        break;
    case 513:
        // Under the table loader, 513 opens and closes a table; under any other image it holds the
        // divisor that sets the decoder's throughput.
        if (tableLoader) {
            // 0 opens a table, 255 closes it.
            if (value == 0) {
                tableLoading_ = true;
                pending_.clear();
            } else if (tableLoading_ && (value & 0xFF) == 0xFF) {
                table_ = pending_;
                tableLoading_ = false;
            }
        } else {
            divisor_ = value;
        }
        break;
    case 514:
    case 515:
        // The table RAM holds kTableBytes; bytes beyond it are lost.
        if (tableLoader && tableLoading_ && pending_.size() < kTableBytes)
            pending_.push_back(static_cast<std::uint8_t>(value & 0xFF));
        break;
    case 516:
        syncIndex_ = value;
        break;
    case 517:
        if (syncIndex_ < sync_.size())
            sync_[syncIndex_] = value;
        break;
    case 520:
        descr1_ = value;
        break;
    case 522:
        scrIndex_ = value;
        break;
    case 523:
        if (scrIndex_ < scr_.size())
            scr_[scrIndex_] = value;
        break;
    case 524:
        tpcIndex_ = value;
        break;
    case 525:
        if (tpcIndex_ < tpc_.size())
            tpc_[tpcIndex_] = value;
        break;
    case 640:
        rsControl_ = value;
        break;
    case 642:
        rsIndex_ = value;
        break;
    case 643:
        if (rsIndex_ < rsParams_.size())
            rsParams_[rsIndex_] = value;
        break;
    case 648:
        descr2_ = value;
        break;
    case 650:
        descr2Index_ = value;
        break;
    case 651:
        if (descr2Index_ < descr2Poly_.size())
            descr2Poly_[descr2Index_] = value;
        break;
    default:
        break;
    }
}

// The frame-sync and product-code registers of the (64,57)x(46,39) code without scrambling
// before the decoder, as its loader writes them.
bool DecoderModel::productCodeMatches(const DecoderChannel& c) const {
    auto field2 = [&](unsigned lo) { return syncField(lo) | (syncField(lo + 1) << 8); };
    const std::uint32_t uw0 =
        syncField(0) | (syncField(1) << 8) | (syncField(2) << 16) | (syncField(3) << 24);
    for (unsigned i = 4; i < 12; ++i)
        if (syncField(i) != 0)
            return false;
    if (uw0 != ProductCode::kUniqueWord || syncField(16) != ProductCode::kUwBits || syncField(17) != 0 ||
        field2(18) != ProductCode::kCoded || field2(20) != ProductCode::kInfo || field2(22) != 1)
        return false;
    // Axis types and pads, block count, metric widths.
    const std::uint32_t blocks = ProductCode::kInfo / 8 + 1;
    const std::pair<unsigned, std::uint32_t> expected[] = {
        {80, 0x66},   {81, 0}, {82, 0},     {83, 64 - 46}, {84, 0},
        {85, 0},      {86, 0}, {88, 0x210}, {89, 0x50},    {64, ((blocks >> 8) & 7) | 0x80},
        {65, blocks},
    };
    for (const auto& [index, value] : expected)
        if (tpc_[index] != value)
            return false;
    // An additive scrambler before the decoder (522/523 indices 4, 5, 20) spoils the code words.
    if ((scr_[4] & 0xFF) || (scr_[5] & 0xFF) || (scr_[20] & 0xFF))
        return false;
    // The decoder must keep pace: 60 / (divisor + 1) Mbit/s at least the channel's bit rate.
    const double capacity = 60.0 / ((divisor_ & 0xFF) + 1.0);
    return capacity * 1e6 >= c.clockHz * BitsPerSymbol(c.modulation) * (1 - 1e-9);
}

// Sync needs a channel that feeds the decoder, is locked and carries a coded stream; the offset
// bit must match offset QPSK and the channel-order bit must be clear.
bool DecoderModel::decoderSync(const FirmwareState& fw, const DecoderChannel& c) const {
    if (!c.feeds || !c.locked || c.tx.code == InnerCode::None)
        return false;
    const bool offset = c.modulation == Modulation::Oqpsk;
    if (((control_ & kOffsetBit) != 0) != offset || (control_ & kChOrderBit))
        return false;
    switch (DecKind(fw)) {
    case DecImage::K7: {
        if (c.modulation != Modulation::Bpsk && c.modulation != Modulation::Qpsk && !offset)
            return false;
        // The offset-QPSK demodulator's symbols need bit 1 to be undone; the others ignore it.
        if (offset && !(control_ & kInversionBit))
            return false;
        // Bits 2-3 of the control word pick the rate: 0 is 1/2 on QPSK or offset QPSK, 3 is 1/2 on
        // BPSK, 1 is 3/4 and 2 is 7/8.
        switch ((control_ >> 2) & 3) {
        case 0:
            return c.tx.code == InnerCode::K7Half && c.modulation != Modulation::Bpsk;
        case 3:
            return c.tx.code == InnerCode::K7Half && c.modulation == Modulation::Bpsk;
        case 1:
            return c.tx.code == InnerCode::Dvb34;
        default:
            return c.tx.code == InnerCode::Dvb78;
        }
    }
    case DecImage::Tpch2:
    case DecImage::Tpch4:
    case DecImage::Tpch8:
    case DecImage::Tpch16: {
        const DecImage k = DecKind(fw);
        // Each product-code image takes one modulation; the 8PSK and 16QAM images also need a
        // loaded modulation table.
        const bool modulationOk =
            (k == DecImage::Tpch2 && c.modulation == Modulation::Bpsk) ||
            (k == DecImage::Tpch4 && (c.modulation == Modulation::Qpsk || offset)) ||
            (k == DecImage::Tpch8 && c.modulation == Modulation::Psk8 && !table_.empty()) ||
            (k == DecImage::Tpch16 && c.modulation == Modulation::Qam16 && !table_.empty());
        return modulationOk && c.tx.code == InnerCode::Tpc && !(control_ & kInversionBit) &&
               productCodeMatches(c);
    }
    default:
        // No transmitter sends the K=8, trellis or (32,26)x(32,21) codes.
        return false;
    }
}

std::uint32_t DecoderModel::rsSync(const FirmwareState& fw, const DecoderChannel& c) const {
    if (!c.tx.rs || !decoderSync(fw, c))
        return 0;
    unsigned twoT = 0;
    switch (RsKind(fw, &twoT)) {
    case RsImage::Dvb204:
        return 3;
    case RsImage::Iess: {
        // Bit 0: blocks and interleaver found; bit 1: the code corrects them.
        const bool frame = (rsParams_[0] & 0xFF) == kRsBlock && (rsParams_[1] & 0xFF) == kRsShift &&
                           (rsParams_[2] & 0xFF) == kRsRows;
        // The frame needs block length 204, row shift 17 and 12 rows in parameter entries 0..2;
        // only the 2t = 16 image also sets bit 1.
        if (!frame)
            return 0;
        return twoT == kRsTwoT ? 3u : 1u;
    }
    default:
        return 0;
    }
}

bool DecoderModel::descramblerUndoes(std::uint32_t control, std::uint32_t polynomial) const {
    switch ((control >> 2) & 3) {
    case 1: // the V.35 family (its adverse-state counter never acts on the random data)
        return true;
    case 3:
        return polynomial == MultScrambler::kPolynomial;
    default:
        return false;
    }
}

// Checks in order: inner sync, no differential decoding or inversion, no additive descrambler in
// the product-code decoder, an outer stage that matches the transmitter's, and then the
// descramblers.
bool DecoderModel::undoes(const FirmwareState& fw, const DecoderChannel& c) const {
    if (!decoderSync(fw, c))
        return false;
    // No differential coding or inversion on the air.
    if ((descr1_ | descr2_) & (kInverterBit | kDiffBit))
        return false;
    // The product-code decoder's additive descrambler (after decoding).
    if (DecKind(fw) != DecImage::K7 &&
        (tpc_[73] != 0 || tpc_[74] != 0 || tpc_[75] != 0 || tpc_[76] != 0 || tpc_[77] != 0))
        return false;
    const RsImage rs = RsKind(fw);
    if (rs == RsImage::None || rs == RsImage::Off) {
        if (c.tx.rs)
            return false;
    } else if (!c.tx.rs || rsSync(fw, c) != 3 || (rs == RsImage::Iess && (rsControl_ & kRsAddScrBit))) {
        // A loaded outer decoder needs full sync (both bits), and the IESS one must also have its
        // additive scrambler bit clear.
        return false;
    }
    auto poly = [](const auto& bytes) {
        return (bytes[0] & 0xFF) | ((bytes[1] & 0xFF) << 8) | ((bytes[2] & 0xFF) << 16) |
               ((bytes[3] & 0xFF) << 24);
    };
    const bool off1 = ((descr1_ >> 2) & 3) == 0, off2 = ((descr2_ >> 2) & 3) == 0;
    // An unscrambled stream needs both descramblers off.
    if (!c.tx.scr)
        return off1 && off2;
    const bool undo1 = descramblerUndoes(descr1_, poly(scr_));
    const bool undo2 = descramblerUndoes(descr2_, poly(descr2Poly_));
    // Scrambled before the outer code: only the descrambler after it undoes it.
    if (c.tx.rs)
        return off1 && undo2;
    // Without an outer code, either descrambler may undo the scrambling, but the other must be
    // off; two active descramblers fail.
    return (undo1 && off2) || (off1 && undo2);
}

// The inner code rate comes from the decoder image; for the product-code images it comes from the
// sync fields: n blocks (22-23), coded length l (18-19), info length i (20-21) and u unique-word
// bits (16).
double DecoderModel::cod1(const FirmwareState& fw) const {
    switch (DecKind(fw)) {
    case DecImage::K7:
        switch ((control_ >> 2) & 3) {
        case 1:
            return 0.75;
        case 2:
            return 0.875;
        default:
            return 0.5;
        }
    case DecImage::K8:
        return 0.5;
    case DecImage::Trellis:
        return 2.0 / 3.0;
    case DecImage::Tpc:
        return 26.0 * 21.0 / (32.0 * 32.0);
    case DecImage::Tpch2:
    case DecImage::Tpch4:
    case DecImage::Tpch8:
    case DecImage::Tpch16: {
        const double n = syncField(22) | (syncField(23) << 8), l = syncField(18) | (syncField(19) << 8);
        const double i = syncField(20) | (syncField(21) << 8), u = syncField(16);
        // With field 17 = 0, the unique word counts as overhead: n = 1, l = 100, i = 80, u = 20
        // gives 80 / 120 ≈ 0.667. Otherwise it is taken out of the info bits, (n·i - u) / (n·l). A
        // result outside (0, 1] gives 1.
        const double r = syncField(17) == 0 ? (n * l + u > 0 ? n * i / (n * l + u) : 0.0)
                                            : (n * l > 0 ? (n * i - u) / (n * l) : 0.0);
        return r > 0 && r <= 1 ? r : 1.0;
    }
    default:
        return 1.0;
    }
}

// The outer code rate comes from the image and the block length in parameter entry 0: an IESS
// image with block 204 and 2t = 16 gives 188 / 204 ≈ 0.92, and the C image always assumes 16 check
// bytes.
double DecoderModel::cod2(const FirmwareState& fw) const {
    unsigned twoT = 0;
    const double block = rsParams_[0] & 0xFF;
    switch (RsKind(fw, &twoT)) {
    case RsImage::Iess:
        return block > twoT ? (block - twoT) / block : 1.0;
    case RsImage::C:
        return block > 16 ? (block - 16) / block : 1.0;
    case RsImage::Dvb204:
        return 188.0 / 204.0;
    case RsImage::Dvb160:
        return 146.0 / 160.0;
    default:
        return 1.0;
    }
}

// Es/N0 in dB is made linear first. QPSK bits see half the symbol energy, so 10 dB gives Q(√10) ≈
// 8e-4, while BPSK puts the whole energy in one bit.
double DecoderModel::RawBitErrorRate(Modulation m, double esN0Db) {
    const double g = std::pow(10.0, esN0Db / 10.0);
    switch (m) {
    case Modulation::Bpsk:
        return Q(std::sqrt(2 * g));
    case Modulation::Qpsk:
    case Modulation::Oqpsk:
        return Q(std::sqrt(g));
    case Modulation::Psk8:
        return 2.0 / 3.0 * Q(std::sqrt(2 * g) * std::sin(M_PI / 8));
    case Modulation::Qam16: {
        // Here x is the half-spacing between levels over the noise deviation; the result averages
        // the inner and outer level decisions.
        const double x = std::sqrt(g / 5);
        return (3 * Q(x) + 2 * Q(3 * x) - Q(5 * x)) / 4;
    }
    case Modulation::Qam8:
        return Q(std::sqrt(g / 3));
    }
    return 0.5;
}

// The n-th count of channel ch: a binomial draw of n trials of probability p.
std::uint32_t DecoderModel::draw(unsigned ch, std::uint32_t n, double p) {
    const std::uint64_t key =
        DeterministicNoise::Key(seed_, DeterministicNoise::SoftNoise, ch) ^ 0x6A09E667F3BCC909ull;
    const std::uint64_t bits = DeterministicNoise::At(key, draws_[ch & 15]++);
    const double mean = n * p;
    // Above a mean of 30, a normal approximation is used, rounded and clamped to 0..n.
    if (mean > 30) {
        const double v = std::round(mean + std::sqrt(mean * (1 - p)) * DeterministicNoise::Gauss(bits, 0));
        return static_cast<std::uint32_t>(std::clamp(v, 0.0, static_cast<double>(n)));
    }
    // Inverse of the distribution function.
    const double u = static_cast<double>(bits >> 11) * 0x1.0p-53;
    double term = std::pow(1 - p, n), sum = term;
    std::uint32_t k = 0;
    while (sum < u && k < n) {
        // Each term follows from the last: n = 4, p = 0.5 gives 1/16, then 4/16; u = 0.3 stops at
        // k = 1, where the sum 0.3125 first reaches u.
        term *= static_cast<double>(n - k) / (k + 1) * p / (1 - p);
        ++k;
        sum += term;
    }
    return k;
}

// Only a read of 514 takes a new count; 515 and 516 return bytes 1 and 2 of the latched value. The
// unsynchronised count 32768 (0x8000) reads 0x00, 0x80, 0x00.
std::uint32_t DecoderModel::readCounter(std::uint32_t index, unsigned ch, const FirmwareState& fw,
                                        const DecoderChannel& c) {
    if (index == 514) {
        const DecImage k = DecKind(fw);
        if (k == DecImage::None || k == DecImage::TableLoader || !c.feeds)
            latched_ = 0;
        else if (decoderSync(fw, c))
            latched_ = draw(ch, kCounterWindow, RawBitErrorRate(c.modulation, snrDb_));
        else
            latched_ = kCounterWindow / 2; // an unsynchronised decoder sees every other bit wrong
    }
    return (latched_ >> (8 * (index - 514))) & 0xFF;
}

std::uint32_t DecoderModel::readTpc(unsigned ch, const FirmwareState& fw, const DecoderChannel& c) {
    // Index 122 latches a new count capped to 11 bits and returns its top three; 1500 (0x5DC)
    // reads 5 here and 0xDC at index 123.
    if (tpcIndex_ == 122) {
        const std::uint32_t block = syncField(18) | (syncField(19) << 8);
        // The block length comes from sync fields 18-19; a zero length or an unfed channel gives a
        // zero count.
        if (!c.feeds || block == 0)
            tpcLatched_ = 0;
        else if (decoderSync(fw, c))
            tpcLatched_ =
                std::min<std::uint32_t>(draw(ch, block, RawBitErrorRate(c.modulation, snrDb_)), 2047);
        else
            tpcLatched_ = std::min<std::uint32_t>(block / 2, 2047);
        return (tpcLatched_ >> 8) & 7;
    }
    if (tpcIndex_ == 123)
        return tpcLatched_ & 0xFF;
    return tpcIndex_ < tpc_.size() ? tpc_[tpcIndex_] & 0xFF : 0;
}

} // namespace virelm::sim
