// The main window's configuration files: open and save of a whole configuration and of the
// decoder chain's part, and the board brought to what an opened file holds.
#include "fmMain.h"

#include "MainGlobals.h"
#include "board/Defines.h"
#include "board/RWThread_DMD.h"
#include "board/RWThread_IQ.h"
#include "board/StorClass.h"
#include "board/VirelHWClass.h"
#include "fmOptions.h"
#include "fmPUInfo.h"
#include "fmPanorama.h"
#include "fmSpectr.h"
#include "platform/ExePath.h"
#include "platform/FileExists.h"
#include "platform/IniFile.h"
#include "platform/Services.h"
#include "widgets/SlotGuard.h"
#include "widgets/SpinButton.h"

#include <QCheckBox>
#include <QSignalBlocker>

#include <filesystem>
#include <system_error>

namespace {

namespace fs = std::filesystem;

const char* const ConfigFolder = "Userconfig";
const char* const OpenFilter = "Configuration|*.cfg";
const char* const SaveFilter = "Cofiguration|*.cfg";
const char* const ConfigSuffix = "cfg";
// The section every configuration file has; a decoder configuration file has the chain's.
const char* const DemodSection = "Demodulator";
const char* const DecoderSection = "Decoder";
const char* const WholeConfig = "конфигурации";
const char* const DecoderConfig = "конфигурации декодера";

std::string FileNamePart(const std::string& Path) {
    return fs::path(Path).filename().string();
}

// False, after the message, when the file lacks the section its kind always has (a file of
// another kind would otherwise load as all defaults).
bool HasSection(const std::string& Path, const char* Section, const std::string& What) {
    if (platform::IniFile(Path).sectionExists(Section))
        return true;
    platform::Messages().error("Файл \"" + FileNamePart(Path) + "\" не является файлом " + What + "!");
    return false;
}

// The FEC-code search window is open or its analysis still runs.
bool FecSearchOpen() {
    return fmPUInfo != nullptr && (fmPUInfo->SearchChannel() || fmPUInfo->Visible());
}

} // namespace

bool TfmMain::ConfigLoadAllowed(const std::string& What) {
    std::string reason;
    if (FRecLocked || RecStarted)
        reason = " во время записи невозможна! Остановите запись.";
    else if (FecSearchOpen())
        reason = " во время поиска ПУ кодов невозможна! Закройте окно поиска.";
    else if (DisplayShown())
        reason = " при открытом окне просмотра невозможна! Закройте окно просмотра.";
    if (reason.empty())
        return true;
    platform::Messages().error("Загрузка " + What + reason);
    return false;
}

std::optional<std::string> TfmMain::ChooseConfigFile(bool Save) {
    std::string& last = Save ? FSaveConfName : FOpenConfName;
    platform::FileDialogOptions options;
    options.startFolder = platform::ExePath() + ConfigFolder;
    options.fileName = last;
    options.filter = Save ? SaveFilter : OpenFilter;
    options.defaultSuffix = ConfigSuffix;
    const std::optional<std::string> chosen =
        Save ? platform::Dialogs().saveFile(options) : platform::Dialogs().openFile(options);
    // The dialog's message loop may have seen the program end (store and board object freed).
    if (BoardObj == nullptr || StorObject == nullptr || !chosen || chosen->empty())
        return std::nullopt;
    last = FileNamePart(*chosen);
    return *chosen;
}

std::optional<std::string> TfmMain::ConfigFileToLoad(const std::string& What, const char* Section) {
    if (!ConfigLoadAllowed(What))
        return std::nullopt;
    std::optional<std::string> file = ChooseConfigFile(false);
    // A file gone since the dialog is ignored without a message.
    if (!file || !platform::FileExists(*file))
        return std::nullopt;
    if (!ConfigLoadAllowed(What) || !HasSection(*file, Section, What))
        return std::nullopt;
    return file;
}

void TfmMain::mOpenConfClick() {
    if (BoardObj == nullptr || StorObject == nullptr)
        return;
    if (const std::optional<std::string> file = ConfigFileToLoad(WholeConfig, DemodSection)) {
        StorObject->LoadConfig(*file);
        // An open options window would otherwise write its old paths back when it closes.
        if (fmOptions != nullptr && fmOptions->isVisible())
            fmOptions->ShowSettings();
        SendLoadedConfig();
    }
}

