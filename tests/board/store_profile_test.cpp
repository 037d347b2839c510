// Settings store over hand-edited files: profile-file matching, narrowing of integers, unsigned
// values with the top bit set, both decimal separators, and values that take their default
// (unreadable, or outside their field's range).
#include <algorithm>
#include <cctype>
#include <functional>

#include "StoreRig.h"

namespace {

// One row of a table: the section and key written into the file, the text after the "=", a getter
// for the field that key loads into, and the value that field must hold afterwards.
struct ValueCase {
    const char* Section;
    const char* Key;
    const char* Text;
    // Returns double so that byte, 16-bit, 32-bit, boolean, float and double fields can all be
    // checked with one EXPECT_EQ; every 32-bit unsigned value is exact in a double.
    std::function<double(const TStoreObjects&)> Get;
    double Want;
};

// Prints the row as it would sit in the file, so a failing expectation names the line that caused
// it.
std::ostream& operator<<(std::ostream& os, const ValueCase& c) {
    return os << "[" << c.Section << "] " << c.Key << "=" << c.Text;
}

// Loads a file holding only the case's line and returns what its field holds.
class StoreValueTest : public StoreTest {
  protected:
    double LoadOne(const ValueCase& c) {
        // Each case rewrites the whole file with one section header and one key, using CRLF line
        // ends, so every other key of that file falls back to its default and only the tested key
        // can differ.
        WriteText(ConfigPath(), std::string("[") + c.Section + "]\r\n" + c.Key + "=" + c.Text + "\r\n");
        auto o = std::make_unique<TStoreObjects>();
        // The store is built on another path, so its load at construction and its save on
        // destruction use other.ini and not the file under test; the explicit LoadConfig then
        // reads the one-line file into fresh objects.
        TStoregeClass store(&o->Board, o->Binding(), (Dir / "other.ini").string());
        store.LoadConfig(ConfigPath());
        return c.Get(*o);
    }

