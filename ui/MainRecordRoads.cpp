// The main window's recording roads: "Пуск" and "Стоп" into files or shared memory, a channel
// ticked or unticked while a recording runs, the file naming and the locks of the page.
//
// A start first checks everything that could refuse it (mask, formats, displays), so that either
// no channel starts or every ticked one is tried. From "Пуск" to "Стоп" the destination and the
// controls whose change would break the stop road stay locked; the stop road follows the
// destination of the start.
#include "fmMain.h"

#include "MainGlobals.h"
#include "board/Defines.h"
#include "board/RWThread_DMD.h"
#include "board/RWThread_IQ.h"
#include "board/VirelHWClass.h"
#include "fmHistogramm.h"
#include "fmOptions.h"
#include "fmPanorama.h"
#include "fmSpectr.h"
#include "fmVectDiag.h"
#include "platform/Services.h"
#include "platform/pondlink/pondlink.h"
#include "widgets/SlotGuard.h"
#include "widgets/Timer.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>

#include <atomic>
#include <fstream>

namespace {

const char* const MaskNoStarText = "В маске файла должен присутствовать символ \" * \" (звёздочка)!";
const char* const BadMaskText = "Неверное имя маски файла или пути к файлу!";
const char* const MaskFolderText = "Маска файла не должна содержать имя папки!";
// RecordFormatsAllowed shows this text when more than one channel holds a code from 0 to 2,
// counting every channel, ticked or not.
const char* const FormatOnceCheckText =
    "Формат данных \"АЦП\", \"I/Q - 8 бит\", \"I/Q - 16 бит\" можно выставить только для одного из 16 "
    "каналов! Проверьте, возможно в настройках какого-либо канал указан один из этих форматов.";
const char* const DisplayOpenText =
    "Запись в формате \"АЦП\", \"I/Q - 8 бит\" или \"I/Q - 16 бит\" невозможна при открытом окне "
    "просмотра! Закройте окно просмотра.";
const char* const DisconnectText = "Ошибка отключения от общей памяти";

// Codes 0 to 2 share the single IQ reader; higher codes use the channel's own DMD reader.
bool IQFormat(std::uint8_t format) {
    return format <= 2;
}

std::string MemFormatText(int ch) {
    return "Формат записи для канал №" + std::to_string(ch + 1) +
           " нельзя использовать при передаче в общую память.";
}

// The recording folder with its trailing separator; empty when none is set.
std::string RecordFolder() {
    // A folder such as "/rec" becomes "/rec/"; an empty SavePath stays empty, leaving the record
    // name without a folder.
    std::string folder = fmOptions->SavePath;
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder;
}

bool Shown(const TForm* form) {
    return form != nullptr && form->Visible();
}

// Null entries are skipped, so the lists of controls in the start and stop roads are passed to
// these helpers without checks.
void SetEnabled(QWidget* widget, bool on) {
    if (widget != nullptr)
        widget->setEnabled(on);
}

void SetEnabled(QAction* action, bool on) {
    if (action != nullptr)
        action->setEnabled(on);
}

} // namespace

// Example: "a*b*" with "*" replaced by "_CH3" gives "a_CH3b_CH3". An empty Sub returns Text
// unchanged, since find of an empty string would match at every position.
std::string TfmMain::ReplaceStr(std::string Text, const std::string& Sub, const std::string& Repl) {
    if (Sub.empty())
        return Text;
    // The search goes on after each replacement, so a replacement never meets itself.
    for (std::size_t at = Text.find(Sub); at != std::string::npos; at = Text.find(Sub, at + Repl.size()))
        Text.replace(at, Sub.size(), Repl);
    return Text;
}

// Example: the mask "rec*.pcm" for Ch 2 gives "rec_CH3.pcm", and with SavePath "/data" the result
// is "/data/rec_CH3.pcm". Each refusal shows its message again on every call.
std::optional<std::string> TfmMain::RecordFileName(int Ch) const {
    const std::string name = ReplaceStr(RecFName, "*", "_CH" + std::to_string(Ch + 1));
    // Recordings stay inside the recording folder: the name is one component and not its parent
    // (dots inside a name, "rec..*", are a name like any other).
    if (name.find_first_of("/\\") != std::string::npos || name == "..") {
        platform::Messages().error(MaskFolderText);
        return std::nullopt;
    }
    return RecordFolder() + name;
}

// Every handler on both pages checks this first: the board object, the IQ reader and all DMD
// readers must exist.
bool TfmMain::RecordReady() const {
    if (BoardObj == nullptr || !IQRWThreadObj)
        return false;
    for (const auto& reader : DMDRWThreadObj)
        if (!reader)
            return false;
    return true;
}

