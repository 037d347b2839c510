/*
 * Moves every settings value between an INI file and the field it is bound to, one value at a
 * time, by walking SettingsValues. Load and Save build a TStoreTargets from the stored window
 * binding and the board pointer and read the locale's decimal separator once. They then hand each
 * value to LoadValue or SaveValue, which fetch the field through the key's accessor and dispatch
 * on its variant alternative. A field whose type does not fit the key's kind raises logic_error,
 * which Save lets through; other save failures are reported through the message service and turned
 * into a false result. The constructor loads the configuration file and the destructor saves it
 * back.
 */
#include "StorClass.h"

#include <cfloat>
#include <cmath>
#include <stdexcept>
#include <type_traits>
#include <utility>

#include "SettingsKeys.h"
#include "VirelHWClass.h"
#include "platform/ExePath.h"
#include "platform/FailureText.h"
#include "platform/IniFile.h"
#include "platform/Services.h"

namespace {

// bool is integral but has its own Boolean kind, so it is kept out of the integer path.
template <class T> constexpr bool IsInteger = std::is_integral_v<T> && !std::is_same_v<T, bool>;

// An integer read is narrowed to the field by keeping its low-order bits.
template <class T> T Narrow(std::int32_t Value) {
    // Going through uint32_t makes the conversion keep the low bits for every width: -1 narrowed
    // to uint8_t gives 255, and 300 gives 44.
    return static_cast<T>(static_cast<std::uint32_t>(Value));
}

// True when the accessor found the owner unbound. Every alternative is a pointer, so one generic
// lambda covers them all.
bool Unbound(const TFieldRef& f) {
    return std::visit([](auto* p) { return p == nullptr; }, f);
}

// A row that pairs a kind with a field of another type is an error in the table, not in the file,
// so it is thrown rather than reported.
[[noreturn]] void WrongField(const TSettingsValue& v) {
    throw std::logic_error("settings key " + v.Name + " names a field of another type");
}

void LoadValue(const platform::IniFile& Ini, const TSettingsValue& v, const TStoreTargets& Targets,
               char32_t Separator) {
    const TSettingsKey& k = *v.Key;
    const char* section = SectionName(k.Section);
    // The field is fetched once and shared by every kind's branch; an unbound field leaves both
    // the field and the file untouched.
    const TFieldRef field = k.Field(Targets, v.Channel);
    if (Unbound(field))
        return;
    switch (k.Kind) {
    case TValueKind::Integer: {
        // The conversion truncates toward zero.
        const auto def = static_cast<std::int32_t>(k.Default);
        const std::int32_t raw = Ini.readInteger(section, v.Name, def);
        std::visit(
            [&](auto* p) {
                using T = std::remove_pointer_t<decltype(p)>;
                // The range check runs on the narrowed value. A file value of 300 in a Range(0, 5)
                // uint8_t field narrows to 44, fails, and stores the narrowed default; 261 narrows
                // to 5 and is accepted.
                if constexpr (IsInteger<T>) {
                    T x = Narrow<T>(raw);
                    *p = k.Accepts(static_cast<double>(x)) ? x : Narrow<T>(def);
                } else {
                    // Reached when an Integer key names a bool, floating-point or string field.
                    WrongField(v);
                }
            },
            field);
        break;
    }
    case TValueKind::Boolean: {
        // Boolean keys need exactly a bool field and have no range check.
        bool* const* p = std::get_if<bool*>(&field);
        if (!p)
            WrongField(v);
        **p = Ini.readBool(section, v.Name, k.Default != 0);
        break;
    }
    case TValueKind::Float: {
        // Reading uses the same separator that SaveValue writes with, so a saved value reads back.
        const double d = Ini.readFloat(section, v.Name, k.Default, Separator);
        // NaN, infinities and out-of-range reads all fall back to the key's default.
        if (double* const* p = std::get_if<double*>(&field)) {
            **p = k.Accepts(d) ? d : k.Default;
        } else if (float* const* q = std::get_if<float*>(&field)) {
            // A value beyond the float range has no float value: it counts as unreadable.
            const bool fits = std::isfinite(d) && std::fabs(d) <= FLT_MAX;
            // The placeholder 0.0f is never stored: when fits is false the default is chosen. For
            // example, 1e39 exceeds FLT_MAX and takes the default. Accepts sees the float after
            // rounding.
            const float f = fits ? static_cast<float>(d) : 0.0f;
            **q = fits && k.Accepts(f) ? f : static_cast<float>(k.Default);
        } else {
            // Reached when a Float key names an integer, bool or string field.
            WrongField(v);
        }
        break;
    }
    case TValueKind::String: {
        // String keys accept any text; there is no range check.
        std::string* const* p = std::get_if<std::string*>(&field);
        if (!p)
            WrongField(v);
        // For SavePath the default becomes ExePath() + "Data/"; other string defaults are used as
        // written.
        const std::string def = k.DefaultInExeFolder ? platform::ExePath() + k.TextDefault : k.TextDefault;
        **p = Ini.readString(section, v.Name, def);
        break;
    }
    }
}

// Writes from SourceField. The two GC1 gain keys and the two GC2CH rows therefore save the live
// fields named by WrittenFrom, while loads fill Field. Here the kind check follows the field's
// type rather than the key's kind.
void SaveValue(platform::IniFile& Ini, const TSettingsValue& v, const TStoreTargets& Targets,
               char32_t Separator) {
    const TSettingsKey& k = *v.Key;
    const char* section = SectionName(k.Section);
    const TFieldRef field = k.SourceField(Targets, v.Channel);
    if (Unbound(field))
        return;
    std::visit(
        [&](auto* p) {
            using T = std::remove_pointer_t<decltype(p)>;
            // 8- and 16-bit fields zero-extend, so they are always written as non-negative
            // numbers.
            if constexpr (IsInteger<T>) {
                if (k.Kind != TValueKind::Integer)
                    WrongField(v);
                // 32-bit unsigned fields go through the signed form: 4294967295 is written -1.
                Ini.writeInteger(section, v.Name, static_cast<std::int32_t>(static_cast<std::uint32_t>(*p)));
            } else if constexpr (std::is_same_v<T, bool>) {
                if (k.Kind != TValueKind::Boolean)
                    WrongField(v);
                Ini.writeBool(section, v.Name, *p);
            } else if constexpr (std::is_floating_point_v<T>) {
                if (k.Kind != TValueKind::Float)
                    WrongField(v);
                // A float field is written with the digits of its double widening.
                Ini.writeFloat(section, v.Name, static_cast<double>(*p), Separator);
            } else {
                if (k.Kind != TValueKind::String)
                    WrongField(v);
                Ini.writeString(section, v.Name, *p);
            }
        },
        field);
}

} // namespace