void TfmMain::SendLoadedConfig() {
    TVirelHWClass& board = *BoardObj;
    // The saved manual levels are the live ones from now on (they are saved from there).
    board.HARU1 = board.ARUParam.HARU1;
    board.SARU1 = board.ARUParam.SARU1;
    for (int ch = 0; ch < ChannelCount; ++ch) {
        board.MCRRU2[ch] = board.SARU2.Manual[ch];
        board.ARU2ye[ch] = board.SARU2.HARU2[ch];
    }
    // "РРУ1" shows the loaded mode; the control itself is sent below, once.
    {
        const QSignalBlocker blocker(chbRru1);
        chbRru1->setChecked(board.MCRRU1 == 1);
    }
    if (board.LCType <= 1) {
        sbRRU1->setVisible(board.MCRRU1 == 1);
        HardSoft = 0;
        Emphasize(edAru1Hard, board.MCRRU1 == 1);
        Emphasize(edAru1Soft, false);
    }

    // An error box of a setter runs a nested message loop in which the window may have been
    // closed and the board object freed: each step looks again.
    const auto gone = [&board] { return BoardObj != &board; };
    UpdateNotebooks();
    UpdateMChannel();
    UpdateDecoder();
    if (gone())
        return;

    board.SetARU1_M();
    // In every input mode, as the start-up and a change of the input mode tune it: the carrier
    // words below take the converter to be at this frequency.
    if (!gone())
        board.SetCentralFreq_M();
    if (gone())
        return;
    for (std::uint8_t ch = 0; ch < ChannelCount; ++ch) {
        // The second gain control of a manual channel is sent with that channel's level.
        if (board.MCRRU2[ch] == 1)
            board.HARU2 = board.ARU2ye[ch];
        // The mode word takes its threshold from the table of the channel's modulation: it must
        // be the loaded modulation's, not the one the channel had before.
        board.GetTshold_M(ch);
        board.SetKindOFModulation_M(ch);
        if (!gone())
            board.SetCarrierFreq_M(ch);
        if (!gone())
            board.SetClockFreq_M(ch);
        if (gone())
            return;
    }
    const std::uint8_t current = board.CurrentChannel < ChannelCount ? board.CurrentChannel : 0;
    if (board.MCRRU2[current] == 1)
        board.HARU2 = board.ARU2ye[current];

    // Block sizes: DMA stops for the table, the readers count from 0 again.
    board.SetBuffersSize();
    ResetReaderCounters();
    if (!gone())
        board.StartMaster();
    if (!gone())
        board.SetIQChannel(board.CurrentChannel);
    if (!gone())
        bMLoadDecClick();
}

void TfmMain::mSaveConfClick() {
    if (BoardObj == nullptr || StorObject == nullptr)
        return;
    // A code search, the spectrum and the panorama hold temporary channel settings (a search
    // format, tracking off, carriers and clocks of their own) that the file would keep.
    const bool search = FecSearchOpen();
    const bool tuning =
        (fmSpectr != nullptr && fmSpectr->Visible()) || (fmPanorama != nullptr && fmPanorama->Visible());
    if (search || tuning) {
        platform::Messages().error(search ? "Сохранение конфигурации во время поиска ПУ кодов невозможно! "
                                            "Закройте окно поиска."
                                          : "Сохранение конфигурации при открытом окне спектра или панорамы "
                                            "невозможно! Закройте окно просмотра.");
        return;
    }
    if (const std::optional<std::string> file = ChooseConfigFile(true))
        StorObject->SaveConfig(*file); // a write failure is reported by the store
}

void TfmMain::mOpenDecClick() {
    if (BoardObj == nullptr || StorObject == nullptr)
        return;
    // The decoder page shows the records whatever happens below.
    struct TRefresh {
        TfmMain& Main;
        ~TRefresh() {
            RunGuarded([this] { Main.UpdateDecoder(); });
        }
    } refresh{*this};
    if (const std::optional<std::string> file = ConfigFileToLoad(DecoderConfig, DecoderSection)) {
        StorObject->LoadDecoderConfig(*file);
        bMLoadDecClick();
    }
}

void TfmMain::mSaveDecClick() {
    if (BoardObj == nullptr || StorObject == nullptr)
        return;
    if (const std::optional<std::string> file = ChooseConfigFile(true))
        StorObject->SaveDecoderConfig(*file);
}
