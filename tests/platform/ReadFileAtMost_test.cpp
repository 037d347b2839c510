// The bounded whole-file read: a file up to the limit whole, one byte more refused, and anything
// that is not a regular file refused at once (a pipe without a writer is never waited on).
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>

#include <functional>
#include <string>

#include "CaseName.h"
#include "TempDir.h"
#include "platform/ReadFileAtMost.h"

using platform::FileRead;
using platform::ReadFileAtMost;

namespace {

constexpr std::size_t Limit = 1000;

// Bytes 0, 1, ..., 255, 0, 1, ... of the given length.
std::string Counting(std::size_t length) {
    std::string bytes(length, '\0');
    for (std::size_t i = 0; i < length; ++i)
        bytes[i] = static_cast<char>(i & 0xFF);
    return bytes;
}

struct ReadCase {
    const char* Name;
    std::function<std::string(const TempDir&)> Make; // gives the path to read
    FileRead Result;
    std::string Bytes; // what Bytes holds afterwards
    int Error = 0;     // the system's error number given back
};

void PrintTo(const ReadCase& c, std::ostream* os) {
    *os << c.Name;
}

std::function<std::string(const TempDir&)> FileOf(std::string content) {
    return [content](const TempDir& dir) {
        const std::string path = dir.file("f.bin");
        TempDir::write(path, content);
        return path;
    };
}

class ReadFileAtMostTest : public ::testing::TestWithParam<ReadCase> {
  protected:
    TempDir Dir;
};

TEST_P(ReadFileAtMostTest, ReadsOrRefuses) {
    const ReadCase& c = GetParam();
    std::string bytes = "left over from before";
    int error = -1;
    EXPECT_EQ(ReadFileAtMost(c.Make(Dir), Limit, bytes, &error), c.Result);
    EXPECT_EQ(bytes, c.Bytes);
    EXPECT_EQ(error, c.Error);
}

INSTANTIATE_TEST_SUITE_P(
    Files, ReadFileAtMostTest,
    ::testing::Values(
        ReadCase{"empty file", FileOf(""), FileRead::Done, ""},
        ReadCase{"file of exactly the limit", FileOf(Counting(Limit)), FileRead::Done, Counting(Limit)},
        ReadCase{"one byte over the limit", FileOf(Counting(Limit + 1)), FileRead::TooLarge,
                 Counting(Limit + 1)},
        ReadCase{"a megabyte over the limit", FileOf(Counting(Limit + (1 << 20))), FileRead::TooLarge,
                 Counting(Limit + 1)},
        ReadCase{"missing file", [](const auto& dir) { return dir.file("none.bin"); }, FileRead::Failed, "",
                 ENOENT},
        ReadCase{"folder", [](const auto& dir) { return dir.path().string(); }, FileRead::Failed, "", EISDIR},
        ReadCase{"pipe without a writer",
                 [](const auto& dir) {
                     const std::string path = dir.file("fifo");
                     EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0);
                     return path;
                 },
                 FileRead::Failed, ""},
        ReadCase{"endless device", [](const auto&) { return std::string("/dev/zero"); }, FileRead::Failed,
                 ""}),
    [](const auto& info) { return testsupport::IndexedName(info, info.param.Name); });

} // namespace
