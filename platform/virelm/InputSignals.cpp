/*
 * Tracks the true frequency and symbol rate of each of the 16 channels' transmitters and lists
 * them as the ADC sees them. Writes of carrier and clock words latch the first value per channel,
 * with separate carrier latches for L-band and IF input. fill builds the signal list from the
 * board settings or those latches, merging channels that share a frequency and rate. describe
 * gathers register state for fill and, for a baseband capture, splits the channel's offset into
 * the part the carrier loop tracks and the residue. ParseChannelValues reads per-channel settings
 * from text.
 */
#include "InputSignals.h"

#include <cmath>
#include <cstdlib>

#include "RegisterFile.h"

namespace virelm::sim {

namespace {

// The converter mixes L-band down to the IF band around 140 MHz with its spectrum inverted; the
// ADC's image of that band, upright, lies at kAdcRate - IF (the oscillator words use it).
constexpr double kIfCentre = 140e6;

// The fastest signal the input carries: a quarter of the ADC rate.
constexpr double kMaxClockHz = kAdcRate / 4;

double Wrap(double hz) {
    // fmod keeps the sign of hz, so negative results are shifted up to land in 0 .. kAdcRate.
    double f = std::fmod(hz, kAdcRate);
    return f < 0 ? f + kAdcRate : f;
}

} // namespace

InputSignals::InputSignals(const SimConfig& config) : config_(config) {}

double InputSignals::InputHz(double adcHz, double converterHz) {
    if (!LBand(converterHz))
        return adcHz;
    // With the spectrum inverted, the IF is kAdcRate - adcHz and the input is the converter plus
    // 140 MHz less that IF; for example, an ADC frequency of kAdcRate - 140 MHz maps to the
    // converter's own tuning.
    return converterHz + kIfCentre - (kAdcRate - adcHz);
}

double InputSignals::AdcHz(double inputHz, double converterHz) {
    if (!LBand(converterHz))
        return Wrap(inputHz);
    // The inverse of InputHz, wrapped into the ADC band.
    return Wrap(kAdcRate - (converterHz + kIfCentre - inputHz));
}

void InputSignals::carrierWritten(unsigned ch, double oscillatorHz, double converterHz) {
    // ch & 15 keeps the index in 0..15, and the input mode picks which latch holds the carrier.
    Latch& l = LBand(converterHz) ? lband_[ch & 15] : intermediate_[ch & 15];
    // Only the first carrier write latches, so a later retune moves the channel but leaves its
    // signal in place.
    if (l.set)
        return;
    l.set = true;
    l.hz = InputHz(oscillatorHz, converterHz) + config_.carrierOffsetHz;
}

void InputSignals::clockWritten(unsigned ch, double clockHz) {
    Latch& l = clock_[ch & 15];
    // Zero, negative and NaN rates are ignored and never latch.
    if (l.set || !(clockHz > 0))
        return;
    l.set = true;
    l.hz = clockHz;
}

void InputSignals::fill(StreamSettings& s, double converterHz, const std::array<Modulation, 16>& modulation,
                        const std::array<double, 16>& clockNowHz, std::array<int, 16>& owner) const {
    s.signalCount = 0;
    // Every channel starts with no signal, so channels skipped below keep -1.
    owner.fill(-1);
    const bool lband = LBand(converterHz);
    for (unsigned ch = 0; ch < 16; ++ch) {
        // The true frequency: the board setting when it belongs to this input mode, else the latch.
        double inputHz = 0;
        const double set = config_.signalKHz[ch] * 1e3;
        // A configured frequency counts only in its own input mode; otherwise the latch for the
        // current mode is used.
        if (set > 0 && LBand(set) == lband)
            inputHz = set;
        else if (const Latch& l = lband ? lband_[ch] : intermediate_[ch]; l.set)
            inputHz = l.hz;
        else
            continue;
        double clock = config_.signalClockKHz[ch] * 1e3;
        // Clock order: board setting, then the latched clock, then the channel's current clock.
        if (!(clock > 0))
            clock = clock_[ch].set ? clock_[ch].hz : clockNowHz[ch];
        if (!(clock > 0) || clock > kMaxClockHz)
            continue;
        const double adc = AdcHz(inputHz, converterHz);
        for (std::uint32_t j = 0; j < s.signalCount; ++j) {
            const InputSignal& o = s.inputs[j];
            // Equal within 1 Hz of ADC frequency and one part in 10^9 of rate, the later channel
            // shares the earlier entry, so the lowest channel is listed.
            if (std::fabs(o.adcHz - adc) < 1.0 && std::fabs(o.clockHz - clock) <= 1e-9 * clock) {
                owner[ch] = static_cast<int>(j);
                break;
            }
        }
        if (owner[ch] >= 0)
            continue;
        InputSignal& sig = s.inputs[s.signalCount];
        sig.channel = ch;
        sig.modulation = modulation[ch];
        sig.tx = config_.tx[ch];
        sig.adcHz = adc;
        sig.clockHz = clock;
        owner[ch] = static_cast<int>(s.signalCount++);
    }
}

void InputSignals::describe(StreamSettings& s, const RegisterFile& regs) const {
    std::array<Modulation, 16> modulation{};
    std::array<double, 16> clock{};
    for (unsigned c = 0; c < 16; ++c) {
        modulation[c] = regs.modulation(c);
        clock[c] = regs.clockHz(c);
    }
    std::array<int, 16> owner{};
    fill(s, regs.firmware().converterHz, modulation, clock, owner);
    if (s.kind != StreamKind::IqBaseband)
        return;
    const unsigned ch = s.channel & 15;
    s.oscillatorHz = regs.oscillatorHz(ch);
    s.ownSignal = owner[ch];
    s.trackedHz = 0;
    s.basebandOffsetHz = 0;
    if (s.ownSignal < 0)
        return;
    double delta =
        std::remainder(s.inputs[static_cast<std::size_t>(s.ownSignal)].adcHz - s.oscillatorHz, kAdcRate);
    // The loop takes up the whole offset only when tracking is on and the offset is within half
    // the clock rate; for example, at a 100 kHz clock a 30 kHz offset is tracked entirely, while
    // an 80 kHz offset stays as the baseband offset.
    if (!regs.carrierTrackingOff(ch) && std::fabs(delta) <= s.clockHz / 2)
        s.trackedHz = delta;
    s.basebandOffsetHz = delta - s.trackedHz;
}

bool ParseChannelValues(const std::string& text, std::array<double, 16>& out) {
    // Parsing works on a copy, so out changes only when the whole text parses.
    std::array<double, 16> v = out;
    std::size_t pos = 0;
    // Using <= also visits the empty item after a trailing semicolon, and blank items are skipped.
    while (pos <= text.size()) {
        std::size_t end = text.find(';', pos);
        if (end == std::string::npos)
            end = text.size();
        const std::string item = text.substr(pos, end - pos);
        pos = end + 1;
        if (item.find_first_not_of(" \t") == std::string::npos)
            continue;
        const std::size_t colon = item.find(':');
        if (colon == std::string::npos)
            return false;
        char* stop = nullptr;
        const std::string chText = item.substr(0, colon), valText = item.substr(colon + 1);
        const long ch = std::strtol(chText.c_str(), &stop, 10);
        // The channel must be a whole number 1..16 filling the text before the colon; trailing
        // spaces fail.
        if (stop == chText.c_str() || *stop != '\0' || ch < 1 || ch > 16)
            return false;
        const double value = std::strtod(valText.c_str(), &stop);
        if (stop == valText.c_str() || *stop != '\0' || !(value > 0) || !std::isfinite(value))
            return false;
        // A later item for the same channel overwrites an earlier one.
        v[static_cast<std::size_t>(ch - 1)] = value;
    }
    out = v;
    return true;
}

} // namespace virelm::sim
