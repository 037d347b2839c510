/*
 * Converts each written chunk from UTF-8 to Windows-1251 and line feeds to CR LF. A failed write
 * is remembered until Close reports it.
 */
#include "ReportFile.h"

#include "Cp1251.h"

#include <string>

bool TReportFile::Open(const char* path) {
    Close();
    file_ = std::fopen(path, "wb");
    // The new file starts without the previous file's failure.
    failed_ = false;
    return file_ != nullptr;
}

void TReportFile::Write(std::string_view utf8) {
    if (file_ == nullptr)
        return;
    std::string bytes;
    for (const char c : Utf8ToCp1251(utf8)) {
        if (c == '\n')
            bytes.push_back('\r');
        bytes.push_back(c);
    }
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size())
        failed_ = true;
}

bool TReportFile::Close() {
    if (file_ == nullptr)
        return !failed_;
    if (std::fclose(file_) != 0)
        failed_ = true;
    file_ = nullptr;
    return !failed_;
}
