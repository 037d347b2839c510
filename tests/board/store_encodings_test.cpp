// Settings store over configurations edited by hand on Windows and DOS: a UTF-16 file with a
// byte-order mark, an 8-bit CP1251 file closed by ^Z, a key line without '='. They load their
// values, not the defaults, and a save keeps their encoding.
#include <algorithm>

#include "StoreRig.h"

namespace {

// Writes one hand-made configuration in one of three encodings, loads it into fresh objects,
// changes two values, and saves over the same file. It then checks the raw bytes and loads the
// file again. Utf16Bytes and Utf16Text convert between char16_t text and byte pairs in either
// order. The fixture's Utf16, BigEndian and Bom choose the form from the test parameter.
// ExpectLoads runs before and after the save with the expected MCModKind3 and SignalPath, so the
// same checks show the file was read, and still reads the same way after the rewrite.
enum class Encoding { Utf16Le, Utf16Be, Cp1251Dos };

struct EncodingCase {
    const char* Name;
    Encoding Kind;
};

// Lets gtest print a case by its name in failure output.
void PrintTo(const EncodingCase& c, std::ostream* os) {
    *os << c.Name;
}

// Each line covers a case loading must handle: a comment, Cyrillic values, a key without '=', and
// a last line closed by CRLF.
constexpr std::u16string_view kConfigText = u"; Настройки приёмника\r\n"
                                            u"[Demodulator]\r\n"
                                            u"CurrentChannel=7\r\n"
                                            u"MCModKind3=5\r\n"
                                            u"RecFName=Запись*.pcm\r\n"
                                            u"[Options]\r\n"
                                            u"SavePath\r\n"
                                            u"SignalPath=/opt/Сигнал/\r\n"
                                            u"DemMode=2\r\n";

// The same settings as a DOS editor leaves them: CP1251, ^Z right after the last value.
const std::string kDosConfig = "; DOS\r\n"
                               "[Demodulator]\r\n"
                               "CurrentChannel=7\r\n"
                               "MCModKind3=5\r\n"
                               "RecFName=\xC7\xE0\xEF\xE8\xF1\xFC*.pcm\r\n" // "Запись"
                               "[Options]\r\n"
                               "SavePath\r\n"
                               "SignalPath=/opt/\xD1\xE8\xE3\xED\xE0\xEB/\r\n" // "Сигнал"
                               "DemMode=2\x1A";

std::string Utf16Bytes(std::u16string_view text, bool bigEndian) {
    std::string bytes;
    for (char16_t unit : text) {
        // Each unit is split into its high and low bytes, and the order of the two appends decides
        // the byte order. For example, 0x0041 gives 41 00 little-endian and 00 41 big-endian.
        const auto high = static_cast<char>(unit >> 8);
        const auto low = static_cast<char>(unit & 0xFF);
        bytes += bigEndian ? high : low;
        bytes += bigEndian ? low : high;
    }
    return bytes;
}

std::u16string Utf16Text(std::string_view bytes, bool bigEndian) {
    std::u16string text;
    // Steps two bytes at a time, so a trailing odd byte is dropped.
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const auto first = static_cast<unsigned char>(bytes[i]);
        const auto second = static_cast<unsigned char>(bytes[i + 1]);
        // The reverse of the example above: 41 00 read little-endian gives 0x0041 again.
        text += static_cast<char16_t>(bigEndian ? first << 8 | second : second << 8 | first);
    }
    return text;
}

class StoreEncodingTest : public StoreTest, public ::testing::WithParamInterface<EncodingCase> {
  protected:
    bool Utf16() const { return GetParam().Kind != Encoding::Cp1251Dos; }
    bool BigEndian() const { return GetParam().Kind == Encoding::Utf16Be; }
    // FF FE marks little-endian and FE FF marks big-endian, the usual UTF-16 byte-order marks. The
    // CP1251 case never uses them.
    std::string Bom() const { return BigEndian() ? "\xFE\xFF" : "\xFF\xFE"; }

