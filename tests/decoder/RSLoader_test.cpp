// Loader of the Reed-Solomon stage against the simulated board: the image chosen for each code,
// the parameter file and control word written, the code rate left on the board object, and the
// codes that are refused without touching the board.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "BoardRig.h"
#include "CaseName.h"
#include "RSLoader.h"

namespace board_test {
namespace {

using Words = std::vector<std::pair<std::uint32_t, std::uint32_t>>;

const char* const Images[] = {
    "Firmware/RS/M/rs_i08_m.BIT", "Firmware/RS/M/rs_i10_m.BIT", "Firmware/RS/M/rs_i12_m.BIT",
    "Firmware/RS/M/rs_i14_m.BIT", "Firmware/RS/M/rs_i16_m.BIT", "Firmware/RS/M/rs_i18_m.BIT",
    "Firmware/RS/M/rs_i20_m.BIT", "Firmware/RS/M/rs_c_m.BIT",   "Firmware/RS/M/RS_OFF_M.BIT",
    "Firmware/RS/S/RS_DVB_S.BIT", "Firmware/RS/S/RS160D_S.BIT"};

class RSLoad : public BoardRig {
  protected:
    void SetUp() override {
        BoardRig::SetUp();
        for (const char* image : Images)
            WriteFile(image, "reed-solomon image");
    }

