#include "FixtureReport.h"

#include "FixtureGen.h"
#include "ProgramRun.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fixture {

std::string Cp1251Report(const std::string& utf8) {
    std::string out;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c == '\n') {
            out += "\r\n";
        } else if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            const unsigned cp = (c & 0x1Fu) << 6 | (static_cast<unsigned char>(utf8[++i]) & 0x3Fu);
            out += static_cast<char>(0xC0 + (cp - 0x410));
        }
    }
    return out;
}

std::string AnalyseWithProgram(const std::vector<uint8_t>& recording, int type, int SIZE,
                               const std::string& tag) {
    const std::string in = ::testing::TempDir() + "cp_report_" + tag + ".pcm";
    const std::string out = ::testing::TempDir() + "cp_report_" + tag + ".txt";
    WriteFile(in, recording);
    const TProgramResult r =
        RunProgram(CODEPROBE_PROGRAM, {in, std::to_string(type), out, std::to_string(SIZE)});
    EXPECT_EQ(r.ExitCode, 0);
    EXPECT_EQ(r.Stdout, "");
    const std::vector<uint8_t> report = ReadFile(out);
    std::filesystem::remove(in);
    std::filesystem::remove(out);
    return std::string(report.begin(), report.end());
}

} // namespace fixture
