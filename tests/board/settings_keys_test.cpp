// The settings key table itself: every key names a field of its declared kind, its default is a
// valid value, no two keys of a section collide under the profile files' case-blind matching,
// and every key reaches a field of its own.
#include <cmath>
#include <map>
#include <set>

#include "StoreRig.h"

namespace {

// Walks SettingsValues(), whose entries each point at a TSettingsKey and carry a channel, and
// resolves every entry against the targets of one fresh TStoreObjects. The helpers turn a resolved
// TFieldRef variant into values the tests can compare. KindFits maps a declared kind onto the
// pointer alternatives it allows. Address drops the pointer type, so fields of different types can
// share one set. Lower folds case for the name check. The last test counts raw entry names to pin
// down how channel numbers are spelled inside key names.
bool KindFits(TValueKind kind, const TFieldRef& f) {
    switch (kind) {
    case TValueKind::Integer:
        // An Integer key may land in any of the three unsigned widths, and nothing else counts as
        // integral here.
        return std::holds_alternative<std::uint8_t*>(f) || std::holds_alternative<std::uint16_t*>(f) ||
               std::holds_alternative<std::uint32_t*>(f);
    case TValueKind::Boolean:
        return std::holds_alternative<bool*>(f);
    case TValueKind::Float:
        return std::holds_alternative<double*>(f) || std::holds_alternative<float*>(f);
    case TValueKind::String:
        return std::holds_alternative<std::string*>(f);
    }
    // Reached only for a kind value outside the four enumerators.
    return false;
}

const void* Address(const TFieldRef& f) {
    // Every alternative of TFieldRef must be a pointer for this generic lambda to compile. Two
    // entries that resolve to the same object give the same address, whatever their pointer type.
    return std::visit([](auto* p) { return static_cast<const void*>(p); }, f);
}

std::string Lower(std::string s) {
    // Only ASCII A to Z are folded, and every other byte is kept unchanged.
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return s;
}

TEST(SettingsKeys, EveryKeyNamesAFieldOfItsKindWithAValidDefault) {
    TStoreObjects o;
    const TStoreTargets t = o.Targets();
    for (const TSettingsValue& v : SettingsValues()) {
        SCOPED_TRACE(v.Name);
        const TSettingsKey& k = *v.Key;
        const TFieldRef field = k.Field(t, v.Channel);
        const TFieldRef source = k.SourceField(t, v.Channel);
        EXPECT_TRUE(KindFits(k.Kind, field));
        // The field a value loads into and the field it saves from must hold the same alternative,
        // for example both double*.
        EXPECT_EQ(field.index(), source.index());
        // Default is numeric, as the floor call below shows, so a String key has no numeric
        // default to check.
        if (k.Kind != TValueKind::String) {
            EXPECT_TRUE(k.Accepts(k.Default));
        }
        if (k.Kind == TValueKind::Integer) {
            // A default of 243 passes. A default of 0.5 fails, because its floor is 0.
            EXPECT_EQ(k.Default, std::floor(k.Default));
        }
    }
}

TEST(SettingsKeys, KeysAreUniqueAndEachFillsAFieldOfItsOwn) {
    TStoreObjects o;
    const TStoreTargets t = o.Targets();
    std::set<std::string> names;
    std::set<const void*> fields;
    std::set<const void*> sources;
    for (const TSettingsValue& v : SettingsValues()) {
        // The section name is joined to the lower-cased key name. So "MCModKind3" and "mcmodkind3"
        // collide within one section, while the same name in two different sections does not.
        EXPECT_TRUE(names.insert(std::string(SectionName(v.Key->Section)) + "/" + Lower(v.Name)).second)
            << v.Name;
        // No two entries may resolve to one object, either for loading or for saving.
        EXPECT_TRUE(fields.insert(Address(v.Key->Field(t, v.Channel))).second) << v.Name;
        EXPECT_TRUE(sources.insert(Address(v.Key->SourceField(t, v.Channel))).second) << v.Name;
    }
    EXPECT_EQ(names.size(), 412u);
}

TEST(SettingsKeys, KeyTextsOfChannelKeys) {
    std::map<std::string, int> seen;
    for (const TSettingsValue& v : SettingsValues())
        ++seen[v.Name];
    // Each spelling puts the channel number where the table does: at the end, after "[i]", after a
    // dotted field, or inside the name for the GC2CH keys. Each must occur exactly once.
    for (const char* name : {"MCCarrFreq15", "MCModKind10", "DMDBufSize[i]3", "GC2CH7Manual", "GC2CH0ARU2ye",
                             "GC2CH15ARU2ye", "RegARU2Arr.ARUCoef9"})
        EXPECT_EQ(seen[name], 1) << name;
    // These spellings have a zero-padded number, a channel past 15, a missing "[i]", a number
    // moved to the end, or a dropped suffix. count() is used so the lookup adds no entry to seen.
    for (const char* name : {"MCModKind010", "MCModKind16", "DMDBufSize3", "GC2CHManual7", "GC2CH7"})
        EXPECT_EQ(seen.count(name), 0u) << name;
}

} // namespace
