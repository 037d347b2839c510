// Firmware checks, call-order checks and injected faults: codes, error texts, no effect.
#include <cmath>
#include <cstdlib>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "SimTestBoard.h"

using namespace simtest;
using virelm::sim::FaultSpec;
using virelm::sim::SimBoardControl;
using virelm::sim::SimConfig;

namespace {

class Faults : public ::testing::Test {
  protected:
    // VIRELM_FAIL is unset before every Reset, so the faults set through the environment in
    // EnvironmentFaults cannot reach other tests.
    void SetUp() override {
        unsetenv("VIRELM_FAIL");
        SimBoardControl::Reset(SimConfig::Defaults());
        // Each test starts with device 0 open; a failure here stops the test.
        ASSERT_EQ(CreateDeviceInstance(&dev), VIRELM_OK);
    }
    void TearDown() override {
        unsetenv("VIRELM_FAIL");
        SimBoardControl::Reset(SimConfig::Defaults());
    }
    std::uint8_t dev = 0;
    ImageFolder images;
};

TEST_F(Faults, ImageFilesMustExistAndHoldData) {
    // A missing file, an empty file and a folder all give VIRELM_E_FILE, and for the missing file
    // the error text contains its path.
    EXPECT_EQ(FPGALoad(&dev, "DEM", images.missing().c_str()), VIRELM_E_FILE);
    EXPECT_NE(std::string(GetErrorMessage()).find(images.missing()), std::string::npos);
    EXPECT_EQ(FPGALoad(&dev, "DEM", images.empty().c_str()), VIRELM_E_FILE);
    EXPECT_EQ(FPGALoad(&dev, "DEM", images.dir().string().c_str()), VIRELM_E_FILE) << "a folder is no image";
    ASSERT_EQ(FPGALoad(&dev, "DEM", images.loader().c_str()), VIRELM_OK);
    // RAMLoad is refused after a good loader load only because of the missing file, and ramLoaded
    // stays false.
    EXPECT_EQ(RAMLoad(&dev, images.missing().c_str()), VIRELM_E_FILE);
    EXPECT_FALSE(SimBoardControl::Firmware(0).ramLoaded);
}

TEST_F(Faults, RamNeedsTheLoaderImage) {
    // RAMLoad needs the loader image currently in DEM: with no image loaded, and with the working
    // image, the call gives VIRELM_E_SEQUENCE.
    EXPECT_EQ(RAMLoad(&dev, images.ram().c_str()), VIRELM_E_SEQUENCE);
    ASSERT_EQ(FPGALoad(&dev, "DEM", images.dem().c_str()), VIRELM_OK);
    EXPECT_EQ(RAMLoad(&dev, images.ram().c_str()), VIRELM_E_SEQUENCE) << "the working image cannot load RAM";
    ASSERT_EQ(FPGALoad(&dev, "DEM", images.loader().c_str()), VIRELM_OK);
    EXPECT_EQ(RAMLoad(&dev, images.ram().c_str()), VIRELM_OK);
    auto fw = SimBoardControl::Firmware(0);
    EXPECT_TRUE(fw.loaderImage);
    EXPECT_TRUE(fw.ramLoaded);
    // Loading the loader image and RAM does not make DEM working.
    EXPECT_FALSE(fw.demWorking);
}

TEST_F(Faults, UnknownFpgaAndNullArguments) {
    // An unknown FPGA name, a null pointer and a NaN carrier multiplier are all refused as
    // VIRELM_E_ARGUMENT.
    EXPECT_EQ(FPGALoad(&dev, "XYZ", images.dem().c_str()), VIRELM_E_ARGUMENT);
    EXPECT_EQ(FPGALoad(&dev, nullptr, images.dem().c_str()), VIRELM_E_ARGUMENT);
    EXPECT_EQ(FPGALoad(&dev, "DEM", nullptr), VIRELM_E_ARGUMENT);
    EXPECT_EQ(SetCarrierMulti(&dev, nullptr), VIRELM_E_ARGUMENT);
    double nan = std::nan("");
    EXPECT_EQ(SetCarrierMulti(&dev, &nan), VIRELM_E_ARGUMENT);
    EXPECT_EQ(GetModuleSerialNumber(&dev, nullptr), VIRELM_E_ARGUMENT);
    EXPECT_EQ(MasterGetBuffers(&dev, nullptr), VIRELM_E_ARGUMENT);
    EXPECT_EQ(MasterStart(&dev, nullptr), VIRELM_E_ARGUMENT);
    EXPECT_EQ(GetFullDeviceName(nullptr), std::string());
}

TEST_F(Faults, InjectedFaultGivesItsCodeAndText) {
    // The braced fields run as call, code, text, skip, times and argument. Skip 0 fails from the
    // first call, times -1 keeps failing, and the empty argument matches any argument.
    SimBoardControl::InjectFault({"ADCLoadMulti", 77, "АЦП не отвечает", 0, -1, ""});
    EXPECT_EQ(ADCLoadMulti(&dev), 77);
    EXPECT_STREQ(GetErrorMessage(), "АЦП не отвечает");
    EXPECT_EQ(ADCLoadMulti(&dev), 77) << "every call until cleared";
    // An injected failure also stops the call's effect, so the ADC stays unloaded until a call
    // succeeds.
    EXPECT_FALSE(SimBoardControl::Firmware(0).adcLoaded);
    SimBoardControl::ClearFaults();
    EXPECT_EQ(ADCLoadMulti(&dev), VIRELM_OK);
    EXPECT_TRUE(SimBoardControl::Firmware(0).adcLoaded);
}

TEST_F(Faults, SkipsTimesAndArgumentFilter) {
    // With no code or text set, the fault uses VIRELM_E_DEVICE and a default text that names the
    // call.
    FaultSpec f;
    f.call = "FPGALoad";
    f.argument = "DEC";
    f.skip = 1;
    f.times = 1;
    SimBoardControl::InjectFault(f);
    // Calls for another FPGA do not match the argument filter and do not use up the one skip.
    EXPECT_EQ(FPGALoad(&dev, "DEM", images.dem().c_str()), VIRELM_OK) << "other FPGA";
    EXPECT_EQ(FPGALoad(&dev, "DEC", images.dec().c_str()), VIRELM_OK) << "skipped";
    EXPECT_EQ(FPGALoad(&dev, "DEC", images.dec().c_str()), VIRELM_E_DEVICE) << "default code";
    EXPECT_NE(std::string(GetErrorMessage()).find("FPGALoad"), std::string::npos)
        << "default text names the call";
    EXPECT_EQ(FPGALoad(&dev, "DEC", images.dec().c_str()), VIRELM_OK) << "spent";
}

TEST_F(Faults, FailedRegisterWriteChangesNothing) {
    SimBoardControl::InjectFault({"_devoutp", 3, "нет связи", 0, 1, ""});
    // The register address is a byte offset, register index times 4, so 0x110 * 4 addresses
    // register 0x110.
    TRegPair pair{0x110 * 4, 0x12345678};
    EXPECT_EQ(_devoutp(&dev, &pair), 3);
    EXPECT_EQ(SimBoardControl::WrittenRegister(0, 0x110), 0u);
    EXPECT_TRUE(SimBoardControl::Writes().empty());
    // A failed write still shows in the call log with its result, though nothing reaches the
    // register or the write list.
    auto calls = SimBoardControl::Calls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back().name, "_devoutp");
    EXPECT_EQ(calls.back().result, 3);
}

