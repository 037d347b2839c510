// A settings file with the semantics of the Windows profile functions, loaded once and written
// once per operation.
//
// Reading: section and key names match ignoring ASCII letter case and surrounding blanks; the
// first section of a name and the first key of a name in it win. A value is everything after
// the first '=', blanks trimmed ("; #" inside it included); one matching pair of '"' or '\''
// around the whole value is removed; "key=" reads as empty text, not the default; a missing
// key, section or file gives the default, and so does a key line without '=' (a key without a
// value, still the first line of its name); a read is cut at 2047 UTF-16 code units, never
// inside a character. A line starting with ';' is a comment. Lines end with CR LF, LF or CR.
//
// Encodings: a file starting with the byte-order mark FF FE (UTF-16 little-endian) or FE FF
// (big-endian) is UTF-16; a half code unit at its end is no part of any value, a surrogate
// without its partner reads as U+FFFD. Any other file is 8-bit text, a UTF-8 BOM at its start
// skipped; there values that are not UTF-8 are taken as CP1251. Values are returned as UTF-8.
// A ^Z (0x1A) with nothing but further ^Z, CR and LF after it ends the text of a DOS-made file:
// it is no part of the last value.
//
// Writing changes the copy in memory: an existing value is replaced in place (the same text,
// also when held in CP1251, is left as it is) and every other line stays as it was; a key line
// without '=' of the name gets "=value" in place; a new key goes right after the last key line
// of its section, a new section at the end, both ending in CR LF. updateFile() then writes the
// file once, atomically (temporary file and rename), in the encoding it was read in: a UTF-16
// file as a whole in UTF-16 of its byte order with its BOM (the text the program writes is
// UTF-8; bytes that are not UTF-8 are taken as CP1251), a half code unit and an unpaired
// surrogate kept as they were (the half unit stays the last byte); a UTF-8 BOM is kept. A ^Z end
// mark stays after the last line, any line added included. A new file is "[Section]" CR LF
// "key=value" CR LF, 8-bit, no BOM. When no value changed, updateFile() leaves the file
// untouched.
//
// Not thread-safe; one object per load or save.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "IniWriteError.h"

namespace platform {

class IniFile {
  public:
    // Reads the file if it exists; a missing or unreadable file, one that is not a regular file
    // and one longer than 1 MiB are empty ones (only a missing one may then be written). Never
    // blocks on a pipe.
    explicit IniFile(std::string path);

    const std::string& fileName() const { return path_; }

    std::string readString(std::string_view section, std::string_view key, const std::string& def) const;
    // Integer text as ParseInt takes it (decimal or $/0x hexadecimal); otherwise def.
    int32_t readInteger(std::string_view section, std::string_view key, int32_t def) const;
    // An integer; non-zero is true. Otherwise def.
    bool readBool(std::string_view section, std::string_view key, bool def) const;
    // A real number written with `separator` (ParseFloat); otherwise def.
    double readFloat(std::string_view section, std::string_view key, double def, char32_t separator) const;

    // A line break in the value would split the line: the value is cut at the first CR or LF.
    void writeString(std::string_view section, std::string_view key, std::string_view value);
    void writeInteger(std::string_view section, std::string_view key, int32_t value);
    void writeBool(std::string_view section, std::string_view key, bool value); // "1" / "0"
    // FormatFloat with `separator`.
    void writeFloat(std::string_view section, std::string_view key, double value, char32_t separator);

    bool sectionExists(std::string_view section) const;
    bool valueExists(std::string_view section, std::string_view key) const;

    // True when a write changed the content since loading or the last updateFile().
    bool modified() const { return modified_; }

    // Writes the content to the file if a write changed it: a temporary file in the same
    // folder, flushed to disk, then renamed over the file, the file's permissions kept. A
    // symbolic link is followed and stays: its target is written in its own folder, and created
    // when it does not exist yet. Throws IniWriteError with the system's reason when it cannot
    // (a target in a folder that does not exist included), and for a file that has no write
    // permission, could not be read, was too long to read or is no regular file; the file, and
    // a link, are then left as they were.
    void updateFile();

  private:
    struct Line {
        std::string text;   // without its line ending
        std::string ending; // "\r\n", "\n", "\r" or "" (last line without one)
    };
    struct Section {
        std::string name;        // trimmed; empty for the lines before the first section
        std::vector<Line> lines; // lines[0] is the header, except for the leading block
        bool hasHeader = false;
        size_t lastKeyLine = 0;                       // index of the last key line; the header when none
        std::unordered_map<std::string, size_t> keys; // lower-case key -> first line, '=' or not
    };
    enum class Encoding { Bytes, Utf16Le, Utf16Be };

    // Sets the encoding from the file's first bytes and returns its text as UTF-8.
    std::string decode(std::string_view content);
    void parse(std::string_view text);
    const Section* findSection(std::string_view section) const;
    Section* findSection(std::string_view section);
    const std::string* findRaw(std::string_view section, std::string_view key) const;
    std::string serialize() const;

    std::string path_;
    std::vector<Section> sections_;
    std::unordered_map<std::string, size_t> sectionIndex_; // lower-case name -> first section
    bool modified_ = false;
    Encoding encoding_ = Encoding::Bytes;
    bool bom_ = false;        // a UTF-8 BOM at the start is skipped when reading and kept
    std::string endMark_;     // a ^Z ending the text and whatever follows it; kept at the end
    std::string oddByte_;     // a half UTF-16 code unit at the end of the file; kept there
    std::string loadFailure_; // why the existing file could not be read: never replace it
};

} // namespace platform