bool TfmMain::DisplayShown() const {
    return Shown(fmVectDiag) || Shown(fmSpectr) || Shown(fmPanorama) || Shown(fmHistogramm);
}

// Refuses when any two channels hold codes 0 to 2, ticked or not, then for each ticked channel
// with such a code: a memory destination is refused with a warning, and a file destination is
// refused while a display is open.
bool TfmMain::RecordFormatsAllowed(bool ToMem) {
    int iqChannels = 0;
    for (std::uint8_t format : BoardObj->RecFormat)
        iqChannels += IQFormat(format) ? 1 : 0;
    if (iqChannels > 1) {
        platform::Messages().error(FormatOnceCheckText);
        return false;
    }
    for (int c = 0; c < ChannelCount; ++c) {
        if (!BoardObj->RecChEnabled[c] || !IQFormat(BoardObj->RecFormat[c]))
            continue;
        if (ToMem) {
            platform::Messages().warning(MemFormatText(c));
            return false;
        }
        // The IQ stream serves either the recording or the open display.
        if (DisplayShown()) {
            platform::Messages().error(DisplayOpenText);
            return false;
        }
    }
    return true;
}

// The controls are locked before the destination road runs. When a road refuses, FRecSessionDest
// stays empty and the controls stay locked until "Стоп", which then follows the current RecDest.
void TfmMain::bMRecStartClick() {
    RunGuarded([&] {
        if (!RecordReady())
            return;
        FRecLocked = true;
        FRecSessionDest.reset();
        FIQRecorded = false;
        for (QWidget* w : std::initializer_list<QWidget*>{bMFind1, bMFind2, bMRecStart, cbMRecSource,
                                                          ComboBox1, cbMRecDest, cbMBigSize, edMRecFileName})
            SetEnabled(w, false);
        for (QAction* a : {pmCheckAll, pmUncheckAll, mPanorama, mSpectr, mHistogramm, mConfig, mOpenConf})
            SetEnabled(a, false);
        SetEnabled(pmRecFormat, false);
        SetEnabled(pmRecFormat->menuAction(), false);
        SetEnabled(bMRecStop, true);
        // A destination other than 0 or 1 starts no road.
        const std::uint8_t dest = std::atomic_ref<std::uint8_t>(BoardObj->RecDest).load();
        if (dest == 0)
            StartRecordToFile();
        else if (dest == 1)
            StartRecordToMem();
    });
}

// Checks, in order, that the mask has a star, that it gives a valid name, that a test file can be
// created in the folder and that the formats are allowed; only then is a session recorded and are
// the readers set up.
void TfmMain::StartRecordToFile() {
    RecFName = edMRecFileName->text().toStdString();
    if (RecFName.find('*') == std::string::npos) {
        platform::Messages().error(MaskNoStarText);
        return;
    }
    // The star is replaced by "_CH" and a number, which holds no separator and can never equal
    // "..", so channel 0's verdict holds for every channel; the dereference further down relies on
    // that.
    if (!RecordFileName(0))
        return;
    bool created = false;
    if (!fmOptions->SavePath.empty() && !RecFName.empty()) {
        // The test file is truncated on creation and left in the folder.
        std::ofstream file(RecordFolder() + "tst.pcm", std::ios::binary | std::ios::trunc);
        created = file.is_open();
    }
    if (!created) {
        platform::Messages().error(BadMaskText);
        return;
    }
    if (!RecordFormatsAllowed(false))
        return;
    // The session's destination is set only after every check has passed, so the stop road and
    // clbMRecClickCheck see a session only for a start that got through.
    FRecSessionDest = 0;
    for (int c = 0; c < ChannelCount; ++c) {
        // Every reader gets its counters cleared and a file name, ticked or not, but only ticked
        // channels are started.
        TRWThread_DMD& reader = *DMDRWThreadObj[c];
        reader.RecSize = 0;
        reader.RcSize = 0;
        reader.FileName = *RecordFileName(c);
        if (BoardObj->RecChEnabled[c])
            StartFileChannel(c);
    }
}

