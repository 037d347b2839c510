// Valid ranges of the demultiplexer settings and the checks of its five numeric fields.
// Plain C++; any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "board/DMX.h"
#include "platform/MessageService.h"

// Every field of DMX outside its valid range gets its default.
void CheckDMXRanges(TDMX& DMX);

// Defaults of the five numeric fields.
inline constexpr std::uint16_t DefIBSPeriod = 512;
inline constexpr std::uint16_t DefIBSKadr = 256;
inline constexpr std::uint16_t DefEDMACPeriod = 1008;
inline constexpr std::uint16_t DefK2944SKadr = 2;
inline constexpr std::uint16_t DefK2944Kadr = 64;

// Result of checking the text typed in a numeric field.
struct TDMXFieldCheck {
    enum TKind {
        Accepted,   // Value is the typed number
        OutOfRange, // Value is the default; Message in an information box
        Empty,      // Value is the default; Message in an error box
        NotANumber  // Value is the default, but the field keeps its text; Message in a warning box
    };
    TKind Kind = Accepted;
    std::uint16_t Value = 0; // the value to store and show in the field
    std::string Message;     // empty when accepted
    platform::MessageKind Box = platform::MessageKind::Information; // the box for Message

    bool Ok() const { return Kind == Accepted; }
};

// Text of the "not a number" case.
inline constexpr const char* DMXNotANumberText =
    "В поле ничего не введено или введено недопустимое значение!";

// The whole typed value (an optional sign and decimal digits) is compared with the field's
// bounds before it is narrowed to 16 bits; a value of any size above the upper bound is out of
// range. Empty text: Empty. Anything else: NotANumber.
TDMXFieldCheck CheckIBSPeriod(std::string_view Text);   // 48..65535, default 512
TDMXFieldCheck CheckIBSKadr(std::string_view Text);     // 8..256, default 256
TDMXFieldCheck CheckEDMACPeriod(std::string_view Text); // 128..65535, default 1008
TDMXFieldCheck CheckK2944SKadr(std::string_view Text);  // 2..256, default 2
TDMXFieldCheck CheckK2944Kadr(std::string_view Text);   // 8..256, default 64
