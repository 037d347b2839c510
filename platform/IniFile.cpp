#include "IniFile.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "AtomicFile.h"
#include "Cp1251.h"
#include "NumberText.h"
#include "ReadFileAtMost.h"

namespace platform {
namespace {

constexpr size_t kMaxValueUnits = 2047; // the profile functions' 2048-character buffer
// A settings file of the program is some 8 kB (twice that in UTF-16); a longer one is no
// settings file and is neither read nor replaced.
constexpr size_t kMaxFileBytes = size_t{1} << 20;
constexpr std::string_view kBom = "\xEF\xBB\xBF";
constexpr char kEndOfFile = '\x1A'; // ^Z closing a DOS-made text
constexpr char32_t kReplacement = 0xFFFD;

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

std::string Folded(std::string_view s) {
    s = Trim(s);
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// Cuts a UTF-8 text after `units` UTF-16 code units, never inside a character.
std::string CutUtf16Units(const std::string& s, size_t units) {
    size_t used = 0;
    for (size_t i = 0; i < s.size();) {
        auto b = static_cast<unsigned char>(s[i]);
        size_t len = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
        size_t cost = len == 4 ? 2 : 1;
        if (used + cost > units)
            return s.substr(0, i);
        used += cost;
        i += len;
    }
    return s;
}

bool IsSurrogate(char32_t c) {
    return c >= 0xD800 && c <= 0xDFFF;
}

// The code point of a byte that is no part of UTF-8: the byte taken as CP1251.
char32_t Cp1251CodePoint(char byte) {
    const std::string utf8 = Cp1251ToUtf8(std::string_view(&byte, 1));
    char32_t c = 0;
    DecodeUtf8(utf8, 0, c, true);
    return c;
}

// UTF-16 code units to UTF-8. A surrogate without its partner gets the three-byte form of its
// own value, so that a save writes it back as it was.
std::string Utf16ToText(std::string_view bytes, bool bigEndian) {
    const size_t units = bytes.size() / 2;
    auto unit = [&](size_t i) -> char32_t {
        const auto first = static_cast<unsigned char>(bytes[2 * i]);
        const auto second = static_cast<unsigned char>(bytes[2 * i + 1]);
        return bigEndian ? (first << 8 | second) : (second << 8 | first);
    };
    std::string text;
    text.reserve(bytes.size());
    for (size_t i = 0; i < units; ++i) {
        char32_t c = unit(i);
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < units) {
            const char32_t low = unit(i + 1);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                ++i;
            }
        }
        text += Utf8Char(c);
    }
    return text;
}

void AppendUnit(std::string& out, char32_t unit, bool bigEndian) {
    const auto high = static_cast<char>(unit >> 8);
    const auto low = static_cast<char>(unit & 0xFF);
    out += bigEndian ? high : low;
    out += bigEndian ? low : high;
}

// UTF-8 text to UTF-16 code units; a byte that is no part of UTF-8 is taken as CP1251.
std::string TextToUtf16(std::string_view text, bool bigEndian) {
    std::string out;
    out.reserve(text.size() * 2);
    for (size_t i = 0; i < text.size();) {
        char32_t c = 0;
        size_t len = DecodeUtf8(text, i, c, true);
        if (len == 0) {
            c = Cp1251CodePoint(text[i]);
            len = 1;
        }
        if (c >= 0x10000) {
            AppendUnit(out, 0xD800 + ((c - 0x10000) >> 10), bigEndian);
            AppendUnit(out, 0xDC00 + ((c - 0x10000) & 0x3FF), bigEndian);
        } else {
            AppendUnit(out, c, bigEndian);
        }
        i += len;
    }
    return out;
}

// A value of a UTF-16 file as the program gets it: an unpaired surrogate is U+FFFD; a byte the
// program wrote that is no part of UTF-8 is taken as CP1251, as the save will write it.
std::string ReadableText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        char32_t c = 0;
        const size_t len = DecodeUtf8(text, i, c, true);
        if (len == 0) {
            out += Utf8Char(Cp1251CodePoint(text[i]));
            ++i;
            continue;
        }
        if (IsSurrogate(c))
            out += Utf8Char(kReplacement);
        else
            out.append(text.substr(i, len));
        i += len;
    }
    return out;
}

