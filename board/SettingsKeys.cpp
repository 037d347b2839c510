/*
 * Builds the constant table of settings keys and expands it into the list of values that the
 * settings store walks. Each row starts from a constexpr builder (Key or one of its typed
 * wrappers). Chained header modifiers such as Range, Channels, WrittenFrom, DecoderFile and
 * InExeFolder then refine it, each returning an altered copy. Each row's field accessor is a
 * captureless lambda made by a macro. It returns a pointer into the board object or a window
 * record, or null when that owner is not bound. SettingsValues expands the table once into
 * per-channel entries in file order, KeyName builds each entry's key text, and Accepts checks a
 * read value against the key's kind and range.
 */
#include "SettingsKeys.h"

#include <cmath>
#include <iterator>

#include "VirelHWClass.h"

namespace {

// Short aliases for the three sections, so each table row fits on one line.
constexpr auto Dem = TSettingsSection::Demodulator;
constexpr auto Opt = TSettingsSection::Options;
constexpr auto Dec = TSettingsSection::Decoder;

// Sets only what every row needs. PerChannel, Ranged, InDecoderFile, DefaultInExeFolder and Source
// keep their member-initializer values until a modifier sets them, so a plain row is a single,
// unranged key that is read and written through the same Field.
constexpr TSettingsKey Key(TSettingsSection Section, TValueKind Kind, const char* Name, TFieldAccess Field,
                           double Default, const char* TextDefault = "") {
    // Default member initializers give every other field its neutral value, which keeps the whole
    // construction usable in constant expressions.
    TSettingsKey k;
    k.Section = Section;
    k.Name = Name;
    k.Suffix = "";
    k.Kind = Kind;
    k.Default = Default;
    k.TextDefault = TextDefault;
    k.Field = Field;
    return k;
}

// The default stays a double here; LoadValue truncates it to a signed 32-bit integer and uses it
// both as the read default and as the fallback for a rejected value.
constexpr TSettingsKey Int(TSettingsSection s, const char* Name, TFieldAccess f, double Default) {
    return Key(s, TValueKind::Integer, Name, f, Default);
}
// A Boolean default is kept as 1 or 0 in the numeric Default; LoadValue turns it back with Default
// != 0.
constexpr TSettingsKey Bool(TSettingsSection s, const char* Name, TFieldAccess f, bool Default) {
    return Key(s, TValueKind::Boolean, Name, f, Default ? 1 : 0);
}
constexpr TSettingsKey Real(TSettingsSection s, const char* Name, TFieldAccess f, double Default) {
    return Key(s, TValueKind::Float, Name, f, Default);
}
// String keys keep a numeric Default of 0; their default text lives in TextDefault, which
// LoadValue prefixes with ExePath only when InExeFolder was applied.
constexpr TSettingsKey Text(TSettingsSection s, const char* Name, TFieldAccess f, const char* Default) {
    return Key(s, TValueKind::String, Name, f, 0, Default);
}

// Decoder-chain keys: section "Decoder", also in decoder configuration files.
constexpr TSettingsKey ChainInt(const char* Name, TFieldAccess f, double Default) {
    // The DecoderFile mark is what LoadDecoderConfig and SaveDecoderConfig filter on.
    // Decoder-section rows built without these helpers, such as the panorama's five, are left out
    // of decoder configuration files.
    return Int(Dec, Name, f, Default).DecoderFile();
}
// There is no default parameter, so every decoder-chain Boolean defaults to false.
constexpr TSettingsKey ChainBool(const char* Name, TFieldAccess f) {
    return Bool(Dec, Name, f, false).DecoderFile();
}
constexpr TSettingsKey ChainText(const char* Name, TFieldAccess f, const char* Default) {
    return Text(Dec, Name, f, Default).DecoderFile();
}

// Defaults shared by the UW text keys of the TPCH and LDPC records (eight characters) and by both
// PolynomC keys (thirty-two characters).
constexpr const char* Zeros8 = "00000000";
constexpr const char* Zeros32 = "00000000000000000000000000000000";

} // namespace

