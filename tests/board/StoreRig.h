// Settings-store test rig: a board object without a board, the window records the store binds,
// a temporary program folder, recorded message boxes and a chosen decimal separator.
// Header only, so that it stays out of the other board tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "ScratchDir.h"
#include "SettingsKeys.h"
#include "StorClass.h"
#include "StoreBinding.h"
#include "VirelHWClass.h"
#include "platform/ExePath.h"
#include "platform/FixedDecimalSeparator.h"
#include "platform/MessageRecorder.h"
#include "platform/Services.h"

// Everything one program instance holds that the store reads and writes.
struct TStoreObjects {
    TVirelHWClass Board{255};
    TMainSettings Main;
    TOptionsSettings Options;
    TPanoramaSettings Panorama;
    TDEC DEC;
    std::uint8_t DECChOrder = 0;
    std::uint8_t DECSpectrInv = 0;
    TMDECDscrmbl MDECDscrmbl;
    std::uint8_t DECDiff = 0;
    std::uint8_t DECInvertor = 0;
    TRS RS;
    TMRSDscrmbl MRSDscrmbl;
    std::uint8_t RSDiff = 0;
    std::uint8_t RSInvertor = 0;
    TDMX DMX;

    TStoreBinding Binding() {
        TStoreBinding b;
        b.Main = &Main;
        b.Options = &Options;
        b.Panorama = &Panorama;
        b.DEC = &DEC;
        b.DECChOrder = &DECChOrder;
        b.DECSpectrInv = &DECSpectrInv;
        b.MDECDscrmbl = &MDECDscrmbl;
        b.DECDiff = &DECDiff;
        b.DECInvertor = &DECInvertor;
        b.RS = &RS;
        b.MRSDscrmbl = &MRSDscrmbl;
        b.RSDiff = &RSDiff;
        b.RSInvertor = &RSInvertor;
        b.DMX = &DMX;
        return b;
    }

    TStoreTargets Targets() {
        TStoreTargets t;
        static_cast<TStoreBinding&>(t) = Binding();
        t.Board = &Board;
        return t;
    }
};

inline std::string ReadText(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteText(const std::filesystem::path& p, const std::string& text) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << text;
}

// Lines of a file split at CR LF; fails the test on a bare CR or LF.
inline std::vector<std::string> CrLfLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find("\r\n", start);
        if (end == std::string::npos) {
            ADD_FAILURE() << "last line without CR LF: " << text.substr(start);
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    for (const auto& l : lines)
        EXPECT_EQ(l.find_first_of("\r\n"), std::string::npos) << "stray line break in: " << l;
    return lines;
}

// Temporary program folder, recorded messages, '.' as the decimal separator unless a test
// chooses another.
class StoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Scratch.emplace("sto");
        Dir = Scratch->Path();
        platform::SetExePath(Dir.string());
        OldMessages = platform::SetMessageService(&Messages);
        UseSeparator('.');
    }

    void TearDown() override {
        platform::SetDecimalSeparatorSource(OldSeparator);
        platform::SetMessageService(OldMessages);
        platform::SetExePath("");
        Scratch.reset();
    }

    void UseSeparator(char32_t c) {
        auto next = std::make_unique<platform::FixedDecimalSeparator>(c);
        platform::DecimalSeparatorSource* old = platform::SetDecimalSeparatorSource(next.get());
        Separator = std::move(next);
        if (!SeparatorSet) {
            OldSeparator = old;
            SeparatorSet = true;
        }
    }

    std::string Exe() const { return platform::ExePath(); }
    std::string ConfigPath() const { return (Dir / "Config.ini").string(); }

    std::optional<testsupport::TScratchDir> Scratch;
    std::filesystem::path Dir;
    platform::MessageRecorder Messages;

  private:
    platform::MessageService* OldMessages = nullptr;
    platform::DecimalSeparatorSource* OldSeparator = nullptr;
    bool SeparatorSet = false;
    std::unique_ptr<platform::FixedDecimalSeparator> Separator;
};
