/*
 * Exercises platform::IniFile against real files in a temporary folder that each test gets afresh.
 * Each test writes raw bytes with given(), opens an IniFile on the path, and checks what
 * readString, readInteger, readBool and readFloat return. Tests that call write functions and then
 * updateFile() check the exact bytes left on disk. Parameterised tables cover lookup rules, number
 * parsing and where a written key lands. Other tests check how a save behaves: it replaces the
 * file by rename, follows symbolic links, keeps the mode bits and leaves no temporary file. When a
 * save cannot proceed, it throws platform::IniWriteError and leaves the file untouched.
 */
#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "CaseName.h"
#include "TempDir.h"
#include "platform/IniFile.h"

using platform::IniFile;

namespace {

// Every helper works on the same Config.ini path inside the fixture's TempDir, so the file given()
// writes is the one the IniFile under test opens and the one content() reads back.
class IniFileTest : public ::testing::Test {
  protected:
    std::string path() const { return dir.file("Config.ini"); }
    void given(const std::string& content) { TempDir::write(path(), content); }
    std::string content() const { return TempDir::read(path()); }

    TempDir dir;
};

struct ReadCase {
    const char* file;
    const char* section;
    const char* key;
    // A null expected value means the lookup must fail, so the test compares against its
    // placeholder default instead.
    const char* expected; // nullptr: the default
};

// gtest finds this overload by argument-dependent lookup and uses it to show a failing case as
// file text, section, key and expectation rather than as raw pointers.
void PrintTo(const ReadCase& c, std::ostream* os) {
    *os << ::testing::PrintToString(c.file) << " [" << c.section << "] " << c.key << " -> "
        << ::testing::PrintToString(c.expected);
}

class IniReadTest : public IniFileTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(IniReadTest, ReadsAsTheProfileFunctions) {
    const ReadCase& c = GetParam();
    given(c.file);
    IniFile ini(path());
    // The placeholder default differs from every expected value, so a case can tell a missing key
    // from one present with an empty value: "k=" must give "" and not "<default>".
    EXPECT_EQ(ini.readString(c.section, c.key, "<default>"), c.expected ? c.expected : "<default>");
}

// Section and key names match without regard to case and with blanks trimmed. The first of
// duplicate keys wins, and a section header repeated later is ignored for lookup, so x=3 under the
// second [s] is not found. A value is everything after the first '=', including ';' and '#'. One
// pair of matching outer quotes is removed. Lines may end in CRLF, LF or a lone CR, and a leading
// UTF-8 BOM is skipped. Both byte forms of the file name in the last two cases must read back as
// the same UTF-8 text.
INSTANTIATE_TEST_SUITE_P(
    Semantics, IniReadTest,
    ::testing::Values(
        ReadCase{"[Demodulator]\r\nAPCH=3\r\n", "demodulator", "apch", "3"},
        ReadCase{"  [ Demodulator ]  \r\n  apch  =  3  \r\n", "DEMODULATOR", " APCH ", "3"},
        ReadCase{"[S]\r\nk=first\r\nK=second\r\n", "S", "k", "first"},
        ReadCase{"[S]\r\nk=1\r\n[s]\r\nk=2\r\nx=3\r\n", "S", "k", "1"},
        ReadCase{"[S]\r\nk=1\r\n[s]\r\nx=3\r\n", "S", "x", nullptr}, // only the first section counts
        ReadCase{"[S]\r\nk=a=b\r\n", "S", "k", "a=b"},
        ReadCase{"[S]\r\nk=a ; not a comment # either\r\n", "S", "k", "a ; not a comment # either"},
        ReadCase{"[S]\r\nk=\"quoted value\"\r\n", "S", "k", "quoted value"},
        ReadCase{"[S]\r\nk='quoted'\r\n", "S", "k", "quoted"}, ReadCase{"[S]\r\nk=\"\"\r\n", "S", "k", ""},
        ReadCase{"[S]\r\nk=\"mismatched'\r\n", "S", "k", "\"mismatched'"},
        ReadCase{"[S]\r\nk=\"\r\n", "S", "k", "\""}, ReadCase{"[S]\r\nk=\"a\"b\"\r\n", "S", "k", "a\"b"},
        ReadCase{"[S]\r\nk=\r\n", "S", "k", ""}, ReadCase{"[S]\r\nk=   \r\n", "S", "k", ""},
        ReadCase{"[S]\r\n;k=1\r\n", "S", "k", nullptr}, ReadCase{"[S]\r\n;k=1\r\n", "S", ";k", nullptr},
        ReadCase{"[S]\r\nk=1\r\n", "S", "missing", nullptr},
        ReadCase{"[S]\r\nk=1\r\n", "Missing", "k", nullptr},
        ReadCase{"k=1\r\n[S]\r\n", "S", "k", nullptr}, // keys before any section belong to none
        ReadCase{"[S]\nk=lf\n", "S", "k", "lf"}, ReadCase{"[S]\rk=cr\rx=2", "S", "k", "cr"},
        ReadCase{"[S]\rk=cr\rx=2", "S", "x", "2"},
        ReadCase{"[S]\r\nk=last line without ending", "S", "k", "last line without ending"},
        ReadCase{"\xEF\xBB\xBF[S]\r\nk=bom\r\n", "S", "k", "bom"},
        ReadCase{"[S]\r\nRecFName=\xD0\xA4\xD0\xB0\xD0\xB9\xD0\xBB*.pcm\r\n", "S", "RecFName", "Файл*.pcm"},
        ReadCase{"[S]\r\nRecFName=\xD4\xE0\xE9\xEB*.pcm\r\n", "S", "RecFName", "Файл*.pcm"}), // CP1251
    [](const auto& info) {
        const ReadCase& c = info.param;
        return testsupport::IndexedName(info, std::string(c.section) + "_" + c.key + "_" +
                                                  (c.expected ? c.expected : "default"));
    });

// A missing file is no error when the object is built: every read falls back to the caller's
// default and no section exists.
TEST_F(IniFileTest, MissingFileReadsDefaults) {
    IniFile ini(dir.file("absent.ini"));
    EXPECT_EQ(ini.readString("S", "k", "d"), "d");
    EXPECT_EQ(ini.readInteger("S", "k", 42), 42);
    EXPECT_FALSE(ini.sectionExists("S"));
}

// The cut counts characters, not bytes: 3000 x's keep 2047, the 3000 two-byte letters keep 2047
// letters (4094 bytes) beginning with a whole letter, and a value of exactly 2047 characters is
// kept whole.
TEST_F(IniFileTest, ReadIsCutAt2047Characters) {
    // Each "Ж" adds two bytes, so cyr is 6000 bytes but 3000 characters.
    std::string cyr;
    for (int i = 0; i < 3000; ++i)
        cyr += "Ж";
    given("[S]\r\nascii=" + std::string(3000, 'x') + "\r\ncyr=" + cyr +
          "\r\nexact=" + std::string(2047, 'y') + "\r\n");
    IniFile ini(path());
    EXPECT_EQ(ini.readString("S", "ascii", ""), std::string(2047, 'x'));
    std::string cut = ini.readString("S", "cyr", "");
    EXPECT_EQ(cut.size(), 2047u * 2); // 2047 characters of two bytes each
    EXPECT_EQ(cut.substr(0, 2), "Ж");
    EXPECT_EQ(ini.readString("S", "exact", ""), std::string(2047, 'y'));
}

// Each text is read twice: as an integer with default 77 and as a boolean with default true, so 77
// or true in a case means the text was rejected.
struct TypedCase {
    const char* text;
    int32_t integer; // with default 77
    bool boolean;    // with default true
};

void PrintTo(const TypedCase& c, std::ostream* os) {
    *os << ::testing::PrintToString(c.text) << " -> " << c.integer << (c.boolean ? ", true" : ", false");
}

class IniTypedTest : public IniFileTest, public ::testing::WithParamInterface<TypedCase> {};

TEST_P(IniTypedTest, IntegerAndBoolean) {
    given(std::string("[S]\r\nk=") + GetParam().text + "\r\n");
    IniFile ini(path());
    EXPECT_EQ(ini.readInteger("S", "k", 77), GetParam().integer);
    EXPECT_EQ(ini.readBool("S", "k", true), GetParam().boolean);
}

// Integers are signed 32-bit decimal, or hex after '$' or "0x" taken as a bit pattern, so
// $FFFFFFFF is -1. 2147483648 or any trailing text falls back to 77, and quotes are removed before
// parsing. Only "0" gives false here: other numbers give true, and text that is no integer falls
// back to the default true.
INSTANTIATE_TEST_SUITE_P(
    Values, IniTypedTest,
    ::testing::Values(TypedCase{"0", 0, false}, TypedCase{"1", 1, true}, TypedCase{"258", 258, true},
                      TypedCase{"-1", -1, true}, TypedCase{"2147483647", 2147483647, true},
                      TypedCase{"-2147483648", INT32_MIN, true}, TypedCase{"2147483648", 77, true},
                      TypedCase{"4294967295", 77, true}, TypedCase{"$FF", 255, true},
                      TypedCase{"0x10", 16, true}, TypedCase{"$FFFFFFFF", -1, true},
                      TypedCase{"1.5", 77, true}, TypedCase{"1,5", 77, true}, TypedCase{"abc", 77, true},
                      TypedCase{"", 77, true}, TypedCase{"12abc", 77, true}, TypedCase{"\"5\"", 5, true},
                      TypedCase{"-", 77, true}),
    [](const auto& info) { return testsupport::IndexedName(info, info.param.text); });

// readFloat accepts only the separator passed in: "0,25" read with '.' gives the default. A value
// without any separator, such as 70000, reads under either, and empty or non-numeric text gives
// the default.
TEST_F(IniFileTest, FloatsFollowTheSeparator) {
    given("[S]\r\ncomma=0,25\r\npoint=0.25\r\nwhole=70000\r\nempty=\r\nword=abc\r\n");
    IniFile ini(path());
    EXPECT_EQ(ini.readFloat("S", "comma", 0.1, U','), 0.25);
    EXPECT_EQ(ini.readFloat("S", "comma", 0.1, U'.'), 0.1);
    EXPECT_EQ(ini.readFloat("S", "point", 0.1, U'.'), 0.25);
    EXPECT_EQ(ini.readFloat("S", "point", 0.1, U','), 0.1);
    EXPECT_EQ(ini.readFloat("S", "whole", 1, U','), 70000);
    EXPECT_EQ(ini.readFloat("S", "whole", 1, U'.'), 70000);
    EXPECT_EQ(ini.readFloat("S", "empty", 1000, U','), 1000);
    EXPECT_EQ(ini.readFloat("S", "word", 1000, U','), 1000);
}

// Sections appear in the order of their first write, every line ends in CRLF and no BOM is
// written. writeBool stores 1, and writeFloat uses the given separator with up to 15 significant
// digits, so the widened 0.1f is stored as 0.100000001490116. The int32 made from 4294967295u is
// stored as -1 and reads back as the same bit pattern.
TEST_F(IniFileTest, NewFileIsWrittenInCrLfWithoutBom) {
    IniFile ini(path());
    ini.writeInteger("Demodulator", "CurrentChannel", 0);
    ini.writeBool("Demodulator", "LoadDecOnStart", true);
    ini.writeFloat("Demodulator", "MCPerStep0", 0.1, U',');
    ini.writeString("Options", "SavePath", "/opt/virelm/Data/");
    ini.writeInteger("Options", "MaxARU2", static_cast<int32_t>(4294967295u));
    ini.writeFloat("Decoder", "Opora", static_cast<double>(0.1f), U'.');
    ini.updateFile();
    EXPECT_EQ(content(), "[Demodulator]\r\nCurrentChannel=0\r\nLoadDecOnStart=1\r\nMCPerStep0=0,1\r\n"
                         "[Options]\r\nSavePath=/opt/virelm/Data/\r\nMaxARU2=-1\r\n"
                         "[Decoder]\r\nOpora=0.100000001490116\r\n");
    IniFile back(path());
    EXPECT_EQ(static_cast<uint32_t>(back.readInteger("Options", "MaxARU2", 0)), 4294967295u);
    EXPECT_EQ(back.readFloat("Demodulator", "MCPerStep0", 0, U','), 0.1);
}

// Only the written keys change: leading comments, blank lines, the untouched [Foreign] section and
// each existing line's own ending all survive the save.
TEST_F(IniFileTest, WritingKeepsEveryOtherLine) {
    given("; settings\r\n"
          "[Demodulator]\r\n"
          "  APCH = 1\r\n"
          "; channel keys\r\n"
          "MCModKind0=2\n"
          "\r\n"
          "[Foreign]\r\n"
          "x=keep\r\n"
          "\r\n"
          "[Options]\r\n"
          "DemMode=0\r\n"
          "; trailing comment\r\n"
          "\r\n");
    IniFile ini(path());
    ini.writeInteger("demodulator", "apch", 5);       // replaced in place, original key text kept
    ini.writeInteger("Demodulator", "MCModKind0", 3); // LF ending kept
    ini.writeInteger("Demodulator", "MCModKind1", 4); // after the last key line of its section
    ini.writeInteger("Options", "MaxARU2", 4032);     // before the comment that follows the last key
    ini.writeString("Decoder", "DEC.DECKind", "1");   // new section at the end
    ini.updateFile();
    // The replaced line keeps everything up to '=' ("  APCH ="), and the old value with its blank
    // goes. The inserted MCModKind1 line gets CRLF although the line before it ends in LF.
    EXPECT_EQ(content(), "; settings\r\n"
                         "[Demodulator]\r\n"
                         "  APCH =5\r\n"
                         "; channel keys\r\n"
                         "MCModKind0=3\n"
                         "MCModKind1=4\r\n"
                         "\r\n"
                         "[Foreign]\r\n"
                         "x=keep\r\n"
                         "\r\n"
                         "[Options]\r\n"
                         "DemMode=0\r\n"
                         "MaxARU2=4032\r\n"
                         "; trailing comment\r\n"
                         "\r\n"
                         "[Decoder]\r\n"
                         "DEC.DECKind=1\r\n");
}

struct WriteCase {
    const char* name;
    const char* before;
    std::vector<std::array<const char*, 3>> writes; // section, key, value
    const char* after;
};

void PrintTo(const WriteCase& c, std::ostream* os) {
    *os << c.name;
}

class IniWriteTest : public IniFileTest, public ::testing::WithParamInterface<WriteCase> {};

// Every write goes through writeString so each case only states text; the whole file is compared
// after one save.
TEST_P(IniWriteTest, PlacesTheValueAsTheProfileFunctions) {
    given(GetParam().before);
    IniFile ini(path());
    for (const auto& [section, key, value] : GetParam().writes)
        ini.writeString(section, key, value);
    ini.updateFile();
    EXPECT_EQ(content(), GetParam().after);
}

// A write matches the first key of the first matching section, in any case, so "K" replaces the
// first k=1. A new key for "s" goes after the last key of that first [S], not the later one. A
// missing final line ending is added before anything is appended, and a section holding only a
// comment gets its key right after the header. A value is cut at its first line break, so it
// cannot start new lines or sections. A bare key without '=' counts as that key and is rewritten
// as k=1.
INSTANTIATE_TEST_SUITE_P(
    Placement, IniWriteTest,
    ::testing::Values(
        WriteCase{"FirstOfDuplicatesIsReplaced",
                  "[S]\r\nk=1\r\nk=2\r\n[S]\r\nk=3\r\n",
                  {{"S", "K", "9"}, {"s", "new", "n"}},
                  "[S]\r\nk=9\r\nk=2\r\nnew=n\r\n[S]\r\nk=3\r\n"},
        WriteCase{"LastLineWithoutEndingGetsOne",
                  "[S]\r\nk=1",
                  {{"S", "x", "2"}, {"T", "y", "3"}},
                  "[S]\r\nk=1\r\nx=2\r\n[T]\r\ny=3\r\n"},
        WriteCase{"EmptySectionGetsKeyAfterItsHeader",
                  "[S]\r\n; only a comment\r\n[T]\r\n",
                  {{"S", "k", "v"}},
                  "[S]\r\nk=v\r\n; only a comment\r\n[T]\r\n"},
        WriteCase{
            "LineBreakCannotSplitTheLine", "", {{"S", "k", "one\r\n[Injected]\r\nx=1"}}, "[S]\r\nk=one\r\n"},
        WriteCase{"KeyWithoutEqualsSignGetsOne", "[S]\r\n  k  \r\n", {{"S", "k", "1"}}, "[S]\r\nk=1\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// Writing a value equal to the stored one leaves modified() false, and updateFile() then does
// nothing: same inode, same bytes, blanks around the old 5 included.
TEST_F(IniFileTest, SameValueDoesNotTouchTheFile) {
    given("[S]\r\nk= 5 \r\ns=\"text\"\r\n");
    struct stat before {};
    ASSERT_EQ(stat(path().c_str(), &before), 0);
    IniFile ini(path());
    // The stored " 5 " counts as equal to the formatted 5 once its surrounding blanks are dropped.
    ini.writeInteger("S", "k", 5);
    EXPECT_FALSE(ini.modified());
    ini.updateFile();
    struct stat after {};
    ASSERT_EQ(stat(path().c_str(), &after), 0);
    EXPECT_EQ(before.st_ino, after.st_ino); // an atomic write would have replaced the file
    EXPECT_EQ(content(), "[S]\r\nk= 5 \r\ns=\"text\"\r\n");

    ini.writeString("S", "s", "text"); // the stored text differs (quotes): rewritten
    EXPECT_TRUE(ini.modified());
}

// A real change is saved by writing a new file and renaming it over the old one: the inode
// changes, the 0640 mode is carried over, and the folder ends with one entry.
TEST_F(IniFileTest, WriteIsAtomicAndLeavesNoTemporaryFile) {
    given("[S]\r\nk=1\r\n");
    chmod(path().c_str(), 0640);
    struct stat before {};
    ASSERT_EQ(stat(path().c_str(), &before), 0);
    IniFile ini(path());
    ini.writeString("S", "k", "2");
    ini.updateFile();
    struct stat after {};
    ASSERT_EQ(stat(path().c_str(), &after), 0);
    EXPECT_NE(before.st_ino, after.st_ino);
    EXPECT_EQ(after.st_mode & 07777, 0640u);
    // Counting every entry in the folder catches a temporary file left behind by the rename.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
    EXPECT_EQ(content(), "[S]\r\nk=2\r\n");
}

// Config.ini as a symbolic link: the link stays, its target gets the content.
struct LinkCase {
    const char* Name;
    const char* Target;     // the link's text, relative to the test folder's "conf" folder
    const char* Before;     // the target's content before; nullptr: no target file
    const char* MakeFolder; // a folder made below the test folder first; nullptr: none
    const char* After;      // the target's content after; nullptr: the write fails, no target
};

void PrintTo(const LinkCase& c, std::ostream* os) {
    *os << c.Name;
}

class IniLinkTest : public IniFileTest, public ::testing::WithParamInterface<LinkCase> {};

// The link sits in conf/, so a relative target such as ../other/real.ini resolves against conf and
// not against the test folder. After the save the link must still be a link with its original
// text, and only the file it points to holds the new content.
TEST_P(IniLinkTest, IsFollowedAndStays) {
    const LinkCase& c = GetParam();
    const std::filesystem::path conf = dir.path() / "conf";
    std::filesystem::create_directory(conf);
    if (c.MakeFolder)
        std::filesystem::create_directory(dir.path() / c.MakeFolder);
    const std::filesystem::path target = conf / c.Target;
    if (c.Before)
        TempDir::write(target.string(), c.Before);
    const std::string link = (conf / "Config.ini").string();
    std::filesystem::create_symlink(c.Target, link);

    IniFile ini(link);
    ini.writeString("S", "k", "2");
    if (c.After) {
        ini.updateFile();
        EXPECT_EQ(TempDir::read(target.string()), c.After);
        // A successful save clears modified().
        EXPECT_FALSE(ini.modified());
    } else {
        try {
            ini.updateFile();
            ADD_FAILURE() << "no error";
        } catch (const platform::IniWriteError& e) {
            EXPECT_EQ(std::string(e.what()), "Unable to write to " + link);
        }
        EXPECT_FALSE(std::filesystem::exists(target));
    }
    ASSERT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(std::filesystem::read_symlink(link), c.Target);
    // Nothing else is left beside the link and its target.
    std::size_t files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path()))
        files += entry.is_directory() ? 0 : 1;
    // Folders are skipped and the link itself counts as one file, so 2 means link plus target and
    // 1 means the failed save left nothing anywhere below the test folder.
    EXPECT_EQ(files, c.After ? 2u : 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Links, IniLinkTest,
    ::testing::Values(
        LinkCase{"ToAnExistingFile", "real.ini", "[S]\r\nk=1\r\n", nullptr, "[S]\r\nk=2\r\n"},
        LinkCase{"DanglingLinkCreatesItsTarget", "real.ini", nullptr, nullptr, "[S]\r\nk=2\r\n"},
        LinkCase{"DanglingLinkIntoAnotherFolder", "../other/real.ini", nullptr, "other", "[S]\r\nk=2\r\n"},
        LinkCase{"IntoAFolderThatDoesNotExist", "missing/real.ini", nullptr, nullptr, nullptr}),
    [](const auto& info) { return std::string(info.param.Name); });

// Config.ini points relatively to hop.ini, which points by absolute path to real.ini; the save
// must follow both hops, write real.ini and leave both links as links.
TEST_F(IniFileTest, AChainOfLinksIsFollowedToItsEnd) {
    const std::string link = path();
    std::filesystem::create_symlink("hop.ini", link);
    std::filesystem::create_symlink(dir.file("real.ini"), dir.file("hop.ini")); // absolute
    IniFile ini(link);
    ini.writeString("S", "k", "2");
    ini.updateFile();
    EXPECT_EQ(TempDir::read(dir.file("real.ini")), "[S]\r\nk=2\r\n");
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_TRUE(std::filesystem::is_symlink(dir.file("hop.ini")));
}

// The error's text names the path, path() returns it and reason() is the strerror text of the
// failing call, ENOENT here. modified() stays true, so the unsaved change is still owed.
TEST_F(IniFileTest, FailedWriteIsReported) {
    const std::string missing = dir.file("no-such-folder/Config.ini");
    IniFile ini(missing);
    ini.writeString("S", "k", "1");
    try {
        ini.updateFile();
        FAIL() << "no error";
    } catch (const platform::IniWriteError& e) {
        EXPECT_EQ(std::string(e.what()), "Unable to write to " + missing);
        EXPECT_EQ(e.path(), missing);
        EXPECT_EQ(e.reason(), std::strerror(ENOENT));
    }
    EXPECT_TRUE(ini.modified());
}

// The EISDIR reason shows the failure comes from the path being a folder, and the folder is still
// there afterwards.
TEST_F(IniFileTest, UnreadableFileIsNeverReplaced) {
    // A folder where the file should be: it cannot be read, so writing must not replace it.
    std::filesystem::create_directory(path());
    IniFile ini(path());
    EXPECT_EQ(ini.readString("S", "k", "d"), "d");
    ini.writeString("S", "k", "1");
    try {
        ini.updateFile();
        FAIL() << "no error";
    } catch (const platform::IniWriteError& e) {
        EXPECT_EQ(e.reason(), std::strerror(EISDIR));
    }
    EXPECT_TRUE(std::filesystem::is_directory(path()));
}

// A settings file is read whole up to 1 MiB; a longer one is no settings file: it reads as empty
// (every value its default) and is never replaced by a save.
struct LengthCase {
    // bytes is the exact file size built by the test; read says whether that size is within the
    // limit.
    const char* name;
    std::size_t bytes;
    bool read;
};

void PrintTo(const LengthCase& c, std::ostream* os) {
    *os << c.name;
}

class IniFileLength : public IniFileTest, public ::testing::WithParamInterface<LengthCase> {};

TEST_P(IniFileLength, AFileOverTheLimitIsNeitherReadNorReplaced) {
    const LengthCase& c = GetParam();
    // The file is filled to exactly c.bytes with comment lines. After the 10-byte header, 64-byte
    // lines (';', 61 dashes, CRLF) are added while another fits, then one last line fills the
    // rest. For 1 MiB: 16383 lines bring the size to 1048522, and a final ';' plus 51 dashes plus
    // CRLF adds the missing 54 bytes.
    std::string text = "[S]\r\nk=1\r\n";
    while (text.size() + 64 <= c.bytes)
        text += ";" + std::string(61, '-') + "\r\n";
    text += ";" + std::string(c.bytes - text.size() - 3, '-') + "\r\n";
    ASSERT_EQ(text.size(), c.bytes);
    given(text);
    IniFile ini(path());
    // Within the limit k reads as 1; above it the whole file reads as empty, so k gives the
    // default 0.
    EXPECT_EQ(ini.readInteger("S", "k", 0), c.read ? 1 : 0);
    ini.writeString("S", "k", "2");
    if (c.read) {
        ini.updateFile();
        EXPECT_EQ(IniFile(path()).readInteger("S", "k", 0), 2);
        return;
    }
    try {
        ini.updateFile();
        FAIL() << "no error";
    } catch (const platform::IniWriteError& e) {
        // An oversize file refuses the save with EFBIG, and its bytes are compared afterwards to
        // show nothing replaced it.
        EXPECT_EQ(e.reason(), std::strerror(EFBIG));
    }
    EXPECT_EQ(content(), text);
}

INSTANTIATE_TEST_SUITE_P(Files, IniFileLength,
                         ::testing::Values(LengthCase{"one_mebibyte", 1 << 20, true},
                                           LengthCase{"one_byte_more", (1 << 20) + 1, false},
                                           LengthCase{"thirty_two_mebibytes", 32 << 20, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(IniFileTest, ReadOnlyFileIsReportedAndKeptAsItWas) {
    // Writing in place fails on a file without write permission; the replacement by rename
    // must not go past that, whoever runs the program.
    given("[S]\r\nk=1\r\n");
    ASSERT_EQ(chmod(path().c_str(), 0444), 0);
    IniFile ini(path());
    EXPECT_EQ(ini.readInteger("S", "k", 0), 1);
    ini.writeString("S", "k", "2");
    try {
        ini.updateFile();
        FAIL() << "no error";
    } catch (const platform::IniWriteError& e) {
        EXPECT_EQ(std::string(e.what()), "Unable to write to " + path());
    }
    EXPECT_EQ(content(), "[S]\r\nk=1\r\n");
    struct stat st {};
    ASSERT_EQ(stat(path().c_str(), &st), 0);
    // The unchanged 0444 mode and the single folder entry show no rename went past the missing
    // write permission and no temporary file remained.
    EXPECT_EQ(st.st_mode & 07777, 0444u);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST_F(IniFileTest, FifoIsNeitherWaitedOnNorReplaced) {
    // Only a regular file is a settings file: a pipe reads as no file and is never replaced.
    ASSERT_EQ(mkfifo(path().c_str(), 0644), 0);
    // Opening the pipe read-write and non-blocking returns at once and keeps a writer present. Any
    // blocking read of the pipe would then wait forever instead of seeing end of file, so the test
    // hangs if IniFile treats the pipe as a file.
    const int keepOpen = open(path().c_str(), O_RDWR | O_NONBLOCK); // a writer that never writes
    ASSERT_GE(keepOpen, 0);
    IniFile ini(path());
    EXPECT_EQ(ini.readString("S", "k", "d"), "d");
    ini.writeString("S", "k", "1");
    EXPECT_THROW(ini.updateFile(), platform::IniWriteError);
    // The pipe must still exist after the failed save, proving it was not replaced.
    close(keepOpen);
    EXPECT_TRUE(std::filesystem::is_fifo(path()));
}

TEST_F(IniFileTest, ManyKeysKeepTheirWritingOrderAndReadBack) {
    // The settings store writes hundreds of keys per save; the file holds them in write order.
    IniFile ini(path());
    std::string expected = "[Demodulator]\r\n";
    for (int ch = 0; ch < 16; ++ch)
        for (const char* name : {"MCModKind", "MCCarrFreq", "RecFormat"}) {
            std::string key = name + std::to_string(ch);
            ini.writeInteger("Demodulator", key, ch * 100);
            expected += key + "=" + std::to_string(ch * 100) + "\r\n";
        }
    ini.writeInteger("Options", "DemMode", 2);
    expected += "[Options]\r\nDemMode=2\r\n";
    ini.updateFile();
    EXPECT_EQ(content(), expected);
    IniFile back(path());
    // Lookups among the 48 written keys ignore case, as in the read table.
    EXPECT_EQ(back.readInteger("Demodulator", "MCCARRFREQ15", -1), 1500);
    EXPECT_EQ(back.readInteger("Demodulator", "mcmodkind10", -1), 1000);
}

} // namespace
