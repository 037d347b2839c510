/*
 * Builds a SimConfig from the VIRELM_* environment variables on top of Defaults. A variable is
 * looked at only when it is set. When a parser rejects its text (it returns nullopt or false), the
 * field keeps its current value and a warning goes to stderr, so one bad variable never stops the
 * others. List variables are split at ',' or ';', and each piece is trimmed. The order of the
 * device variables matters: VIRELM_DEVICES replaces the list first, then VIRELM_DEVICE_SLOTS and
 * VIRELM_OPEN_FAIL change its entries by position.
 */
#include "SimConfig.h"

#include "InputSignals.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <sstream>

namespace virelm::sim {

namespace {

// Returns nullopt only when the variable is unset; a variable set to the empty string counts as
// given.
std::optional<std::string> Env(const char* name) {
    const char* v = std::getenv(name);
    if (!v)
        return std::nullopt;
    return std::string(v);
}

// Strips only space, tab, CR and LF; a string made only of these becomes empty.
std::string Trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos)
        return {};
    size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

// Inner empty pieces are kept, but getline yields no piece after a trailing separator: "a,,b,"
// gives "a", "", "b", and an empty string gives no pieces.
std::vector<std::string> Split(const std::string& s, char sep) {
    std::vector<std::string> parts;
    std::string cur;
    std::istringstream in(s);
    while (std::getline(in, cur, sep))
        parts.push_back(Trim(cur));
    return parts;
}

void Warn(const char* name, const std::string& value) {
    std::fprintf(stderr, "virelm: %s=\"%s\" is not valid; the default is used\n", name, value.c_str());
}

// Base 0 accepts decimal, 0x-prefixed hex and leading-zero octal, so "010" is 8. Trailing text,
// ERANGE overflow and values outside lo..hi are all rejected.
std::optional<long long> ParseInt(const std::string& text, long long lo, long long hi) {
    std::string t = Trim(text);
    if (t.empty())
        return std::nullopt;
    char* end = nullptr;
    errno = 0;
    long long v = std::strtoll(t.c_str(), &end, 0);
    if (errno != 0 || *end != '\0' || v < lo || v > hi)
        return std::nullopt;
    return v;
}

// An overflowing value comes back from strtod as infinity and is rejected by isfinite, as are nan
// and trailing text.
std::optional<double> ParseDouble(const std::string& text) {
    std::string t = Trim(text);
    if (t.empty())
        return std::nullopt;
    char* end = nullptr;
    double v = std::strtod(t.c_str(), &end);
    if (*end != '\0' || !std::isfinite(v))
        return std::nullopt;
    return v;
}

// The lo..hi range keeps the cast to T exact, e.g. 0..255 for the uint8_t fields.
template <typename T> void IntVar(const char* name, T& field, long long lo, long long hi) {
    if (auto v = Env(name)) {
        if (auto n = ParseInt(*v, lo, hi))
            field = static_cast<T>(*n);
        else
            Warn(name, *v);
    }
}

// The value is taken verbatim, without trimming, even when it is empty.
void TextVar(const char* name, std::string& field) {
    if (auto v = Env(name))
        field = *v;
}

// "3,5c,7t": channels 1..16; c = carrier only, t = clock only, none = both.
bool ParseUnlocked(const std::string& text, std::uint16_t& carrier, std::uint16_t& clock) {
    // Both masks are written only on success, so a bad item leaves them unchanged. "3,5c,7t" gives
    // carrier bits 2 and 4 (0x14) and clock bits 2 and 6 (0x44). An empty text succeeds and clears
    // both masks.
    std::uint16_t c = 0, t = 0;
    for (const std::string& item : Split(text, ',')) {
        if (item.empty())
            continue;
        std::string digits = item;
        char kind = 0;
        // A lone "c" or "t" leaves no digits, ParseInt fails, and the whole text is rejected.
        if (digits.back() == 'c' || digits.back() == 't') {
            kind = digits.back();
            digits.pop_back();
        }
        auto n = ParseInt(digits, 1, 16);
        if (!n)
            return false;
        // n is at most 16, so the shift is at most 15 and the bit fits in 16 bits.
        std::uint16_t bit = static_cast<std::uint16_t>(1u << (*n - 1));
        if (kind != 't')
            c |= bit;
        if (kind != 'c')
            t |= bit;
    }
    carrier = c;
    clock = t;
    return true;
}

// "Name[/argument][:code[:text]]" separated by ';'.
bool ParseFaults(const std::string& text, std::vector<FaultSpec>& faults) {
    // Collects the specs into out and replaces faults only when every item parsed; a malformed
    // item leaves the old list untouched.
    std::vector<FaultSpec> out;
    for (const std::string& item : Split(text, ';')) {
        if (item.empty())
            continue;
        FaultSpec f;
        std::string head = item;
        // Splits at the first ':' and then at the next one, so the text part may itself contain
        // colons. "Open/2:-5:busy: now" gives call "Open", argument "2", code -5 and text "busy:
        // now". Without a colon, code and text keep the FaultSpec defaults.
        size_t colon = item.find(':');
        if (colon != std::string::npos) {
            head = Trim(item.substr(0, colon));
            std::string rest = item.substr(colon + 1);
            size_t colon2 = rest.find(':');
            std::string code = colon2 == std::string::npos ? rest : rest.substr(0, colon2);
            auto n = ParseInt(code, -2147483648LL, 2147483647LL);
            // The code must fit in int32 and must not be zero.
            if (!n || *n == 0)
                return false;
            f.code = static_cast<std::int32_t>(*n);
            if (colon2 != std::string::npos)
                f.text = rest.substr(colon2 + 1);
        }
        size_t slash = head.find('/');
        if (slash != std::string::npos) {
            f.argument = Trim(head.substr(slash + 1));
            head = Trim(head.substr(0, slash));
        }
        if (head.empty())
            return false;
        f.call = head;
        out.push_back(f);
    }
    faults = std::move(out);
    return true;
}

} // namespace