// Delegates with the settings file beside the executable.
TStoregeClass::TStoregeClass(TVirelHWClass* VirelHWObject, const TStoreBinding& Windows)
    : TStoregeClass(VirelHWObject, Windows, platform::ExePath() + "Config.ini") {}

// Keeps a copy of the binding's pointers and the file name. The load in the body means every bound
// field holds a file value or its default once construction ends.
TStoregeClass::TStoregeClass(TVirelHWClass* VirelHWObject, const TStoreBinding& Windows,
                             std::string ConfigFileName)
    : VirelHWCopy(VirelHWObject), Windows(Windows), ConfigFile(std::move(ConfigFileName)) {
    LoadConfig(ConfigFile);
}

// The same file given at construction is written back. A logic_error that Save rethrows is
// swallowed here along with anything else.
TStoregeClass::~TStoregeClass() {
    try {
        SaveConfig(ConfigFile);
    } catch (...) {
        // SaveConfig reports its own failures; nothing may leave the destructor.
    }
}

// Every value, in all three sections.
void TStoregeClass::LoadConfig(const std::string& FileName_ini) {
    Load(FileName_ini, false);
}

bool TStoregeClass::SaveConfig(const std::string& FileName_ini) {
    return Save(FileName_ini, false);
}

// Only values marked InDecoderFile; all other fields keep their current contents.
void TStoregeClass::LoadDecoderConfig(const std::string& FileName_ini) {
    Load(FileName_ini, true);
}

bool TStoregeClass::SaveDecoderConfig(const std::string& FileName_ini) {
    return Save(FileName_ini, true);
}

// Targets are rebuilt on every call from the stored binding and board pointer.
void TStoregeClass::Load(const std::string& FileName_ini, bool DecoderOnly) {
    TStoreTargets targets;
    // Assigns only the base part; Board is not in the binding and is set on the next line.
    static_cast<TStoreBinding&>(targets) = Windows;
    targets.Board = VirelHWCopy;
    // Read on each call, so a change of the user's locale between calls affects the next load.
    const char32_t separator = platform::LocaleDecimalSeparator();

    // Opened const: a load never writes the file.
    const platform::IniFile ini(FileName_ini);
    for (const TSettingsValue& v : SettingsValues())
        if (!DecoderOnly || v.Key->InDecoderFile)
            LoadValue(ini, v, targets, separator);
}

namespace {

// A settings file that cannot be written, named in Russian, then the reason in the system's text.
std::string SaveFailure(const std::string& file, const std::string& systemText) {
    // The message text lists the file and then the system's reason.
    return platform::FailureText("Не удалось сохранить настройки в файл", file, systemText);
}

} // namespace

bool TStoregeClass::Save(const std::string& FileName_ini, bool DecoderOnly) {
    TStoreTargets targets;
    static_cast<TStoreBinding&>(targets) = Windows;
    targets.Board = VirelHWCopy;
    const char32_t separator = platform::LocaleDecimalSeparator();

    try {
        // Other sections, keys and lines of an existing file stay as they are; the file is
        // written once, atomically, after every value has been set.
        platform::IniFile ini(FileName_ini);
        // A table error thrown here leaves the loop before updateFile, so the file on disk is not
        // touched.
        for (const TSettingsValue& v : SettingsValues())
            if (!DecoderOnly || v.Key->InDecoderFile)
                SaveValue(ini, v, targets, separator);
        ini.updateFile();
        return true;
    } catch (const platform::IniWriteError& e) {
        platform::Messages().error(SaveFailure(FileName_ini, e.reason()));
    } catch (const std::logic_error&) {
        throw;
    } catch (const std::exception& e) {
        platform::Messages().error(SaveFailure(FileName_ini, e.what()));
    }
    // Reached only after a failure has been reported.
    return false;
}
