// A started program inside the test process: a private program folder, the simulated board,
// recording services, the fourteen windows and the main window's first show.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ExitRecorder.h"
#include "platform/FixedDecimalSeparator.h"
#include "platform/MainThreadInvoker.h"
#include "platform/MessageService.h"
#include "platform/qt/QtMainThreadInvoker.h"
#include "platform/virelm/SimBoardControl.h"

// MessageService that records the boxes and runs a probe at each one (to look at the program's
// state at the moment the box appears).
class TProbeMessages : public platform::MessageService {
  public:
    void show(platform::MessageKind kind, const std::string& text) override;
    std::vector<std::string> Texts;
    std::function<void(const std::string&)> Probe;
};

class TStartup : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Simulated devices by full name (slots 3, 4, ... in order); none: no device.
    static virelm::sim::SimConfig Devices(const std::vector<std::string>& names);
    // Creates the windows and shows the main window with the device number.
    void Start(std::uint8_t devNum,
               const virelm::sim::SimConfig& config = virelm::sim::SimConfig::Defaults());
    // Closes the main window through its normal close.
    void Close();
    // The locale's decimal separator as the program will read it (before Start), until TearDown.
    void UseSeparator(char32_t separator);
    // Stops the main window's polling timers, so that read-backs stay as a test sets them and a
    // handler runs exactly when the test calls it.
    static void StopPolling();
    // The text of "Config.ini" in the program folder; empty when there is none.
    std::string ConfigIni() const;

    std::filesystem::path Folder;
    TProbeMessages Messages;
    platform::ExitRecorder Exits;

  private:
    std::optional<platform::FixedDecimalSeparator> Separator;
    platform::DecimalSeparatorSource* OldSeparator = nullptr;
    std::unique_ptr<platform::QtMainThreadInvoker> Invoker;
    platform::MessageService* OldMessages = nullptr;
    platform::ExitService* OldExit = nullptr;
    platform::MainThreadInvoker* OldInvoker = nullptr;
};
