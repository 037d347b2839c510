// The analyser's report file: Windows-1251 text with CR LF line ends.
#pragma once

#include <cstdio>
#include <string_view>

class TReportFile {
  public:
    TReportFile() = default;
    TReportFile(const TReportFile&) = delete;
    TReportFile& operator=(const TReportFile&) = delete;
    ~TReportFile() { Close(); }

    // Creates or empties the file; false when it cannot be opened for writing
    // (a directory, a missing folder, no permission).
    bool Open(const char* path);
    // Writes UTF-8 text converted to Windows-1251, every "\n" as "\r\n".
    void Write(std::string_view utf8);
    // Closes the file; false when a write since Open, its flush or the close failed (a full
    // disk), so that the report on disk is not complete.
    bool Close();

  private:
    std::FILE* file_ = nullptr;
    bool failed_ = false;
};