    // Paths of the images loaded into the FPGA "RS" since the logs were cleared.
    static std::vector<std::string> RSImagesLoaded() {
        std::vector<std::string> out;
        for (const auto& call : SimBoardControl::Calls())
            if (call.name == "FPGALoad") {
                EXPECT_EQ(call.arguments.rfind("\"RS\" ", 0), 0u) << call.arguments;
                out.push_back(call.arguments);
            }
        return out;
    }
    std::string Loaded(const std::string& Image) const { return "\"RS\" \"" + Root + Image + "\""; }
};

TRS IESS(std::uint16_t n, std::uint16_t k, std::uint16_t shift, std::uint16_t rows, std::uint8_t addScr) {
    TRS rs;
    rs.RSON = true;
    rs.Kind = 0;
    rs.RS_IESS = {n, k, shift, rows, addScr};
    return rs;
}
TRS RSC(std::uint16_t n, std::uint16_t rows, std::uint16_t sync) {
    TRS rs;
    rs.RSON = true;
    rs.Kind = 1;
    rs.RS_C = {n, rows, sync};
    return rs;
}
TRS DVB(std::uint8_t kind) {
    TRS rs;
    rs.RSON = true;
    rs.Kind = 2;
    rs.RS_DVB.Kind = kind;
    return rs;
}

// The parameter file as the board expects it: index 0, 1, 2 each followed by its data, index 3.
Words Params(std::uint32_t p0, std::uint32_t p1, std::uint32_t p2) {
    return {{642, 0}, {643, p0}, {642, 1}, {643, p1}, {642, 2}, {643, p2}, {642, 3}};
}
Words With(Words w, std::pair<std::uint32_t, std::uint32_t> last) {
    w.push_back(last);
    return w;
}

struct LoadCase {
    const char* name;
    TRS rs;
    const char* image; // under the program folder
    Words writes;
    float cod2;
};

class RSLoadCases : public RSLoad, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(RSLoadCases, ImageRegistersAndRate) {
    const LoadCase& c = GetParam();
    TVirelHWClass b(0);
    SimBoardControl::ClearLogs();
    EXPECT_TRUE(LoadRSStage(b, c.rs));
    EXPECT_EQ(RSImagesLoaded(), std::vector<std::string>{Loaded(c.image)});
    EXPECT_EQ(Writes(), c.writes);
    EXPECT_FLOAT_EQ(b.Cod2, c.cod2);
    EXPECT_TRUE(b.RSLoaded);
    EXPECT_TRUE(Messages.texts().empty());
    EXPECT_FALSE(Exits.exitCode().has_value());
    EXPECT_TRUE(SimBoardControl::Firmware(0).rsLoaded);
}

TRS Off(std::uint8_t kind) {
    TRS rs = IESS(204, 188, 12, 16, 1);
    rs.RSON = false;
    rs.Kind = kind;
    return rs;
}

INSTANTIATE_TEST_SUITE_P(
    Codes, RSLoadCases,
    ::testing::Values(
        // 2t = 16; the additive descrambler sets bit 7 of the control word.
        LoadCase{"iess_204_188_scr_on", IESS(204, 188, 12, 16, 1), "Firmware/RS/M/rs_i16_m.BIT",
                 With(Params(204, 12, 16), {640, 128}), 0.92156863f},
        LoadCase{"iess_204_188_scr_off", IESS(204, 188, 112, 4, 0), "Firmware/RS/M/rs_i16_m.BIT",
                 With(Params(204, 112, 4), {640, 0}), 0.92156863f},
        LoadCase{"iess_255_247", IESS(255, 247, 1, 2, 0), "Firmware/RS/M/rs_i08_m.BIT",
                 With(Params(255, 1, 2), {640, 0}), 247.0f / 255.0f},
        LoadCase{"iess_120_110", IESS(120, 110, 128, 16, 0), "Firmware/RS/M/rs_i10_m.BIT",
                 With(Params(120, 128, 16), {640, 0}), 0.9166667f},
        LoadCase{"iess_225_205", IESS(225, 205, 112, 4, 0), "Firmware/RS/M/rs_i20_m.BIT",
                 With(Params(225, 112, 4), {640, 0}), 0.9111111f},
        LoadCase{"iess_100_82", IESS(100, 82, 5, 3, 0), "Firmware/RS/M/rs_i18_m.BIT",
                 With(Params(100, 5, 3), {640, 0}), 0.82f},
        // RS-C: the row count goes out less one; 16 check symbols.
        LoadCase{"rsc_126_4_sync32", RSC(126, 4, 0x32), "Firmware/RS/M/rs_c_m.BIT", Params(126, 3, 50),
                 0.8730159f},
        LoadCase{"rsc_17_2_syncFF", RSC(17, 2, 0xFF), "Firmware/RS/M/rs_c_m.BIT", Params(17, 1, 255),
                 1.0f / 17.0f},
        LoadCase{"dvb_204_188", DVB(0), "Firmware/RS/S/RS_DVB_S.BIT", {}, 0.92156863f},
        LoadCase{"dvb_160_146", DVB(1), "Firmware/RS/S/RS160D_S.BIT", {}, 0.9125f},
        // Off: the bypass image whatever the kind holds, rate 1.
        LoadCase{"off_kind_iess", Off(0), "Firmware/RS/M/RS_OFF_M.BIT", {}, 1.0f},
        LoadCase{"off_kind_unknown", Off(7), "Firmware/RS/M/RS_OFF_M.BIT", {}, 1.0f}),
    [](const auto& info) { return std::string(info.param.name); });

struct RefusedCase {
    const char* name;
    TRS rs;
    const char* says; // part of the message
};

class RSRefused : public RSLoad, public ::testing::WithParamInterface<RefusedCase> {};

// A refused code leaves the board, the rate and the loaded flag as they were.
TEST_P(RSRefused, NothingLoaded) {
    const RefusedCase& c = GetParam();
    TVirelHWClass b(0);
    b.Cod2 = 0.5f;
    SimBoardControl::ClearLogs();
    EXPECT_FALSE(LoadRSStage(b, c.rs));
    EXPECT_TRUE(RSImagesLoaded().empty());
    EXPECT_TRUE(Writes().empty());
    EXPECT_EQ(b.Cod2, 0.5f);
    EXPECT_FALSE(b.RSLoaded);
    const auto messages = Messages.messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].kind, platform::MessageKind::Error);
    EXPECT_NE(messages[0].text.find(c.says), std::string::npos) << messages[0].text;
    EXPECT_NE(messages[0].text.find("Декодер Рида-Соломона не загружен!"), std::string::npos);
    EXPECT_FALSE(Exits.exitCode().has_value());
    EXPECT_FALSE(Exits.quitCode().has_value());
}

