// Reader of the receive-filter coefficient files.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// A filter file is text: real numbers with '.' as the decimal point, separated by any characters
// below code 33. Read(Count) gives the next Count numbers (whatever follows them is never looked
// at); numbers missing at the end of the file count as 0. A malformed number stops the reading:
// Malformed() is then true and the numbers before it are returned.
//
// A filter file is a few hundred bytes, so a load is bounded: only the file's first LoadLimit
// bytes are read, and a number that does not end within them, or is longer than NumberLimit
// characters, is malformed, as are numbers missing after that limit (the file did not end there).
class TFilterFile {
  public:
    static constexpr std::size_t LoadLimit = 64 * 1024;
    static constexpr std::size_t NumberLimit = 256;

    // False when the file cannot be opened or is not a regular file (a pipe is never waited on).
    bool Open(const std::string& Path);
    std::vector<double> Read(std::size_t Count);
    bool Malformed() const { return Bad; }

  private:
    std::string Text;   // the first LoadLimit bytes of the file
    bool Whole = false; // Text is the whole file
    std::size_t Pos = 0;
    bool Bad = false;
};