// The file that path names once the symbolic links of its last component are followed, also to a
// target that does not exist yet. False with errno set when a link cannot be read, the chain is
// longer than the system allows (ELOOP) or the path cannot be looked at.
bool FollowLinks(const std::string& path, std::string& target) {
    constexpr int kMaxLinks = 40; // the kernel's own limit
    target = path;
    for (int links = 0;; ++links) {
        struct stat st {};
        if (::lstat(target.c_str(), &st) != 0)
            return errno == ENOENT; // not there yet: this is the file to create
        if (!S_ISLNK(st.st_mode))
            return true;
        if (links == kMaxLinks) {
            errno = ELOOP;
            return false;
        }
        std::string link(256, '\0');
        for (;;) {
            const ssize_t n = ::readlink(target.c_str(), link.data(), link.size());
            if (n < 0)
                return false;
            if (static_cast<size_t>(n) < link.size()) {
                link.resize(static_cast<size_t>(n));
                break;
            }
            link.resize(link.size() * 2);
        }
        // A relative link is relative to the folder holding it.
        const size_t slash = target.rfind('/');
        target = (!link.empty() && link.front() == '/') || slash == std::string::npos
                     ? link
                     : target.substr(0, slash + 1) + link;
    }
}

std::string SystemText(int error) {
    char buffer[256];
    return ::strerror_r(error, buffer, sizeof buffer);
}

} // namespace

IniFile::IniFile(std::string path) : path_(std::move(path)) {
    std::string content;
    int error = 0;
    switch (ReadFileAtMost(path_, kMaxFileBytes, content, &error)) {
    case FileRead::Done:
        break;
    case FileRead::TooLarge:
        // No settings file is that long: it reads as empty and is never replaced.
        loadFailure_ = SystemText(EFBIG);
        content.clear();
        break;
    case FileRead::Failed:
        // A file that exists but cannot be read, or is no regular file (a pipe is not waited
        // on), reads as empty and must not be replaced by a later write.
        if (error != ENOENT && error != ENOTDIR)
            loadFailure_ = error != 0 ? SystemText(error) : "not a regular file";
        break;
    }
    parse(decode(content));
}

std::string IniFile::decode(std::string_view content) {
    const std::string_view head = content.substr(0, 2);
    if (head == "\xFF\xFE" || head == "\xFE\xFF") {
        encoding_ = head[0] == '\xFE' ? Encoding::Utf16Be : Encoding::Utf16Le;
        content.remove_prefix(2);
        if (content.size() % 2 != 0) {
            oddByte_ = content.back();
            content.remove_suffix(1);
        }
        return Utf16ToText(content, encoding_ == Encoding::Utf16Be);
    }
    bom_ = content.substr(0, kBom.size()) == kBom;
    if (bom_)
        content.remove_prefix(kBom.size());
    return std::string(content);
}

