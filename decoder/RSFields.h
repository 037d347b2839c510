// Readers of the Reed-Solomon window's edit fields: the text of a field to a value, with the
// field's message and default when the text is empty or not a value of its range. Plain C++.
#pragma once

#include <cstdint>
#include <string>

struct TRSField {
    const char* Name;      // the edit's system name
    const char* EmptyText; // error box for an empty field
    const char* RangeText; // information box for a value outside the range (or not a number)
    std::uint32_t Min;
    std::uint32_t Max;
    std::uint32_t Default; // value taken, and shown, after either message
    bool Hex;              // typed in hexadecimal (shown upper case, at least 2 digits)
};

// The seven fields.
extern const TRSField BlockLenIESSField; // edBlockLenIESS, 1..255, 255
extern const TRSField InfSymbCountField; // edInfSymbCount, 1..255, 255
extern const TRSField StrShiftIESSField; // edStrShiftIESS, 1..128, 16
extern const TRSField StrCountIESSField; // edStrCountIESS, 2..16, 16
extern const TRSField BlockLenRSCField;  // edBlockLenRSC, 1..255, 255
extern const TRSField StrCountRSCField;  // edStrCountRSC, 2..16, 16
extern const TRSField SyncRSCField;      // edSyncRSC, hexadecimal 0..FF, "FF"

enum class TFieldVerdict { Ok, Empty, OutOfRange };

struct TFieldReading {
    std::uint32_t Value = 0;
    TFieldVerdict Verdict = TFieldVerdict::Ok;
    std::string Message; // text of the box to show; empty when Ok
    std::string Shown;   // text the field shows afterwards (the default's text when not Ok)
};

// Reads a field's text. Empty text: Empty with the empty-field message. Text of the field's
// digits (decimal, or hexadecimal of either case) inside the range: Ok with its value. Anything
// else, also a value too large for any width and characters that are not digits (pasted text):
// OutOfRange with the range message. Not Ok gives the default.
TFieldReading ReadRSField(const TRSField& Field, const std::string& Text);

// The text a field shows for a value: decimal, or upper-case hexadecimal of at least 2 digits.
std::string RSFieldText(const TRSField& Field, std::uint32_t Value);