bool TfmMain::StartFileChannel(int Ch) {
    const std::uint8_t format = BoardObj->RecFormat[Ch];
    const std::optional<std::string> file = RecordFileName(Ch);
    if (!file)
        return false;
    if (IQFormat(format)) {
        TRWThread_IQ& iq = *IQRWThreadObj;
        BoardObj->IQChannel.Master = 1;
        // RecFormat 0 is sent as 2, 1 as 0 and 2 as 1; only code 0 also sets StartStop and starts
        // SyncTimer8, which StopIQRecording(true) undoes.
        BoardObj->IQChannel.Format = format == 0 ? 2 : format == 1 ? 0 : 1;
        if (format == 0)
            BoardObj->IQChannel.StartStop = 1;
        BoardObj->SetIQChannel(static_cast<std::uint8_t>(Ch));
        iq.FileName = *file;
        iq.ChCur = static_cast<std::uint8_t>(Ch);
        if (format == 0)
            SyncTimer8->SetEnabled(true);
        // Go is set only after FileName and ChCur are in place.
        iq.Go = true;
        FIQRecorded = true;
        // The view menu stays disabled while the IQ reader records; StopIQRecording and the stop
        // road enable it again.
        if (mView != nullptr) {
            mView->setEnabled(false);
            mView->menuAction()->setEnabled(false);
        }
    } else {
        TRWThread_DMD& reader = *DMDRWThreadObj[Ch];
        reader.FileName = *file;
        BoardObj->DMDChannel[Ch].Enable = 1;
        BoardObj->SetDMDChannel(static_cast<std::uint8_t>(Ch));
        reader.KillFirstBlock = true;
        reader.Go = true;
        SyncTimer1->SetEnabled(true);
    }
    // RecStarted means that at least one channel started; the stop road clears it.
    RecStarted = true;
    return true;
}

void TfmMain::StartRecordToMem() {
    if (!RecordFormatsAllowed(true))
        return;
    FRecSessionDest = 1;
    SyncTimer1->SetEnabled(true);
    SharedMemConnected.fill(false);
    for (int c = 0; c < ChannelCount; ++c) {
        sgRecSize->item(c, 0)->setText("0 кБ");
        TRWThread_DMD& reader = *DMDRWThreadObj[c];
        reader.RecSize = 0;
        reader.RcSize = 0;
        if (BoardObj->RecChEnabled[c])
            StartMemChannel(c);
    }
}

bool TfmMain::StartMemChannel(int Ch) {
    TRWThread_DMD& reader = *DMDRWThreadObj[Ch];
    // On BoardKind 3 each channel has its own buffer size, otherwise every channel uses the
    // default size.
    const std::uint32_t bytes = BoardKind == 3 ? ChanBufBytes[Ch].load() : DefaultBufBytes.load();
    PondHandle handle = 0;
    // A zero handle counts as failure even when the call returns POND_OK.
    if (Connect2SharedMem(0, Ch, bytes, &handle) != POND_OK || handle == 0) {
        // A channel without its connection does not run.
        platform::Messages().error("Не удалось подключить разделяемую память для канала №" +
                                   std::to_string(Ch + 1));
        return false;
    }
    SharedMemConnected[Ch] = true;
    reader.MemHandle = handle;
    BoardObj->DMDChannel[Ch].Enable = 1;
    BoardObj->SetDMDChannel(static_cast<std::uint8_t>(Ch));
    reader.KillFirstBlock = true;
    reader.Go = true;
    RecStarted = true;
    return true;
}

void TfmMain::bMRecStopClick() {
    RunGuarded([&] {
        if (!RecordReady())
            return;
        // The destination chosen at the start wins; without a session the current RecDest is used.
        const std::uint8_t dest =
            FRecSessionDest.value_or(std::atomic_ref<std::uint8_t>(BoardObj->RecDest).load());
        if (dest == 0)
            StopRecordToFile();
        else if (dest == 1)
            StopRecordToMem();
        RecStarted = false;
        FRecLocked = false;
        FRecSessionDest.reset();
        FIQRecorded = false;
        for (QWidget* w : std::initializer_list<QWidget*>{bMFind1, bMFind2, bMRecStart, cbMRecSource,
                                                          cbMRecDest, cbMBigSize, edMRecFileName})
            SetEnabled(w, true);
        // The block size is chosen per channel only on generation 3.
        SetEnabled(ComboBox1, BoardKind == 3);
        for (QAction* a : {pmCheckAll, pmUncheckAll, mPanorama, mSpectr, mHistogramm, mConfig, mOpenConf})
            SetEnabled(a, true);
        SetEnabled(pmRecFormat, true);
        SetEnabled(pmRecFormat->menuAction(), true);
        if (mView != nullptr) {
            mView->setEnabled(true);
            mView->menuAction()->setEnabled(true);
        }
        SetEnabled(bMRecStop, false);
    });
}

// Adc is true for code 0, whose board StartStop flag is then cleared and sent to the board.
void TfmMain::StopIQRecording(bool Adc) {
    TRWThread_IQ& iq = *IQRWThreadObj;
    iq.Go = false;
    // Given back: from now on the IQ stream may serve a display, which "Стоп" must not disturb.
    FIQRecorded = false;
    SyncTimer8->SetEnabled(false);
    if (Adc) {
        BoardObj->IQChannel.StartStop = 0;
        BoardObj->SetIQChannel(iq.ChCur);
    }
    // The file is closed now, not at the next block (which may never come).
    iq.StopRecord();
    if (mView != nullptr) {
        mView->setEnabled(true);
        mView->menuAction()->setEnabled(true);
    }
}

