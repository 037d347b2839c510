// Channel programming against the simulated board: the register words for a table of settings
// (expected values worked out by hand from the register map), filter and pack tables, read-backs.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <future>
#include <thread>

#include "BoardRig.h"

namespace board_test {
namespace {

using Words = std::vector<std::pair<std::uint32_t, std::uint32_t>>;

// Fixture that builds board object B, constructed with 0, after BoardRig's own setup, with a fixed
// centre frequency, a maximum of 4032 for the second gain control and one gain record on every
// channel. Most expected words below depend on these values. Logs are cleared last, so only writes
// a test causes are compared.
class Channel : public BoardRig {
  protected:
    void SetUp() override {
        // The base setup must run first, so the simulated board exists before the board object is
        // made.
        BoardRig::SetUp();
        B = std::make_unique<TVirelHWClass>(0);
        B->CentralFreq = 1000000;
        B->MaxARU2 = 4032;
        // Each of the ChannelCount channels gets the same record; a case that needs another one
        // overwrites a single channel.
        for (int ch = 0; ch < ChannelCount; ++ch)
            B->RegARU2Arr[ch] = {1, 4, 4, 1.0};
        // Drops whatever the setup wrote, so Writes() starts empty in every test.
        SimBoardControl::ClearLogs();
    }
    void TearDown() override {
        // The board object is destroyed while the simulated board still exists, because the base
        // teardown comes after it.
        B.reset();
        BoardRig::TearDown();
    }
    // Writes of one register kind only (filter and pack words left out).
    static Words WritesWithout(std::uint32_t From, std::uint32_t To) {
        Words out;
        // Keeps each write whose register lies outside From..To inclusive, in the order the writes
        // were made.
        for (const auto& w : Writes())
            if (w.first < From || w.first > To)
                out.push_back(w);
        return out;
    }
    // Held by unique_ptr so it can be built after the base setup and released before the base
    // teardown.
    std::unique_ptr<TVirelHWClass> B;
};

// One table row: a name used for the test name and for printing, a lambda that programs the board,
// and the (register, value) pairs expected in write order.
struct WordCase {
    const char* Name;
    std::function<void(TVirelHWClass&)> Program;
    Words Expected;
};

// Lets gtest print a failing case by its name rather than as raw bytes of the struct and its
// std::function.
void PrintTo(const WordCase& c, std::ostream* os) {
    *os << c.Name;
}

class RegisterWords : public Channel, public ::testing::WithParamInterface<WordCase> {};

// Runs the case's program on the fixture's board, then compares every write except filter and pack
// words.
TEST_P(RegisterWords, AreWrittenExactly) {
    GetParam().Program(*B);
    // Filter coefficients ($0D0..$0DF) and pack words ($081) have tests of their own.
    Words got;
    for (const auto& w : Writes())
        if (!(w.first >= 0x0D0 && w.first <= 0x0DF) && w.first != 0x081)
            got.push_back(w);
    // Comparing vectors of pairs checks order and count as well as values, so an extra, missing or
    // reordered write fails.
    EXPECT_EQ(got, GetParam().Expected);
    // A case also fails if any message box was raised.
    EXPECT_TRUE(Messages.texts().empty());
}

// The maximum of 4032 from SetUp, placed in the upper half of each $11x word; the low bits carry
// the threshold.
constexpr std::uint32_t Limit4032 = 4032u << 16;

INSTANTIATE_TEST_SUITE_P(
    Settings, RegisterWords,
    ::testing::Values(
        // Carrier oscillator, $090 + ch.
        WordCase{"CarrierIf70",
                 [](TVirelHWClass& b) {
                     // Channel 2 lands on $092, that is $090 + 2.
                     b.MCCarrFreq[2] = 70000;
                     b.SetCarrierFreq_M(2);
                 },
                 {{0x092, 1610612733u}}},
        WordCase{"CarrierIf140",
                 [](TVirelHWClass& b) {
                     // Channel 15 is the last of the sixteen and lands on $09F.
                     b.MCCarrFreq[15] = 140000;
                     b.SetCarrierFreq_M(15);
                 },
                 {{0x09F, 3221225466u}}},
        WordCase{"CarrierLBandAtCentre",
                 [](TVirelHWClass& b) {
                     // A carrier equal to the CentralFreq of 1000000 set in SetUp.
                     b.MCCarrFreq[0] = 1000000;
                     b.SetCarrierFreq_M(0);
                 },
                 {{0x090, 0x40000006u}}},
        WordCase{"CarrierLBand",
                 [](TVirelHWClass& b) {
                     // This word, 1303829363, is read back as 1010 MHz in MeasurementsInMegahertz.
                     b.MCCarrFreq[0] = 1010000;
                     b.SetCarrierFreq_M(0);
                 },
                 {{0x090, 1303829363u}}},
        // Clock path: $0B0 Diap, $0C0 word and ratio, $0F0 (KShift shl 16) + Kdec - 1.
        WordCase{"Clock1000",
                 [](TVirelHWClass& b) {
                     // A $0F1 word of 0 means KShift 0 and Kdec 1, so there is no decimation at
                     // 1000.
                     b.MCClockFreq[1] = 1000;
                     b.SetClockFreq_M(1);
                 },
                 {{0x0B1, 15}, {0x0C1, 0xBABE2BE3u}, {0x0F1, 0}}},
        WordCase{"Clock0_36",
                 [](TVirelHWClass& b) {
                     // (11 shl 16) + 2047 decodes to KShift 11 and Kdec 2048.
                     b.MCClockFreq[1] = 0.36;
                     b.SetClockFreq_M(1);
                 },
                 {{0x0B1, 4}, {0x0C1, 0xFE05B26Bu}, {0x0F1, (11u << 16) + 2047}}},
        WordCase{"ClockBelowTheTable",
                 [](TVirelHWClass& b) {
                     // Below the table the clock path uses Diap 3, KShift 12 and Kdec 4096.
                     b.MCClockFreq[1] = 0.1;
                     b.SetClockFreq_M(1);
                 },
                 {{0x0B1, 3}, {0x0C1, 0xFE000000u}, {0x0F1, (12u << 16) + 4095}}},
        WordCase{"ClockAboveTheTable",
                 [](TVirelHWClass& b) {
                     // Above the table the Diap value and decimation word are the same as at 1000.
                     b.MCClockFreq[1] = 5000;
                     b.SetClockFreq_M(1);
                 },
                 {{0x0B1, 15}, {0x0C1, 0x83FFFFFFu}, {0x0F1, 0}}},
        // Mode word and second gain control: 8QAM, PLL band 3, clock tracking off, AFC on.
        // The first call writes the thresholds held before it (none); the second carries 204.
        WordCase{"ModulationEightQam",
                 [](TVirelHWClass& b) {
                     // Each call writes the mode word twice, then $114 and $124. The threshold 81
                     // in $114 belongs to 8QAM.
                     b.MCModKind[4] = 5;
                     b.MCFapch[4] = 3;
                     b.MCClockFreqMon[4] = 1;
                     b.MCAPCH[4] = 1;
                     b.SetKindOFModulation_M(4);
                     // Between the two calls only the upper half of $134 changes, because the
                     // first call has set the thresholds by then.
                     b.SetKindOFModulation_M(4);
                 },
                 {{0x134, 0x153},
                  {0x134, 0x153},
                  {0x114, Limit4032 | 81},
                  {0x124, 0x22000000u},
                  {0x134, 0x00CC0153u},
                  {0x134, 0x00CC0153u},
                  {0x114, Limit4032 | 81},
                  {0x124, 0x22000000u}}},
        WordCase{"ModulationOffsetQpsk",
                 [](TVirelHWClass& b) {
                     b.MCModKind[0] = 2;
                     b.MCCarrMon[0] = 1;
                     // This threshold of 8 appears as the upper half 0x0008 of the $130 words.
                     b.Treshold_M[0][1] = 8;
                     b.RegARU2Arr[0] = {2, 0, 0, 1.0};
                     b.SetKindOFModulation_M(0);
                 },
                 {{0x130, 0x000800A4u}, {0x130, 0x000800A4u}, {0x110, Limit4032 | 146}, {0x120, 0}}},
        // Second gain control.
        WordCase{"Aru2ManualUserMode",
                 [](TVirelHWClass& b) {
                     // In manual mode $123 gets HARU2 times 8, so 1000 gives 8000, plus the 0x8000
                     // bit seen only in the manual cases here. The record's 5 and 3 go into bits
                     // 24 and 28.
                     b.MCModKind[3] = 1;
                     b.MCRRU2[3] = 1;
                     b.HARU2 = 1000;
                     b.RegARU2Arr[3] = {4, 5, 3, 1.3}; // threshold Round(158 * 1.3 = 205.4)
                     b.SetARU2_M(3);
                 },
                 {{0x113, Limit4032 | 205}, {0x123, 8000u | 0x8000u | (5u << 24) | (3u << 28)}}},
        WordCase{"Aru2ManualGainCutTo15Bits",
                 [](TVirelHWClass& b) {
                     b.MCRRU2[0] = 1;
                     // Worked through: 5000 * 8 = 40000, and 40000 and $7FFF = 7232, which is the
                     // low part expected.
                     b.HARU2 = 5000; // 40000 and $7FFF
                     b.RegARU2Arr[0] = {0, 0, 0, 1.0};
                     b.SetARU2_M(0);
                 },
                 {{0x110, Limit4032 | 158}, {0x120, 7232u | 0x8000u | (4u << 24) | (4u << 28)}}},
        WordCase{"Aru2SpectrumOpenHalvesThenScales",
                 [](TVirelHWClass& b) {
                     b.ARU2Spectr = true;
                     // The record's second and third fields, 1 and 2, show up in bits 24 and 28 of
                     // $120.
                     b.RegARU2Arr[0] = {4, 1, 2, 1.1}; // 158 -> 79 -> Round(86.9)
                     b.SetARU2_M(0);
                 },
                 {{0x110, Limit4032 | 87}, {0x120, (1u << 24) | (2u << 28)}}},
        WordCase{"Aru2TiesRoundToEven",
                 [](TVirelHWClass& b) {
                     // Channel 1 is programmed first with the spectrum flag off, then channel 0
                     // with it on. The ties 40.5 and 39.5 both become 40, which only
                     // round-half-to-even gives; rounding halves away from zero would give 41 and
                     // 40.
                     b.ARU2Spectr = true;
                     b.RegARU2Arr[0] = {4, 0, 0, 0.5}; // 79 * 0.5 = 39.5 -> 40
                     b.MCModKind[1] = 5;
                     b.RegARU2Arr[1] = {4, 0, 0, 0.5}; // 8QAM: 81 -> 40 -> 20
                     b.ARU2Spectr = false;
                     b.SetARU2_M(1); // 81 * 0.5 = 40.5 -> 40
                     b.ARU2Spectr = true;
                     b.SetARU2_M(0);
                 },
                 {{0x111, Limit4032 | 40}, {0x121, 0}, {0x110, Limit4032 | 40}, {0x120, 0}}},
        WordCase{"Aru2UnknownKindRunsAsNormal",
                 [](TVirelHWClass& b) {
                     // Kind 7 with factor 9.0 still yields the plain threshold 158.
                     b.RegARU2Arr[0] = {7, 5, 5, 9.0};
                     // Only 0x345 of 0x12345 reaches the upper half of the word, so 12 bits of the
                     // maximum are kept.
                     b.MaxARU2 = 0x12345;
                     b.SetARU2_M(0);
                 },
                 {{0x110, (0x345u << 16) | 158}, {0x120, 0x22000000u}}},
        // First gain control, $080.
        WordCase{"Aru1TypeZeroManual",
                 [](TVirelHWClass& b) {
                     b.LCType = 0;
                     b.MCRRU1 = 1;
                     // The written word ends in 0xABC, so the leading 1 of 0x1ABC is dropped.
                     b.SARU1 = 0x1ABC; // 12 bits reach the register
                     // 37 and 31 = 5, which appears as 0x05 in bits 16 to 23 of the expected word.
                     b.HARU1 = 0x125;  // low byte 37, five bits reach it
                     b.SetARU1_M();
                 },
                 {{0x080, 0x78058ABCu}}},
        WordCase{"Aru1TypeZeroAutomatic",
                 [](TVirelHWClass& b) {
                     b.LCType = 0;
                     // In automatic mode the low 16 bits stay zero, so even SARU1 = 0xFFF does not
                     // reach the register.
                     b.SARU1 = 0xFFF;
                     b.SetARU1_M();
                 },
                 {{0x080, 0x78010000u}}},
        WordCase{"Aru1TypeOneAutomatic",
                 [](TVirelHWClass& b) {
                     b.LCType = 1;
                     b.SetARU1_M();
                 },
                 {{0x080, 0xF0013114u}}},
        WordCase{"Aru1TypeOneManual",
                 [](TVirelHWClass& b) {
                     b.LCType = 1;
                     b.MCRRU1 = 1;
                     // HARU1 = 100 appears as 0x64 in bits 16 to 23 of the expected word.
                     b.HARU1 = 100;
                     b.SetARU1_M();
                 },
                 {{0x080, 0xF064B000u}}},
        WordCase{"Aru1OtherTypeWritesNothing",
                 [](TVirelHWClass& b) {
                     // Converter types other than 0 and 1 leave $080 untouched, hence the empty
                     // list.
                     b.LCType = 2;
                     b.SetARU1_M();
                 },
                 {}},
        // IQ stream control, $160 (generation 3).
        WordCase{"IqCapture",
                 [](TVirelHWClass& b) {
                     b.IQChannel = {1, 1, 0, 0, 2};
                     b.IQBufSize = 0;
                     // The channel number 5 appears as 0x05 in bits 16 to 23 of the word.
                     b.SetIQChannel(5);
                 },
                 {{0x160, 0x40050130u}}},
        WordCase{"IqBlockCodes",
                 [](TVirelHWClass& b) {
                     b.IQChannel = {0, 0, 0, 0, 1};
                     // Channel 17 shows as 1 in bits 16 to 19. Codes 1, 2, 8 and 200 give 0, 1, 7
                     // and 0 in bits 12 to 15, so a code outside 1..8 falls back to 0.
                     for (std::uint8_t code : {1, 2, 8, 200}) {
                         b.IQBufSize = code;
                         b.SetIQChannel(17);
                     }
                 },
                 {{0x160, 0x20010100u}, {0x160, 0x20011100u}, {0x160, 0x20017100u}, {0x160, 0x20010100u}}},
        // Output stream control, $170 + ch.
        WordCase{"OutputFormats",
                 [](TVirelHWClass& b) {
                     b.DMDChannel[6].Enable = 1;
                     // Each call writes one word to $176, that is $170 + 6, with the enable flag
                     // set beforehand.
                     for (std::uint8_t format : {3, 5, 6, 0, 9}) {
                         b.RecFormat[6] = format;
                         b.SetDMDChannel(6);
                     }
                 },
                 {{0x176, 0x00010017u},
                  {0x176, 0x001F0018u},
                  {0x176, 0x0000001Au},
                  {0x176, 0x0000001Au},   // the IQ formats keep type and count
                  {0x176, 0x0000001Au}}}, // so does a format out of range
        WordCase{"OutputPackedByModulation",
                 [](TVirelHWClass& b) {
                     b.RecFormat[0] = 4;
                     // With format 4 the word depends on the modulation kind. Bits 16 and up hold
                     // items per word minus one: 9 for ten, 7 for eight, as the comments further
                     // down give. The pack table words themselves are filtered out by the test.
                     for (std::uint8_t kind : {0, 1, 2, 3, 4, 5, 9}) {
                         b.MCModKind[0] = kind;
                         b.SetDMDChannel(0);
                     }
                 },
                 {{0x170, 0x001F0000u},
                  {0x170, 0x000F0002u},
                  {0x170, 0x000F0002u},
                  {0x170, 0x00090003u},
                  {0x170, 0x00070004u},
                  {0x170, 0x00090003u},
                  {0x170, 0x00090003u}}}, // no table for an unknown modulation
        WordCase{"OutputBlockCodes",
                 [](TVirelHWClass& b) {
                     b.RecFormat[9] = 3;
                     // On the output channel, codes 8, 9, 13, 14 and 200 give 0, 1, 5, 0 and 0 in
                     // bits 12 to 15, so only 9..13 produce a code.
                     for (std::uint8_t code : {8, 9, 13, 14, 200}) {
                         b.DMDBufSize[9] = code;
                         b.SetDMDChannel(9);
                     }
                 },
                 {{0x179, 0x00010007u},
                  {0x179, 0x00011007u},
                  {0x179, 0x00015007u},
                  {0x179, 0x00010007u},
                  {0x179, 0x00010007u}}},
        // A channel number past the sixteen programs nothing.
        WordCase{"ChannelSixteen",
                 [](TVirelHWClass& b) {
                     // Channel 16 is passed to every setter and reader. None writes a word or
                     // raises a message.
                     b.SetCarrierFreq_M(16);
                     b.SetClockFreq_M(16);
                     b.LoadFilter_M(16);
                     b.SetKindOFModulation_M(16);
                     b.SetPLL_M(16);
                     b.SetARU2_M(16);
                     b.SetDMDChannel(16);
                     b.GetCoeff_M(16);
                     b.GetTshold_M(16);
                     b.GetSyncStatus_M(16);
                     b.GetMeasure_M(16);
                     b.ReadARU_M(16);
                 },
                 {}}),
    [](const auto& info) { return std::string(info.param.Name); });

class OtherGenerationWords : public Channel {
  protected:
    // Returns the default simulated board, changed only to generation 2.
    SimConfig Config() override {
        SimConfig c = SimConfig::Defaults();
        c.generation = 2;
        return c;
    }
};

// Values that give non-zero block codes in generation 3 (13 gives 5 in OutputBlockCodes) leave
// bits 12 to 15 zero here. The rest of each word is unchanged.
TEST_F(OtherGenerationWords, BlockCodesAreZero) {
    B->IQBufSize = 6;
    B->SetIQChannel(0);
    B->DMDBufSize[0] = 13;
    B->RecFormat[0] = 3;
    B->SetDMDChannel(0);
    EXPECT_EQ(Writes(), (Words{{0x160, 0x00000100u}, {0x170, 0x00010007u}}));
}

TEST_F(Channel, CentralFrequencyTunesTheConverterInHertz) {
    // 1234567.5 times 1000 gives 1234567500 Hz, the value the converter must receive.
    B->CentralFreq = 1234567.5;
    B->SetCentralFreq_M();
    EXPECT_DOUBLE_EQ(SimBoardControl::Firmware(0).converterHz, 1234567500.0);
}

TEST_F(Channel, FilterCoefficientsRoundHalfToEvenIntoSixteenBits) {
    // 0.5, 1.5 and 2.5 steps of 1/2048, then -1, 16 and 32; the rest of the 32 are missing.
    WriteFile(std::string(FilterFolder) + "n30d_4.dat",
              "0.000244140625 0.000732421875\n0.001220703125\t-1 16 32\n");
    B->MCFilter[7] = 3;
    // Coefficients are read from the file first; LoadFilter_M then writes them.
    B->GetCoeff_M(7);
    B->LoadFilter_M(7);
    std::vector<std::uint32_t> expected = {0x00000000u, 0x00010002u, 0x00020002u,
                                           0x0003F800u, 0x00048000u, 0x00050000u};
    // The 26 taps the file does not give are written as 0, still carrying their index.
    for (std::uint32_t i = 6; i < 32; ++i)
        expected.push_back(i << 16);
    EXPECT_EQ(WritesTo(0x0D7), expected);
    // The simulated board for board 0, channel 7 holds the 16-bit taps, so tap 3 is the bit
    // pattern of -2048.
    const auto taps = SimBoardControl::Filter(0, 7);
    EXPECT_EQ(taps[3], 0xF800u);
    EXPECT_TRUE(Messages.texts().empty());
}

TEST_F(Channel, AMissingFilterFileKeepsTheFilter) {
    // Removing the file picked by filter code 9 makes the load inside SetClockFreq_M fail, which
    // shows SetClockFreq_M also loads the filter.
    RemoveFile(std::string(FilterFolder) + "wded_4.dat");
    B->MCFilter[0] = 9;
    B->MCClockFreq[0] = 1000;
    B->SetClockFreq_M(0);
    EXPECT_TRUE(WritesTo(0x0D0).empty());
    EXPECT_EQ(WritesTo(0x0C0).size(), 1u); // the clock is programmed all the same
    EXPECT_EQ(Messages.texts(),
              std::vector<std::string>{"Файл " + Root + FilterFolder + "wded_4.dat" + FileMissingTail});
}

TEST_F(Channel, AMalformedFilterFileStopsAfterTheGoodCoefficients) {
    // 0.5 and 0.25 give 1024 and 512. "0,125" stops the parse, yet the two good words are still
    // written, unlike the bad files below.
    WriteFile(std::string(FilterFolder) + "ibsd_4.dat", "0.5 0.25 0,125 1");
    B->GetCoeff_M(0);
    B->LoadFilter_M(0);
    EXPECT_EQ(WritesTo(0x0D0), (std::vector<std::uint32_t>{0x00000400u, 0x00010200u}));
    EXPECT_EQ(Messages.texts(), std::vector<std::string>{"Invalid numeric input"});
}

// A filter file that is no filter file costs the channel's programming no time: a pipe without a
// writer counts as missing, a long run of digits or zero bytes is malformed; nothing is written.
struct BadFilterCase {
    const char* Name;
    std::function<void(const std::filesystem::path&)> Make;
    bool Missing; // else malformed
};

void PrintTo(const BadFilterCase& c, std::ostream* os) {
    *os << c.Name;
}

class BadFilterFile : public Channel, public ::testing::WithParamInterface<BadFilterCase> {};

TEST_P(BadFilterFile, IsReportedAtOnceAndWritesNothing) {
    const BadFilterCase& c = GetParam();
    // The file is removed first, so mkfifo or the ofstream starts from a fresh path.
    const std::filesystem::path path = Dir / FilterFolder / "n40d_4.dat";
    RemoveFile(std::string(FilterFolder) + "n40d_4.dat");
    c.Make(path);
    B->MCFilter[2] = 4;
    B->GetCoeff_M(2);
    std::promise<void> done;
    bool gaveUp = false;
    // Watchdog: it waits up to 30 seconds for the load to finish, so a load that blocks on the
    // pipe fails the test instead of hanging it.
    std::thread guard([&, finished = done.get_future()] {
        gaveUp = finished.wait_for(std::chrono::seconds(30)) == std::future_status::timeout;
        if (gaveUp) // a writer ends a wait for one
            ::close(::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
    });
    // This is the call whose duration is guarded.
    B->LoadFilter_M(2);
    // Wakes the watchdog at once. The join orders its write of gaveUp before the check below.
    done.set_value();
    guard.join();
    EXPECT_FALSE(gaveUp) << "the load waited";
    EXPECT_TRUE(WritesTo(0x0D2).empty());
    EXPECT_EQ(Messages.texts(), std::vector<std::string>{c.Missing ? "Файл " + Root + FilterFolder +
                                                                         "n40d_4.dat" + FileMissingTail
                                                                   : "Invalid numeric input"});
}

INSTANTIATE_TEST_SUITE_P(Files, BadFilterFile,
                         ::testing::Values(BadFilterCase{"PipeWithoutWriter",
                                                         [](const std::filesystem::path& p) {
                                                             // A FIFO with nobody writing to it; an open for
                                                             // reading would block.
                                                             ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0);
                                                         },
                                                         true},
                                           BadFilterCase{"RunOfDigits",
                                                         [](const std::filesystem::path& p) {
                                                             // 8 << 20 = 8388608 digits of '7' make one endless
                                                             // number, which must count as malformed.
                                                             std::ofstream(p, std::ios::binary)
                                                                 << std::string(8 << 20, '7');
                                                         },
                                                         false},
                                           BadFilterCase{"ZeroBytes",
                                                         [](const std::filesystem::path& p) {
                                                             // 8 MiB of zero bytes before two good numbers.
                                                             // Nothing may be written, so the numbers behind the
                                                             // zeros are never used.
                                                             std::ofstream(p, std::ios::binary)
                                                                 << std::string(8 << 20, '\0')
                                                                 << "0.5 0.25\n";
                                                         },
                                                         false}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(Channel, AFilterCodeOutOfRangeWritesNothing) {
    // Code 10 selects no filter: no word is written to any register.
    B->MCFilter[0] = 10;
    B->GetCoeff_M(0);
    B->LoadFilter_M(0);
    EXPECT_TRUE(Writes().empty());
}

TEST_F(Channel, PackTableStreamsWholeWordsBeforeTheControlWord) {
    // The words are written to $081 in file order, before the control word.
    WriteWords(std::string(PackFolder) + "OQAM_16.DAT", {0xA1B2C3D4u, 0x01020304u, 0xFFFFFFFFu});
    B->RecFormat[2] = 4;
    B->MCModKind[2] = 4;
    B->DMDChannel[2].Enable = 1;
    B->SetDMDChannel(2);
    EXPECT_EQ(Writes(), (Words{{0x081, 0xA1B2C3D4u},
                               {0x081, 0x01020304u},
                               {0x081, 0xFFFFFFFFu},
                               {0x172, 0x00070014u}})); // type 4, 8 items per word, on

    SimBoardControl::ClearLogs();
    // The length 10 is given because the literal contains zero bytes. The bytes 01 00 00 00 are
    // read as 1, so words are taken little-endian.
    WriteFile("ten.dat", std::string("\x01\x00\x00\x00\x02\x00\x00\x00\x03\x04", 10));
    B->PackMode_M(Root + "ten.dat"); // a tail of two bytes is not written
    EXPECT_EQ(WritesTo(0x081), (std::vector<std::uint32_t>{1, 2}));
}

TEST_F(Channel, AMissingPackTableStillWritesTheControlWord) {
    // With the table gone only the control word is written, and one not-found message is raised.
    RemoveFile(std::string(PackFolder) + "OPM_8.DAT");
    B->RecFormat[1] = 4;
    B->MCModKind[1] = 3;
    B->SetDMDChannel(1);
    EXPECT_EQ(Writes(), (Words{{0x171, 0x00090003u}}));
    EXPECT_EQ(Messages.texts(),
              std::vector<std::string>{"Файл " + Root + PackFolder + "OPM_8.DAT не найден!"});
}

// A pack table holds 256 words (1024 bytes); a tail of 1 to 3 bytes after the whole words is not
// sent (1023 to 1027 bytes give their whole words), a file of more words (from 1028 bytes) is
// refused whole; the control word goes in any case.
struct PackLengthCase {
    const char* Name;
    // Count of whole 4-byte words written before any tail.
    std::size_t Words;
    std::size_t TailBytes; // bytes after the whole words
    bool Sent;
};

void PrintTo(const PackLengthCase& c, std::ostream* os) {
    *os << c.Name;
}

class PackTableLength : public Channel, public ::testing::WithParamInterface<PackLengthCase> {};

// Builds Words entries, appends TailBytes filler, then checks that $081 gets either every whole
// word or none.
TEST_P(PackTableLength, IsSentWholeOrRefusedWhole) {
    const PackLengthCase& c = GetParam();
    std::vector<std::uint32_t> words;
    for (std::uint32_t i = 0; i < c.Words; ++i)
        words.push_back(0x03000000u | i << 16 | (i * 7 & 0xFF)); // table 3, entry i, a label
    WriteWords(std::string(PackFolder) + "OPM_8.DAT", words);
    if (c.TailBytes > 0)
        std::ofstream(Dir / PackFolder / "OPM_8.DAT", std::ios::binary | std::ios::app)
            << std::string(c.TailBytes, '\x5A');
    B->RecFormat[1] = 4;
    B->MCModKind[1] = 3;
    B->SetDMDChannel(1);
    EXPECT_EQ(WritesTo(0x081), c.Sent ? words : std::vector<std::uint32_t>{});
    EXPECT_EQ(WritesTo(0x171), std::vector<std::uint32_t>{0x00090003u}); // type 3, 10 items per word
    const std::string path = Root + PackFolder + "OPM_8.DAT";
    EXPECT_EQ(Messages.texts(),
              c.Sent ? std::vector<std::string>{}
                     : std::vector<std::string>{
                           "Файл " + path + " длиннее таблицы упаковки (256 слов)! Таблица не загружена."});
}

INSTANTIATE_TEST_SUITE_P(Files, PackTableLength,
                         ::testing::Values(PackLengthCase{"Empty", 0, 0, true},
                                           PackLengthCase{"Bytes1023", 255, 3, true},
                                           PackLengthCase{"OneTable", 256, 0, true},
                                           PackLengthCase{"Bytes1025", 256, 1, true},
                                           PackLengthCase{"Bytes1026", 256, 2, true},
                                           PackLengthCase{"OneTableAndATail", 256, 3, true},
                                           PackLengthCase{"OneWordTooLong", 257, 0, false},
                                           PackLengthCase{"Bytes1029", 257, 1, false},
                                           PackLengthCase{"OneMebibyte", 262144, 0, false}),
                         [](const auto& info) { return std::string(info.param.Name); });

// Bit 31 set clears the carrier lock, bit 23 (0x00800000) clears the clock lock, and all ones
// clears both. DEM_80 keeps the raw word each time.
TEST_F(Channel, LockStateFromTheStatusWord) {
    const struct {
        std::uint32_t Status;
        bool Carrier, Clock;
    } cases[] = {
        {0, true, true}, {0x80000000u, false, true}, {0x00800000u, true, false}, {0xFFFFFFFFu, false, false}};
    for (const auto& c : cases) {
        // Register $10A is channel 10's status word.
        SimBoardControl::SetReadValue(0x10A, c.Status);
        B->GetSyncStatus_M(10);
        EXPECT_EQ(B->SyncCarrFreq_M[10], c.Carrier) << c.Status;
        EXPECT_EQ(B->SyncClockFreq_M[10], c.Clock) << c.Status;
        EXPECT_EQ(B->DEM_80, c.Status);
    }
}

TEST_F(Channel, MeasurementsInMegahertz) {
    // Computes the clock path first; the clock measurement needs its decimation.
    B->MCClockFreq[3] = 100; // Kdec 8
    B->SetClockFreq_M(3);
    SimBoardControl::SetReadValue(0x0A3, 36814005u & 0x03FFFFFFu);
    // The same word as the CarrierLBand case, so it reads back as 1010 MHz.
    SimBoardControl::SetReadValue(0x133, 1303829363u);
    B->GetMeasure_M(3);
    // m * FsM / 2^26 / 32 / 4 / 8 and (1000 + 140) - (1 - r / 2^32) * FsM.
    EXPECT_NEAR(B->MCClockFreqMeas[3], 0.1, 1e-8);
    EXPECT_NEAR(B->MCCarrFreqMeas[3], 1010.0, 1e-7);
    EXPECT_EQ(B->DEM_20, 36814005u);
    EXPECT_EQ(B->DEM_B0, 1303829363u);

    // A channel whose clock path was never computed measures no clock.
    SimBoardControl::SetReadValue(0x0A4, 12345);
    // Channel 4's clock was never set, so 12345 still measures 0.
    B->GetMeasure_M(4);
    EXPECT_EQ(B->MCClockFreqMeas[4], 0.0);
}

TEST_F(Channel, GainReadBacksByConverterType) {
    // For type 0, 17 comes from bits 23 and up as MCARU1Soft, and 291 from the low bits as ARU2ye.
    SimBoardControl::SetReadValue(0x0E0, (17u << 23) | 291u);
    SimBoardControl::SetReadValue(0x100, 0x00007005u);
    B->LCType = 0;
    B->ReadARU_M(0);
    EXPECT_EQ(B->MCARU1Hard, 10u);
    EXPECT_EQ(B->MCARU1Soft, 17u);
    EXPECT_EQ(B->ARU2ye[0], 291u);
    // -20 * log10(291 / 4096) is about 22.97 dB.
    EXPECT_NEAR(B->MCARU2[0], -20 * std::log10(291 / 4096.0), 1e-12);

    // Type 1: d = 27, first gain level 0 taken as 1, second level 0 taken as 1.
    SimBoardControl::SetReadValue(0x0E0, 0);
    SimBoardControl::SetReadValue(0x100, 27);
    B->LCType = 1;
    B->ReadARU_M(0);
    EXPECT_EQ(B->AR1Newye, 27u);
    // 50 + 10 * log10(240) is about 73.80.
    EXPECT_NEAR(B->MCARU1HardNew, 50 + 10 * std::log10(240.0), 1e-12);
    EXPECT_EQ(B->ARU2ye[0], 0u);
    // A level of 0 taken as 1 gives 20 * log10(4096), about 72.25.
    EXPECT_NEAR(B->MCARU2[0], 20 * std::log10(4096.0), 1e-12);

    // A negative attenuation becomes 0.
    SimBoardControl::SetReadValue(0x0E0, 4095u << 16);
    SimBoardControl::SetReadValue(0x100, 127);
    B->ReadARU_M(0);
    EXPECT_EQ(B->MCARU1HardNew, 0.0);

    // Another converter type reads nothing.
    B->LCType = 2;
    // Logs are cleared first, so the count covers only the call below.
    SimBoardControl::ClearLogs();
    B->ReadARU_M(0);
    // No device input call at all is made for type 2.
    EXPECT_EQ(SimBoardControl::CallCount("_devinp"), 0u);
}

// A reader thread stops its recording (SetDMDChannel streams a pack table) while the main thread
// programs the board: the words of one method never interleave with another's.
TEST_F(Channel, ProgrammingFromTwoThreadsNeverInterleaves) {
    // Sixteen recognisable pack words and a sixteen-value filter give each run a fixed, checkable
    // shape.
    std::vector<std::uint32_t> pack;
    for (std::uint32_t i = 0; i < 16; ++i)
        pack.push_back(0xC0DE0000u + i);
    WriteWords(std::string(PackFolder) + "OPM_4.DAT", pack);
    WriteFile(std::string(FilterFolder) + "ibsd_4.dat", "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16");
    B->RecFormat[3] = 4;
    B->MCModKind[3] = 1;
    B->MCClockFreq[5] = 1000;
    constexpr int Rounds = 150;
    // Both threads work on the same board object B at once, 150 rounds each.
    std::thread reader([&] {
        for (int i = 0; i < Rounds; ++i) {
            B->SetDMDChannel(3);
            B->SetIQChannel(B->CurrentChannel);
        }
    });
    for (int i = 0; i < Rounds; ++i) {
        B->SetClockFreq_M(5);
        B->SetKindOFModulation_M(5);
    }
    reader.join();

    const Words w = Writes();
    int packRuns = 0, filterRuns = 0;
    // There is no loop increment. Each branch advances i by its run's length, and the ASSERT_LE
    // checks keep the indexing inside w.
    for (std::size_t i = 0; i < w.size();) {
        if (w[i].first == 0x081) { // 16 pack words in order, then the control word of channel 3
            ASSERT_LE(i + 17, w.size());
            for (std::uint32_t k = 0; k < 16; ++k)
                ASSERT_EQ(w[i + k], std::make_pair(0x081u, 0xC0DE0000u + k)) << i;
            ASSERT_EQ(w[i + 16].first, 0x173u) << i;
            i += 17;
            ++packRuns;
        } else if (w[i].first == 0x0B5) { // clock words, decimation, then 32 coefficients in order
            ASSERT_LE(i + 35, w.size());
            ASSERT_EQ(w[i + 1].first, 0x0C5u);
            ASSERT_EQ(w[i + 2].first, 0x0F5u);
            for (std::uint32_t k = 0; k < 32; ++k)
                ASSERT_EQ(w[i + 3 + k].first, 0x0D5u) << i;
            for (std::uint32_t k = 0; k < 32; ++k)
                ASSERT_EQ(w[i + 3 + k].second >> 16, k) << i;
            i += 35;
            ++filterRuns;
        } else if (w[i].first == 0x135) { // mode word twice, then the second gain control
            ASSERT_LE(i + 4, w.size());
            ASSERT_EQ(w[i + 1].first, 0x135u);
            ASSERT_EQ(w[i + 2].first, 0x115u);
            ASSERT_EQ(w[i + 3].first, 0x125u);
            i += 4;
        } else {
            // Any word outside the runs must be an IQ control word from the reader's SetIQChannel.
            ASSERT_EQ(w[i].first, 0x160u) << i;
            ++i;
        }
    }
    // Exactly Rounds runs of each kind: every call produced one whole run, with no words lost or
    // split.
    EXPECT_EQ(packRuns, Rounds);
    EXPECT_EQ(filterRuns, Rounds);
}

} // namespace
} // namespace board_test