TEST_F(Faults, FailedReadLeavesTheValue) {
    SimBoardControl::InjectFault({"_devinp", 5, "", 0, -1, ""});
    TRegPair pair{6 * 4, 0xABCD};
    // A failed read returns the injected code and leaves pair.Value as the caller set it.
    EXPECT_EQ(_devinp(&dev, &pair), 5);
    EXPECT_EQ(pair.Value, 0xABCDu);
}

TEST_F(Faults, EnvironmentFaults) {
    // Entries are split at ';'. The form call:code:text gives that code and text, and
    // call/argument fails only that argument with the default code. The Reset reads the variable,
    // and the device is then opened again.
    setenv("VIRELM_FAIL", "MasterStart:12:DMA не запускается;FPGALoad/RS", 1);
    SimBoardControl::Reset();
    ASSERT_EQ(CreateDeviceInstance(&dev), VIRELM_OK);
    std::uint32_t mode = VIRELM_MASTER_MODE;
    EXPECT_EQ(MasterStart(&dev, &mode), 12);
    EXPECT_STREQ(GetErrorMessage(), "DMA не запускается");
    EXPECT_EQ(FPGALoad(&dev, "RS", images.rs().c_str()), VIRELM_E_DEVICE);
    EXPECT_EQ(FPGALoad(&dev, "DEC", images.dec().c_str()), VIRELM_OK);
}

TEST_F(Faults, ErrorTextBelongsToTheThread) {
    // The error text is kept per thread: a failure in another thread does not change what this
    // thread reads, while SimBoardControl::LastError reports the most recent text from any thread.
    EXPECT_EQ(FPGALoad(&dev, "DEM", images.missing().c_str()), VIRELM_E_FILE);
    const std::string mine = GetErrorMessage();
    std::string theirs;
    std::thread other([&] {
        std::uint8_t none = 200;
        EXPECT_EQ(ADCLoadMulti(&none), VIRELM_E_NO_DEVICE);
        theirs = GetErrorMessage();
    });
    other.join();
    EXPECT_NE(theirs, mine);
    EXPECT_EQ(GetErrorMessage(), mine);
    EXPECT_EQ(SimBoardControl::LastError(), theirs);
}

} // namespace
