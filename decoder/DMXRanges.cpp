/*
 * Checks demultiplexer settings in two ways. CheckDMXRanges resets each stored TDMX field that is
 * out of range, and the Check* functions judge the text of five numeric edit fields. Both use the
 * same TFieldRule bounds and defaults, so a value an edit field accepts is never reset later. A
 * failed field check gives its kind, message and message-box kind, and carries the rule's default.
 */
#include "DMXRanges.h"

#include <cstdint>

namespace {

constexpr std::int64_t Max16 = 65535;

// Holds one edit field's inclusive bounds and the value used when its text or stored value is
// rejected.
struct TFieldRule {
    std::int64_t Min;
    std::int64_t Max;
    std::uint16_t Default;
    const char* RangeText; // out of range (information box)
    const char* EmptyText; // empty field (error box)
};

const TFieldRule IBSPeriodRule{48, Max16, DefIBSPeriod,
                               "Диапазон вводимых значений в поле IBS период от 48 до 65536!",
                               "В поле IBS период ничего не введено!"};
const TFieldRule IBSKadrRule{8, 256, DefIBSKadr, "Диапазон вводимых значений в поле IBS кадр от 8 до 256!",
                             "В поле IBS кадр ничего не введено!"};
const TFieldRule EDMACPeriodRule{128, Max16, DefEDMACPeriod,
                                 "Диапазон вводимых значений в поле EDMAC период от 128 до 65536!",
                                 "В поле EDMAC период ничего не введено!"};
const TFieldRule K2944SKadrRule{2, 256, DefK2944SKadr,
                                "Диапазон вводимых значений в поле K2944 суперкадр период от 2 до 256!",
                                "В поле K2944 суперкадр ничего не введено!"};
const TFieldRule K2944KadrRule{8, 256, DefK2944Kadr,
                               "Диапазон вводимых значений в поле K2944 кадр период от 8 до 256!",
                               "В поле K2944 кадр ничего не введено!"};

// An optional sign and at least one decimal digit, nothing else. Magnitudes beyond the 16-bit
// range saturate: only the comparison with the bounds needs them.
bool ParseWhole(std::string_view Text, std::int64_t& Value) {
    // Examples: "+12" gives 12 and "-5" gives -5, while "", "-", "1 2" and "12a" fail.
    std::size_t i = 0;
    bool negative = false;
    if (i < Text.size() && (Text[i] == '+' || Text[i] == '-')) {
        negative = Text[i] == '-';
        ++i;
    }
    if (i == Text.size())
        return false;
    // Once the magnitude reaches 1 << 20, further digits are skipped, so it cannot overflow and
    // stays above every Max. For example, "99999999999" stops at 9999999.
    constexpr std::int64_t Saturated = 1 << 20;
    std::int64_t magnitude = 0;
    for (; i < Text.size(); ++i) {
        const char c = Text[i];
        if (c < '0' || c > '9')
            return false;
        if (magnitude < Saturated)
            magnitude = magnitude * 10 + (c - '0');
    }
    Value = negative ? -magnitude : magnitude;
    return true;
}

TDMXFieldCheck Check(std::string_view Text, const TFieldRule& Rule) {
    TDMXFieldCheck result;
    // Preset so that every failing result also carries the rule's default.
    result.Value = Rule.Default;
    if (Text.empty()) {
        result.Kind = TDMXFieldCheck::Empty;
        result.Message = Rule.EmptyText;
        result.Box = platform::MessageKind::Error;
        return result;
    }
    std::int64_t value = 0;
    // A number that parses but lies out of range, such as "-5" or "70000", is OutOfRange rather
    // than NotANumber.
    if (!ParseWhole(Text, value)) {
        result.Kind = TDMXFieldCheck::NotANumber;
        result.Message = DMXNotANumberText;
        result.Box = platform::MessageKind::Warning;
        return result;
    }
    if (value < Rule.Min || value > Rule.Max) {
        result.Kind = TDMXFieldCheck::OutOfRange;
        result.Message = Rule.RangeText;
        result.Box = platform::MessageKind::Information;
        return result;
    }
    result.Kind = TDMXFieldCheck::Accepted;
    // The cast keeps the value, since no Max exceeds 65535.
    result.Value = static_cast<std::uint16_t>(value);
    return result;
}

// Example: a Kind of 7 checked against 0..4 becomes 0; a value inside the bounds is left as it is.
template <class T, class V> void Limit(T& Field, std::int64_t Min, std::int64_t Max, V Default) {
    if (Field < Min || Field > Max)
        Field = static_cast<T>(Default);
}

} // namespace

void CheckDMXRanges(TDMX& DMX) {
    TDopLevel& dop = DMX.DopLevel;
    Limit(dop.Kind, 0, 4, 0);
    Limit(dop.Inversion, 0, 1, 0);
    Limit(dop.IBSPeriod, IBSPeriodRule.Min, IBSPeriodRule.Max, IBSPeriodRule.Default);
    Limit(dop.IBSKadr, IBSKadrRule.Min, IBSKadrRule.Max, IBSKadrRule.Default);
    Limit(dop.IBSDecrmb, 0, 1, 0);
    Limit(dop.IDRSpeed, 0, 3, 0);
    Limit(dop.EDMACPeriod, EDMACPeriodRule.Min, EDMACPeriodRule.Max, EDMACPeriodRule.Default);
    Limit(dop.K2944SKadr, K2944SKadrRule.Min, K2944SKadrRule.Max, K2944SKadrRule.Default);
    Limit(dop.K2944Kadr, K2944KadrRule.Min, K2944KadrRule.Max, K2944KadrRule.Default);
    Limit(DMX.SecondLevel.Kind, 0, 4, 0);
    // NumThread is later written unchanged to DMXSecondThread.
    Limit(DMX.SecondLevel.NumThread, 0, 3, 0);
    Limit(DMX.SecondLevel.Inversion, 0, 1, 0);
    // The first level allows kinds 0 to 3, one fewer than the additional and second levels.
    Limit(DMX.FirstLevel.Kind, 0, 3, 0);
    Limit(DMX.FirstLevel.Inversion, 0, 1, 0);
    Limit(DMX.Demux.WhereOn, 0, 1, 0);
    Limit(DMX.Demux.Sync, 0, 1, 0);
    Limit(DMX.NS.WhereOn, 0, 1, 0);
    Limit(DMX.NS.Inversion, 0, 1, 0);
}

// Each field check pairs the text with that field's rule, whose messages name the field.
TDMXFieldCheck CheckIBSPeriod(std::string_view Text) {
    return Check(Text, IBSPeriodRule);
}
TDMXFieldCheck CheckIBSKadr(std::string_view Text) {
    return Check(Text, IBSKadrRule);
}
TDMXFieldCheck CheckEDMACPeriod(std::string_view Text) {
    return Check(Text, EDMACPeriodRule);
}
TDMXFieldCheck CheckK2944SKadr(std::string_view Text) {
    return Check(Text, K2944SKadrRule);
}
TDMXFieldCheck CheckK2944Kadr(std::string_view Text) {
    return Check(Text, K2944KadrRule);
}