void IniFile::parse(std::string_view content) {
    sections_.clear();
    sectionIndex_.clear();
    // A ^Z followed by nothing but ^Z and line breaks closes the text.
    size_t tail = content.size();
    while (tail > 0 &&
           (content[tail - 1] == kEndOfFile || content[tail - 1] == '\r' || content[tail - 1] == '\n'))
        --tail;
    if (const size_t mark = content.find(kEndOfFile, tail); mark != std::string_view::npos) {
        endMark_ = content.substr(mark);
        content = content.substr(0, mark);
    }
    sections_.push_back(Section{});
    size_t pos = 0;
    while (pos < content.size()) {
        size_t end = content.find_first_of("\r\n", pos);
        Line line;
        if (end == std::string_view::npos) {
            line.text = content.substr(pos);
            pos = content.size();
        } else {
            line.text = content.substr(pos, end - pos);
            size_t endLen =
                content[end] == '\r' && end + 1 < content.size() && content[end + 1] == '\n' ? 2 : 1;
            line.ending = endLen == 2 ? std::string("\r\n") : std::string(1, content[end]);
            pos = end + endLen;
        }
        const std::string_view trimmed = Trim(line.text);
        if (!trimmed.empty() && trimmed.front() == '[') {
            std::string_view t = trimmed.substr(1);
            size_t close = t.rfind(']');
            Section section;
            section.name = Trim(close == std::string_view::npos ? t : t.substr(0, close));
            section.hasHeader = true;
            section.lines.push_back(std::move(line));
            sectionIndex_.try_emplace(Folded(section.name), sections_.size());
            sections_.push_back(std::move(section));
            continue;
        }
        Section& section = sections_.back();
        section.lines.push_back(std::move(line));
        const std::string_view t = Trim(section.lines.back().text);
        if (t.empty() || t.front() == ';')
            continue;
        size_t eq = t.find('=');
        section.keys.try_emplace(Folded(eq == std::string_view::npos ? t : t.substr(0, eq)),
                                 section.lines.size() - 1);
        section.lastKeyLine = section.lines.size() - 1;
    }
}

const IniFile::Section* IniFile::findSection(std::string_view section) const {
    auto it = sectionIndex_.find(Folded(section));
    return it == sectionIndex_.end() ? nullptr : &sections_[it->second];
}

IniFile::Section* IniFile::findSection(std::string_view section) {
    return const_cast<Section*>(static_cast<const IniFile*>(this)->findSection(section));
}

const std::string* IniFile::findRaw(std::string_view section, std::string_view key) const {
    const Section* s = findSection(section);
    if (!s)
        return nullptr;
    auto it = s->keys.find(Folded(key));
    if (it == s->keys.end())
        return nullptr;
    // A key line without '=' holds no value.
    const std::string& line = s->lines[it->second].text;
    return line.find('=') == std::string::npos ? nullptr : &line;
}

namespace {
// The value of a key line: after the first '=', blanks trimmed.
std::string_view RawValue(std::string_view line) {
    return Trim(line.substr(line.find('=') + 1));
}
} // namespace

bool IniFile::sectionExists(std::string_view section) const {
    return findSection(section) != nullptr;
}

bool IniFile::valueExists(std::string_view section, std::string_view key) const {
    return findRaw(section, key) != nullptr;
}

std::string IniFile::readString(std::string_view section, std::string_view key,
                                const std::string& def) const {
    const std::string* line = findRaw(section, key);
    if (!line)
        return def;
    std::string_view v = RawValue(*line);
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.substr(1, v.size() - 2);
    std::string value = encoding_ != Encoding::Bytes ? ReadableText(v)
                        : IsValidUtf8(v)             ? std::string(v)
                                                     : Cp1251ToUtf8(v);
    return CutUtf16Units(value, kMaxValueUnits);
}

int32_t IniFile::readInteger(std::string_view section, std::string_view key, int32_t def) const {
    std::string text = readString(section, key, {});
    return ParseInt(text).value_or(def);
}

bool IniFile::readBool(std::string_view section, std::string_view key, bool def) const {
    return readInteger(section, key, def ? 1 : 0) != 0;
}

double IniFile::readFloat(std::string_view section, std::string_view key, double def,
                          char32_t separator) const {
    std::string text = readString(section, key, {});
    return ParseFloat(text, separator).value_or(def);
}

