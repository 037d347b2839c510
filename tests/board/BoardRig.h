// Test rig of the board object: a private program folder with firmware stand-ins, recorders in
// place of the message and exit services, and the simulated board reset to one open device.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "Defines.h"
#include "ScratchDir.h"
#include "VirelHWClass.h"
#include "platform/ExePath.h"
#include "platform/ExitRecorder.h"
#include "platform/MessageRecorder.h"
#include "platform/Services.h"
#include "platform/virelm/SimBoardControl.h"

namespace board_test {

using virelm::sim::SimBoardControl;
using virelm::sim::SimConfig;

inline const std::string FileMissingTail =
    " не найден! Для корректной работы программы необходимо наличие данного файла!";

class BoardRig : public ::testing::Test {
  protected:
    void SetUp() override {
        Scratch.emplace("brd");
        Dir = Scratch->Path();
        platform::SetExePath(Dir.string());
        Root = platform::ExePath();
        WriteFile(LoadRamImagePath, "loader image");
        WriteFile(RamImagePath, "ram image");
        WriteFile(DemImagePath, "demodulator image");
        for (const char* name : {"ibsd_4.dat", "n20d_4.dat", "n25d_4.dat", "n30d_4.dat", "n40d_4.dat",
                                 "n50d_4.dat", "n60d_4.dat", "nf40d_4.dat", "nf60d_4.dat", "wded_4.dat"})
            WriteFile(std::string(FilterFolder) + name, "0.5 0.25\n");
        for (const char* name :
             {"OPM_2.DAT", "OPM_4.DAT", "OPM_4S.DAT", "OPM_8.DAT", "OQAM_16.DAT", "OQAM_8.DAT"})
            WriteWords(std::string(PackFolder) + name, {0x11111111u, 0x22222222u});
        OldMessages = platform::SetMessageService(&Messages);
        OldExit = platform::SetExitService(&Exits);
        SimBoardControl::Reset(Config());
        std::uint8_t dev = 0;
        ASSERT_EQ(CreateDeviceInstance(&dev), 0);
        BoardKind = 0;
        for (auto& bytes : ChanBufBytes)
            bytes = 0;
    }

    void TearDown() override {
        SimBoardControl::Reset(SimConfig::Defaults());
        platform::SetMessageService(OldMessages);
        platform::SetExitService(OldExit);
        platform::SetExePath("");
        Scratch.reset();
        Rru1CheckHook = nullptr;
    }

    // The simulated board's configuration; a test may override it before SetUp runs.
    virtual SimConfig Config() { return SimConfig::Defaults(); }

    void WriteFile(const std::string& Relative, const std::string& Content) {
        const std::filesystem::path path = Dir / Relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << Content;
    }
    void WriteWords(const std::string& Relative, const std::vector<std::uint32_t>& Words) {
        std::string bytes;
        for (std::uint32_t w : Words)
            for (int b = 0; b < 4; ++b)
                bytes += static_cast<char>((w >> (8 * b)) & 0xFF);
        WriteFile(Relative, bytes);
    }
    void RemoveFile(const std::string& Relative) { std::filesystem::remove(Dir / Relative); }

    // Names of the driver calls since the last ClearLogs, oldest first.
    static std::vector<std::string> CallNames() {
        std::vector<std::string> names;
        for (const auto& call : SimBoardControl::Calls())
            names.push_back(call.name);
        return names;
    }
    // Register writes since the last ClearLogs as (index, value).
    static std::vector<std::pair<std::uint32_t, std::uint32_t>> Writes() {
        std::vector<std::pair<std::uint32_t, std::uint32_t>> out;
        for (const auto& w : SimBoardControl::Writes())
            out.emplace_back(w.index, w.value);
        return out;
    }
    // Values written to one register since the last ClearLogs.
    static std::vector<std::uint32_t> WritesTo(std::uint32_t Index) {
        std::vector<std::uint32_t> out;
        for (const auto& w : SimBoardControl::Writes())
            if (w.index == Index)
                out.push_back(w.value);
        return out;
    }

    std::optional<testsupport::TScratchDir> Scratch;
    std::filesystem::path Dir;
    std::string Root; // ExePath() with its trailing '/'
    platform::MessageRecorder Messages;
    platform::ExitRecorder Exits;
    platform::MessageService* OldMessages = nullptr;
    platform::ExitService* OldExit = nullptr;
};

} // namespace board_test