    // Loads the configuration into fresh objects and checks what the file holds.
    void ExpectLoads(int ModKind3, const std::string& SignalPath) {
        TStoreObjects o;
        // The store is given other.ini as its own path, so the values checked come from the
        // LoadConfig call on ConfigPath().
        TStoregeClass store(&o.Board, o.Binding(), (Dir / "other.ini").string());
        store.LoadConfig(ConfigPath());
        EXPECT_EQ(o.Board.CurrentChannel, 7);
        EXPECT_EQ(o.Board.MCModKind[3], ModKind3);
        // Compared with the source's own literal, so the UTF-16 text and the CP1251 bytes must
        // both decode to the same string.
        EXPECT_EQ(o.Main.RecFName, "Запись*.pcm");
        EXPECT_EQ(o.Options.SignalPath, SignalPath);
        EXPECT_EQ(o.Board.DemMode, 2);                  // the value before ^Z
        EXPECT_EQ(o.Options.SavePath, Exe() + "Data/"); // the line without '=': the default
    }
};

TEST_P(StoreEncodingTest, HandEditedConfigurationLoadsItsValuesAndKeepsItsEncoding) {
    // The UTF-16 cases get a byte-order mark ahead of the text, while the DOS case is written as
    // its raw bytes.
    WriteText(ConfigPath(), Utf16() ? Bom() + Utf16Bytes(kConfigText, BigEndian()) : kDosConfig);
    ExpectLoads(5, "/opt/Сигнал/");
    {
        TStoreObjects o;
        TStoregeClass store(&o.Board, o.Binding(), (Dir / "other.ini").string());
        store.LoadConfig(ConfigPath());
        o.Board.MCModKind[3] = 1;
        o.Options.SignalPath = "/opt/Сигнал 2/";
        // Saves to the file it was loaded from, which must keep that file's encoding.
        EXPECT_TRUE(store.SaveConfig(ConfigPath()));
    }
    // Compared with an empty list rather than a count, so any message text shows up in a failure.
    EXPECT_EQ(Messages.texts(), std::vector<std::string>{});

    const std::string bytes = ReadText(ConfigPath());
    if (Utf16()) {
        ASSERT_EQ(bytes.substr(0, 2), Bom());
        // An even byte count means no odd-length 8-bit text was mixed into the UTF-16 file.
        EXPECT_EQ(bytes.size() % 2, 0u);
        // Every line the store added is UTF-16 as well: no 8-bit key name anywhere.
        EXPECT_EQ(bytes.find("MCModKind"), std::string::npos);
        const std::u16string text = Utf16Text(bytes.substr(2), BigEndian());
        // rfind from position 0 tests for a prefix. The file must still open with the original
        // comment and lines, with MCModKind3 changed in place.
        EXPECT_EQ(
            text.rfind(u"; Настройки приёмника\r\n[Demodulator]\r\nCurrentChannel=7\r\nMCModKind3=1\r\n", 0),
            0u);
        // MCModKind15 was not in the file, so its line shows the store adds missing keys, in
        // UTF-16 too.
        const std::u16string_view lines[] = {u"\r\nRecFName=Запись*.pcm\r\n",
                                             u"\r\nSignalPath=/opt/Сигнал 2/\r\n", u"\r\nDemMode=2\r\n",
                                             u"\r\nMCModKind15=0\r\n"};
        for (size_t i = 0; i < std::size(lines); ++i)
            EXPECT_NE(text.find(lines[i]), std::u16string::npos) << "line " << i;
    } else {
        // The ^Z end mark must stay last and occur only once, so every added line lands before it.
        EXPECT_EQ(bytes.back(), '\x1A');
        EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\x1A'), 1);
        EXPECT_NE(bytes.find("\r\nRecFName=\xC7\xE0\xEF\xE8\xF1\xFC*.pcm\r\n"),
                  std::string::npos); // untouched
        EXPECT_NE(bytes.find("\r\nMCModKind3=1\r\n"), std::string::npos);
    }

    // Reloading the saved file must give the changed values, which shows the rewrite still parses
    // in its own encoding.
    ExpectLoads(1, "/opt/Сигнал 2/");
}

// The last argument names each instance after EncodingCase::Name instead of an index.
INSTANTIATE_TEST_SUITE_P(HandEdited, StoreEncodingTest,
                         ::testing::Values(EncodingCase{"Utf16LittleEndian", Encoding::Utf16Le},
                                           EncodingCase{"Utf16BigEndian", Encoding::Utf16Be},
                                           EncodingCase{"Cp1251WithEndMark", Encoding::Cp1251Dos}),
                         [](const auto& info) { return std::string(info.param.Name); });

} // namespace
