// Settings store: every key survives a save and a load into fresh objects, under both decimal
// separators; decoder configuration files touch only the decoder-chain keys.
#include <cmath>
#include <type_traits>

#include "StoreRig.h"

namespace {

// Merges several lambdas into one visitor whose call operator overloads on each field pointer
// type; the deduction guide lets Overload{...} be written without template arguments.
template <class... F> struct Overload : F... { using F::operator()...; };
template <class... F> Overload(F...) -> Overload<F...>;

// Puts into the field that value i of the table is written from a value that the key accepts
// and that differs from its default (where the range leaves another value). Returns false when
// the value had to be the default.
bool SetDistinct(const TSettingsValue& v, size_t i, const TStoreTargets& t) {
    const TSettingsKey& k = *v.Key;
    bool distinct = true;
    // An unranged byte gets 1 to 254, never 0 or 255, and an unranged 16-bit field gets 40000 + i,
    // above 32767, so the top bit is set and signed writing is exercised.
    auto integer = [&](auto* p) {
        using T = std::remove_pointer_t<decltype(p)>;
        // A ranged key cycles through its range by index. For Min 0, Max 3, Default 0 and i = 4,
        // span is 4 and x = 0 hits the default, so x moves to (4 + 1) % 4 = 1. When Min equals
        // Max, both tries land on the default and false is returned.
        if (k.Ranged) {
            const auto span = static_cast<size_t>(k.Max - k.Min + 1);
            double x = k.Min + static_cast<double>(i % span);
            if (x == k.Default)
                x = k.Min + static_cast<double>((i + 1) % span);
            distinct = x != k.Default;
            *p = static_cast<T>(x);
        } else if constexpr (sizeof(T) == 1) {
            *p = static_cast<T>(1 + i % 254);
        } else if constexpr (sizeof(T) == 2) {
            *p = static_cast<T>(40000 + i);
        } else {
            // Every other 32-bit value has its top bit set.
            *p = static_cast<T>(i % 2 ? 0x80000000u + 7919u * i : 12345u + i);
        }
    };
    // Each other type gets a value that differs from its default: a boolean its opposite, a float
    // a negative value ending in .375, which binary holds exactly, and a string holding Cyrillic
    // text and the index, so no two strings match.
    std::visit(Overload{
                   [&](std::uint8_t* p) { integer(p); },
                   [&](std::uint16_t* p) { integer(p); },
                   [&](std::uint32_t* p) { integer(p); },
                   [&](bool* p) { *p = k.Default == 0; },
                   [&](double* p) {
                       // (i * 37) % 89 + 1 lies in 1..89, so frac runs from 1/91 to 89/91 and x
                       // stays strictly between Min and Max; i = 1, for example, gives 38/91.
                       const double frac = static_cast<double>((i * 37) % 89 + 1) / 91.0;
                       const double x = k.Min + (k.Max - k.Min) * frac;
                       *p = std::round(x * 1e6) / 1e6; // at most 13 significant digits here
                   },
                   [&](float* p) { *p = -static_cast<float>(i % 50) - 0.375f; },
                   [&](std::string* p) { *p = "Данные/" + v.Name + "_" + std::to_string(i) + ".pcm"; },
               },
               k.SourceField(t, v.Channel));
    return distinct;
}

// Equal only when both refer to fields of the same type holding equal values; a type mismatch
// between the written and the read field counts as different.
bool SameValue(const TFieldRef& a, const TFieldRef& b) {
    return std::visit(
        [&](auto* p) {
            using P = decltype(p);
            const P* q = std::get_if<P>(&b);
            return q && *p == **q;
        },
        a);
}

// Renders a field for failure messages; the unary plus turns byte and boolean values into int
// before std::to_string.
std::string Show(const TFieldRef& f) {
    return std::visit(
        [](auto* p) {
            using T = std::remove_pointer_t<decltype(p)>;
            if constexpr (std::is_same_v<T, std::string>)
                return *p;
            else
                return std::to_string(+*p);
        },
        f);
}

// The parameter is the decimal separator set for the user during the run.
class StoreRoundTrip : public StoreTest, public ::testing::WithParamInterface<char32_t> {};

TEST_P(StoreRoundTrip, EveryKeyComesBackIntoFreshObjects) {
    UseSeparator(GetParam());
    auto saved = std::make_unique<TStoreObjects>();
    TStoregeClass store(&saved->Board, saved->Binding(), ConfigPath());
    // Values go into the fields each key is written from; for the saved gains these are the live
    // values, not the copies a load fills.
    const TStoreTargets s = saved->Targets();
    // Counts keys where SetDistinct had to leave the default, which happens only for a range of a
    // single value.
    size_t onlyValue = 0;
    for (size_t i = 0; i < SettingsValues().size(); ++i)
        onlyValue += !SetDistinct(SettingsValues()[i], i, s);
    EXPECT_EQ(onlyValue, 2u) << "only DEC.Trellis.Kind and DEC.TPC.Kind have a single valid value";

    const std::string file = (Dir / "user.cfg").string();
    ASSERT_TRUE(store.SaveConfig(file));

    auto fresh = std::make_unique<TStoreObjects>();
    // Constructing on the saved file loads it; each key's read field is then compared with the
    // field it was written from, since for some keys these are different members.
    TStoregeClass other(&fresh->Board, fresh->Binding(), file);
    const TStoreTargets f = fresh->Targets();
    for (const TSettingsValue& v : SettingsValues()) {
        const TFieldRef want = v.Key->SourceField(s, v.Channel);
        const TFieldRef got = v.Key->Field(f, v.Channel);
        EXPECT_TRUE(SameValue(want, got)) << v.Name << ": wrote " << Show(want) << ", read " << Show(got);
    }
}

// Runs the round trip once with "." and once with "," as separator, naming the cases Point and
// Comma.
INSTANTIATE_TEST_SUITE_P(BothSeparators, StoreRoundTrip, ::testing::Values(U'.', U','),
                         [](const auto& info) { return info.param == U'.' ? "Point" : "Comma"; });

// Gain values live in two places: a save writes the live HARU1, SARU1, ARU2ye and MCRRU2, and a
// load fills ARUParam and SARU2. So ARUParam = {33, 44} and SARU2.Manual[5] = 0 never reach the
// file, and MCRRU2[5] = 1 appears as GC2CH5Manual=1.
TEST_F(StoreTest, SavedGainsAreReadIntoTheSavedCopyAndWrittenFromTheLiveValues) {
    TStoreObjects o;
    TStoregeClass store(&o.Board, o.Binding(), ConfigPath());
    o.Board.HARU1 = 11;
    o.Board.SARU1 = 22;
    o.Board.ARUParam = {33, 44};
    o.Board.ARU2ye[5] = 4095;
    o.Board.MCRRU2[5] = 1;
    o.Board.SARU2.HARU2[5] = 55;
    o.Board.SARU2.Manual[5] = 0;
    ASSERT_TRUE(store.SaveConfig(ConfigPath()));
    const std::string text = ReadText(ConfigPath());
    for (const char* line : {"\r\nGC1HARU1=11\r\n", "\r\nGC1SARU1=22\r\n", "\r\nGC2CH5ARU2ye=4095\r\n",
                             "\r\nGC2CH5Manual=1\r\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line;

    TStoreObjects fresh;
    // Live values are set before the load, to show that the load leaves them untouched.
    fresh.Board.HARU1 = 7;
    fresh.Board.ARU2ye[5] = 8;
    fresh.Board.MCRRU2[5] = 0;
    TStoregeClass other(&fresh.Board, fresh.Binding(), ConfigPath());
    EXPECT_EQ(fresh.Board.ARUParam.HARU1, 11u);
    EXPECT_EQ(fresh.Board.ARUParam.SARU1, 22u);
    EXPECT_EQ(fresh.Board.SARU2.HARU2[5], 4095u);
    EXPECT_EQ(fresh.Board.SARU2.Manual[5], 1);
    // The live values wait for the bring-up.
    EXPECT_EQ(fresh.Board.HARU1, 7u);
    EXPECT_EQ(fresh.Board.ARU2ye[5], 8u);
    EXPECT_EQ(fresh.Board.MCRRU2[5], 0);
}

// After the full save, LoadDecoderConfig from a missing file puts the chain keys back to their
// defaults. Every other key then gets the value for index i + 1, so it differs from the file, and
// SaveDecoderConfig must rewrite only chain lines.
TEST_F(StoreTest, DecoderFileSavedOverAUserFileReplacesOnlyTheChainKeys) {
    TStoreObjects o;
    TStoregeClass store(&o.Board, o.Binding(), ConfigPath());
    const TStoreTargets t = o.Targets();
    for (size_t i = 0; i < SettingsValues().size(); ++i)
        SetDistinct(SettingsValues()[i], i, t);
    const std::string file = (Dir / "both.cfg").string();
    ASSERT_TRUE(store.SaveConfig(file));
    const std::vector<std::string> before = CrLfLines(ReadText(file));

    // The chain back at its defaults, new values everywhere else; only the chain reaches the file.
    store.LoadDecoderConfig((Dir / "missing.cfg").string());
    for (size_t i = 0; i < SettingsValues().size(); ++i)
        if (!SettingsValues()[i].Key->InDecoderFile)
            SetDistinct(SettingsValues()[i], i + 1, t);
    ASSERT_TRUE(store.SaveDecoderConfig(file));
    const std::vector<std::string> after = CrLfLines(ReadText(file));

    // The decoder save keeps the file's line count and the key on every line, changing values in
    // place.
    ASSERT_EQ(after.size(), before.size());
    size_t changed = 0;
    for (size_t i = 0; i < after.size(); ++i) {
        const std::string key = after[i].substr(0, after[i].find('='));
        EXPECT_EQ(key, before[i].substr(0, before[i].find('='))) << "line " << i;
        bool chain = false;
        for (const TSettingsValue& v : SettingsValues())
            chain |= v.Name == key && v.Key->InDecoderFile;
        if (!chain) {
            EXPECT_EQ(after[i], before[i]);
        }
        // A chain line changes when its key went from a distinct value back to its default; the
        // two single-valued kinds already held their default, giving the expected 99.
        changed += after[i] != before[i];
    }
    EXPECT_EQ(changed, 99u) << "all chain keys but the two single-valued kinds";
}

TEST_F(StoreTest, DecoderLoadTakesOnlyTheChainKeysOfAFile) {
    TStoreObjects o;
    TStoregeClass store(&o.Board, o.Binding(), ConfigPath());
    const TStoreTargets t = o.Targets();
    for (size_t i = 0; i < SettingsValues().size(); ++i)
        SetDistinct(SettingsValues()[i], i, t);
    const std::string file = (Dir / "user.cfg").string();
    ASSERT_TRUE(store.SaveConfig(file));

    TStoreObjects fresh;
    TStoregeClass other(&fresh.Board, fresh.Binding(), ConfigPath());
    // These non-chain values are set after the store's own load, and LoadDecoderConfig must not
    // overwrite them.
    fresh.Board.MCCarrFreq[3] = 123456;
    fresh.Panorama.UsredNew = 77;
    fresh.Options.SignalPath = "/usr/bin/viewer";
    other.LoadDecoderConfig(file);
    EXPECT_EQ(fresh.Board.MCCarrFreq[3], 123456.0);
    EXPECT_EQ(fresh.Panorama.UsredNew, 77);
    EXPECT_EQ(fresh.Options.SignalPath, "/usr/bin/viewer");
    const TStoreTargets f = fresh.Targets();
    for (const TSettingsValue& v : SettingsValues()) {
        if (v.Key->InDecoderFile) {
            EXPECT_TRUE(SameValue(v.Key->SourceField(t, v.Channel), v.Key->Field(f, v.Channel))) << v.Name;
        }
    }
}

// A user load of a file holding only chain keys gives every missing key its default: MCCarrFreq0
// returns to 70000, RecFormat1 to 4, IntSyncConf to true and ViewBand to 72, while nX keeps the
// saved 100.
TEST_F(StoreTest, UserLoadOfADecoderFileResetsEverythingElseToDefaults) {
    TStoreObjects o;
    TStoregeClass store(&o.Board, o.Binding(), ConfigPath());
    o.DEC.TPCH.TPCOptions.nX = 100;
    const std::string file = (Dir / "chain.cfg").string();
    ASSERT_TRUE(store.SaveDecoderConfig(file));

    o.Board.MCCarrFreq[0] = 1200000;
    o.Board.RecFormat[1] = 2;
    o.Options.IntSyncConf = false;
    o.Panorama.ViewBand = 10;
    store.LoadConfig(file);
    EXPECT_EQ(o.DEC.TPCH.TPCOptions.nX, 100);
    EXPECT_EQ(o.Board.MCCarrFreq[0], 70000.0);
    EXPECT_EQ(o.Board.RecFormat[1], 4);
    EXPECT_TRUE(o.Options.IntSyncConf);
    EXPECT_EQ(o.Panorama.ViewBand, 72.0);
}

} // namespace
