// Loader of the multiplicative descramblers against the simulated board: the control word of
// each kind, variant and chain flag, the polynomial bytes of the non-standard kind, and the same
// traffic on the registers of either instance.
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "BoardRig.h"
#include "DescrmblLoader.h"

namespace board_test {
namespace {

using Words = std::vector<std::pair<std::uint32_t, std::uint32_t>>;

struct Case {
    const char* name;
    TDescrmblSettings settings;
    std::uint32_t control;                  // hand-computed control word
    std::vector<std::uint32_t> polynomData; // data words of indices 0..3, when written
};

TDescrmblSettings S(bool on, std::uint8_t kind, std::uint8_t v35, std::uint32_t polynom, std::uint8_t diff,
                    std::uint8_t inv) {
    TDescrmblSettings s;
    s.On = on;
    s.Kind = kind;
    s.V35Kind = v35;
    s.Polynom = polynom;
    s.Diff = diff;
    s.Invertor = inv;
    return s;
}

const std::vector<Case> Cases = {
    // Off: only the differential decoder (bit 1) and the inverter (bit 0).
    {"off_diff_and_inverter", S(false, 2, 1, 13, 1, 1), 3, {}},
    {"off_all", S(false, 0, 1, 0, 0, 0), 0, {}},
    // "3.20C": kind code 2 in bits 2-3.
    {"320C", S(true, 1, 1, 0, 0, 0), 8, {}},
    // V.35 family: kind code 1, variant "V.35" in bit 7, inverter bit 0: 1 + 4 + 128.
    {"v35_variant_v35_inverter", S(true, 0, 1, 0, 0, 1), 133, {}},
    {"v35_variant_iess_diff", S(true, 0, 0, 0, 1, 0), 6, {}},
    // A variant that is neither leaves bit 7 clear.
    {"v35_variant_unknown", S(true, 0, 255, 0, 0, 0), 4, {}},
    // Non-standard: the polynomial's bytes at indices 0..3 (whole shifted word), then code 3.
    {"polynom_13", S(true, 2, 0, 13, 0, 0), 12, {13, 0, 0, 0}},
    {"polynom_top_bit", S(true, 2, 0, 0x80000000u, 1, 1), 15, {2147483648u, 8388608u, 32768u, 128u}},
    {"polynom_bytes", S(true, 2, 1, 0x12345678u, 0, 0), 12, {0x12345678u, 0x123456u, 0x1234u, 0x12u}},
    // An unknown kind switches the descrambler off but keeps the flags.
    {"unknown_kind", S(true, 3, 1, 13, 1, 0), 2, {}},
    // Flags other than 0/1 leave their bits clear.
    {"flag_values_2", S(true, 1, 0, 0, 2, 2), 8, {}},
};

class Descrmbl : public BoardRig {};

TEST_F(Descrmbl, ControlWordAndPolynomOnBothInstances) {
    TVirelHWClass b(0);
    for (const auto& [instance, regs] : {std::pair{"after decoder", TDescrmblRegisters{520, 522, 523}},
                                         std::pair{"after RS", TDescrmblRegisters{648, 650, 651}}}) {
        for (const Case& c : Cases) {
            SCOPED_TRACE(std::string(instance) + ": " + c.name);
            EXPECT_EQ(DescrmblControlWord(c.settings), c.control);
            Words expected;
            for (std::uint32_t k = 0; k < c.polynomData.size(); ++k) {
                expected.emplace_back(regs.Index, k);
                expected.emplace_back(regs.Data, c.polynomData[k]);
            }
            expected.emplace_back(regs.Control, c.control);
            SimBoardControl::ClearLogs();
            LoadDescrmblStage(b, regs, c.settings);
            EXPECT_EQ(Writes(), expected);
        }
    }
    EXPECT_TRUE(Messages.texts().empty());
}

// The two instances' registers are those of their FPGAs.
TEST(DescrmblRegisters, Instances) {
    EXPECT_EQ(DECDescrmblRegisters.Control, 520u);
    EXPECT_EQ(DECDescrmblRegisters.Index, 522u);
    EXPECT_EQ(DECDescrmblRegisters.Data, 523u);
    EXPECT_EQ(RSDescrmblRegisters.Control, 648u);
    EXPECT_EQ(RSDescrmblRegisters.Index, 650u);
    EXPECT_EQ(RSDescrmblRegisters.Data, 651u);
}

TEST_F(Descrmbl, NoBoardWritesNothing) {
    TVirelHWClass b(255);
    SimBoardControl::ClearLogs();
    LoadDescrmblStage(b, DECDescrmblRegisters, S(true, 2, 0, 13, 1, 1));
    EXPECT_TRUE(SimBoardControl::Calls().empty());
}

} // namespace
} // namespace board_test
