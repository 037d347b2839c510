// Reader of the receive-filter coefficient files.
#pragma once

#include <cstddef>
#include <fstream>
#include <string>
#include <vector>

// A filter file is text: real numbers with '.' as the decimal point, separated by any characters
// below code 33. Read(Count) gives the next Count numbers, taken from the stream as they are
// needed (whatever follows them is never read); numbers missing at the end of the file count
// as 0. A malformed number stops the reading: Malformed() is then true and the numbers before it
// are returned.
class TFilterFile {
  public:
    // False when the file cannot be opened.
    bool Open(const std::string& Path);
    std::vector<double> Read(std::size_t Count);
    bool Malformed() const { return Bad; }

  private:
    std::ifstream In;
    bool Bad = false;
};
