// Devices, names, opening, slots and identity as the environment configures them.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "SimTestBoard.h"
#include "platform/NamedEventRegistry.h"

using virelm::sim::SimBoardControl;

namespace {

// Every environment variable the simulated board is configured from in these tests; SetUp and
// TearDown unset them all, so settings made by one test never reach the next.
const char* const kVars[] = {
    "VIRELM_DEVICES",        "VIRELM_DEVICE_SLOTS", "VIRELM_OPEN_FAIL",  "VIRELM_SERIAL",
    "VIRELM_MODULE_VERSION", "VIRELM_LC_SERIAL",    "VIRELM_LC_VERSION", "VIRELM_LC_TYPE",
    "VIRELM_GENERATION",     "VIRELM_FPGA_TEMP",    "VIRELM_FAIL"};

class Discovery : public ::testing::Test {
  protected:
    void SetUp() override { Clear(); }
    // Clear must come before Reset, so the board is rebuilt from an empty environment and later
    // tests start from the defaults.
    void TearDown() override {
        Clear();
        SimBoardControl::Reset();
    }
    static void Clear() {
        for (const char* v : kVars)
            unsetenv(v);
    }
    // Each pair overwrites any earlier value (the third argument of setenv is 1), and the values
    // only take effect through the Reset that follows, which rebuilds the board from the
    // environment.
    static void Configure(std::vector<std::pair<const char*, const char*>> vars) {
        for (auto& [k, v] : vars)
            setenv(k, v, 1);
        SimBoardControl::Reset();
    }
    // The device calls take the index through a pointer, so the copy in i supplies the address.
    static std::string Name(std::uint8_t i) { return GetFullDeviceName(&i); }
    // A name counts as a matching device when it holds both texts anywhere, with any separator
    // around them: "PCI bbbb:0016 A" and "bbbb-0016-kept" match, while "bbbb only" does not.
    static bool Matches(const std::string& n) {
        return n.find("bbbb") != std::string::npos && n.find("0016") != std::string::npos;
    }
};

// With nothing configured there is one device, in slot 3. Opening it registers the two named
// events, and releasing it removes at least the one ending in 16.
TEST_F(Discovery, DefaultIsOneMatchingDeviceInSlot3) {
    Configure({});
    ASSERT_EQ(DeviceSupportedCount(), 1);
    EXPECT_TRUE(Matches(Name(0)));
    std::uint8_t dev = 0;
    ASSERT_EQ(CreateDeviceInstance(&dev), VIRELM_OK);
    EXPECT_EQ(GetDeviceSlotID(&dev), 3);
    EXPECT_NE(platform::NamedEventRegistry::instance().open("Global\\tarnu3evnt0"), nullptr);
    EXPECT_NE(platform::NamedEventRegistry::instance().open("Global\\tarnu3evnt16"), nullptr);
    EXPECT_EQ(ReleaseDeviceInstance(&dev), VIRELM_OK);
    EXPECT_EQ(platform::NamedEventRegistry::instance().open("Global\\tarnu3evnt16"), nullptr);
}

TEST_F(Discovery, NamesWithAndWithoutTheMatchTexts) {
    // Entries are split at ';' and slots are taken from the comma list in order, so entry 3 gets
    // slot 9. DeviceSupportedCount counts all four entries, including those without the match
    // texts.
    Configure({{"VIRELM_DEVICES", "PCI bbbb:0016 A;Other card aaaa:0001;bbbb only;PCI bbbb:0016 B"},
               {"VIRELM_DEVICE_SLOTS", "5,6,7,9"}});
    ASSERT_EQ(DeviceSupportedCount(), 4);
    std::vector<bool> matches;
    for (std::uint8_t i = 0; i < 4; ++i)
        matches.push_back(Matches(Name(i)));
    EXPECT_EQ(matches, (std::vector<bool>{true, false, false, true}));
    EXPECT_EQ(Name(1), "Other card aaaa:0001");
    // Index 4 lies one past the four entries, and GetFullDeviceName gives an empty text rather
    // than failing.
    EXPECT_EQ(Name(4), "") << "no device: empty name";
    std::uint8_t dev = 3;
    EXPECT_EQ(GetDeviceSlotID(&dev), 9);
}

TEST_F(Discovery, EmptyListOrNoneMeansNoDevices) {
    // An empty list and the word "none" both give zero devices, so opening index 0 reports
    // VIRELM_E_NO_DEVICE.
    for (const char* value : {"", "none"}) {
        Configure({{"VIRELM_DEVICES", value}});
        EXPECT_EQ(DeviceSupportedCount(), 0) << "VIRELM_DEVICES=\"" << value << "\"";
        std::uint8_t dev = 0;
        EXPECT_EQ(CreateDeviceInstance(&dev), VIRELM_E_NO_DEVICE);
    }
}

TEST_F(Discovery, DeviceThatFailsToOpen) {
    // VIRELM_OPEN_FAIL names an index that cannot be opened: opening index 0 fails with
    // VIRELM_E_OPEN and leaves a non-empty error text. Index 1 still opens, so the failure stays
    // with that one device.
    Configure({{"VIRELM_DEVICES", "bbbb 0016 first;bbbb 0016 second"}, {"VIRELM_OPEN_FAIL", "0"}});
    std::uint8_t first = 0, second = 1;
    EXPECT_EQ(CreateDeviceInstance(&first), VIRELM_E_OPEN);
    EXPECT_STRNE(GetErrorMessage(), "");
    EXPECT_FALSE(SimBoardControl::IsOpen(0));
    EXPECT_EQ(CreateDeviceInstance(&second), VIRELM_OK);
    EXPECT_TRUE(SimBoardControl::IsOpen(1));
}

TEST_F(Discovery, OpenTwiceReleaseUnopenedAndCallsOnClosedDevices) {
    Configure({});
    std::uint8_t dev = 0;
    ASSERT_EQ(CreateDeviceInstance(&dev), VIRELM_OK);
    // A second open of a device that is already open is refused with VIRELM_E_BUSY. A second
    // release is refused with VIRELM_E_NOT_OPEN.
    EXPECT_EQ(CreateDeviceInstance(&dev), VIRELM_E_BUSY);
    ASSERT_EQ(ReleaseDeviceInstance(&dev), VIRELM_OK);
    EXPECT_EQ(ReleaseDeviceInstance(&dev), VIRELM_E_NOT_OPEN);
    std::uint8_t type = 9;
    // Calls on a closed device fail before touching their output argument, so type keeps its 9.
    EXPECT_EQ(GetLConvertorType(&dev, &type), VIRELM_E_NOT_OPEN);
    EXPECT_EQ(type, 9) << "nothing written on failure";
    // Index 255 has no board at all, which gives VIRELM_E_NO_DEVICE and not VIRELM_E_NOT_OPEN.
    std::uint8_t noBoard = 255;
    EXPECT_EQ(GetLConvertorType(&noBoard, &type), VIRELM_E_NO_DEVICE);
    EXPECT_EQ(ReleaseDeviceInstance(&noBoard), VIRELM_E_NO_DEVICE);
    EXPECT_EQ(CreateDeviceInstance(nullptr), VIRELM_E_ARGUMENT);
}

TEST_F(Discovery, NamesStayValidAfterReconfiguration) {
    Configure({{"VIRELM_DEVICES", "bbbb-0016-kept"}});
    std::uint8_t index = 0;
    // The pointer taken here is read again after a reconfiguration and Reset, and must still show
    // the old text.
    const char* before = GetFullDeviceName(&index);
    ASSERT_STREQ(before, "bbbb-0016-kept");
    Configure({{"VIRELM_DEVICES", "another"}});
    EXPECT_STREQ(before, "bbbb-0016-kept");
}

TEST_F(Discovery, IdentityTextsConverterAndGeneration) {
    Configure({{"VIRELM_SERIAL", "SN-0123456789ABCDEF"}, // 19 characters: the first 16 are handed out
               {"VIRELM_MODULE_VERSION", "M 3.2"},
               {"VIRELM_LC_SERIAL", "LC77"},
               {"VIRELM_LC_VERSION", "1.5"},
               {"VIRELM_LC_TYPE", "1"},
               {"VIRELM_GENERATION", "3"},
               {"VIRELM_FPGA_TEMP", "61.25"}});
    std::uint8_t dev = 0;
    ASSERT_EQ(CreateDeviceInstance(&dev), VIRELM_OK);
    // The 17-byte buffer is filled with 'x' and ends in a terminator, so a serial written as
    // exactly 16 bytes without its own terminator can still be compared.
    char text[17];
    std::memset(text, 'x', sizeof text);
    text[16] = '\0';
    ASSERT_EQ(GetModuleSerialNumber(&dev, text), VIRELM_OK);
    EXPECT_EQ(std::string(text, 16), "SN-0123456789ABC");
    std::memset(text, 'x', 16);
    ASSERT_EQ(GetModuleVersion(&dev, text), VIRELM_OK);
    EXPECT_STREQ(text, "M 3.2");
    EXPECT_EQ(text[15], '\0') << "the rest of the buffer is zero";
    ASSERT_EQ(GetLConvertorSerialNumber(&dev, text), VIRELM_OK);
    EXPECT_STREQ(text, "LC77");
    ASSERT_EQ(GetLConvertorVersion(&dev, text), VIRELM_OK);
    EXPECT_STREQ(text, "1.5");
    std::uint8_t type = 0;
    ASSERT_EQ(GetLConvertorType(&dev, &type), VIRELM_OK);
    EXPECT_EQ(type, 1);
    float t = 0;
    ASSERT_EQ(GetFPGATemperature(&dev, &t), VIRELM_OK);
    EXPECT_FLOAT_EQ(t, 61.25f);
    // The generation set above appears in the top byte of register 6.
    EXPECT_EQ(simtest::Read(dev, 6) >> 24, 3u);
}

TEST_F(Discovery, ConverterTypeZeroAndAnotherGeneration) {
    // Converter type 0 means no converter: the type reads back as 0, overwriting the 7, and a
    // converter serial query fails.
    Configure({{"VIRELM_LC_TYPE", "0"}, {"VIRELM_GENERATION", "2"}});
    std::uint8_t dev = 0;
    ASSERT_EQ(CreateDeviceInstance(&dev), VIRELM_OK);
    std::uint8_t type = 7;
    ASSERT_EQ(GetLConvertorType(&dev, &type), VIRELM_OK);
    EXPECT_EQ(type, 0);
    char text[16];
    EXPECT_NE(GetLConvertorSerialNumber(&dev, text), VIRELM_OK) << "no converter to ask";
    // Under these settings register 6 holds only the generation, with all lower 24 bits zero.
    EXPECT_EQ(simtest::Read(dev, 6), 2u << 24);
}

TEST_F(Discovery, MalformedValuesKeepTheirDefaults) {
    // Each value is rejected on its own: "one" is not a number, "300" is not accepted as a
    // generation, and "x" is no slot. Each field keeps its default, which leaves one device in
    // slot 3.
    Configure({{"VIRELM_LC_TYPE", "one"}, {"VIRELM_GENERATION", "300"}, {"VIRELM_DEVICE_SLOTS", "x"}});
    virelm::sim::SimConfig c = SimBoardControl::Config();
    virelm::sim::SimConfig d = virelm::sim::SimConfig::Defaults();
    EXPECT_EQ(c.lcType, d.lcType);
    EXPECT_EQ(c.generation, d.generation);
    ASSERT_EQ(c.devices.size(), 1u);
    EXPECT_EQ(c.devices[0].slot, 3);
}

} // namespace
