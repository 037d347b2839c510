/*
 * Runs ParseCmdLine over a table of argument lists and checks the result: whether the line is
 * accepted, the device number when it is, and the exact error text when it is not. Each case is
 * named by testsupport::IndexedName from its first argument, or "none" for an empty list.
 */
#include "CaseName.h"
#include "CmdLine.h"

#include <gtest/gtest.h>

namespace {

// Both texts are compared verbatim with cmd.Error, so rewording a message in the parser fails
// these cases.
const char* const NotNumerical = "Cmd line param must be numerical!";
const char* const OutOfRange = "Cmd line param must be in range 0 to 10!";

struct Case {
    std::vector<std::string> args;
    bool valid;
    std::uint8_t device;
    const char* error;
};

// Lets gtest print a failing case as its argument list.
void PrintTo(const Case& c, std::ostream* os) {
    *os << ::testing::PrintToString(c.args);
}

class CmdLineCase : public ::testing::TestWithParam<Case> {};

TEST_P(CmdLineCase, DeviceNumberOrError) {
    const Case& c = GetParam();
    const TCmdLine cmd = ParseCmdLine(c.args);
    EXPECT_EQ(cmd.Valid, c.valid);
    // DeviceNum is checked only on success; a rejected line is judged by its error text alone.
    if (c.valid) {
        EXPECT_EQ(cmd.DeviceNum, c.device);
        EXPECT_TRUE(cmd.Error.empty());
    } else {
        EXPECT_EQ(cmd.Error, c.error);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, CmdLineCase,
    ::testing::Values(Case{{}, true, 0, ""}, // no argument: position 0
                      Case{{"0"}, true, 0, ""}, Case{{"2"}, true, 2, ""}, Case{{"10"}, true, 10, ""},
                      Case{{"-1"}, true, 255, ""},      // no-board mode
                      Case{{"3", "junk"}, true, 3, ""}, // only the first argument counts
                      Case{{"11"}, false, 0, OutOfRange}, Case{{"256"}, false, 0, OutOfRange},
                      Case{{"-2"}, false, 0, OutOfRange}, Case{{"2147483647"}, false, 0, OutOfRange},
                      Case{{"abc"}, false, 0, NotNumerical}, Case{{"1a"}, false, 0, NotNumerical},
                      Case{{""}, false, 0, NotNumerical}, Case{{"1.0"}, false, 0, NotNumerical},
                      Case{{"99999999999"}, false, 0, NotNumerical}),
    [](const ::testing::TestParamInfo<Case>& info) {
        return testsupport::IndexedName(info, info.param.args.empty() ? std::string("none")
                                                                      : info.param.args.front());
    });

} // namespace
