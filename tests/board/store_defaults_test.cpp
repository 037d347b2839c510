// Settings store: defaults after a start without "Config.ini", the key count and the layout of a
// new file. The expected files are written out here by hand, key by key.
#include <map>
#include <set>

#include "StoreRig.h"

namespace {

// The "Decoder" section in file order; the last five are the panorama's.
const std::vector<std::string> DecoderKeys = {"DECChOrder",
                                              "DECSpectrInv",
                                              "DEC.DECON_OFF",
                                              "DEC.DECKind",
                                              "DEC.NSK.Kind",
                                              "DEC.SSK.Kind",
                                              "DEC.SSK.Vikol",
                                              "DEC.DVB.Kind",
                                              "DEC.Trellis.Kind",
                                              "DEC.RVK.Kind",
                                              "DEC.TPCH.Kind",
                                              "DEC.TPC.Kind",
                                              "DEC.TPC.NumBlocks",
                                              "DEC.TPCH.TPCOptions.nX",
                                              "DEC.TPCH.TPCOptions.kX",
                                              "DEC.TPCH.TPCOptions.nY",
                                              "DEC.TPCH.TPCOptions.kY",
                                              "DEC.TPCH.TPCOptions.nZ",
                                              "DEC.TPCH.TPCOptions.kZ",
                                              "DEC.TPCH.TPCOptions.Reduce1",
                                              "DEC.TPCH.TPCOptions.Reduce2",
                                              "DEC.TPCH.TPCOptions.NumBlocks",
                                              "DEC.TPCH.TPCOptions.UWLen",
                                              "DEC.TPCH.TPCOptions.UW0_31",
                                              "DEC.TPCH.TPCOptions.UW32_63",
                                              "DEC.TPCH.TPCOptions.UW64_95",
                                              "DEC.TPCH.TPCOptions.UWDel",
                                              "DEC.TPCH.TPCOptions.DPRMG",
                                              "DEC.TPCH.TPCOptions.SyncGain",
                                              "DEC.TPCH.TPCOptions.FindGain",
                                              "DEC.TPCH.TPCOptions.AddSCRPol",
                                              "DEC.TPCH.TPCOptions.AddSCRSet",
                                              "DEC.TPCH.TPCOptions.AddSCRON",
                                              "DEC.TPCH.TPCOptions.MODCode",
                                              "DEC.TPCH.TPCOptions.ModeCodeFile",
                                              "DEC.TPCH.TPCOptions.DelLastBit",
                                              "DEC.TPCH.TPCOptions.AddScrSync",
                                              "DEC.TPCH.TPCOptions.DopOs",
                                              "MDECDscrmbl.MDECDscrmblON",
                                              "MDECDscrmbl.Kind",
                                              "MDECDscrmbl.V35.Kind",
                                              "MDECDscrmbl.NonStandart.PolynomC",
                                              "MDECDscrmbl.NonStandart.Polynom",
                                              "MRSDscrmbl.MRSDscrmblON",
                                              "MRSDscrmbl.Kind",
                                              "MRSDscrmbl.V35.Kind",
                                              "MRSDscrmbl.NonStandart.PolynomC",
                                              "MRSDscrmbl.NonStandart.Polynom",
                                              "DECDiff",
                                              "DECInvertor",
                                              "RSDiff",
                                              "RSInvertor",
                                              "RS.RSON",
                                              "RS.Kind",
                                              "RS.RS_IESS.BlockLen",
                                              "RS.RS_IESS.StrShift",
                                              "RS.RS_IESS.StrCount",
                                              "RS.RS_IESS.AddScrOn",
                                              "RS.RS_C.BlockLen",
                                              "RS.RS_C.StrCount",
                                              "RS.RS_C.SyncRS",
                                              "RS.RS_DVB.Kind",
                                              "RS.RS_IESS.InfSymb",
                                              "DMX.DMXON",
                                              "DMX.DopLevel.ON_OFF",
                                              "DMX.SecondLevel.ON_OFF",
                                              "DMX.FirstLevel.ON_OFF",
                                              "DMX.Demux.ON_OFF",
                                              "DMX.NS.ON_OFF",
                                              "DMX.DopLevel.Kind",
                                              "DMX.DopLevel.Inversion",
                                              "DMX.DopLevel.IBSPeriod",
                                              "DMX.DopLevel.IBSKadr",
                                              "DMX.DopLevel.IBSDecrmb",
                                              "DMX.DopLevel.IDRSpeed",
                                              "DMX.DopLevel.EDMACPeriod",
                                              "DMX.DopLevel.K2944SKadr",
                                              "DMX.DopLevel.K2944Kadr",
                                              "DMX.SecondLevel.Kind",
                                              "DMX.SecondLevel.NumThread",
                                              "DMX.SecondLevel.Inversion",
                                              "DMX.FirstLevel.Kind",
                                              "DMX.FirstLevel.Inversion",
                                              "DMX.Demux.WhereOn",
                                              "DMX.Demux.Sync",
                                              "DMX.Demux.Mask",
                                              "DMX.NS.WhereOn",
                                              "DMX.NS.Inversion",
                                              "DMX.NS.Descript",
                                              "DEC.LDPC.BlockLen",
                                              "DEC.LDPC.UWLen",
                                              "DEC.LDPC.UW0_31",
                                              "DEC.LDPC.UW32_63",
                                              "DEC.LDPC.UW64_95",
                                              "DEC.LDPC.IfBlockLen",
                                              "DEC.LDPC.DPRMG",
                                              "DEC.LDPC.RowCount",
                                              "DEC.LDPC.ColCount",
                                              "DEC.LDPC.ColReadOrder",
                                              "DEC.LDPC.AddSCRPol",
                                              "DEC.LDPC.AddSCRSet",
                                              "CentrFreq",
                                              "UsredNew",
                                              "RefSpeed",
                                              "Opora",
                                              "ViewBand"};

// Defaults of the "Decoder" section other than 0, false and empty.
const std::map<std::string, std::string> DecoderDefaults = {
    {"DEC.TPC.NumBlocks", "243"},
    {"DEC.TPCH.TPCOptions.nX", "64"},
    {"DEC.TPCH.TPCOptions.kX", "57"},
    {"DEC.TPCH.TPCOptions.nY", "46"},
    {"DEC.TPCH.TPCOptions.kY", "39"},
    {"DEC.TPCH.TPCOptions.NumBlocks", "1"},
    {"DEC.TPCH.TPCOptions.UWLen", "20"},
    {"DEC.TPCH.TPCOptions.UW0_31", "00000000"},
    {"DEC.TPCH.TPCOptions.UW32_63", "00000000"},
    {"DEC.TPCH.TPCOptions.UW64_95", "00000000"},
    {"DEC.TPCH.TPCOptions.SyncGain", "1"},
    {"DEC.TPCH.TPCOptions.FindGain", "1"},
    {"MDECDscrmbl.NonStandart.PolynomC", "00000000000000000000000000000000"},
    {"MRSDscrmbl.NonStandart.PolynomC", "00000000000000000000000000000000"},
    {"RS.RS_IESS.BlockLen", "225"},
    {"RS.RS_IESS.StrShift", "112"},
    {"RS.RS_IESS.StrCount", "4"},
    {"RS.RS_C.BlockLen", "126"},
    {"RS.RS_C.StrCount", "4"},
    {"RS.RS_C.SyncRS", "50"},
    {"RS.RS_IESS.InfSymb", "205"},
    {"DMX.DopLevel.IBSPeriod", "512"},
    {"DMX.DopLevel.IBSKadr", "256"},
    {"DMX.DopLevel.IBSDecrmb", "1"},
    {"DMX.DopLevel.EDMACPeriod", "1008"},
    {"DMX.DopLevel.K2944SKadr", "2"},
    {"DMX.DopLevel.K2944Kadr", "64"},
    {"DEC.LDPC.BlockLen", "16384"},
    {"DEC.LDPC.UWLen", "20"},
    {"DEC.LDPC.UW0_31", "00000000"},
    {"DEC.LDPC.UW32_63", "00000000"},
    {"DEC.LDPC.UW64_95", "00000000"},
    {"DEC.LDPC.IfBlockLen", "16384"},
    {"DEC.LDPC.RowCount", "5488"},
    {"DEC.LDPC.ColCount", "3"},
    {"CentrFreq", "1000000"},
    {"UsredNew", "8"},
    {"ViewBand", "72"},
};

// String keys of the "Decoder" section whose default is empty.
const std::set<std::string> EmptyTextKeys = {"DEC.TPCH.TPCOptions.ModeCodeFile", "DMX.Demux.Mask",
                                             "DMX.NS.Descript"};

// Builds, by hand, the exact text the store should write for a new configuration, and compares it
// byte for byte with what TStoregeClass produces. Line formats one key=value pair. DecoderLines
// walks a prefix of DecoderKeys and takes each value from DecoderDefaults, or an empty text for
// EmptyTextKeys, or "0" otherwise. DefaultConfigIni joins the three sections and repeats the
// per-channel block for channels 0 to 15. The tests take the executable directory and config path
// from the StoreTest fixture. They also rely on the store saving when it is destroyed, so each
// store sits in its own scope before the file is read.
std::string Line(const std::string& key, const std::string& value) {
    // Every line ends in CRLF, the last one included, so an expected file always ends with "\r\n".
    return key + "=" + value + "\r\n";
}

// The count lets one key order serve two files. The full section uses every key, and the
// decoder-only file stops at the first 101, before the five panorama keys.
std::string DecoderLines(size_t count) {
    std::string s;
    for (size_t i = 0; i < count; ++i) {
        const std::string& k = DecoderKeys[i];
        const auto d = DecoderDefaults.find(k);
        // The lookup order matters: a listed default wins, then an empty text, then "0". For
        // example, "DEC.TPC.NumBlocks" gives "243", "DMX.Demux.Mask" gives "", and "DECDiff" gives
        // "0".
        s += Line(k, d != DecoderDefaults.end() ? d->second : EmptyTextKeys.count(k) ? "" : "0");
    }
    return s;
}

// A new "Config.ini" written with every key at its default, '.' as the decimal separator.
std::string DefaultConfigIni(const std::string& exe) {
    // The expected file begins directly with the first section header, with nothing ahead of it.
    std::string s = "[Demodulator]\r\n";
    // The eight global Demodulator keys come before the per-channel block, in this fixed order.
    s += Line("CurrentChannel", "0") + Line("APCH", "0") + Line("LoadDecOnStart", "1") +
         Line("SNRKind", "0") + Line("CentralFreq", "1000000") + Line("GC1Manual", "0") +
         Line("GC1HARU1", "0") + Line("GC1SARU1", "0");
    // The 18 per-channel keys are written as one group per channel, not one key across all
    // channels. That makes 18 × 16 = 288 lines, and channel 10 gives plain "MCModKind10", not a
    // padded number.
    for (int ch = 0; ch < 16; ++ch) {
        const std::string n = std::to_string(ch);
        // The default 0.1 of MCPerStep is written with '.', the separator used when no other one
        // is set.
        s += Line("MCModKind" + n, "0") + Line("MCCarrFreq" + n, "70000") + Line("MCClockFreq" + n, "1000") +
             Line("MCFilter" + n, "0") + Line("MCFapch" + n, "0") + Line("MCPerStep" + n, "0.1") +
             Line("MCClockFreqMon" + n, "0") + Line("MCCarrMon" + n, "0") + Line("MCAPCH" + n, "0") +
             Line("RecFormat" + n, "4") + Line("RecChEnabled" + n, "0") + Line("RegARU2Arr.Kind" + n, "1") +
             Line("RegARU2Arr.T_hi" + n, "4") + Line("RegARU2Arr.T_lo" + n, "4") +
             Line("RegARU2Arr.ARUCoef" + n, "1") + Line("DMDBufSize[i]" + n, "0") +
             Line("GC2CH" + n + "ARU2ye", "0") + Line("GC2CH" + n + "Manual", "0");
    }
    // RecFName closes the section with an empty value, written as "RecFName=" with nothing after
    // the '='.
    s += Line("ChanBufSizeOld", "0") + Line("RecDest", "0") + Line("RecFName", "");
    s += "[Options]\r\n";
    // SavePath is the only default built from the executable's directory. Exe() already ends in a
    // separator, since the test compares "Config.ini" appended to it, so the value becomes that
    // directory plus "Data/".
    s += Line("IntSyncConf", "1") + Line("ChSyncConf", "1") + Line("SignalPath", "") +
         Line("BitFlowPath", "") + Line("SavePath", exe + "Data/") + Line("MaxARU2", "4032") +
         Line("DemMode", "0");
    // The full section is used here, panorama keys included. The 299 Demodulator lines (8 + 288 +
    // 3) and 7 Options lines leave 106 Decoder lines of the 412.
    s += "[Decoder]\r\n" + DecoderLines(DecoderKeys.size());
    return s;
}

// Puts values other than the defaults into the fields the defaults test looks at.
void Scramble(TStoreObjects& o) {
    // Every value set below differs from its default. A field the store fails to reset keeps its
    // scrambled value and fails its check in the test.
    TVirelHWClass& b = o.Board;
    b.CurrentChannel = 9;
    b.LoadDecOnStart = false;
    b.CentralFreq = 1;
    b.MaxARU2 = 1;
    b.DemMode = 2;
    b.RecDest = 1;
    for (int ch = 0; ch < 16; ++ch) {
        b.MCModKind[ch] = 3;
        b.MCCarrFreq[ch] = 1;
        b.MCClockFreq[ch] = 1;
        b.MCPerStep[ch] = 1;
        b.RecFormat[ch] = 1;
        b.RecChEnabled[ch] = true;
        // Each of the four values differs from every default the entry is checked against (1, 4, 4
        // and 1.0).
        b.RegARU2Arr[ch] = {3, 1, 1, 0.5};
        b.DMDBufSize[ch] = 5;
        b.SARU2.Manual[ch] = 1;
        b.SARU2.HARU2[ch] = 7;
    }
    o.Main.RecFName = "x";
    // Both aggregates are filled in member order. Each value differs from the defaults checked
    // later, for example both sync flags false against their default of true.
    o.Options = {"a", "b", "c", false, false};
    o.Panorama = {5, 5, 2, 300, 5};
    o.DEC.TPCH.TPCOptions.nX = 1;
    o.DEC.TPC.NumBlocks = 1;
    o.RS.RS_IESS.BlockLen = 1;
    // IBSDecrmb defaults to 1, so 0 is the scrambled value for this field.
    o.DMX.DopLevel.IBSDecrmb = 0;
    o.MDECDscrmbl.NonStandart.PolynomC = "1";
    o.DECChOrder = 1;
}

TEST_F(StoreTest, StartWithoutConfigIniGivesTheDefaults) {
    TStoreObjects o;
    // Scrambled first, so each check below proves the store wrote the default, rather than the
    // field keeping a value it happened to start with.
    Scramble(o);
    {
        // Built without a path, the store names Config.ini beside the executable. No such file
        // exists, so the bound fields get their defaults.
        TStoregeClass store(&o.Board, o.Binding());
        EXPECT_EQ(store.ConfigFileName(), Exe() + "Config.ini");

        const TVirelHWClass& b = o.Board;
        EXPECT_EQ(b.CentralFreq, 1000000.0);
        for (int ch = 0; ch < 16; ++ch) {
            SCOPED_TRACE(ch);
            EXPECT_EQ(b.MCCarrFreq[ch], 70000.0);
            EXPECT_EQ(b.MCClockFreq[ch], 1000.0);
            // This comparison is exact: the stored value must be the very double that the literal
            // 0.1 gives.
            EXPECT_EQ(b.MCPerStep[ch], 0.1);
            EXPECT_EQ(b.RecFormat[ch], 4);
            EXPECT_EQ(b.RegARU2Arr[ch].Kind, 1);
            EXPECT_EQ(b.RegARU2Arr[ch].T_hi, 4);
            EXPECT_EQ(b.RegARU2Arr[ch].T_lo, 4);
            EXPECT_EQ(b.RegARU2Arr[ch].ARUCoef, 1.0);
            EXPECT_EQ(b.MCModKind[ch], 0);
            EXPECT_FALSE(b.RecChEnabled[ch]);
            EXPECT_EQ(b.DMDBufSize[ch], 0);
            EXPECT_EQ(b.SARU2.Manual[ch], 0);
            EXPECT_EQ(b.SARU2.HARU2[ch], 0u);
        }
        EXPECT_EQ(b.MaxARU2, 4032u);
        EXPECT_TRUE(o.Options.IntSyncConf);
        EXPECT_TRUE(o.Options.ChSyncConf);
        EXPECT_TRUE(b.LoadDecOnStart);
        EXPECT_EQ(o.Options.SavePath, Exe() + "Data/");
        EXPECT_EQ(o.Options.SignalPath, "");
        EXPECT_EQ(o.Options.BitFlowPath, "");
        EXPECT_EQ(o.Panorama.CentrFreq, 1000000.0);
        EXPECT_EQ(o.Panorama.UsredNew, 8);
        EXPECT_EQ(o.Panorama.ViewBand, 72.0);
        EXPECT_EQ(o.Panorama.RefSpeed, 0);
        // Opora is a 32-bit float, so its zero is compared as 0.0f.
        EXPECT_EQ(o.Panorama.Opora, 0.0f);
        EXPECT_EQ(b.CurrentChannel, 0);
        EXPECT_EQ(b.DemMode, 0);
        EXPECT_EQ(b.RecDest, 0);
        EXPECT_EQ(o.Main.RecFName, "");
        EXPECT_EQ(o.DEC.TPCH.TPCOptions.nX, 64);
        EXPECT_EQ(o.DEC.TPC.NumBlocks, 243);
        EXPECT_EQ(o.RS.RS_IESS.BlockLen, 225);
        EXPECT_EQ(o.DMX.DopLevel.IBSDecrmb, 1);
        EXPECT_EQ(o.MDECDscrmbl.NonStandart.PolynomC, std::string(32, '0'));
        EXPECT_EQ(o.DECChOrder, 0);
        // Checked inside the scope, while the store still exists. The file only appears once the
        // store is destroyed at the closing brace.
        EXPECT_FALSE(std::filesystem::exists(ConfigPath())) << "nothing is written before the exit";
    }
    // The save at the exit creates the file with all 412 values, each at its default.
    EXPECT_EQ(ReadText(ConfigPath()), DefaultConfigIni(Exe()));
    // A start without a file must raise no message at all.
    EXPECT_EQ(Messages.count(), 0u);
}

TEST_F(StoreTest, NewFileHas412ValuesUnder142KeyNamesInThreeSections) {
    TStoreObjects o;
    { TStoregeClass store(&o.Board, o.Binding()); }
    const std::vector<std::string> lines = CrLfLines(ReadText(ConfigPath()));
    std::vector<std::string> sections;
    std::set<std::string> names; // key names; per-channel keys of "Demodulator" without the number
    size_t values = 0;
    for (const std::string& l : lines) {
        // A header line starts with '['. Every other line counts as one value and is filed under
        // the last header seen.
        if (l.front() == '[') {
            sections.push_back(l);
            continue;
        }
        ++values;
        // The text before the first '=' is the name. For a line without '=', find returns npos,
        // and substr then keeps the whole line.
        std::string name = l.substr(0, l.find('='));
        // Digits are stripped in the first section only, so "MCModKind3" and "MCModKind12" both
        // become "MCModKind". Decoder names such as "DEC.LDPC.UW0_31" keep their digits.
        if (sections.size() == 1) // no two names of this section differ only in their digits
            std::erase_if(name, [](char c) { return c >= '0' && c <= '9'; });
        // The section header prefix keeps equal names in two different sections apart.
        names.insert(sections.back() + name);
    }
    EXPECT_EQ(sections, (std::vector<std::string>{"[Demodulator]", "[Options]", "[Decoder]"}));
    EXPECT_EQ(values, 412u);
    // 142 names: 8 + 18 + 3 = 29 in Demodulator, 7 in Options and 106 in Decoder.
    EXPECT_EQ(names.size(), 142u);
    // The table must agree with the file. Its 142 keys give 412 entries because each of the 18
    // per-channel keys has 16: 124 + 18 × 16 = 412.
    EXPECT_EQ(SettingsValues().size(), 412u);
    EXPECT_EQ(SettingsKeys().size(), 142u);
}

TEST_F(StoreTest, DecoderFileHoldsThe101ChainKeysWithoutThePanorama) {
    TStoreObjects o;
    TStoregeClass store(&o.Board, o.Binding());
    const std::string file = (Dir / "chain.cfg").string();
    // ASSERT stops the test if the save reports failure, before a file that may be missing is
    // read.
    ASSERT_TRUE(store.SaveDecoderConfig(file));
    // Only the Decoder header and its first 101 keys are written. The five panorama keys and the
    // other two sections are left out.
    EXPECT_EQ(ReadText(file), "[Decoder]\r\n" + DecoderLines(101));
    size_t inDecoderFile = 0;
    for (const TSettingsValue& v : SettingsValues())
        inDecoderFile += v.Key->InDecoderFile;
    EXPECT_EQ(inDecoderFile, 101u);
}

TEST_F(StoreTest, RussianSeparatorWritesCommaInNewFile) {
    // The separator is switched to a comma before the store is created, so every decimal written
    // by the save below uses ','.
    UseSeparator(U',');
    TStoreObjects o;
    TStoregeClass store(&o.Board, o.Binding(), ConfigPath());
    o.Panorama.Opora = 0.1f;
    o.Board.RegARU2Arr[2].ARUCoef = 0.75;
    // Saved explicitly, so the text can be read back while the store still exists.
    ASSERT_TRUE(store.SaveConfig(ConfigPath()));
    const std::string text = ReadText(ConfigPath());
    // The 0.1 default of channel 0 turns into "0,1". Only the separator changes, not the digits.
    EXPECT_NE(text.find("\r\nMCPerStep0=0,1\r\n"), std::string::npos);
    // 0.75 is exact in binary, so it prints as "0,75" with no extra digits.
    EXPECT_NE(text.find("\r\nRegARU2Arr.ARUCoef2=0,75\r\n"), std::string::npos);
    // A 32-bit float field shows the digits of its double widening.
    EXPECT_NE(text.find("\r\nOpora=0,100000001490116\r\n"), std::string::npos);
}

} // namespace
