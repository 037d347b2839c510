// The table of settings keys: every persisted value appears once, with its section, key, type,
// default, valid range and the field it fills. The settings store and its tests walk it.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "StoreBinding.h"

class TVirelHWClass;

enum class TSettingsSection : std::uint8_t { Demodulator, Options, Decoder };

// Section name as it stands in the file.
const char* SectionName(TSettingsSection Section);

// How a value is written: integers as signed 32-bit decimal text, Booleans "1"/"0", reals in
// general format with the user's decimal separator, strings unchanged.
enum class TValueKind : std::uint8_t { Integer, Boolean, Float, String };

// The field a key fills; the alternative is the field's type and width.
using TFieldRef =
    std::variant<std::uint8_t*, std::uint16_t*, std::uint32_t*, bool*, double*, float*, std::string*>;

// Everything the keys reach: the board object and the windows' records.
struct TStoreTargets : TStoreBinding {
    TVirelHWClass* Board{};
};

// Field of one value; Channel is 0..15 for per-channel keys and 0 otherwise.
using TFieldAccess = TFieldRef (*)(const TStoreTargets& Targets, unsigned Channel);

struct TSettingsKey {
    TSettingsSection Section{};
    const char* Name{};   // the key; for a per-channel key the text before the channel number
    const char* Suffix{}; // per-channel key: text after the channel number ("ARU2ye"), else ""
    bool PerChannel{};
    TValueKind Kind{};
    double Default{};          // Integer, Boolean (0/1) and Float keys
    const char* TextDefault{}; // String keys
    bool DefaultInExeFolder{}; // String default is ExePath + TextDefault
    bool Ranged{};             // the value read must lie in [Min, Max] after narrowing
    double Min{};
    double Max{};
    TFieldAccess Field{};  // read into, and written from unless Source is set
    TFieldAccess Source{}; // written from, when it differs from Field (saved and live gains)
    bool InDecoderFile{};  // one of the decoder-chain keys of decoder configuration files

    constexpr TSettingsKey Range(double Lo, double Hi) const {
        TSettingsKey k = *this;
        k.Ranged = true;
        k.Min = Lo;
        k.Max = Hi;
        return k;
    }
    constexpr TSettingsKey Channels(const char* After = "") const {
        TSettingsKey k = *this;
        k.PerChannel = true;
        k.Suffix = After;
        return k;
    }
    constexpr TSettingsKey WrittenFrom(TFieldAccess Live) const {
        TSettingsKey k = *this;
        k.Source = Live;
        return k;
    }
    constexpr TSettingsKey DecoderFile() const {
        TSettingsKey k = *this;
        k.InDecoderFile = true;
        return k;
    }
    constexpr TSettingsKey InExeFolder() const {
        TSettingsKey k = *this;
        k.DefaultInExeFolder = true;
        return k;
    }

    // Key text for a channel ("MCCarrFreq15", "DMDBufSize[i]3", "GC2CH7Manual").
    std::string KeyName(unsigned Channel) const;
    // The field a save writes from.
    TFieldRef SourceField(const TStoreTargets& Targets, unsigned Channel) const {
        return (Source ? Source : Field)(Targets, Channel);
    }
    // Whether a value (already narrowed to the field) is valid for this key.
    bool Accepts(double Value) const;
};

// One value of a file: a key, the channel of a per-channel key, and its full key text.
struct TSettingsValue {
    const TSettingsKey* Key{};
    unsigned Channel{};
    std::string Name;
};

// The 142 key names in table order.
std::span<const TSettingsKey> SettingsKeys();

// The 412 values in file order: sections "Demodulator", "Options", "Decoder"; the per-channel
// names of a section go channel by channel (all names of channel 0, then channel 1, ...).
const std::vector<TSettingsValue>& SettingsValues();
