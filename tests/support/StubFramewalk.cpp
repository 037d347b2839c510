// Stand-in for the frame tool framewalk in the demultiplexer tests.
//
// Command line: DESCRIPTION TABLE REPORT. Writes its arguments, one a line, into
// "<argv[0]>.args", then by the environment variable STUB_FRAMEWALK_MODE:
//   ok (default)  the table and the report, exit code 0
//   fail          the table and the report, exit code 3
//   notable       only the report, exit code 0
//   noreport      only the table, exit code 0
//   hang          waits up to 120 s (until it is killed), then exits with code 4
// The table's bytes are given by STUB_FRAMEWALK_TABLE as hexadecimal pairs ("00ff1a"), or, when
// STUB_FRAMEWALK_TABLE_SIZE is set, are that many bytes 0xA5; the report is a UTF-8 text naming
// the tool and its arguments.
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::string TableBytes() {
    if (const char* size = std::getenv("STUB_FRAMEWALK_TABLE_SIZE"))
        return std::string(std::strtoul(size, nullptr, 10), '\xA5');
    const char* text = std::getenv("STUB_FRAMEWALK_TABLE");
    std::string bytes;
    for (const char* p = text; p != nullptr && p[0] != '\0' && p[1] != '\0'; p += 2) {
        const int high = HexDigit(p[0]);
        const int low = HexDigit(p[1]);
        if (high < 0 || low < 0)
            break;
        bytes += static_cast<char>(high * 16 + low);
    }
    return bytes;
}

} // namespace

int main(int argc, char** argv) {
    {
        std::ofstream args(std::string(argv[0]) + ".args", std::ios::binary | std::ios::trunc);
        for (int i = 1; i < argc; ++i)
            args << argv[i] << '\n';
    }
    if (argc != 4)
        return 2;
    const char* modeText = std::getenv("STUB_FRAMEWALK_MODE");
    const std::string mode = modeText ? modeText : "ok";
    if (mode == "hang") {
        std::this_thread::sleep_for(std::chrono::seconds(120));
        return 4;
    }
    if (mode != "notable")
        std::ofstream(argv[2], std::ios::binary | std::ios::trunc) << TableBytes();
    if (mode != "noreport")
        std::ofstream(argv[3], std::ios::binary | std::ios::trunc) << "Отчёт framewalk\n"
                                                                   << argv[1] << '\n'
                                                                   << argv[2] << '\n';
    return mode == "fail" ? 3 : 0;
}