std::string DefaultDeviceName(unsigned index) {
    return "VIREL-M PCI bbbb:0016 #" + std::to_string(index);
}

SimConfig SimConfig::Defaults() {
    SimConfig c;
    c.devices.push_back({DefaultDeviceName(0), 3, false});
    return c;
}

SimConfig SimConfig::FromEnvironment() {
    SimConfig c = Defaults();

    // An empty value or "none" leaves no devices. Otherwise each ';' piece becomes a device, with
    // slots 3, 4, 5... in order.
    if (auto v = Env("VIRELM_DEVICES")) {
        c.devices.clear();
        std::string t = Trim(*v);
        if (!t.empty() && t != "none") {
            unsigned i = 0;
            for (const std::string& name : Split(*v, ';'))
                c.devices.push_back({name, static_cast<std::uint8_t>(3 + i++), false});
        }
    }
    // The whole value is rejected if any item is bad, including an empty one. Slots beyond the
    // device list are ignored, and devices without a slot keep theirs.
    if (auto v = Env("VIRELM_DEVICE_SLOTS")) {
        std::vector<std::string> slots = Split(*v, ',');
        std::vector<std::uint8_t> parsed;
        bool ok = true;
        for (const std::string& s : slots) {
            auto n = ParseInt(s, 0, 255);
            if (!n) {
                ok = false;
                break;
            }
            parsed.push_back(static_cast<std::uint8_t>(*n));
        }
        if (ok)
            for (size_t i = 0; i < parsed.size() && i < c.devices.size(); ++i)
                c.devices[i].slot = parsed[i];
        else
            Warn("VIRELM_DEVICE_SLOTS", *v);
    }
    // Empty items are skipped and indices past the list are ignored. This only sets failsToOpen
    // and never clears it.
    if (auto v = Env("VIRELM_OPEN_FAIL")) {
        std::vector<size_t> idx;
        bool ok = true;
        for (const std::string& s : Split(*v, ',')) {
            if (s.empty())
                continue;
            auto n = ParseInt(s, 0, 255);
            if (!n) {
                ok = false;
                break;
            }
            idx.push_back(static_cast<size_t>(*n));
        }
        if (ok) {
            for (size_t i : idx)
                if (i < c.devices.size())
                    c.devices[i].failsToOpen = true;
        } else {
            Warn("VIRELM_OPEN_FAIL", *v);
        }
    }

    TextVar("VIRELM_SERIAL", c.serial);
    TextVar("VIRELM_MODULE_VERSION", c.moduleVersion);
    TextVar("VIRELM_LC_SERIAL", c.lcSerial);
    TextVar("VIRELM_LC_VERSION", c.lcVersion);
    IntVar("VIRELM_LC_TYPE", c.lcType, 0, 255);
    IntVar("VIRELM_GENERATION", c.generation, 0, 255);
    if (auto v = Env("VIRELM_FPGA_TEMP")) {
        if (auto d = ParseDouble(*v))
            c.fpgaTemperature = static_cast<float>(*d);
        else
            Warn("VIRELM_FPGA_TEMP", *v);
    }
    IntVar("VIRELM_DEC_TEMP", c.decTemperature, 0, 255);
    IntVar("VIRELM_RS_TEMP", c.rsTemperature, 0, 255);
    IntVar("VIRELM_ADC_LEVEL", c.adcLevel, 0, 255);
    if (auto v = Env("VIRELM_UNLOCKED"))
        if (!ParseUnlocked(*v, c.carrierUnlocked, c.clockUnlocked))
            Warn("VIRELM_UNLOCKED", *v);
    if (auto v = Env("VIRELM_SNR_DB")) {
        if (auto d = ParseDouble(*v))
            c.snrDb = *d;
        else
            Warn("VIRELM_SNR_DB", *v);
    }
    if (auto v = Env("VIRELM_CARRIER_OFFSET_HZ")) {
        if (auto d = ParseDouble(*v))
            c.carrierOffsetHz = *d;
        else
            Warn("VIRELM_CARRIER_OFFSET_HZ", *v);
    }
    if (auto v = Env("VIRELM_SEED")) {
        // The upper bound is the largest long long, so seeds with the top bit set are rejected.
        if (auto n = ParseInt(*v, 0, 0x7FFFFFFFFFFFFFFFLL))
            c.seed = static_cast<std::uint64_t>(*n);
        else
            Warn("VIRELM_SEED", *v);
    }
    if (auto v = Env("VIRELM_TX"))
        if (!ParseTxChains(*v, c.tx))
            Warn("VIRELM_TX", *v);
    if (auto v = Env("VIRELM_SIGNAL_KHZ"))
        if (!ParseChannelValues(*v, c.signalKHz))
            Warn("VIRELM_SIGNAL_KHZ", *v);
    if (auto v = Env("VIRELM_SIGNAL_CLOCK_KHZ"))
        if (!ParseChannelValues(*v, c.signalClockKHz))
            Warn("VIRELM_SIGNAL_CLOCK_KHZ", *v);
    // Items are matched exactly after trimming. Empty items and "none" add nothing, so "none"
    // clears both flags. An unknown item rejects the whole value and leaves both flags as they
    // were.
    if (auto v = Env("VIRELM_OVERHEAT")) {
        bool dec = false, rs = false, ok = true;
        for (const std::string& item : Split(*v, ',')) {
            if (item == "DEC")
                dec = true;
            else if (item == "RS")
                rs = true;
            else if (!item.empty() && item != "none")
                ok = false;
        }
        if (ok) {
            c.decOverheat = dec;
            c.rsOverheat = rs;
        } else {
            Warn("VIRELM_OVERHEAT", *v);
        }
    }
    // "max" stands for 0, as fast as possible. A number must be above 0, so a literal "0" is
    // rejected with a warning.
    if (auto v = Env("VIRELM_SPEED")) {
        std::string t = Trim(*v);
        if (t == "max")
            c.speed = 0.0;
        else if (auto d = ParseDouble(t); d && *d > 0)
            c.speed = *d;
        else
            Warn("VIRELM_SPEED", *v);
    }
    if (auto v = Env("VIRELM_FAIL"))
        if (!ParseFaults(*v, c.faults))
            Warn("VIRELM_FAIL", *v);
    TextVar("VIRELM_CALL_LOG", c.callLogPath);
    return c;
}

} // namespace virelm::sim