// A field of the board object or of a window record, reached through its owner's pointer in the
// targets (null when the owner is not bound); n is the channel of per-channel keys.
#define FIELD(Owner, path)                                                                                   \
    [](const TStoreTargets& t, [[maybe_unused]] unsigned n) -> TFieldRef {                                   \
        return t.Owner ? &t.Owner->path : nullptr;                                                           \
    }
// A window flag reached through its pointer in the binding.
#define FLAG(name) #name, [](const TStoreTargets& t, unsigned) -> TFieldRef { return t.name; }
// A decoder-chain key: the record's name, a dot and the field's path inside the record.
#define CHAIN(Rec, path) #Rec "." #path, FIELD(Rec, path)

namespace {

// clang-format off
const TSettingsKey Keys[] = {
    // Demodulator: single keys, then the per-channel names, then three more single keys.
    Int (Dem, "CurrentChannel", FIELD(Board, CurrentChannel), 0).Range(0, ChannelCount - 1),
    Int (Dem, "APCH", FIELD(Board, APCH), 0),
    Bool(Dem, "LoadDecOnStart", FIELD(Board, LoadDecOnStart), true),
    Int (Dem, "SNRKind", FIELD(Board, SNRKind), 0).Range(0, 1),
    Real(Dem, "CentralFreq", FIELD(Board, CentralFreq), 1000000).Range(70000, 2150000),
    Int (Dem, "GC1Manual", FIELD(Board, MCRRU1), 0).Range(0, 1),
    Int (Dem, "GC1HARU1", FIELD(Board, ARUParam.HARU1), 0).WrittenFrom(FIELD(Board, HARU1)),
    Int (Dem, "GC1SARU1", FIELD(Board, ARUParam.SARU1), 0).WrittenFrom(FIELD(Board, SARU1)),
    Int (Dem, "MCModKind", FIELD(Board, MCModKind[n]), 0).Range(0, 5).Channels(),
    Real(Dem, "MCCarrFreq", FIELD(Board, MCCarrFreq[n]), 70000).Range(47000, 2150000).Channels(),
    Real(Dem, "MCClockFreq", FIELD(Board, MCClockFreq[n]), 1000).Range(0.178, 1458).Channels(),
    Int (Dem, "MCFilter", FIELD(Board, MCFilter[n]), 0).Range(0, 9).Channels(),
    Int (Dem, "MCFapch", FIELD(Board, MCFapch[n]), 0).Range(0, 3).Channels(),
    Real(Dem, "MCPerStep", FIELD(Board, MCPerStep[n]), 0.1).Range(0.00001, 999).Channels(),
    Int (Dem, "MCClockFreqMon", FIELD(Board, MCClockFreqMon[n]), 0).Range(0, 1).Channels(),
    Int (Dem, "MCCarrMon", FIELD(Board, MCCarrMon[n]), 0).Range(0, 1).Channels(),
    Int (Dem, "MCAPCH", FIELD(Board, MCAPCH[n]), 0).Range(0, 1).Channels(),
    Int (Dem, "RecFormat", FIELD(Board, RecFormat[n]), 4).Range(0, 6).Channels(),
    Bool(Dem, "RecChEnabled", FIELD(Board, RecChEnabled[n]), false).Channels(),
    Int (Dem, "RegARU2Arr.Kind", FIELD(Board, RegARU2Arr[n].Kind), 1).Range(0, 4).Channels(),
    Int (Dem, "RegARU2Arr.T_hi", FIELD(Board, RegARU2Arr[n].T_hi), 4).Range(0, 5).Channels(),
    Int (Dem, "RegARU2Arr.T_lo", FIELD(Board, RegARU2Arr[n].T_lo), 4).Range(0, 5).Channels(),
    Real(Dem, "RegARU2Arr.ARUCoef", FIELD(Board, RegARU2Arr[n].ARUCoef), 1).Range(0.7, 1.3).Channels(),
    Int (Dem, "DMDBufSize[i]", FIELD(Board, DMDBufSize[n]), 0).Range(0, 13).Channels(),
    Int (Dem, "GC2CH", FIELD(Board, SARU2.HARU2[n]), 0).Channels("ARU2ye").WrittenFrom(FIELD(Board, ARU2ye[n])),
    Int (Dem, "GC2CH", FIELD(Board, SARU2.Manual[n]), 0).Range(0, 1).Channels("Manual")
        .WrittenFrom(FIELD(Board, MCRRU2[n])),
    Int (Dem, "ChanBufSizeOld", FIELD(Board, ChanBufSizeOld), 0),
    Int (Dem, "RecDest", FIELD(Board, RecDest), 0).Range(0, 1),
    Text(Dem, "RecFName", FIELD(Main, RecFName), ""),

    // Options.
    Bool(Opt, "IntSyncConf", FIELD(Options, IntSyncConf), true),
    Bool(Opt, "ChSyncConf", FIELD(Options, ChSyncConf), true),
    Text(Opt, "SignalPath", FIELD(Options, SignalPath), ""),
    Text(Opt, "BitFlowPath", FIELD(Options, BitFlowPath), ""),
    Text(Opt, "SavePath", FIELD(Options, SavePath), "Data/").InExeFolder(),
    Int (Opt, "MaxARU2", FIELD(Board, MaxARU2), 4032).Range(0, 4032),
    Int (Opt, "DemMode", FIELD(Board, DemMode), 0).Range(0, 2),

    // Decoder: the chain records under their dotted paths and the window flags, then the panorama.
    ChainInt (FLAG(DECChOrder), 0).Range(0, 1),
    ChainInt (FLAG(DECSpectrInv), 0).Range(0, 1),
    ChainBool(CHAIN(DEC, DECON_OFF)),
    ChainInt (CHAIN(DEC, DECKind), 0).Range(0, 8),
    ChainInt (CHAIN(DEC, NSK.Kind), 0).Range(0, 2),
    ChainInt (CHAIN(DEC, SSK.Kind), 0).Range(0, 2),
    ChainInt (CHAIN(DEC, SSK.Vikol), 0).Range(0, 1),
    ChainInt (CHAIN(DEC, DVB.Kind), 0).Range(0, 3),
    ChainInt (CHAIN(DEC, Trellis.Kind), 0).Range(0, 0),
    ChainInt (CHAIN(DEC, RVK.Kind), 0).Range(0, 2),
    ChainInt (CHAIN(DEC, TPCH.Kind), 0).Range(0, 11),
    ChainInt (CHAIN(DEC, TPC.Kind), 0).Range(0, 0),
    ChainInt (CHAIN(DEC, TPC.NumBlocks), 243).Range(1, 511),
    ChainInt (CHAIN(DEC, TPCH.TPCOptions.nX), 64).Range(1, 128),
    ChainInt (CHAIN(DEC, TPCH.TPCOptions.kX), 57).Range(1, 128),
    ChainInt (CHAIN(DEC, TPCH.TPCOptions.nY), 46).Range(1, 128),
    ChainInt (CHAIN(DEC, TPCH.TPCOptions.kY), 39).Range(1, 128),
    ChainInt (CHAIN(DEC, TPCH.TPCOptions.nZ), 0).Range(0, 16),
    ChainInt (CHAIN(DEC, TPCH.TPCOptions.kZ), 0).Range(0, 16),
    ChainInt (CHAIN(DEC, TPCH.TPCOptions.Reduce1), 0).Range(0, 128),
    ChainInt (CHAIN(DEC, TPCH.TPCOptions.Reduce2), 0).Range(0, 128),
    ChainInt (CHAIN(DEC, TPCH.TPCOptions.NumBlocks), 1).Range(1, 511),
    ChainInt (CHAIN(DEC, TPCH.TPCOptions.UWLen), 20).Range(1, 96),
    ChainText(CHAIN(DEC, TPCH.TPCOptions.UW0_31), Zeros8),
    ChainText(CHAIN(DEC, TPCH.TPCOptions.UW32_63), Zeros8),
    ChainText(CHAIN(DEC, TPCH.TPCOptions.UW64_95), Zeros8),
    ChainInt (CHAIN(DEC, TPCH.TPCOptions.UWDel), 0).Range(0, 1),
    ChainInt (CHAIN(DEC, TPCH.TPCOptions.DPRMG), 0).Range(0, 1),
    ChainInt (CHAIN(DEC, TPCH.TPCOptions.SyncGain), 1).Range(1, 8),
    ChainInt (CHAIN(DEC, TPCH.TPCOptions.FindGain), 1).Range(1, 8),
    ChainInt (CHAIN(DEC, TPCH.TPCOptions.AddSCRPol), 0),
    ChainInt (CHAIN(DEC, TPCH.TPCOptions.AddSCRSet), 0),
    ChainInt (CHAIN(DEC, TPCH.TPCOptions.AddSCRON), 0).Range(0, 1),
    ChainInt (CHAIN(DEC, TPCH.TPCOptions.MODCode), 0).Range(0, 3),
    ChainText(CHAIN(DEC, TPCH.TPCOptions.ModeCodeFile), ""),
    ChainInt (CHAIN(DEC, TPCH.TPCOptions.DelLastBit), 0).Range(0, 8192),
    ChainInt (CHAIN(DEC, TPCH.TPCOptions.AddScrSync), 0).Range(0, 1),
    ChainInt (CHAIN(DEC, TPCH.TPCOptions.DopOs), 0).Range(0, 1),
    ChainBool(CHAIN(MDECDscrmbl, MDECDscrmblON)),
    ChainInt (CHAIN(MDECDscrmbl, Kind), 0).Range(0, 2),
    ChainInt (CHAIN(MDECDscrmbl, V35.Kind), 0).Range(0, 1),
    ChainText(CHAIN(MDECDscrmbl, NonStandart.PolynomC), Zeros32),
    ChainInt (CHAIN(MDECDscrmbl, NonStandart.Polynom), 0),
    ChainBool(CHAIN(MRSDscrmbl, MRSDscrmblON)),
    ChainInt (CHAIN(MRSDscrmbl, Kind), 0).Range(0, 2),
    ChainInt (CHAIN(MRSDscrmbl, V35.Kind), 0).Range(0, 1),
    ChainText(CHAIN(MRSDscrmbl, NonStandart.PolynomC), Zeros32),
    ChainInt (CHAIN(MRSDscrmbl, NonStandart.Polynom), 0),
    ChainInt (FLAG(DECDiff), 0).Range(0, 1),
    ChainInt (FLAG(DECInvertor), 0).Range(0, 1),
    ChainInt (FLAG(RSDiff), 0).Range(0, 1),
    ChainInt (FLAG(RSInvertor), 0).Range(0, 1),
    ChainBool(CHAIN(RS, RSON)),
    ChainInt (CHAIN(RS, Kind), 0).Range(0, 2),
    ChainInt (CHAIN(RS, RS_IESS.BlockLen), 225).Range(1, 255),
    ChainInt (CHAIN(RS, RS_IESS.StrShift), 112).Range(1, 128),
    ChainInt (CHAIN(RS, RS_IESS.StrCount), 4).Range(2, 16),
    ChainInt (CHAIN(RS, RS_IESS.AddScrOn), 0).Range(0, 1),
    ChainInt (CHAIN(RS, RS_C.BlockLen), 126).Range(1, 255),
    ChainInt (CHAIN(RS, RS_C.StrCount), 4).Range(2, 16),
    ChainInt (CHAIN(RS, RS_C.SyncRS), 50).Range(0, 255),
    ChainInt (CHAIN(RS, RS_DVB.Kind), 0).Range(0, 1),
    ChainInt (CHAIN(RS, RS_IESS.InfSymb), 205).Range(1, 255),
    ChainBool(CHAIN(DMX, DMXON)),
    ChainBool(CHAIN(DMX, DopLevel.ON_OFF)),
    ChainBool(CHAIN(DMX, SecondLevel.ON_OFF)),
    ChainBool(CHAIN(DMX, FirstLevel.ON_OFF)),
    ChainBool(CHAIN(DMX, Demux.ON_OFF)),
    ChainBool(CHAIN(DMX, NS.ON_OFF)),
    ChainInt (CHAIN(DMX, DopLevel.Kind), 0).Range(0, 4),
    ChainInt (CHAIN(DMX, DopLevel.Inversion), 0).Range(0, 1),
    ChainInt (CHAIN(DMX, DopLevel.IBSPeriod), 512).Range(48, 65535),
    ChainInt (CHAIN(DMX, DopLevel.IBSKadr), 256).Range(8, 256),
    ChainInt (CHAIN(DMX, DopLevel.IBSDecrmb), 1).Range(0, 1),
    ChainInt (CHAIN(DMX, DopLevel.IDRSpeed), 0).Range(0, 3),
    ChainInt (CHAIN(DMX, DopLevel.EDMACPeriod), 1008).Range(128, 65535),
    ChainInt (CHAIN(DMX, DopLevel.K2944SKadr), 2).Range(2, 256),
    ChainInt (CHAIN(DMX, DopLevel.K2944Kadr), 64).Range(8, 256),
    ChainInt (CHAIN(DMX, SecondLevel.Kind), 0).Range(0, 4),
    ChainInt (CHAIN(DMX, SecondLevel.NumThread), 0).Range(0, 3),
    ChainInt (CHAIN(DMX, SecondLevel.Inversion), 0).Range(0, 1),
    ChainInt (CHAIN(DMX, FirstLevel.Kind), 0).Range(0, 3),
    ChainInt (CHAIN(DMX, FirstLevel.Inversion), 0).Range(0, 1),
    ChainInt (CHAIN(DMX, Demux.WhereOn), 0).Range(0, 1),
    ChainInt (CHAIN(DMX, Demux.Sync), 0).Range(0, 1),
    ChainText(CHAIN(DMX, Demux.Mask), ""),
    ChainInt (CHAIN(DMX, NS.WhereOn), 0).Range(0, 1),
    ChainInt (CHAIN(DMX, NS.Inversion), 0).Range(0, 1),
    ChainText(CHAIN(DMX, NS.Descript), ""),
    ChainInt (CHAIN(DEC, LDPC.BlockLen), 16384).Range(1, 65536),
    ChainInt (CHAIN(DEC, LDPC.UWLen), 20).Range(1, 96),
    ChainText(CHAIN(DEC, LDPC.UW0_31), Zeros8),
    ChainText(CHAIN(DEC, LDPC.UW32_63), Zeros8),
    ChainText(CHAIN(DEC, LDPC.UW64_95), Zeros8),
    ChainInt (CHAIN(DEC, LDPC.IfBlockLen), 16384).Range(1, 65536),
    ChainInt (CHAIN(DEC, LDPC.DPRMG), 0).Range(0, 1),
    ChainInt (CHAIN(DEC, LDPC.RowCount), 5488).Range(1, 16384),
    ChainInt (CHAIN(DEC, LDPC.ColCount), 3).Range(1, 8),
    ChainInt (CHAIN(DEC, LDPC.ColReadOrder), 0).Range(0, 1),
    ChainInt (CHAIN(DEC, LDPC.AddSCRPol), 0),
    ChainInt (CHAIN(DEC, LDPC.AddSCRSet), 0),
    Real(Dec, "CentrFreq", FIELD(Panorama, CentrFreq), 1000000).Range(70000, 2150000),
    Int (Dec, "UsredNew", FIELD(Panorama, UsredNew), 8).Range(1, 256),
    Int (Dec, "RefSpeed", FIELD(Panorama, RefSpeed), 0).Range(0, 2),
    Real(Dec, "Opora", FIELD(Panorama, Opora), 0),
    Real(Dec, "ViewBand", FIELD(Panorama, ViewBand), 72).Range(1, 72),
};
// clang-format on

static_assert(std::size(Keys) == 142, "142 key names");

} // namespace

