/*
 * Builds and removes a private program environment around each test. SetUp makes a temporary
 * program folder containing a link to the built Firmware folder and an empty Data folder, and
 * points the executable path at it. It then installs a Qt main-thread invoker and the recording
 * message and exit services, keeping the services they replace. TearDown destroys the windows,
 * resets the simulated board to defaults, puts the replaced services back and deletes the folder.
 * Start, Devices, UseSeparator and StopPolling shape that environment for single tests.
 */
#include "StartupFixture.h"

#include "AppWindows.h"
#include "ScratchDir.h"
#include "TestApp.h"
#include "fmMain.h"
#include "platform/ExePath.h"
#include "platform/Services.h"
#include "platform/qt/QtMainThreadInvoker.h"
#include "widgets/Timer.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include <unistd.h>

namespace fs = std::filesystem;
using virelm::sim::SimBoardControl;
using virelm::sim::SimConfig;

// The kind is ignored, and the text is stored before the probe runs, so a probe already finds this
// box's text at the end of Texts.
void TProbeMessages::show(platform::MessageKind, const std::string& text) {
    Texts.push_back(text);
    if (Probe)
        Probe(text);
}

void TStartup::SetUp() {
    TestApp();
    // Shared-memory exports of this process only: test programs run side by side (a test and its
    // ThreadSanitizer twin at the same time). A test that chose its own names keeps them.
    setenv("VIRELM_POND_PREFIX", ("/virelm_ui_" + std::to_string(::getpid()) + "_ch").c_str(), 0);
    // The process id and the test tag in the name keep folders of tests that run side by side
    // apart; mkdtemp fills in the trailing XXXXXX.
    std::string pattern = (fs::temp_directory_path() / ("virelmm-ui-" + testsupport::TestFileTag() + "-" +
                                                        std::to_string(::getpid()) + "-XXXXXX"))
                              .string();
    // mkdtemp rewrites the XXXXXX in place in the buffer, so pattern then holds the created
    // folder's name; a failure stops SetUp here, before any service is swapped.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    Folder = pattern;
    fs::create_directory_symlink(fs::path(VIRELM_BIN_DIR) / "Firmware", Folder / "Firmware");
    fs::create_directory(Folder / "Data");
    platform::SetExePath(Folder.string());
    Invoker = std::make_unique<platform::QtMainThreadInvoker>();
    // Each Set call returns the service it replaces; TearDown restores them in the reverse order.
    OldInvoker = platform::SetInvoker(Invoker.get());
    OldMessages = platform::SetMessageService(&Messages);
    OldExit = platform::SetExitService(&Exits);
}

void TStartup::TearDown() {
    DestroyWindows();
    SimBoardControl::Reset(SimConfig::Defaults());
    platform::SetExitService(OldExit);
    platform::SetMessageService(OldMessages);
    platform::SetInvoker(OldInvoker);
    // The invoker is destroyed only after the previous one is back in place, so the platform never
    // holds a pointer to a destroyed invoker.
    Invoker.reset();
    platform::SetExePath("");
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of TearDown.
    fs::remove_all(Folder, ec);
    if (Separator) {
        platform::SetDecimalSeparatorSource(OldSeparator);
        Separator.reset();
    }
}

void TStartup::UseSeparator(char32_t separator) {
    // Only the first call records the previous source: on a second call the returned source is the
    // fixture's own, and restoring that in TearDown would leave a dangling pointer.
    const bool first = !Separator;
    Separator.emplace(separator);
    platform::DecimalSeparatorSource* previous = platform::SetDecimalSeparatorSource(&*Separator);
    if (first)
        OldSeparator = previous;
}

void TStartup::StopPolling() {
    for (TTimer* timer : {fmMain->SyncTimer5, fmMain->SyncTimer6, fmMain->SyncTimer7})
        timer->SetEnabled(false);
}

std::string TStartup::ConfigIni() const {
    std::ifstream in(Folder / "Config.ini", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

SimConfig TStartup::Devices(const std::vector<std::string>& names) {
    SimConfig config = SimConfig::Defaults();
    config.devices.clear();
    // Slots are handed out in order from 3: names {A, B} give A slot 3 and B slot 4.
    std::uint8_t slot = 3;
    for (const std::string& name : names)
        config.devices.push_back({name, slot++, false});
    return config;
}

void TStartup::Start(std::uint8_t devNum, const SimConfig& config) {
    SimBoardControl::Reset(config);
    CreateWindows();
    // DevNum is set between window creation and the first show, which reads it to choose the
    // device.
    fmMain->DevNum = devNum;
    fmMain->show();
}

void TStartup::Close() {
    fmMain->close();
}