void IniFile::writeString(std::string_view section, std::string_view key, std::string_view value) {
    value = value.substr(0, value.find_first_of("\r\n"));
    Section* s = findSection(section);
    if (!s) {
        // New section at the end of the file.
        Section* last = &sections_.back();
        if (!last->lines.empty() && last->lines.back().ending.empty())
            last->lines.back().ending = "\r\n";
        Section fresh;
        fresh.name = Trim(section);
        fresh.hasHeader = true;
        fresh.lines.push_back({"[" + fresh.name + "]", "\r\n"});
        sectionIndex_.try_emplace(Folded(section), sections_.size());
        sections_.push_back(std::move(fresh));
        s = &sections_.back();
    }
    const std::string folded = Folded(key);
    if (auto it = s->keys.find(folded); it != s->keys.end()) {
        // In place; a line of the key without '=' gets one.
        Line& line = s->lines[it->second];
        const size_t eq = line.text.find('=');
        if (eq != std::string::npos) {
            // The same text stays as it is, also when the file holds it in CP1251.
            const std::string_view raw = RawValue(line.text);
            if (raw == value ||
                (encoding_ == Encoding::Bytes && !IsValidUtf8(raw) && Cp1251ToUtf8(raw) == value))
                return;
        }
        line.text =
            (eq == std::string::npos ? std::string(Trim(line.text)) + "=" : line.text.substr(0, eq + 1)) +
            std::string(value);
        modified_ = true;
        return;
    }
    // New key right after the last key line of the section (after the header when none).
    size_t at = s->hasHeader || !s->keys.empty() ? s->lastKeyLine + 1 : 0;
    if (at > 0 && s->lines[at - 1].ending.empty())
        s->lines[at - 1].ending = "\r\n";
    s->lines.insert(s->lines.begin() + static_cast<std::ptrdiff_t>(at),
                    Line{std::string(Trim(key)) + "=" + std::string(value), "\r\n"});
    s->keys.emplace(folded, at);
    s->lastKeyLine = at;
    modified_ = true;
}

void IniFile::writeInteger(std::string_view section, std::string_view key, int32_t value) {
    writeString(section, key, FormatInt(value));
}

void IniFile::writeBool(std::string_view section, std::string_view key, bool value) {
    writeString(section, key, value ? "1" : "0");
}

void IniFile::writeFloat(std::string_view section, std::string_view key, double value, char32_t separator) {
    writeString(section, key, FormatFloat(value, separator));
}

std::string IniFile::serialize() const {
    std::string text;
    if (bom_)
        text += kBom;
    for (const auto& s : sections_)
        for (const auto& line : s.lines) {
            text += line.text;
            text += line.ending;
        }
    text += endMark_;
    if (encoding_ == Encoding::Bytes)
        return text;
    const bool bigEndian = encoding_ == Encoding::Utf16Be;
    std::string out;
    AppendUnit(out, 0xFEFF, bigEndian);
    out += TextToUtf16(text, bigEndian);
    out += oddByte_;
    return out;
}

void IniFile::updateFile() {
    if (!modified_)
        return;
    if (!loadFailure_.empty())
        throw IniWriteError(path_, loadFailure_);
    // Follow a symbolic link, so the link stays and its target gets the new content (a target
    // that does not exist yet is created).
    std::string target;
    if (!FollowLinks(path_, target))
        throw IniWriteError(path_, SystemText(errno));
    struct stat st {};
    bool exists = ::stat(target.c_str(), &st) == 0;
    // Writing in place would fail on a file without write permission; the rename below must not
    // go past that (root included, as no write bit is set), nor replace anything but a file.
    if (exists && !S_ISREG(st.st_mode))
        throw IniWriteError(path_, "not a regular file");
    if (exists && ((st.st_mode & 0222) == 0 || ::access(target.c_str(), W_OK) != 0))
        throw IniWriteError(path_, SystemText(EACCES));
    int error = 0;
    if (!WriteFileAtomically(target, serialize(),
                             exists ? std::optional<mode_t>(st.st_mode & 07777) : std::nullopt, &error))
        throw IniWriteError(path_, SystemText(error));
    modified_ = false;
}

} // namespace platform
