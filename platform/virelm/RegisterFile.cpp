/*
 * Simulates the board's register space: write() stores each accepted word in regs_ and decodes the
 * side effects (pack-table labels, filter taps, which carrier and clock words were set, and
 * decoder/Reed-Solomon words forwarded to DecoderModel with the firmware state). read() answers
 * from the written words, the firmware flags and the SimConfig, so a read may report a measurement
 * rather than what was written. Lock states, symbol rate, oscillator frequency and modulation are
 * all derived from the written words. The clear methods zero a register range together with the
 * state decoded from it, as an FPGA load does.
 */
#include "RegisterFile.h"

#include <algorithm>
#include <cmath>

namespace virelm::sim {

RegisterFile::RegisterFile(const SimConfig& config)
    : config_(config), decoder_(config.snrDb, config.seed), decOverheat_(config.decOverheat),
      rsOverheat_(config.rsOverheat) {
    // Every pack-table entry starts at -1, the same value clearDemodulator restores, so an entry
    // holds a label only after a kPack word set it.
    for (PackTable& t : pack_)
        t.fill(-1);
}

void RegisterFile::clearDemodulator() {
    // The range is inclusive, hence the +1. Clearing carrierSet_ and clockSet_ makes clockHz
    // return 0 and carrierProgrammed false until those words are written again.
    std::fill(regs_.begin() + kDemFirst, regs_.begin() + kDemLast + 1, 0u);
    carrierSet_ = 0;
    clockSet_ = 0;
    for (PackTable& t : pack_)
        t.fill(-1);
    for (auto& f : filter_)
        f.fill(0);
}

void RegisterFile::clearDecoder() {
    std::fill(regs_.begin() + kDecFirst, regs_.begin() + kDecLast + 1, 0u);
    decoder_.clearDecoder();
}

void RegisterFile::clearReedSolomon() {
    std::fill(regs_.begin() + kRsFirst, regs_.begin() + kRsLast + 1, 0u);
    decoder_.clearReedSolomon();
}

void RegisterFile::write(std::uint32_t index, std::uint32_t value) {
    // Out-of-range writes are dropped silently; the interface word is never stored because its
    // read is synthesised from config_.generation.
    if (index >= kCount || index == kInterface)
        return;
    // The raw word is kept first, so written() returns it even for indices whose meaning is
    // decoded below.
    regs_[index] = value;
    if (index == kPack) {
        // Pack-table word: table (modulation) in bits 24..31, index in 16..23, label in 0..7.
        std::uint32_t table = value >> 24, entry = (value >> 16) & 0xFF;
        if (table < pack_.size())
            pack_[table][entry] = static_cast<std::int16_t>(value & 0xFF);
    } else if (index >= kFilter && index < kFilter + 16) {
        // The tap number is in the high half and the coefficient in the low half: 0x0005ABCD
        // stores 0xABCD in tap 5; taps 32 and above are ignored.
        std::uint32_t tap = value >> 16;
        if (tap < 32)
            filter_[index - kFilter][tap] = static_cast<std::uint16_t>(value & 0xFFFF);
    } else if (index >= kCarrier && index < kCarrier + 16) {
        // Only records that the word was written; the word itself stays in regs_ and is read by
        // oscillatorHz.
        carrierSet_ |= static_cast<std::uint16_t>(1u << (index - kCarrier));
    } else if (index >= kClock && index < kClock + 16) {
        clockSet_ |= static_cast<std::uint16_t>(1u << (index - kClock));
    } else if (index >= kDecFirst && index <= kRsLast) {
        decoder_.write(index, value, fw_);
    }
}

std::uint32_t RegisterFile::read(std::uint32_t index) const {
    if (index >= kCount)
        return 0;
    if (index == kInterface)
        return static_cast<std::uint32_t>(config_.generation) << 24;
    // The clock-measurement reads echo the clock word written at kClock + ch, masked to its 26
    // bits.
    if (index >= kClockMeas && index < kClockMeas + 16)
        return regs_[kClock + (index - kClockMeas)] & 0x3FFFFFF;
    if (index >= kGainRead && index < kGainRead + 16)
        return gains(index - kGainRead);
    if (index >= kStatus && index < kStatus + 16)
        return status(index - kStatus);
    if (index >= kMode && index < kMode + 16)
        return carrierMeasurement(index - kMode);
    switch (index) {
    case kDecStatus: {
        // Bit 7 is set while not overheated and bit 0 reports sync for the channel named by the
        // select register.
        const bool sync = decoder_.decoderSync(fw_, decoderChannel(regs_[kDecSelect]));
        return (decOverheat_ ? 0u : 0x80u) | (sync ? 1u : 0u);
    }
    case kRsStatus:
        return (rsOverheat_ ? 0u : 0x80u) | decoder_.rsSync(fw_, decoderChannel(regs_[kRsSelect]));
    // The three error counters 514..516 come from the decoder model, which may take new counts on
    // each read.
    case kDecErrors0:
    case kDecErrors0 + 1:
    case kDecErrors0 + 2: {
        const unsigned sel = regs_[kDecSelect];
        return decoder_.readCounter(index, sel & 15, fw_, decoderChannel(sel));
    }
    case kDecTemp:
        return config_.decTemperature;
    case kRsTemp:
        return config_.rsTemperature;
    case kTpcIndex: {
        const unsigned sel = regs_[kDecSelect];
        return decoder_.readTpc(sel & 15, fw_, decoderChannel(sel));
    }
    default:
        // Write-only registers read 0.
        return 0;
    }
}

double RegisterFile::clockHz(unsigned ch) const {
    std::uint32_t w = regs_[kClock + ch] & 0x3FFFFFF;
    if (!((clockSet_ >> ch) & 1) || w == 0)
        return 0;
    // The low 16 bits of the decimation word plus 1, so a word of 0 means a factor of 1.
    double kdec = static_cast<double>((regs_[kDecim + ch] & 0xFFFF) + 1);
    // Example: w = 2^25 (half of the 26-bit range) with decimation word 0 gives kAdcRate / 256.
    return w * kAdcRate / (67108864.0 * 32.0 * 4.0 * kdec);
}

double RegisterFile::oscillatorHz(unsigned ch) const {
    // A 32-bit phase increment: word 2^30 gives kAdcRate / 4.
    return regs_[kCarrier + ch] * kAdcRate / 4294967296.0;
}

bool RegisterFile::clockLocked(unsigned ch) const {
    double c = clockHz(ch);
    // Lock needs the demodulator, RAM and ADC loaded, a programmed positive symbol rate, and the
    // channel's bit clear in config_.clockUnlocked, which forces an unlock.
    return fw_.demWorking && fw_.ramLoaded && fw_.adcLoaded && c > 0 && c <= kAdcRate / 128.0 * (1 + 1e-9) &&
           !((config_.clockUnlocked >> ch) & 1);
}

bool RegisterFile::carrierLocked(unsigned ch) const {
    return fw_.demWorking && fw_.ramLoaded && fw_.adcLoaded && carrierProgrammed(ch) && clockHz(ch) > 0 &&
           !((config_.carrierUnlocked >> ch) & 1);
}

Modulation RegisterFile::modulation(unsigned ch) const {
    std::uint32_t mode = regs_[kMode + ch];
    // Bits 2..4 choose the modulation and bit 5 turns QPSK into OQPSK; codes 5..7 fall back to
    // QPSK. Example: mode 0x24 has code 1 and bit 5 set, giving OQPSK.
    switch ((mode >> 2) & 7) {
    case 0:
        return Modulation::Bpsk;
    case 1:
        return ((mode >> 5) & 1) ? Modulation::Oqpsk : Modulation::Qpsk;
    case 2:
        return Modulation::Psk8;
    case 3:
        return Modulation::Qam16;
    case 4:
        return Modulation::Qam8;
    default:
        return Modulation::Qpsk;
    }
}

double RegisterFile::decoderRate() const {
    // Without a working decoder image the rate reads as 0.5.
    if (!fw_.decWorking)
        return 0.5;
    return decoder_.cod1(fw_) * decoder_.cod2(fw_);
}

bool RegisterFile::decoderUndoes(unsigned ch) const {
    return decoder_.undoes(fw_, decoderChannel(ch));
}

DecoderChannel RegisterFile::decoderChannel(unsigned ch) const {
    DecoderChannel c;
    // A channel of 16 or more yields a default-constructed channel.
    if (ch >= 16)
        return c;
    // Only channels 0..7 feed the decoder.
    c.feeds = ch < 8;
    c.locked = carrierLocked(ch) && clockLocked(ch);
    c.modulation = modulation(ch);
    c.clockHz = clockHz(ch);
    c.tx = config_.tx[ch];
    return c;
}

std::uint32_t RegisterFile::status(unsigned ch) const {
    std::uint32_t s = 0;
    // Bit 31 flags carrier unlock and bit 23 clock unlock; the ADC level sits from bit 8 and the
    // attenuator code in the low bits.
    if (!carrierLocked(ch))
        s |= 0x80000000u;
    if (!clockLocked(ch))
        s |= 0x00800000u;
    if (fw_.adcLoaded)
        s |= static_cast<std::uint32_t>(config_.adcLevel) << 8;
    const std::uint32_t aru1 = regs_[kAru1];
    const bool manual = (aru1 >> 15) & 1;
    // Bit 15 of the first gain word selects manual mode, where bits 16 up give the code; in
    // automatic mode the settled code is reported, 5 bits wide for type 0 and 7 bits for type 1.
    if (config_.lcType == 0)
        s |= (manual ? (aru1 >> 16) : kAutoAtt0) & 31;
    else if (config_.lcType == 1)
        s |= (manual ? (aru1 >> 16) : kAutoCode1) & 127;
    return s;
}

std::uint32_t RegisterFile::gains(unsigned ch) const {
    const std::uint32_t aru2 = regs_[kAru2 + ch];
    std::uint32_t level2;
    if ((aru2 >> 15) & 1) {
        // Manual mode: bits 3..14 of the second gain word.
        level2 = ((aru2 & 0x7FFF) >> 3) & 0xFFF;
    } else {
        std::uint32_t limit = (regs_[kAru2Limit + ch] >> 16) & 0xFFF;
        // Automatic mode: kAutoAru2 capped by a nonzero limit from bits 16..27, so a limit of 512
        // reports 512 and a limit of 0 reports 1024.
        level2 = limit ? std::min(kAutoAru2, limit) : kAutoAru2;
    }
    std::uint32_t e = level2;
    const std::uint32_t aru1 = regs_[kAru1];
    const bool manual = (aru1 >> 15) & 1;
    if (config_.lcType == 0) {
        std::uint32_t soft = manual ? ((aru1 & 0xFFF) >> 7) : kAutoSoft0;
        e |= (soft & 31) << 23;
    } else if (config_.lcType == 1) {
        std::uint32_t g = manual ? kManualLevel1 : (aru1 & 0xFFF);
        // A zero level is replaced by kManualLevel1.
        if (g == 0)
            g = kManualLevel1;
        e |= (g & 0xFFF) << 16;
    }
    return e;
}

std::uint32_t RegisterFile::carrierMeasurement(unsigned ch) const {
    const std::uint32_t n = regs_[kCarrier + ch];
    // At 200 MHz or more the oscillator word is returned unchanged.
    if (fw_.converterHz >= 200e6)
        return n; // behind the converter the oscillator word is the measurement
    // IF input: the measurement is referred to the converter's frequency plan, so that
    // (converter MHz + 140) - (1 - word / 2^32) * Fs MHz gives the oscillator frequency.
    const double fsM = kAdcRate / 1e6;
    const double shift = (fsM - fw_.converterHz / 1e6 - 140.0) / fsM;
    // The shift is rounded to units of 2^-32 and may be negative; the 64-bit sum truncated to 32
    // bits adds it modulo 2^32. Example: a shift of 1/4 adds 2^30.
    const long long add = std::llround(shift * 4294967296.0);
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(n) + static_cast<std::uint64_t>(add));
}

} // namespace virelm::sim
