// The analyser of the program folder run on the simulated board's soft symbols, as the FEC search
// collects them: it names the code of each transmit chain, and nothing for uncoded data.
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CaseName.h"
#include "ScratchDir.h"
#include "platform/PosixProcessLauncher.h"
#include "platform/virelm/SimBoardControl.h"
#include "platform/virelm/TransmitChain.h"

using virelm::sim::SimBoardControl;
using virelm::sim::StreamKind;
using virelm::sim::StreamSettings;

namespace {

// The report's Windows-1251 text in UTF-8 (only А..я occur), CR LF as LF.
std::string FromCp1251(const std::string& bytes) {
    std::string out;
    for (unsigned char c : bytes) {
        if (c == '\r')
            continue;
        if (c < 0x80) {
            out += static_cast<char>(c);
            continue;
        }
        const unsigned cp = 0x410 + (c - 0xC0u);
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
    return out;
}

struct AnalyserCase {
    const char* tx;
    int type; // the analyser's modulation code: 0 QPSK, 2 BPSK
    const char* report;
};

class AnalyserNames : public ::testing::TestWithParam<AnalyserCase> {};

TEST_P(AnalyserNames, TheCodeOfTheChannelsChain) {
    const AnalyserCase& c = GetParam();
    virelm::sim::TxChains chains{};
    ASSERT_TRUE(virelm::sim::ParseTxChains(std::string("1:") + c.tx, chains));
    StreamSettings s;
    s.kind = StreamKind::DemodSoft;
    s.channel = 0;
    s.modulation = c.type == 2 ? virelm::sim::Modulation::Bpsk : virelm::sim::Modulation::Qpsk;
    s.clockHz = 1e6;
    s.snrDb = 12; // the board's default
    s.seed = 1;
    s.tx = chains[0];
    // The short record: 262144 bytes (QPSK), 524288 (BPSK), from block 1 of 65536 bytes on,
    // as the reader keeps them after dropping the first block.
    const std::uint32_t size = c.type == 2 ? 524288 : 262144;
    std::vector<std::uint8_t> rec;
    for (std::uint64_t b = 1; rec.size() < size; ++b) {
        const auto block = SimBoardControl::ExpectedBlock(s, b, 65536);
        rec.insert(rec.end(), block.begin(), block.end());
    }
    testsupport::TScratchDir dir("virelm-probe");
    const std::string in = dir.File("Analysis.pcm"), out = dir.File("Out.txt");
    std::ofstream(in, std::ios::binary)
        .write(reinterpret_cast<const char*>(rec.data()), static_cast<std::streamsize>(rec.size()));
    platform::PosixProcessLauncher launcher;
    const platform::LaunchResult r =
        launcher.runAndWait(CODEPROBE_PROGRAM, {in, std::to_string(c.type), out, "0"});
    ASSERT_TRUE(r.started) << r.errorText;
    EXPECT_EQ(r.exitCode, 0);
    std::ifstream f(out, std::ios::binary);
    const std::string report((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    EXPECT_EQ(FromCp1251(report), c.report);
}

INSTANTIATE_TEST_SUITE_P(Chains, AnalyserNames,
                         // The analyser calls the arms of the product code's frames in sending order "BA".
                         ::testing::Values(AnalyserCase{"k7-1/2", 0, "НСК 1/2\nAB \n"},
                                           AnalyserCase{"k7-1/2+rs+scr", 0, "НСК 1/2\nAB \n"},
                                           AnalyserCase{"k7-1/2", 2, "НСК 1/2 \nAB \n"},
                                           AnalyserCase{"dvb-3/4", 0, "НСК 3/4 DVB\n \n"},
                                           AnalyserCase{"dvb-7/8+rs", 0, "НСК 7/8 DVB\nAB \n"},
                                           AnalyserCase{"dvb-2/3", 0, "НСК 2/3 DVB\nAB \n"},
                                           AnalyserCase{"dvb-5/6", 0, "НСК 5/6 DVB\n \n"},
                                           AnalyserCase{"tpc+rs+scr", 0, "TPC (64,57)x(46,39)\nBA\n"},
                                           AnalyserCase{"none", 0, "\nПУ код не определен\n"},
                                           AnalyserCase{"none+rs+scr", 0, "\nПУ код не определен\n"}),
                         [](const auto& info) {
                             return testsupport::NameText(info.param.tx) +
                                    (info.param.type == 2 ? "_Bpsk" : "_Qpsk");
                         });

} // namespace