    void Check(const std::vector<ValueCase>& cases) {
        // Every case runs even after one fails, and each gets a new TStoreObjects, so no value
        // carries over from the row before.
        for (const ValueCase& c : cases)
            EXPECT_EQ(LoadOne(c), c.Want) << c;
    }
};

// Builds a getter for MCModKind of channel ch, shared by every row that tests that array.
auto ModKind(int ch) {
    return [ch](const TStoreObjects& o) { return double(o.Board.MCModKind[ch]); };
}

// Integer text is first cut to the width of the field and only then checked against the field's
// range. 271 is 256 + 15, so a byte field keeps 15, a valid channel. 65636 is 65536 + 100 and
// 65601 is 65536 + 65, kept as 100 and 65 by 16-bit fields. -2 in a 32-bit field is 4294967294,
// and "$33" is hexadecimal 3 × 16 + 3 = 51.
TEST_F(StoreValueTest, IntegersKeepTheirLowBitsThenMeetTheFieldRange) {
    Check({
        // 258 keeps its low 8 bits: 2, a valid modulation.
        {"Demodulator", "MCModKind0", "258", ModKind(0), 2},
        // -1 is 255 in a byte: no channel, so the default.
        {"Demodulator", "CurrentChannel", "-1", [](auto& o) { return double(o.Board.CurrentChannel); }, 0},
        {"Demodulator", "CurrentChannel", "271", [](auto& o) { return double(o.Board.CurrentChannel); }, 15},
        // 70000 keeps its low 16 bits, 4464, which lies outside 1..511: the default 243.
        {"Decoder", "DEC.TPC.NumBlocks", "70000", [](auto& o) { return double(o.DEC.TPC.NumBlocks); }, 243},
        {"Decoder", "DEC.TPC.NumBlocks", "65636", [](auto& o) { return double(o.DEC.TPC.NumBlocks); }, 100},
        {"Decoder", "DEC.TPCH.TPCOptions.nX", "65601",
         [](auto& o) { return double(o.DEC.TPCH.TPCOptions.nX); }, 65},
        // A 32-bit field keeps all bits; 4294967295 lies outside 1..65536.
        {"Decoder", "DEC.LDPC.BlockLen", "-1", [](auto& o) { return double(o.DEC.LDPC.BlockLen); }, 16384},
        {"Decoder", "DEC.TPCH.TPCOptions.AddSCRPol", "-2",
         [](auto& o) { return double(o.DEC.TPCH.TPCOptions.AddSCRPol); }, 4294967294.0},
        {"Decoder", "DEC.LDPC.AddSCRPol", "65537", [](auto& o) { return double(o.DEC.LDPC.AddSCRPol); }, 1},
        // Hexadecimal integer text is an integer too.
        {"Decoder", "RS.RS_C.SyncRS", "$33", [](auto& o) { return double(o.RS.RS_C.SyncRS); }, 51},
    });
}

// A value that parses but falls outside its key's range takes that key's own default, not the
// nearest bound. MCClockFreq6 turns 2000, 0 and -5 alike into 1000, UsredNew turns 0 and 257 alike
// into 8, and MaxARU2 turns 5000 and -1 into 4032. The defaults differ from key to key, so each
// row names its own.
TEST_F(StoreValueTest, ValuesOutsideTheirRangeTakeTheKeyDefault) {
    Check({
        {"Demodulator", "CurrentChannel", "16", [](auto& o) { return double(o.Board.CurrentChannel); }, 0},
        {"Demodulator", "MCModKind4", "6", ModKind(4), 0},
        {"Demodulator", "MCFilter2", "10", [](auto& o) { return double(o.Board.MCFilter[2]); }, 0},
        {"Demodulator", "MCFapch2", "4", [](auto& o) { return double(o.Board.MCFapch[2]); }, 0},
        {"Demodulator", "RecFormat15", "7", [](auto& o) { return double(o.Board.RecFormat[15]); }, 4},
        {"Demodulator", "DMDBufSize[i]3", "20", [](auto& o) { return double(o.Board.DMDBufSize[3]); }, 0},
        {"Demodulator", "RegARU2Arr.Kind1", "5", [](auto& o) { return double(o.Board.RegARU2Arr[1].Kind); },
         1},
        {"Demodulator", "RegARU2Arr.T_hi1", "6", [](auto& o) { return double(o.Board.RegARU2Arr[1].T_hi); },
         4},
        {"Demodulator", "RegARU2Arr.ARUCoef1", "1.5", [](auto& o) { return o.Board.RegARU2Arr[1].ARUCoef; },
         1},
        {"Demodulator", "MCClockFreq6", "2000", [](auto& o) { return o.Board.MCClockFreq[6]; }, 1000},
        {"Demodulator", "MCClockFreq6", "0", [](auto& o) { return o.Board.MCClockFreq[6]; }, 1000},
        {"Demodulator", "MCClockFreq6", "-5", [](auto& o) { return o.Board.MCClockFreq[6]; }, 1000},
        {"Demodulator", "MCCarrFreq6", "1E300", [](auto& o) { return o.Board.MCCarrFreq[6]; }, 70000},
        {"Demodulator", "MCPerStep6", "0", [](auto& o) { return o.Board.MCPerStep[6]; }, 0.1},
        {"Demodulator", "CentralFreq", "5000000", [](auto& o) { return o.Board.CentralFreq; }, 1000000},
        {"Demodulator", "SNRKind", "2", [](auto& o) { return double(o.Board.SNRKind); }, 0},
        {"Demodulator", "RecDest", "2", [](auto& o) { return double(o.Board.RecDest); }, 0},
        {"Options", "DemMode", "3", [](auto& o) { return double(o.Board.DemMode); }, 0},
        {"Options", "MaxARU2", "5000", [](auto& o) { return double(o.Board.MaxARU2); }, 4032},
        {"Options", "MaxARU2", "-1", [](auto& o) { return double(o.Board.MaxARU2); }, 4032},
        {"Decoder", "DEC.DECKind", "9", [](auto& o) { return double(o.DEC.DECKind); }, 0},
        {"Decoder", "DEC.TPCH.Kind", "12", [](auto& o) { return double(o.DEC.TPCH.Kind); }, 0},
        {"Decoder", "DEC.TPCH.TPCOptions.MODCode", "4",
         [](auto& o) { return double(o.DEC.TPCH.TPCOptions.MODCode); }, 0},
        {"Decoder", "DEC.TPCH.TPCOptions.FindGain", "9",
         [](auto& o) { return double(o.DEC.TPCH.TPCOptions.FindGain); }, 1},
        {"Decoder", "RS.Kind", "3", [](auto& o) { return double(o.RS.Kind); }, 0},
        {"Decoder", "RS.RS_IESS.BlockLen", "0", [](auto& o) { return double(o.RS.RS_IESS.BlockLen); }, 225},
        {"Decoder", "RS.RS_C.StrCount", "1", [](auto& o) { return double(o.RS.RS_C.StrCount); }, 4},
        {"Decoder", "MRSDscrmbl.Kind", "3", [](auto& o) { return double(o.MRSDscrmbl.Kind); }, 0},
        {"Decoder", "DMX.DopLevel.IBSPeriod", "47", [](auto& o) { return double(o.DMX.DopLevel.IBSPeriod); },
         512},
        {"Decoder", "DMX.DopLevel.IBSKadr", "257", [](auto& o) { return double(o.DMX.DopLevel.IBSKadr); },
         256},
        {"Decoder", "DMX.SecondLevel.NumThread", "4",
         [](auto& o) { return double(o.DMX.SecondLevel.NumThread); }, 0},
        {"Decoder", "UsredNew", "0", [](auto& o) { return double(o.Panorama.UsredNew); }, 8},
        {"Decoder", "UsredNew", "257", [](auto& o) { return double(o.Panorama.UsredNew); }, 8},
        {"Decoder", "RefSpeed", "3", [](auto& o) { return double(o.Panorama.RefSpeed); }, 0},
        {"Decoder", "ViewBand", "100", [](auto& o) { return o.Panorama.ViewBand; }, 72},
        {"Decoder", "ViewBand", "0.5", [](auto& o) { return o.Panorama.ViewBand; }, 72},
        // Beyond the range of the 32-bit float field.
        {"Decoder", "Opora", "1E40", [](auto& o) { return double(o.Panorama.Opora); }, 0},
    });
}

// Text that cannot be read as the field's type takes the default, like an out-of-range value. This
// covers an empty value, words, 2.5 for an integer field, "nan" for a double and digits split by a
// space. 99999999999 exceeds 4294967295, so unlike 70000 it is not cut to its low bits. "yes" is
// not a boolean either, so LoadDecOnStart keeps its default 1.
TEST_F(StoreValueTest, UnreadableValuesTakeTheKeyDefault) {
    Check({
        {"Demodulator", "MCModKind1", "", ModKind(1), 0},
        {"Demodulator", "MCModKind1", "three", ModKind(1), 0},
        {"Demodulator", "MCModKind1", "2.5", ModKind(1), 0},
        {"Demodulator", "MCModKind1", "99999999999", ModKind(1), 0},
        {"Demodulator", "RecFormat1", "x", [](auto& o) { return double(o.Board.RecFormat[1]); }, 4},
        {"Demodulator", "MCCarrFreq1", "", [](auto& o) { return o.Board.MCCarrFreq[1]; }, 70000},
        {"Demodulator", "MCCarrFreq1", "nan", [](auto& o) { return o.Board.MCCarrFreq[1]; }, 70000},
        {"Demodulator", "MCCarrFreq1", "70 000", [](auto& o) { return o.Board.MCCarrFreq[1]; }, 70000},
        {"Demodulator", "LoadDecOnStart", "yes", [](auto& o) { return double(o.Board.LoadDecOnStart); }, 1},
        // Booleans are integers; any non-zero one is true.
        {"Demodulator", "RecChEnabled4", "2", [](auto& o) { return double(o.Board.RecChEnabled[4]); }, 1},
        {"Demodulator", "LoadDecOnStart", "0", [](auto& o) { return double(o.Board.LoadDecOnStart); }, 0},
    });
}

// The user's decimal separator decides which fraction text is readable. With the point, "0,25" is
// unreadable and MCPerStep3 keeps its default 0.1; with the comma, "0,25" reads as 0.25 and "0.25"
// falls back to 0.1. Whole numbers such as 70000 read the same under both.
TEST_F(StoreValueTest, DecimalSeparatorOfTheUserDecidesWhatAFractionIs) {
    // Getters for channel 3's step and carrier, reused by both halves of the test.
    auto step3 = [](const TStoreObjects& o) { return o.Board.MCPerStep[3]; };
    auto carrier3 = [](const TStoreObjects& o) { return o.Board.MCCarrFreq[3]; };
    // Point as separator.
    Check({
        {"Demodulator", "MCPerStep3", "0,25", step3, 0.1},
        {"Demodulator", "MCPerStep3", "0.25", step3, 0.25},
        {"Demodulator", "MCCarrFreq3", "70000", carrier3, 70000},
    });
    // A Russian user's file.
    UseSeparator(U',');
    // After UseSeparator(U','), the same keys and texts give the opposite results, and a negative
    // fraction such as -12,5 reads into the float field Opora.
    Check({
        {"Demodulator", "MCPerStep3", "0,1", step3, 0.1},
        {"Demodulator", "MCPerStep3", "0,25", step3, 0.25},
        {"Demodulator", "MCPerStep3", "0.25", step3, 0.1},
        {"Demodulator", "MCCarrFreq3", "70000", carrier3, 70000},
        {"Decoder", "Opora", "-12,5", [](auto& o) { return double(o.Panorama.Opora); }, -12.5},
    });
}

// A 32-bit unsigned value with its top bit set is saved as the signed value of the same bits:
// 4294967295 is written as -1 and 0x80000000 (2147483648) as -2147483648. Loading that text gives
// the original unsigned value back.
TEST_F(StoreTest, UnsignedValueWithTheTopBitSetIsWrittenNegativeAndReadBack) {
    TStoreObjects o;
    TStoregeClass store(&o.Board, o.Binding(), ConfigPath());
    // These are the live gain values; the expected key GC2CH9ARU2ye shows that channel 9 of the
    // array is written under its own key.
    o.Board.HARU1 = 4294967295u;
    o.Board.ARU2ye[9] = 0x80000000u;
    o.MDECDscrmbl.NonStandart.Polynom = 2147483648u;
    ASSERT_TRUE(store.SaveConfig(ConfigPath()));
    const std::string text = ReadText(ConfigPath());
    EXPECT_NE(text.find("\r\nGC1HARU1=-1\r\n"), std::string::npos);
    EXPECT_NE(text.find("\r\nGC2CH9ARU2ye=-2147483648\r\n"), std::string::npos);
    EXPECT_NE(text.find("\r\nMDECDscrmbl.NonStandart.Polynom=-2147483648\r\n"), std::string::npos);

    // A new store on the same file loads at construction, and the gain keys are read into the
    // saved copies ARUParam and SARU2, not into HARU1 and ARU2ye, so those copies are what is
    // checked.
    TStoreObjects fresh;
    TStoregeClass other(&fresh.Board, fresh.Binding(), ConfigPath());
    EXPECT_EQ(fresh.Board.ARUParam.HARU1, 4294967295u);
    EXPECT_EQ(fresh.Board.SARU2.HARU2[9], 0x80000000u);
    EXPECT_EQ(fresh.MDECDscrmbl.NonStandart.Polynom, 2147483648u);
}

std::string Lower(std::string s) {
    // Each byte goes through unsigned char because std::tolower on a negative char is undefined,
    // and any non-ASCII byte is negative as plain char.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

// The file mixes what hand editing leaves behind: a comment, a foreign section, a blank line, a
// lower-case section name with spaces inside the brackets, a key padded with spaces, keys in other
// cases, an unknown key and a quoted Cyrillic path.
TEST_F(StoreTest, KeysMatchInAnyCaseAndOtherLinesOfTheFileStay) {
    const std::string original = "; operator's notes\r\n"
                                 "[Foreign]\r\n"
                                 "Alpha=1\r\n"
                                 "\r\n"
                                 "[ demodulator ]\r\n"
                                 "  mcmodkind3 = 5 \r\n"
                                 "CURRENTCHANNEL=7\r\n"
                                 "Unknown=keep me\r\n"
                                 "[OPTIONS]\r\n"
                                 "savepath=\"/data/запись/\"\r\n";
    WriteText(ConfigPath(), original);
    TStoreObjects o;
    {
        // The constructor loads the file, matching section and key names in any case and ignoring
        // surrounding spaces, and strips the quotes. Leaving the block ends the store, whose save
        // on destruction rewrites the file with MCModKind3 = 1.
        TStoregeClass store(&o.Board, o.Binding(), ConfigPath());
        EXPECT_EQ(o.Board.MCModKind[3], 5);
        EXPECT_EQ(o.Board.CurrentChannel, 7);
        EXPECT_EQ(o.Options.SavePath, "/data/запись/");
        o.Board.MCModKind[3] = 1;
    }
    const std::vector<std::string> lines = CrLfLines(ReadText(ConfigPath()));
    // Lines the store has no key for, including the comment and the blank line, must still be in
    // the rewritten file.
    for (const char* kept : {"; operator's notes", "[Foreign]", "Alpha=1", "", "Unknown=keep me"})
        EXPECT_NE(std::find(lines.begin(), lines.end(), kept), lines.end()) << kept;
    // One line per key, whatever case the file used; the existing sections were written into.
    auto count = [&](const std::string& key) {
        // Counts lines whose text before the first "=" equals key once lower-cased and trimmed; a
        // line without "=" is taken whole, so section lines never match a key.
        return std::count_if(lines.begin(), lines.end(), [&](const std::string& l) {
            const std::string k = Lower(l.substr(0, l.find('=')));
            // Lines made only of spaces are skipped first, because find_first_not_of would return
            // npos there and substr would throw.
            return k.find_first_not_of(' ') != std::string::npos &&
                   k.substr(k.find_first_not_of(' '),
                            k.find_last_not_of(' ') - k.find_first_not_of(' ') + 1) == key;
        });
    };
    EXPECT_EQ(count("mcmodkind3"), 1);
    EXPECT_EQ(count("currentchannel"), 1);
    EXPECT_EQ(count("savepath"), 1);
    // 412 key lines written by the store plus the two foreign lines Alpha=1 and Unknown=keep me;
    // the comment line has no "=".
    EXPECT_EQ(
        std::count_if(lines.begin(), lines.end(), [](auto& l) { return l.find('=') != std::string::npos; }),
        412 + 2);
    // Four headers, [Foreign] and the three store sections, so "[ demodulator ]" and "[OPTIONS]"
    // were reused and no second Demodulator or Options header was added.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](auto& l) { return !l.empty() && l[0] == '['; }),
              4);

    TStoreObjects fresh;
    // Reloading the rewritten file into new objects shows that the change made before the save and
    // the non-ASCII path both survive.
    TStoregeClass other(&fresh.Board, fresh.Binding(), (Dir / "x.ini").string());
    other.LoadConfig(ConfigPath());
    EXPECT_EQ(fresh.Board.MCModKind[3], 1);
    EXPECT_EQ(fresh.Options.SavePath, "/data/запись/");
}

} // namespace