void TfmMain::StopRecordToFile() {
    SyncTimer1->SetEnabled(false);
    // Only an IQ recording not yet stopped gives the IQ stream back.
    if (FIQRecorded || IQRWThreadObj->Go)
        StopIQRecording(true);
    // Every DMD reader is stopped, ticked or not.
    for (auto& reader : DMDRWThreadObj) {
        reader->Go = false;
        reader->StopRecord();
    }
}

// The connected flag is cleared before disconnecting, so a failed disconnect is warned about once
// and is not retried.
void TfmMain::StopChannelRecording(int Ch) {
    TRWThread_DMD& reader = *DMDRWThreadObj[Ch];
    reader.Go = false;
    reader.StopRecord();
    if (SharedMemConnected[Ch]) {
        SharedMemConnected[Ch] = false;
        if (DisconnectSharedMem(0, Ch) != POND_OK)
            platform::Messages().warning(DisconnectText);
    }
}

// All readers are stopped in a first pass, before any shared memory is disconnected in the second.
void TfmMain::StopRecordToMem() {
    SyncTimer1->SetEnabled(false);
    for (int c = 0; c < ChannelCount; ++c) {
        if (BoardObj->RecChEnabled[c] || DMDRWThreadObj[c]->Go) {
            DMDRWThreadObj[c]->Go = false;
            DMDRWThreadObj[c]->StopRecord();
        }
    }
    for (int c = 0; c < ChannelCount; ++c)
        if (SharedMemConnected[c])
            StopChannelRecording(c);
}

// Outside a session a tick is only stored. During one, a change from RecChEnabled starts or stops
// that channel on the session's destination; a refused start unticks the row and leaves
// RecChEnabled as it was.
void TfmMain::clbMRecClickCheck(int Row) {
    RunGuarded([&] {
        if (!RecordReady() || Row < 0 || Row >= ChannelCount)
            return;
        QListWidgetItem* item = clbMRec->item(Row);
        const bool ticked = item->checkState() == Qt::Checked;
        if (FRecSessionDest && ticked != BoardObj->RecChEnabled[Row]) {
            const bool toMem = *FRecSessionDest == 1;
            const std::uint8_t format = BoardObj->RecFormat[Row];
            TRWThread_DMD& reader = *DMDRWThreadObj[Row];
            TRWThread_IQ& iq = *IQRWThreadObj;
            bool refused = false;
            // The Go checks keep an already running reader from being started twice.
            if (ticked && !IQFormat(format) && !reader.Go) {
                sgRecSize->item(Row, 0)->setText("0 кБ");
                reader.RecSize = 0;
                reader.RcSize = 0;
                if (toMem) {
                    refused = !StartMemChannel(Row);
                    SyncTimer1->SetEnabled(true);
                } else {
                    refused = !StartFileChannel(Row);
                }
            } else if (ticked && IQFormat(format) && !iq.Go) {
                if (toMem) {
                    platform::Messages().warning(MemFormatText(Row));
                    refused = true;
                } else if (DisplayShown()) {
                    platform::Messages().error(DisplayOpenText);
                    refused = true;
                } else {
                    sgRecSize->item(Row, 0)->setText("0 кБ");
                    refused = !StartFileChannel(Row);
                }
            } else if (!ticked && !IQFormat(format) && reader.Go) {
                StopChannelRecording(Row);
            } else if (!ticked && IQFormat(format) && iq.Go && iq.ChCur == Row) {
                StopIQRecording(format == 0);
            }
            if (refused) {
                // The channel does not record: its box says so.
                const QSignalBlocker blocker(clbMRec);
                item->setCheckState(Qt::Unchecked);
                return;
            }
        }
        BoardObj->RecChEnabled[Row] = ticked;
        ApplyRecordLock();
    });
}

void TfmMain::ApplyRecordLock() {
    // While a recording runs, the format box and the search follow the current channel's tick;
    // the destination stays locked until "Стоп".
    if (!FRecSessionDest || BoardObj == nullptr || BoardObj->CurrentChannel >= ChannelCount)
        return;
    // Example: current channel 3 ticked gives open = false, so the format box and the search
    // controls are disabled; unticking it enables them again.
    const bool open = !BoardObj->RecChEnabled[BoardObj->CurrentChannel];
    for (QWidget* w : std::initializer_list<QWidget*>{bMFind1, bMFind2, cbMRecSource, cbMBigSize})
        SetEnabled(w, open);
    SetEnabled(cbMRecDest, false);
}