INSTANTIATE_TEST_SUITE_P(
    Codes, RSRefused,
    ::testing::Values(RefusedCase{"iess_2t_15_odd", IESS(255, 240, 16, 16, 0), "(15)"},
                      RefusedCase{"iess_2t_6_below", IESS(255, 249, 16, 16, 0), "(6)"},
                      RefusedCase{"iess_2t_22_above", IESS(255, 233, 16, 16, 0), "(22)"},
                      RefusedCase{"iess_k_equals_n", IESS(204, 204, 16, 16, 0), "меньше размера блока"},
                      RefusedCase{"iess_k_above_n", IESS(188, 204, 16, 16, 0), "меньше размера блока"},
                      RefusedCase{"iess_n_0", IESS(0, 0, 16, 16, 0), "равен 0"},
                      // 2t = 16 would have an image, but the rate would be 0.
                      RefusedCase{"iess_k_0", IESS(16, 0, 16, 16, 0), "равно 0"},
                      RefusedCase{"rsc_n_0", RSC(0, 4, 50), "RS-C (0)"},
                      RefusedCase{"rsc_n_16", RSC(16, 4, 50), "RS-C (16)"},
                      RefusedCase{"dvb_kind_2", DVB(2), "RS-DVB (2)"},
                      RefusedCase{"kind_3",
                                  [] {
                                      TRS rs = IESS(204, 188, 12, 16, 0);
                                      rs.Kind = 3;
                                      return rs;
                                  }(),
                                  "(3)"}),
    [](const auto& info) { return std::string(info.param.name); });

// A missing image is reported and nothing else happens: no load, no register, no end of the
// program, the rate kept.
TEST_F(RSLoad, MissingImageReportedNothingHalfLoaded) {
    RemoveFile("Firmware/RS/M/rs_i16_m.BIT");
    TVirelHWClass b(0);
    b.Cod2 = 0.75f;
    SimBoardControl::ClearLogs();
    EXPECT_FALSE(LoadRSStage(b, IESS(204, 188, 12, 16, 1)));
    EXPECT_TRUE(RSImagesLoaded().empty());
    EXPECT_TRUE(Writes().empty());
    EXPECT_EQ(b.Cod2, 0.75f);
    EXPECT_FALSE(b.RSLoaded);
    EXPECT_EQ(Messages.texts(),
              std::vector<std::string>{"Файл " + Root + "Firmware/RS/M/rs_i16_m.BIT" + FileMissingTail});
    EXPECT_FALSE(Exits.exitCode().has_value());
    EXPECT_FALSE(Exits.quitCode().has_value());
    EXPECT_TRUE(SimBoardControl::IsOpen(0));
}

// Without a board nothing reaches a driver and no image file is looked for, yet the rate is the
// code's; the stage does not count as loaded, so no temperature of it is ever read.
TEST_F(RSLoad, NoBoardSetsRateOnly) {
    RemoveFile("Firmware/RS/M/rs_c_m.BIT");
    TVirelHWClass b(255);
    SimBoardControl::ClearLogs();
    EXPECT_TRUE(LoadRSStage(b, RSC(126, 4, 50)));
    EXPECT_TRUE(SimBoardControl::Calls().empty());
    EXPECT_FLOAT_EQ(b.Cod2, 110.0f / 126.0f);
    EXPECT_FALSE(b.RSLoaded);
    EXPECT_TRUE(Messages.texts().empty());
    // A refused code is still refused.
    EXPECT_FALSE(LoadRSStage(b, RSC(16, 4, 50)));
    EXPECT_EQ(Messages.texts().size(), 1u);
    EXPECT_FLOAT_EQ(b.Cod2, 110.0f / 126.0f);
}

// The image of every number of check symbols 0..30: only the even ones from 8 to 20 have one.
TEST(RSIESSImage, OnlyEvenEightToTwenty) {
    for (int t2 = -2; t2 <= 30; ++t2) {
        SCOPED_TRACE(t2);
        const std::string image = RSIESSImage(t2);
        if (t2 >= 8 && t2 <= 20 && t2 % 2 == 0) {
            char expected[40];
            std::snprintf(expected, sizeof expected, "Firmware/RS/M/rs_i%02d_m.BIT", t2);
            EXPECT_EQ(image, expected);
        } else {
            EXPECT_EQ(image, "");
        }
    }
}

} // namespace
} // namespace board_test
