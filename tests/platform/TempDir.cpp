/*
 * Makes a unique temporary folder per test, named from the test tag, the process id and a random
 * suffix filled in by mkdtemp. The destructor removes the folder with all its contents, and the
 * static helpers read or write whole files in binary mode.
 */
#include "TempDir.h"

#include "ScratchDir.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

TempDir::TempDir() {
    std::string pattern =
        (std::filesystem::temp_directory_path() /
         ("platform-" + testsupport::TestFileTag() + "-" + std::to_string(::getpid()) + "-XXXXXX"))
            .string();
    // mkdtemp overwrites the XXXXXX in the buffer itself, so the path is taken from pattern
    // afterwards.
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::string TempDir::read(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void TempDir::write(const std::string& file, const std::string& content) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << content;
}
