// The main window's first show (discovery, bring-up, readers, timers, caption) and its close.
#include "AppWindows.h"
#include "MainGlobals.h"
#include "StartupFixture.h"
#include "board/RWThread_DMD.h"
#include "board/RWThread_IQ.h"
#include "board/StorClass.h"
#include "board/VirelHWClass.h"
#include "fmMain.h"
#include "fmOptions.h"
#include "frmDevParam.h"
#include "platform/NamedEventRegistry.h"
#include "widgets/Timer.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <fstream>

namespace fs = std::filesystem;
using virelm::sim::FaultSpec;
using virelm::sim::SimBoardControl;
using virelm::sim::SimConfig;

namespace {

// MatchA and MatchC contain both "bbbb" and "0016" in different positions; Other contains neither,
// so the Discovery cases count only the first and third as matches.
const std::string MatchA = "VIREL-M bbbb:0016 A";
const std::string Other = "VIREL-M cccc:0017 B";
const std::string MatchC = "PCI 0016 bbbb C";

// True only when the IQ reader and every channel reader object exist; it says nothing about
// whether they are still running.
bool AllReadersExist() {
    if (!fmMain->IQRWThreadObj)
        return false;
    for (const auto& reader : fmMain->DMDRWThreadObj)
        if (!reader)
            return false;
    return true;
}

// Missing readers count as finished, so this also holds once the close has destroyed them.
bool AllReadersFinished() {
    if (fmMain->IQRWThreadObj && !fmMain->IQRWThreadObj->Finished())
        return false;
    for (const auto& reader : fmMain->DMDRWThreadObj)
        if (reader && !reader->Finished())
            return false;
    return true;
}

size_t Count(const std::string& call) {
    return SimBoardControl::CallCount(call);
}

TEST_F(TStartup, BoardModeBringsUpStartsReadersAndSetsCaption) {
    // Under the default simulation, device 0 sits at slot 3, which the caption and the SlotNum
    // check expect.
    Start(0);
    ASSERT_FALSE(Exits.exitCode()) << testing::PrintToString(Messages.Texts);
    EXPECT_TRUE(Messages.Texts.empty()) << testing::PrintToString(Messages.Texts);
    EXPECT_EQ(fmMain->windowTitle(), QString::fromUtf8("ВИРЕЛ-М(М)  Dev.№ 0 / Slot № 3  v3.02"));
    ASSERT_NE(BoardObj, nullptr);
    EXPECT_EQ(BoardObj->DeviceNum, 0);
    EXPECT_EQ(BoardObj->SlotNum, 3);
    EXPECT_NE(fmMain->StorObject, nullptr);
    EXPECT_NE(BitClassObj, nullptr);
    EXPECT_TRUE(SimBoardControl::IsOpen(0));
    // The bring-up's start, and the decoder chain's load restarts DMA when the option says so.
    EXPECT_EQ(Count("MasterStart"), BoardObj->LoadDecOnStart ? 2u : 1u);
    EXPECT_TRUE(AllReadersExist());
    EXPECT_TRUE(fmMain->SyncTimer5->Enabled());
    EXPECT_TRUE(fmMain->SyncTimer6->Enabled());
    EXPECT_TRUE(fmMain->SyncTimer7->Enabled());
    // Timers 1 and 8 must stay off after a start, unlike the three polling timers above.
    EXPECT_FALSE(fmMain->SyncTimer1->Enabled());
    EXPECT_FALSE(fmMain->SyncTimer8->Enabled());
    EXPECT_FALSE(fmMain->bMRecStop->isEnabled());
    EXPECT_FALSE(fmMain->RecStarted);
    EXPECT_EQ(fmMain->DevNum, 0);

    // A second show starts nothing again.
    fmMain->hide();
    fmMain->show();
    // A single CreateDeviceInstance call proves that the second show repeated neither discovery
    // nor bring-up.
    EXPECT_EQ(SimBoardControl::CallCount("CreateDeviceInstance"), 1u);
}

TEST_F(TStartup, FirstShowShowsFirstPage) {
    // 255 selects the no-board mode. In both modes the first show must switch to page 0, even when
    // another page was current before it.
    for (std::uint8_t dev : {std::uint8_t{0}, std::uint8_t{255}}) {
        SimBoardControl::Reset(SimConfig::Defaults());
        CreateWindows();
        fmMain->MainPageControl->setCurrentIndex(2);
        fmMain->DevNum = dev;
        fmMain->show();
        EXPECT_EQ(fmMain->MainPageControl->currentIndex(), 0) << int(dev);
        DestroyWindows();
    }
}

TEST_F(TStartup, CloseStopsReadersSavesSettingsReleasesDevice) {
    Start(0);
    ASSERT_TRUE(AllReadersExist());
    Close();
    // A normal close quits with 0 and never sets the exit code, which these tests expect only from
    // failed starts.
    EXPECT_EQ(Exits.quitCode(), 0);
    EXPECT_FALSE(Exits.exitCode());
    EXPECT_FALSE(fmMain->IQRWThreadObj);
    for (const auto& reader : fmMain->DMDRWThreadObj)
        EXPECT_FALSE(reader);
    EXPECT_EQ(fmMain->StorObject, nullptr);
    EXPECT_EQ(BoardObj, nullptr);
    EXPECT_EQ(BitClassObj, nullptr);
    EXPECT_TRUE(fs::is_regular_file(Folder / "Config.ini"));
    EXPECT_FALSE(SimBoardControl::IsOpen(0));
    // At least one stop is required, because the close may stop DMA more than once.
    EXPECT_GE(Count("MasterStop"), 1u);
    EXPECT_EQ(Count("ReleaseDeviceInstance"), 1u);
    // Every timer owned by the main window must be stopped, not just the polling ones.
    for (QTimer* timer : fmMain->findChildren<QTimer*>())
        EXPECT_FALSE(timer->isActive()) << timer->objectName().toStdString();
}

struct DiscoveryCase {
    const char* name;
    std::vector<std::string> devices;
    std::vector<unsigned> failsToOpen;
    // Index among the matching devices, not the driver index: with {MatchA, Other, MatchC}, wanted
    // 1 refers to the second match, driver index 2.
    std::uint8_t wanted;
    int opened; // driver index, -1: none
};

// Makes gtest print a failing case by its name instead of its raw bytes.
void PrintTo(const DiscoveryCase& c, std::ostream* os) {
    *os << c.name;
}

class Discovery : public TStartup, public ::testing::WithParamInterface<DiscoveryCase> {};

TEST_P(Discovery, OpensWantedMatchingDevice) {
    const DiscoveryCase& c = GetParam();
    SimConfig config = Devices(c.devices);
    // Marks driver indices whose open fails, so discovery has to move on past them.
    for (unsigned i : c.failsToOpen)
        config.devices[i].failsToOpen = true;
    Start(c.wanted, config);
    // When no device opens, the start ends silently with exit code 1. The no-devices case, by
    // contrast, shows a box.
    if (c.opened < 0) {
        EXPECT_EQ(Exits.exitCode(), 1);
        EXPECT_TRUE(Messages.Texts.empty()); // silently
        EXPECT_EQ(BoardObj, nullptr);
        EXPECT_FALSE(fmMain->IQRWThreadObj);
        // After a failed discovery, no device from the list may remain open.
        for (unsigned i = 0; i < c.devices.size(); ++i)
            EXPECT_FALSE(SimBoardControl::IsOpen(static_cast<std::uint8_t>(i)));
        return;
    }
    EXPECT_FALSE(Exits.exitCode());
    EXPECT_EQ(fmMain->DevNum, c.opened);
    ASSERT_NE(BoardObj, nullptr);
    EXPECT_EQ(BoardObj->DeviceNum, c.opened);
    EXPECT_TRUE(SimBoardControl::IsOpen(static_cast<std::uint8_t>(c.opened)));
    // The slot is 3 plus the driver index because Devices assigns slots from 3; for example,
    // opened 2 gives "Slot № 5".
    const QString caption =
        QString::fromUtf8("ВИРЕЛ-М(М)  Dev.№ %1 / Slot № %2  v3.02").arg(c.opened).arg(3 + c.opened);
    EXPECT_EQ(fmMain->windowTitle(), caption);
}

// Matches are indices 0 and 2. When index 0 fails to open, wanted 0 moves on to index 2. Wanted 2
// has no third match, and when index 2 fails, wanted 1 has nothing left. A name matches only with
// both "bbbb" and "0016" anywhere in it, in lower case.
INSTANTIATE_TEST_SUITE_P(
    Cases, Discovery,
    ::testing::Values(DiscoveryCase{"first_match", {MatchA, Other, MatchC}, {}, 0, 0},
                      DiscoveryCase{"second_match_index_2", {MatchA, Other, MatchC}, {}, 1, 2},
                      DiscoveryCase{"open_fails_next_takes_place", {MatchA, Other, MatchC}, {0}, 0, 2},
                      DiscoveryCase{"no_third_match", {MatchA, Other, MatchC}, {}, 2, -1},
                      DiscoveryCase{"last_match_fails", {MatchA, Other, MatchC}, {2}, 1, -1},
                      DiscoveryCase{"only_other_devices", {Other, "bbbb only", "0016 only"}, {}, 0, -1},
                      DiscoveryCase{"match_anywhere_in_name", {"xx0016yybbbbzz"}, {}, 0, 0},
                      DiscoveryCase{"case_sensitive", {"BBBB:0016"}, {}, 0, -1}),
    [](const ::testing::TestParamInfo<DiscoveryCase>& info) { return std::string(info.param.name); });

TEST_F(TStartup, NoDevicesMessageAndExitCodeOne) {
    // With an empty device list, the program shows one message and exits with 1 before any
    // settings file exists.
    Start(0, Devices({}));
    EXPECT_EQ(Messages.Texts, std::vector<std::string>{"Устройств ВИРЕЛ не найдено."});
    EXPECT_EQ(Exits.exitCode(), 1);
    EXPECT_EQ(BoardObj, nullptr);
    EXPECT_EQ(fmMain->StorObject, nullptr);
    EXPECT_FALSE(fs::exists(Folder / "Config.ini"));
}

TEST_F(TStartup, NoBoardModeReadsSettingsOnlyAndWritesThemBack) {
    Start(255);
    EXPECT_FALSE(Exits.exitCode());
    EXPECT_EQ(fmMain->windowTitle(), QString::fromUtf8("ВИРЕЛ-М V2.2"));
    ASSERT_NE(BoardObj, nullptr);
    EXPECT_EQ(BoardObj->DeviceNum, 255);
    EXPECT_NE(fmMain->StorObject, nullptr);
    // No bit object is made without a board; the options window creates it later.
    EXPECT_EQ(BitClassObj, nullptr);
    // Not even a device count is asked of the driver in this mode.
    EXPECT_EQ(Count("CreateDeviceInstance"), 0u);
    EXPECT_EQ(Count("DeviceSupportedCount"), 0u);
    EXPECT_TRUE(AllReadersExist());
    for (QTimer* timer : fmMain->findChildren<QTimer*>())
        EXPECT_FALSE(timer->isActive()) << timer->objectName().toStdString();
    // Without a board every reader ended at once (no stream event); the close still completes.
    Close();
    EXPECT_EQ(Exits.quitCode(), 0);
    EXPECT_TRUE(fs::is_regular_file(Folder / "Config.ini"));
    EXPECT_EQ(BoardObj, nullptr);
}

TEST_F(TStartup, NoBoardModeKeepsStoredSettings) {
    {
        // Written before Start so that the no-board start reads these values and the close must
        // write them back.
        std::ofstream ini(Folder / "Config.ini");
        ini << "[Demodulator]\r\nCentralFreq=1230000\r\nRecFName=rec*.pcm\r\n";
    }
    Start(255);
    ASSERT_NE(BoardObj, nullptr);
    EXPECT_EQ(BoardObj->CentralFreq, 1230000.0);
    EXPECT_EQ(fmMain->RecFName, "rec*.pcm");
    // Changed after the start, so the close has to save the new name while keeping the unchanged
    // frequency.
    fmMain->RecFName = "x*.bin";
    Close();
    std::ifstream ini(Folder / "Config.ini");
    const std::string text((std::istreambuf_iterator<char>(ini)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("RecFName=x*.bin"), std::string::npos);
    EXPECT_NE(text.find("CentralFreq=1230000"), std::string::npos);
}

// The settings cannot be written ("Config.ini" is a folder): the error is shown once, at a moment
// when every reader has ended and the device is still open; the close then releases the device.
TEST_F(TStartup, SaveFailureReportedOnceAfterReadersEndedBeforeRelease) {
    Start(0);
    ASSERT_TRUE(AllReadersExist());
    // Created after Start has read the settings, so the failure hits only the write at close.
    fs::create_directory(Folder / "Config.ini");
    bool readersEnded = false, deviceOpen = false;
    // The start value 99 shows whether the probe ran at all, since the probe overwrites it with
    // the real count.
    size_t releases = 99;
    Messages.Probe = [&](const std::string&) {
        // Beyond every reader having finished, the IQ reader object itself must already be gone
        // when the box appears.
        readersEnded = AllReadersFinished() && !fmMain->IQRWThreadObj;
        deviceOpen = SimBoardControl::IsOpen(0);
        releases = Count("ReleaseDeviceInstance");
    };
    Close();
    ASSERT_EQ(Messages.Texts.size(), 1u) << testing::PrintToString(Messages.Texts);
    EXPECT_NE(Messages.Texts[0].find("Config.ini"), std::string::npos);
    EXPECT_TRUE(readersEnded);
    EXPECT_TRUE(deviceOpen);
    EXPECT_EQ(releases, 0u);
    EXPECT_FALSE(SimBoardControl::IsOpen(0));
    EXPECT_EQ(Count("ReleaseDeviceInstance"), 1u);
    EXPECT_EQ(BoardObj, nullptr);
    EXPECT_EQ(Exits.quitCode(), 0);
}

// A channel recording runs at the close: its reader has ended and its file is closed and whole
// before the settings are written.
TEST_F(TStartup, CloseDuringRecordingEndsReaderBeforeSettings) {
    SimConfig config = SimConfig::Defaults();
    config.speed = 0; // blocks as fast as the readers take them
    Start(0, config);
    ASSERT_NE(BoardObj, nullptr);
    TRWThread_DMD& reader = *fmMain->DMDRWThreadObj[0];
    const fs::path file = Folder / "Data" / "rec_CH1.pcm";
    // Channel 0 is enabled and applied to the board before its reader is given a file and told to
    // record.
    BoardObj->RecFormat[0] = 3;
    BoardObj->DMDChannel[0].Enable = 1;
    BoardObj->SetDMDChannel(0);
    reader.FileName = file.string();
    reader.KillFirstBlock = true;
    reader.Go = true;
    fmMain->RecStarted = true;
    // Waits up to 200 × 10 ms, about two seconds, for the first data to reach the file.
    for (int i = 0; i < 200 && !(fs::exists(file) && fs::file_size(file) > 0); ++i)
        QTest::qWait(10);
    ASSERT_TRUE(fs::exists(file) && fs::file_size(file) > 0);

    fs::create_directory(Folder / "Config.ini");
    std::uintmax_t sizeAtSave = 0;
    bool readersEnded = false;
    // The box appears during the failed settings write, so its moment marks the write; the probe
    // notes the file size there.
    Messages.Probe = [&](const std::string&) {
        readersEnded = AllReadersFinished();
        sizeAtSave = fs::file_size(file);
    };
    Close();
    EXPECT_TRUE(readersEnded);
    EXPECT_GT(sizeAtSave, 0u);
    EXPECT_EQ(fs::file_size(file), sizeAtSave);  // nothing written after the readers ended
    EXPECT_EQ(fs::file_size(file) % 131072, 0u); // whole blocks only
    EXPECT_FALSE(SimBoardControl::IsOpen(0));
}

// A reader whose stream event cannot be opened ends at once; the close neither waits for it nor
// asks it to stop again.
TEST_F(TStartup, ReaderEndedAtStartDoesNotHoldShutdown) {
    // The windows are created by hand instead of through Start, so the hook can be set between
    // creation and the first show.
    SimBoardControl::Reset(SimConfig::Defaults());
    CreateWindows();
    // Named event of device 0, channel 5.
    const std::string eventName = SimBoardControl::EventName(0, 5);
    ASSERT_FALSE(eventName.empty());
    // The bring-up calls the "РРУ1" hook after the device (and its events) exist and before the
    // readers start: take the event of channel 5 away there.
    auto original = Rru1CheckHook;
    // The wrapper still calls the original hook, so the rest of the bring-up runs unchanged.
    Rru1CheckHook = [&](bool checked) {
        platform::NamedEventRegistry::instance().close(eventName);
        original(checked);
    };
    fmMain->DevNum = 0;
    fmMain->show();
    // Restored right after the show, so the close and later tests use the original hook.
    Rru1CheckHook = original;
    ASSERT_TRUE(AllReadersExist());
    // Only channel 5's reader ended at start; channel 4 still runs, showing that closing one event
    // affected just one reader.
    EXPECT_TRUE(fmMain->DMDRWThreadObj[5]->IsTerminated);
    EXPECT_FALSE(fmMain->DMDRWThreadObj[4]->IsTerminated);
    Close();
    EXPECT_EQ(Exits.quitCode(), 0);
    // The close still destroys the reader that had already ended.
    EXPECT_FALSE(fmMain->DMDRWThreadObj[5]);
    EXPECT_TRUE(fs::is_regular_file(Folder / "Config.ini"));
    EXPECT_FALSE(SimBoardControl::IsOpen(0));
}

struct FatalCase {
    const char* name;
    std::string missingFile; // below the program folder's Firmware
    // Driver call given an injected fault; an empty string means none.
    std::string failingCall;
    // Whether the start must end with exit code 1; otherwise it must go on to create the readers.
    bool fatal;
};

void PrintTo(const FatalCase& c, std::ostream* os) {
    *os << c.name;
}

class FatalBringUp : public TStartup, public ::testing::WithParamInterface<FatalCase> {};

// A fatal bring-up failure ends the start before any reader runs, with DMA stopped, the device
// released and exit code 1.
TEST_P(FatalBringUp, EndsStartBeforeReaders) {
    const FatalCase& c = GetParam();
    // The linked firmware folder is shared with other tests, so a private copy is made before any
    // file is removed.
    if (!c.missingFile.empty()) {
        // A copy of the firmware folder without the one file.
        fs::remove(Folder / "Firmware");
        fs::copy(fs::path(VIRELM_BIN_DIR) / "Firmware", Folder / "Firmware", fs::copy_options::recursive);
        ASSERT_TRUE(fs::remove(Folder / "Firmware" / c.missingFile));
    }
    SimBoardControl::Reset(SimConfig::Defaults());
    if (!c.failingCall.empty()) {
        FaultSpec fault;
        fault.call = c.failingCall;
        fault.text = "Сбой загрузки";
        SimBoardControl::InjectFault(fault);
    }
    CreateWindows();
    fmMain->DevNum = 0;
    fmMain->show();
    // A missing RAM image is not fatal: the start proceeds and the readers are created.
    if (!c.fatal) {
        EXPECT_FALSE(Exits.exitCode());
        EXPECT_TRUE(AllReadersExist());
        return;
    }
    EXPECT_EQ(Exits.exitCode(), 1) << testing::PrintToString(Messages.Texts);
    EXPECT_FALSE(Messages.Texts.empty());
    EXPECT_FALSE(fmMain->IQRWThreadObj);
    EXPECT_FALSE(fmMain->DMDRWThreadObj[0]);
    EXPECT_FALSE(SimBoardControl::IsOpen(0));
    // No MasterStart means DMA was never started before the failure ended the start.
    EXPECT_EQ(Count("MasterStart"), 0u);
    EXPECT_FALSE(fmMain->SyncTimer7->Enabled());
    // A failed start writes no settings file.
    EXPECT_FALSE(fs::exists(Folder / "Config.ini"));
}

INSTANTIATE_TEST_SUITE_P(Cases, FatalBringUp,
                         ::testing::Values(FatalCase{"missing_load_image", "FPGA/M/LOAD_RAM.BIT", "", true},
                                           FatalCase{"missing_demod_image", "FPGA/M/DEM_M.BIT", "", true},
                                           FatalCase{"missing_ram_image_goes_on", "RAM/RAM.BIN", "", false},
                                           FatalCase{"fpga_load_fails", "", "FPGALoad", true},
                                           FatalCase{"ram_load_fails", "", "RAMLoad", true}),
                         [](const ::testing::TestParamInfo<FatalCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace

namespace {

// Text of the named edit box in the options window's device-parameter frame.
QString FrameBox(const char* name) {
    return fmOptions->frmDevParam1->findChild<QLineEdit*>(name)->text();
}

// Each show of the options window refreshes the identity from the board and shows it in Russian.
TEST_F(TStartup, OptionsWindowShowsBoardIdentity) {
    Start(0);
    ASSERT_NE(BoardObj, nullptr);
    fmOptions->show();
    EXPECT_EQ(fmOptions->frmDevParam1->findChild<QLabel*>("lblDevNum")->text(),
              QString::fromUtf8("Номер устройства в системе"));
    const SimConfig sim = SimConfig::Defaults();
    // Each box is compared with the simulation defaults, the same configuration Start used.
    EXPECT_EQ(FrameBox("edDevNum"), "0");
    EXPECT_EQ(FrameBox("edDevSerial"), QString::fromStdString(sim.serial));
    EXPECT_EQ(FrameBox("edModuleVersion"), QString::fromStdString(sim.moduleVersion));
    EXPECT_EQ(FrameBox("edDecoderVersion"), "M");
    EXPECT_EQ(FrameBox("edLCType"), QString::number(sim.lcType));
    EXPECT_EQ(FrameBox("edLCSerial"), QString::fromStdString(sim.lcSerial));
    EXPECT_EQ(FrameBox("edLCVer"), QString::fromStdString(sim.lcVersion));
    EXPECT_EQ(FrameBox("edInterfaceVersion"), QString::number(sim.generation));
    fmOptions->close();
}

TEST_F(TStartup, OptionsWindowWithoutBoardShowsDashesAndCreatesBitObject) {
    Start(255);
    ASSERT_EQ(BitClassObj, nullptr);
    fmOptions->show();
    // Showing the options window creates the bit object that the no-board start left out.
    EXPECT_NE(BitClassObj, nullptr);
    EXPECT_EQ(FrameBox("edDevNum"), "255");
    for (const char* name :
         {"edDevSerial", "edModuleVersion", "edLCType", "edDecoderVersion", "edLCSerial", "edLCVer"})
        EXPECT_EQ(FrameBox(name), "-") << name;
    fmOptions->close();
    Close();
    // The close destroys the bit object that the options window created.
    EXPECT_EQ(BitClassObj, nullptr);
}

} // namespace
