/*
 * Supports the end-to-end tests. It turns expected UTF-8 report text into the bytes the analyser
 * writes, runs the built analyser on a recording through files in a scratch folder, and names the
 * analyser's type codes for test names.
 */
#include "FixtureReport.h"

#include "FixtureGen.h"
#include "ProgramRun.h"
#include "ScratchDir.h"

#include <gtest/gtest.h>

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
            // Decodes a two-byte UTF-8 sequence; U+0410 (А) maps to 0xC0 and U+044F (я) to 0xFF.
            const unsigned cp = (c & 0x1Fu) << 6 | (static_cast<unsigned char>(utf8[++i]) & 0x3Fu);
            out += static_cast<char>(0xC0 + (cp - 0x410));
        }
    }
    return out;
}

std::string AnalyseWithProgram(const std::vector<uint8_t>& recording, int type, int SIZE,
                               const std::string& tag) {
    const testsupport::TScratchDir dir("codeprobe");
    const std::string in = dir.File(tag + ".pcm");
    const std::string out = dir.File(tag + ".txt");
    WriteFile(in, recording);
    const TProgramResult r =
        RunProgram(CODEPROBE_PROGRAM, {in, std::to_string(type), out, std::to_string(SIZE)});
    // These are EXPECT checks rather than ASSERT, so the report is still read; a report that was
    // never written comes back as an empty string.
    EXPECT_EQ(r.ExitCode, 0);
    EXPECT_EQ(r.Stdout, "");
    const std::vector<uint8_t> report = ReadFile(out);
    return std::string(report.begin(), report.end());
}

std::string TypeName(int type) {
    static const char* const kNames[] = {"Qpsk", "Oqpsk", "Bpsk", "Psk8", "Qam16"};
    // Codes outside 0..4 still get a name, such as "Type7" for 7.
    return type >= 0 && type < 5 ? kNames[type] : "Type" + std::to_string(type);
}

} // namespace fixture
