// Settings files as Windows editors and DOS programs leave them: UTF-16 with a byte-order mark,
// key lines without '=', a ^Z closing the text. What a read returns, and what a save leaves.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "CaseName.h"
#include "ScratchDir.h"
#include "platform/IniFile.h"

using namespace std::string_literals;
using platform::IniFile;

namespace {

// The byte order in which the UTF-16 code units are written.
enum class Order { Le, Be };

const char* OrderName(Order order) {
    return order == Order::Le ? "Le" : "Be";
}

// A UTF-16 file: the byte-order mark, then the code units of text in the given byte order.
std::string Utf16File(Order order, std::u16string_view text) {
    // put writes each unit in the chosen order, the mark 0xFEFF included, so in Le order 'A'
    // (0x0041) becomes bytes 41 00 after FF FE, and in Be order 00 41 after FE FF.
    std::string bytes;
    auto put = [&](char16_t unit) {
        const auto high = static_cast<char>(unit >> 8);
        const auto low = static_cast<char>(unit & 0xFF);
        bytes += order == Order::Le ? low : high;
        bytes += order == Order::Le ? high : low;
    };
    put(0xFEFF);
    for (char16_t unit : text)
        put(unit);
    return bytes;
}

// Each test writes raw bytes into Config.ini in a scratch folder and reads the file back raw;
// binary mode keeps CR LF and '\0' bytes as they are.
class IniEncodingTest : public ::testing::Test {
  protected:
    std::string path() const { return dir.File("Config.ini"); }
    void given(const std::string& bytes) const {
        // The stream is a temporary, so the file is flushed and closed before the next statement
        // opens it with IniFile.
        std::ofstream(path(), std::ios::binary | std::ios::trunc) << bytes;
    }
    std::string content() const {
        std::ifstream in(path(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    testsupport::TScratchDir dir{"ini"};
};

// U+1F4E1 (satellite antenna) is D83D DCE1 in UTF-16 and F0 9F 93 A1 in UTF-8; U+FFFD is EF BF BD.
constexpr const char* kAntenna = "\xF0\x9F\x93\xA1";
// What a read returns in place of a lone surrogate.
constexpr const char* kReplaced = "\xEF\xBF\xBD";
// "Частота" in CP1251.
constexpr const char* kCp1251Frequency = "\xD7\xE0\xF1\xF2\xEE\xF2\xE0";

// One file as bytes and the string that reading one key from it must return.
struct ReadCase {
    std::string name;
    std::string file;
    const char* section;
    const char* key;
    std::string expected; // "<default>" when the key reads as missing
};

void PrintTo(const ReadCase& c, std::ostream* os) {
    *os << c.name;
}

// The same text as a little-endian and a big-endian file; tail bytes follow the code units.
std::vector<ReadCase> Utf16Cases(const std::string& name, std::u16string_view text, const char* section,
                                 const char* key, const std::string& expected, const std::string& tail = "") {
    // Each text yields two cases, "Utf16Le_" and "Utf16Be_" plus the name; the tail is added after
    // encoding, so it can be a single odd byte.
    std::vector<ReadCase> cases;
    for (Order order : {Order::Le, Order::Be})
        cases.push_back({"Utf16" + std::string(OrderName(order)) + "_" + name, Utf16File(order, text) + tail,
                         section, key, expected});
    return cases;
}

std::vector<ReadCase> ReadCases() {
    // add appends a whole batch of cases, such as the two byte orders from Utf16Cases.
    std::vector<ReadCase> cases;
    auto add = [&](std::vector<ReadCase> more) { cases.insert(cases.end(), more.begin(), more.end()); };
    add(Utf16Cases("Cyrillic", u"[Options]\r\nSavePath=/opt/Данные/\r\n", "Options", "SavePath",
                   "/opt/Данные/"));
    add(Utf16Cases("NonBmpCharacter", u"[S]\r\nName=Антенна \xD83D\xDCE1\r\n", "S", "Name",
                   "Антенна "s + kAntenna));
    // Section and key match regardless of case and of blanks around them, and the value loses its
    // quotes and the blanks around them.
    add(Utf16Cases("CaseBlanksQuotes", u"[ options ]\r\n  savepath = \"Путь\" \r\n", "Options", "SavePath",
                   "Путь"));
    // Bare LF and bare CR both end a line, as CR LF does.
    add(Utf16Cases("LfEndings", u"[S]\nk=Да\nx=2\n", "S", "x", "2"));
    add(Utf16Cases("CrEndings", u"[S]\rk=Да\rx=2", "S", "k", "Да"));
    // A high surrogate that is not followed by a low one becomes U+FFFD, and the unit after it,
    // 'b', is kept.
    add(Utf16Cases("LoneHighSurrogateInValue",
                   u"[S]\r\nk=a\xD800"
                   u"b\r\n",
                   "S", "k", "a"s + kReplaced + "b"));
    // The same file is read for k and for x: the lone surrogate before CR LF does not swallow the
    // line end, so the next line still reads.
    add(Utf16Cases("LoneHighSurrogateBeforeLineEnd", u"[S]\r\nk=a\xD83D\r\nx=after\r\n", "S", "k",
                   "a"s + kReplaced));
    add(Utf16Cases("LineAfterLoneSurrogateKept", u"[S]\r\nk=a\xD83D\r\nx=after\r\n", "S", "x", "after"));
    add(Utf16Cases("LoneLowSurrogate",
                   u"[S]\r\nk=\xDCE1"
                   u"z\r\n",
                   "S", "k", kReplaced + "z"s));
    add(Utf16Cases("LoneHighSurrogateAtEndOfFile", u"[S]\r\nk=a\xD83D", "S", "k", "a"s + kReplaced));
    // The tail "\xDC" is half a code unit after the lone surrogate; it adds nothing to the value.
    add(Utf16Cases("HighSurrogateThenHalfUnitAtEnd", u"[S]\r\nk=a\xD83D", "S", "k", "a"s + kReplaced,
                   "\xDC"));
    // A single byte left over after the last whole unit is ignored, even one that would be LF.
    add(Utf16Cases("OddTrailingByte", u"[S]\r\nk=Да\r\nx=1", "S", "x", "1", "\x0A"));
    // 0x1A (^Z) ends the text, so it is not part of the value.
    add(Utf16Cases("EndMark", u"[S]\r\nk=Да\x1A", "S", "k", "Да"));
    add(Utf16Cases("EndMarkAfterCrLf", u"[S]\r\nk=Да\r\n\x1A", "S", "k", "Да"));
    // A line holding only a key name makes that key read as missing.
    add(Utf16Cases("KeyWithoutEquals", u"[S]\r\nk\r\nx=1\r\n", "S", "k", "<default>"));
    // Bytes that are not UTF-8 are taken as CP1251 and come back as UTF-8.
    cases.push_back({"Cp1251", "[S]\r\nk="s + kCp1251Frequency + "\r\n", "S", "k", "Частота"});
    cases.push_back({"Cp1251EndMark", "[S]\r\nk="s + kCp1251Frequency + "\x1A", "S", "k", "Частота"});
    cases.push_back({"EndMarkWithoutLineEnd", "[S]\r\nk=5\x1A", "S", "k", "5"});
    cases.push_back({"EndMarkThenCrLf", "[S]\r\nk=5\x1A\r\n", "S", "k", "5"});
    cases.push_back({"EndMarkAfterCrLf", "[S]\r\nk=5\r\n\x1A", "S", "k", "5"});
    // The blank before ^Z is trimmed like any trailing blank.
    cases.push_back({"BlankBeforeEndMark", "[S]\r\nk=5 \x1A", "S", "k", "5"});
    cases.push_back({"TwoEndMarks", "[S]\r\nk=5\x1A\x1A", "S", "k", "5"});
    // Nothing after the first ^Z is taken as a key, even after further line ends.
    cases.push_back({"EndMarkLineBetween", "[S]\r\nk=5\x1A\r\n\x1A\r\n", "S", "k", "5"});
    // A UTF-8 byte-order mark is skipped, and ^Z still ends the text.
    cases.push_back({"Utf8BomEndMark", "\xEF\xBB\xBF[S]\r\nk=Да\x1A", "S", "k", "Да"});
    cases.push_back({"KeyWithoutEquals", "[S]\r\nk\r\nx=1\r\n", "S", "k", "<default>"});
    cases.push_back({"KeyWithoutEqualsBlanks", "[S]\r\n  k  \r\n", "S", "k", "<default>"});
    cases.push_back({"KeyWithoutEqualsLastLine", "[S]\r\nk", "S", "k", "<default>"});
    // The first line that names the key decides: a line without '=' hides a later "k=5", while a
    // "k=5" before it wins.
    cases.push_back({"KeyWithoutEqualsComesFirst", "[S]\r\nk\r\nk=5\r\n", "S", "k", "<default>"});
    cases.push_back({"KeyWithEqualsComesFirst", "[S]\r\nk=5\r\nk\r\n", "S", "k", "5"});
    cases.push_back({"OtherKeyAfterKeyWithoutEquals", "[S]\r\nk\r\nx=1\r\n", "S", "x", "1"});
    return cases;
}

// The shared fixture, fed with the cases from ReadCases.
class IniEncodingReadTest : public IniEncodingTest, public ::testing::WithParamInterface<ReadCase> {};

// valueExists must agree with the read: a key exists exactly when the default did not come back,
// and every file has its section.
TEST_P(IniEncodingReadTest, ReadsWhatAWindowsProgramReads) {
    const ReadCase& c = GetParam();
    given(c.file);
    IniFile ini(path());
    EXPECT_EQ(ini.readString(c.section, c.key, "<default>"), c.expected);
    EXPECT_EQ(ini.valueExists(c.section, c.key), c.expected != "<default>");
    EXPECT_TRUE(ini.sectionExists(c.section));
}

// Both lists hold "KeyWithoutEquals" and "EndMarkAfterCrLf"; the Utf16 prefix keeps the names of a
// suite apart.
INSTANTIATE_TEST_SUITE_P(HandEdited, IniEncodingReadTest, ::testing::ValuesIn(ReadCases()),
                         [](const auto& info) { return testsupport::NameText(info.param.name); });

// A file with no lines reads as empty, but a save keeps its marks: a byte-order mark stays first
// and sets the encoding of the new text, end marks stay after it, and a half unit stays last; a
// lone byte with no mark becomes a line of its own, followed by CR LF.
TEST_F(IniEncodingTest, FileWithoutTextReadsDefaultsAndKeepsItsMarksOnSave) {
    const struct {
        const char* name;
        std::string before;
        std::string after; // once "[S] k=1" is written
    } cases[] = {
        {"Empty", "", "[S]\r\nk=1\r\n"},
        {"Utf8BomOnly", "\xEF\xBB\xBF", "\xEF\xBB\xBF[S]\r\nk=1\r\n"},
        {"Utf16LeBomOnly", "\xFF\xFE",
         "\xFF\xFE[\0S\0]\0\r\0\n\0k\0=\0"
         "1\0\r\0\n\0"s},
        {"Utf16BeBomOnly", "\xFE\xFF",
         "\xFE\xFF\0[\0S\0]\0\r\0\n\0k\0=\0"
         "1\0\r\0\n"s},
        {"Utf16BomAndHalfUnit",
         "\xFF\xFE"
         "A",
         "\xFF\xFE[\0S\0]\0\r\0\n\0k\0=\0"
         "1\0\r\0\n\0"
         "A"s},
        {"Utf16OnlyEndMark", "\xFF\xFE\x1A\0"s,
         "\xFF\xFE[\0S\0]\0\r\0\n\0k\0=\0"
         "1\0\r\0\n\0\x1A\0"s},
        {"OnlyEndMark", "\x1A", "[S]\r\nk=1\r\n\x1A"},
        {"OnlyEndMarksAndLineEnd", "\x1A\x1A\r\n", "[S]\r\nk=1\r\n\x1A\x1A\r\n"},
        {"OneByteNoMark", "\xFF", "\xFF\r\n[S]\r\nk=1\r\n"},
    };
    // Each case rewrites the same file with given; SCOPED_TRACE names the case in any failure.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        given(c.before);
        IniFile ini(path());
        EXPECT_EQ(ini.readString("S", "k", "<default>"), "<default>");
        EXPECT_FALSE(ini.sectionExists("S"));
        ini.writeString("S", "k", "1");
        ini.updateFile();
        EXPECT_EQ(content(), c.after);
        // A new IniFile reads the saved bytes, so the written value must read back from the file
        // itself.
        EXPECT_EQ(IniFile(path()).readString("S", "k", "<default>"), "1");
    }
}

// Values are cut to 2047 UTF-16 units: 3000 'Ж' give 2047, 200000 'z' give 2047, and a pair that
// would take units 2047 and 2048 is dropped whole, leaving 2046 'x'. The save rewrites only
// "after", so the long lines stay in the file uncut.
TEST_F(IniEncodingTest, LongUtf16LinesAreCutAt2047UnitsNeverInsideAPairAndSurviveASave) {
    const std::u16string cyr(3000, u'Ж');
    const std::u16string pair =
        std::u16string(2046, u'x') + u"\xD83D\xDCE1yyy"; // the pair would be units 2047-2048
    const std::u16string huge(200000, u'z');
    auto text = [&](std::u16string_view after) {
        return u"[S]\r\ncyr=" + cyr + u"\r\npair=" + pair + u"\r\nhuge=" + huge + u"\r\nafter=" +
               std::u16string(after) + u"\r\n";
    };
    given(Utf16File(Order::Le, text(u"1")));
    IniFile ini(path());
    std::string cyrCut;
    // The expected value, 2047 'Ж', two UTF-8 bytes each.
    for (int i = 0; i < 2047; ++i)
        cyrCut += "Ж";
    EXPECT_EQ(ini.readString("S", "cyr", ""), cyrCut);
    EXPECT_EQ(ini.readString("S", "pair", ""), std::string(2046, 'x'));
    EXPECT_EQ(ini.readString("S", "huge", ""), std::string(2047, 'z'));
    EXPECT_EQ(ini.readString("S", "after", ""), "1");
    ini.writeString("S", "after", "2");
    ini.updateFile();
    EXPECT_EQ(content(), Utf16File(Order::Le, text(u"2")));
}

// A number stops at ^Z, "$1F" reads as hexadecimal 31, and U',' makes the comma the decimal point,
// so "0,5" reads as 0.5.
TEST_F(IniEncodingTest, NumbersBeforeAnEndMarkAndInUtf16AreRead) {
    given("[S]\r\nn=42\x1A");
    EXPECT_EQ(IniFile(path()).readInteger("S", "n", -1), 42);
    given(Utf16File(Order::Be, u"[S]\r\nn=$1F\r\nf=0,5\x1A\r\n"));
    IniFile ini(path());
    EXPECT_EQ(ini.readInteger("S", "n", -1), 31);
    EXPECT_EQ(ini.readFloat("S", "f", -1, U','), 0.5);
}

// One value to write and what reading it back must give.
struct Write {
    const char* section;
    const char* key;
    std::string value;
    std::string readsAs; // what a fresh load reads; empty: the value itself
};

// A file as bytes, the values written to it, and the exact bytes after updateFile.
struct SaveCase {
    std::string name;
    std::string before;
    std::vector<Write> writes;
    std::string after;
};

void PrintTo(const SaveCase& c, std::ostream* os) {
    *os << c.name;
}

std::vector<SaveCase> SaveCases() {
    std::vector<SaveCase> cases{
        // Literal bytes: "[S]", "k=А" (U+0410) becomes "k=Б" (U+0411).
        {"Utf16LeBytes",
         "\xFF\xFE"
         "[\0S\0]\0\r\0\n\0k\0=\0\x10\x04\r\0\n\0"s,
         {{"S", "k", "Б", ""}},
         "\xFF\xFE"
         "[\0S\0]\0\r\0\n\0k\0=\0\x11\x04\r\0\n\0"s},
        {"Utf16BeBytes",
         "\xFE\xFF"
         "\0[\0S\0]\0\r\0\n\0k\0=\x04\x10\0\r\0\n"s,
         {{"S", "k", "Б", ""}},
         "\xFE\xFF"
         "\0[\0S\0]\0\r\0\n\0k\0=\x04\x11\0\r\0\n"s},
        {"EndMarkWithoutLineEndValueReplaced", "[S]\r\nk=5\x1A", {{"S", "k", "6", ""}}, "[S]\r\nk=6\x1A"},
        {"EndMarkWithoutLineEndKeyAdded",
         "[S]\r\nk=5\x1A",
         {{"S", "x", "1", ""}},
         "[S]\r\nk=5\r\nx=1\r\n\x1A"},
        {"EndMarkAfterCrLfKeyAdded",
         "[S]\r\nk=5\r\n\x1A",
         {{"S", "x", "1", ""}},
         "[S]\r\nk=5\r\nx=1\r\n\x1A"},
        {"EndMarkThenCrLfSectionAdded",
         "[S]\r\nk=5\x1A\r\n",
         {{"T", "y", "3", ""}},
         "[S]\r\nk=5\r\n[T]\r\ny=3\r\n\x1A\r\n"},
        {"KeyWithoutEqualsGetsTheValueInPlace",
         "[S]\r\nk\r\nx=1\r\n",
         {{"S", "k", "5", ""}},
         "[S]\r\nk=5\r\nx=1\r\n"},
        {"KeyWithoutEqualsBeforeAnotherOfItsName",
         "[S]\r\nk\r\nk=7\r\n",
         {{"S", "k", "5", ""}},
         "[S]\r\nk=5\r\nk=7\r\n"},
        {"Utf8BomKept", "\xEF\xBB\xBF[S]\r\nk=1\r\n", {{"S", "k", "Ж", ""}}, "\xEF\xBB\xBF[S]\r\nk=Ж\r\n"},
        {"Cp1251SameTextKept",
         "[S]\r\nk="s + kCp1251Frequency + "\r\n",
         {{"S", "k", "Частота", ""}},
         "[S]\r\nk="s + kCp1251Frequency + "\r\n"},
        {"Cp1251LinesKept",
         "[S]\r\nname="s + kCp1251Frequency + "\r\nk=1\r\n",
         {{"S", "k", "2", ""}},
         "[S]\r\nname="s + kCp1251Frequency + "\r\nk=2\r\n"},
    };
    // For each byte order: a changed value stays on its line, a new key goes at the end of its
    // section, and a new section at the end of the file, while the comment line and the surrogate
    // pair stay as they were.
    for (Order order : {Order::Le, Order::Be}) {
        const std::string prefix = "Utf16" + std::string(OrderName(order)) + "_";
        auto file = [order](std::u16string_view text) { return Utf16File(order, text); };
        cases.push_back({prefix + "ChangedAddedAndNewSection",
                         file(u"; Настройки\r\n"
                              u"[Options]\r\n"
                              u"SavePath=/opt/Данные/\r\n"
                              u"Name=Антенна \xD83D\xDCE1\r\n"
                              u"[Other]\r\n"
                              u"x=1\r\n"),
                         {{"Options", "SavePath", "/opt/Записи/", ""},
                          {"Options", "NewKey", "Новый", ""},
                          {"Fresh", "y", kAntenna, ""}},
                         file(u"; Настройки\r\n"
                              u"[Options]\r\n"
                              u"SavePath=/opt/Записи/\r\n"
                              u"Name=Антенна \xD83D\xDCE1\r\n"
                              u"NewKey=Новый\r\n"
                              u"[Other]\r\n"
                              u"x=1\r\n"
                              u"[Fresh]\r\n"
                              u"y=\xD83D\xDCE1\r\n")});
        // Existing lines keep their LF; the last line had no line end, so it gets CR LF, and so
        // does each added line.
        cases.push_back({prefix + "LineEndingsKept",
                         file(u"[S]\nk=1\nx=2"),
                         {{"S", "k", "3", ""}, {"S", "z", "4", ""}},
                         file(u"[S]\nk=3\nx=2\r\nz=4\r\n")});
        cases.push_back({prefix + "BomOnly", file(u""), {{"S", "k", "Да", ""}}, file(u"[S]\r\nk=Да\r\n")});
        // The lone surrogate and the odd byte "A" after the last unit are written back unchanged.
        cases.push_back({prefix + "LoneSurrogateAndOddByteKept",
                         file(u"[S]\r\nk=a\xD800"
                              u"b\r\nx=1\r\n") +
                             "A",
                         {{"S", "x", "2", ""}},
                         file(u"[S]\r\nk=a\xD800"
                              u"b\r\nx=2\r\n") +
                             "A"});
        cases.push_back({prefix + "EndMarkStaysLast",
                         file(u"[S]\r\nk=1\x1A"),
                         {{"S", "x", "2", ""}},
                         file(u"[S]\r\nk=1\r\nx=2\r\n\x1A")});
        cases.push_back({prefix + "KeyWithoutEquals",
                         file(u"[S]\r\nk\r\n"),
                         {{"S", "k", "Да", ""}},
                         file(u"[S]\r\nk=Да\r\n")});
        // 0xC6 is not UTF-8: taken as CP1251 "Ж" (U+0416).
        cases.push_back({prefix + "EightBitTextTakenAsCp1251",
                         file(u"[S]\r\nk=1\r\n"),
                         {{"S", "k", "\xC6", "Ж"}},
                         file(u"[S]\r\nk=\x0416\r\n")});
    }
    return cases;
}

class IniEncodingSaveTest : public IniEncodingTest, public ::testing::WithParamInterface<SaveCase> {};

// After the writes and the save, the bytes must match exactly, and a fresh load must read each
// value, or its readsAs form.
TEST_P(IniEncodingSaveTest, SaveChangesOnlyTheValuesAndKeepsTheEncoding) {
    const SaveCase& c = GetParam();
    given(c.before);
    IniFile ini(path());
    for (const Write& w : c.writes)
        ini.writeString(w.section, w.key, w.value);
    ini.updateFile();
    EXPECT_EQ(content(), c.after);
    IniFile back(path());
    for (const Write& w : c.writes)
        EXPECT_EQ(back.readString(w.section, w.key, "<default>"), w.readsAs.empty() ? w.value : w.readsAs)
            << w.section << " " << w.key;
}

INSTANTIATE_TEST_SUITE_P(HandEdited, IniEncodingSaveTest, ::testing::ValuesIn(SaveCases()),
                         [](const auto& info) { return testsupport::NameText(info.param.name); });

// Writing a value equal to the one read leaves modified() false, and the save leaves the bytes as
// they were, down to the key without '=', the ^Z and the odd byte "A".
TEST_F(IniEncodingTest, UnchangedUtf16FileIsNotRewritten) {
    const std::string original = Utf16File(Order::Le, u"[S]\r\nk=Да\r\nx\r\n\x1A") + "A";
    given(original);
    IniFile ini(path());
    ini.writeString("S", "k", "Да");
    EXPECT_FALSE(ini.modified());
    ini.updateFile();
    EXPECT_EQ(content(), original);
}

} // namespace
