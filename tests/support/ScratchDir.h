// Private scratch folder of one test. Its name carries the running test's name and the process
// id (test programs of several build folders run side by side on one machine) and is made
// unique by mkdtemp. The folder and everything in it go when the owner goes, also when the test
// fails. Parameterised test names hold '/', which never reaches the file name.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace testsupport {

// "<suite>.<test>" of the running test with every character other than a letter, a digit, '-',
// '_' and '.' replaced by '_'; "NoTest" outside a test.
inline std::string TestFileTag() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string tag = info ? std::string(info->test_suite_name()) + "." + info->name() : "NoTest";
    for (char& c : tag)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_' && c != '.')
            c = '_';
    constexpr std::size_t kMaxTag = 120; // the whole name stays well below NAME_MAX
    if (tag.size() > kMaxTag)
        tag.resize(kMaxTag);
    return tag;
}

class TScratchDir {
  public:
    // <temp>/<prefix>-<test tag>-<pid>-XXXXXX
    explicit TScratchDir(const std::string& prefix = "virelm") {
        std::string pattern = (std::filesystem::temp_directory_path() /
                               (prefix + "-" + TestFileTag() + "-" + std::to_string(::getpid()) + "-XXXXXX"))
                                  .string();
        if (!::mkdtemp(pattern.data()))
            throw std::system_error(errno, std::generic_category(), "mkdtemp " + pattern);
        path_ = pattern;
    }
    ~TScratchDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TScratchDir(const TScratchDir&) = delete;
    TScratchDir& operator=(const TScratchDir&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    // A name inside the folder (nothing is created).
    std::string File(const std::string& name) const { return (path_ / name).string(); }

  private:
    std::filesystem::path path_;
};

} // namespace testsupport