#undef FIELD
#undef FLAG
#undef CHAIN

// Decoder breaks out of the switch instead of returning, so the final return also covers any value
// outside the three enumerators, for example one produced by casting an arbitrary byte.
const char* SectionName(TSettingsSection Section) {
    switch (Section) {
    case TSettingsSection::Demodulator:
        return "Demodulator";
    case TSettingsSection::Options:
        return "Options";
    case TSettingsSection::Decoder:
        break;
    }
    return "Decoder";
}

// A non-channel key ignores Channel and returns Name as it stands. A per-channel key joins Name,
// the decimal channel and Suffix: "MCFilter" on channel 12 gives "MCFilter12". The suffix is what
// keeps the two GC2CH rows apart: "GC2CH3ARU2ye" and "GC2CH3Manual".
std::string TSettingsKey::KeyName(unsigned Channel) const {
    if (!PerChannel)
        return Name;
    return std::string(Name) + std::to_string(Channel) + Suffix;
}

// Float keys reject NaN and infinities even when unranged; Integer and Boolean values arrive as
// finite doubles. For example, "Opora" has no range, so without this check an infinite read would
// be stored.
bool TSettingsKey::Accepts(double Value) const {
    if (Kind == TValueKind::Float && !std::isfinite(Value))
        return false;
    // Bounds are inclusive. For CentralFreq, 70000 and 2150000 pass but 69999.5 fails; NaN would
    // fail any range anyway, because both comparisons are false.
    return !Ranged || (Value >= Min && Value <= Max);
}

