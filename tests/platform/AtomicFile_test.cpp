// The whole-file writer: new content in one step with the permissions asked for, a symbolic link
// replaced rather than followed, and a failure that leaves the path as it was and no temporary
// file behind.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "TempDir.h"
#include "platform/AtomicFile.h"

using platform::WriteFileAtomically;
namespace fs = std::filesystem;

namespace {

// Each test gets a fresh folder of its own, so Names shows every file a write left behind,
// temporary ones included.
class AtomicFileTest : public ::testing::Test {
  protected:
    // The names in the folder, sorted.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        // directory_iterator gives no set order, so the names are sorted before they are compared.
        for (const auto& entry : fs::directory_iterator(Dir.path()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // The scratch folder behind every path in these tests.
    TempDir Dir;
};

TEST_F(AtomicFileTest, WritesANewFileWithTheModeAskedFor) {
    const std::string path = Dir.file("a.txt");
    // Starts at -1 so the test can see that a successful write leaves it untouched.
    int error = -1;
    // The length is passed because the content holds a '\0', which a C string would end at; the
    // bytes after it must be written too.
    ASSERT_TRUE(WriteFileAtomically(path, std::string("x\0y", 3), 0640, &error));
    EXPECT_EQ(error, -1); // told only on failure
    EXPECT_EQ(TempDir::read(path), std::string("x\0y", 3));
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // 07777 keeps the permission and special bits and drops the file-type bits, so the mode must
    // be exactly 0640.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(Names(), std::vector<std::string>{"a.txt"});
}

TEST_F(AtomicFileTest, ReplacesAFileWhole) {
    const std::string path = Dir.file("a.txt");
    // The old content is longer than the new, so a write in place that did not truncate would
    // leave old bytes after "new".
    TempDir::write(path, "a much longer old content than the new one");
    ASSERT_TRUE(WriteFileAtomically(path, "new"));
    EXPECT_EQ(TempDir::read(path), "new");
    EXPECT_EQ(Names(), std::vector<std::string>{"a.txt"});
}

TEST_F(AtomicFileTest, ReplacesASymbolicLinkAndLeavesItsTarget) {
    const std::string target = Dir.file("target.txt");
    const std::string link = Dir.file("link.txt");
    TempDir::write(target, "target");
    // A relative link to a sibling file in the same folder.
    fs::create_symlink("target.txt", link);
    ASSERT_TRUE(WriteFileAtomically(link, "new"));
    EXPECT_FALSE(fs::is_symlink(link));
    EXPECT_EQ(TempDir::read(link), "new");
    // The target still holds its text, so the link was replaced by a file, not written through.
    EXPECT_EQ(TempDir::read(target), "target");
}

TEST_F(AtomicFileTest, AFolderThatDoesNotExistIsToldAndNothingIsMade) {
    int error = 0;
    // std::nullopt leaves the mode to the writer; the parent folder is missing, so the call fails
    // with ENOENT and the folder stays empty.
    EXPECT_FALSE(WriteFileAtomically(Dir.file("none/a.txt"), "new", std::nullopt, &error));
    EXPECT_EQ(error, ENOENT);
    EXPECT_TRUE(Names().empty());
}

TEST_F(AtomicFileTest, AFolderInThePlaceOfTheFileStaysAndNoTemporaryFileIsLeft) {
    const std::string path = Dir.file("a.txt");
    // A folder with a file in it stands where the file should go; the write must fail with EISDIR
    // and leave the folder, its file, and no temporary file next to it.
    fs::create_directory(path);
    TempDir::write(Dir.file("a.txt/inner"), "inner");
    int error = 0;
    EXPECT_FALSE(WriteFileAtomically(path, "new", std::nullopt, &error));
    EXPECT_EQ(error, EISDIR);
    EXPECT_TRUE(fs::is_directory(path));
    EXPECT_EQ(TempDir::read(Dir.file("a.txt/inner")), "inner");
    EXPECT_EQ(Names(), std::vector<std::string>{"a.txt"});
}

} // namespace