// The span views the static table, so it stays valid for the program's life and keeps the
// declaration order.
std::span<const TSettingsKey> SettingsKeys() {
    return Keys;
}

const std::vector<TSettingsValue>& SettingsValues() {
    // The lambda runs once, on the first call, under the language's thread-safe static
    // initialization. Later calls return the same vector, so each TSettingsValue::Key keeps
    // pointing into Keys.
    static const std::vector<TSettingsValue> Values = [] {
        std::vector<TSettingsValue> v;
        const std::span<const TSettingsKey> keys = Keys;
        // The index advances inside the body, either by one key or past a whole per-channel run,
        // never in the loop header.
        for (size_t i = 0; i < keys.size();) {
            // A single key yields one value with channel 0 and its plain Name.
            if (!keys[i].PerChannel) {
                v.push_back({&keys[i], 0, keys[i].KeyName(0)});
                ++i;
                continue;
            }
            // A run of per-channel names goes channel by channel.
            size_t end = i;
            // A run ends at the first single key or at a section change, so per-channel keys of
            // different sections are never interleaved. In this table the only run is the
            // Demodulator rows from MCModKind to the second GC2CH, 18 keys.
            while (end < keys.size() && keys[end].PerChannel && keys[end].Section == keys[i].Section)
                ++end;
            // Channels form the outer loop and keys the inner one, giving MCModKind0 …
            // GC2CH0Manual, then MCModKind1, and so on. With 16 channels the 18 keys give 288
            // values, and 124 single keys bring the total to 412.
            for (unsigned ch = 0; ch < unsigned(ChannelCount); ++ch)
                for (size_t k = i; k < end; ++k)
                    v.push_back({&keys[k], ch, keys[k].KeyName(ch)});
            // Resumes after the run, at the first key that is not part of it.
            i = end;
        }
        return v;
    }();
    return Values;
}
