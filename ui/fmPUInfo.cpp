/*
 * Shows the progress and result of a search in a read-only bold memo. BeginSearch remembers the
 * channel and its earlier record format, then shows the window; FormShow clears the memo and
 * disables the main window's record group. ShowInfo and ShowInfoF add text while the search runs.
 * "Закрыть" is the only way out: bApplyClick lets the close through, stops analysis on the
 * remembered channel, puts back its format and enables the record group again.
 */
#include "fmPUInfo.h"

#include "MainGlobals.h"
#include "board/Defines.h"
#include "board/RWThread_DMD.h"
#include "board/VirelHWClass.h"
#include "fmMain.h"
#include "widgets/SlotGuard.h"
#include "widgets/TextFile.h"

#include <QGroupBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfmPUInfo* fmPUInfo = nullptr;

TfmPUInfo::TfmPUInfo() : TForm("fmPUInfo", "Информация") {
    // A tool window without a system menu: no close box in its caption.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    Memo = new QPlainTextEdit;
    Memo->setObjectName("Memo");
    Memo->setReadOnly(true);
    Memo->setAccessibleName("Результат поиска ПУ кодов");
    QFont bold = Memo->font();
    bold.setBold(true);
    Memo->setFont(bold);
    bApply = new QPushButton("Закрыть");
    bApply->setObjectName("bApply");
    bApply->setAccessibleName("Закрыть");
    bApply->setFont(bold);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Memo, 1);
    layout->addWidget(bApply, 0, Qt::AlignHCenter);
    resize(360, 300);
    connect(bApply, &QPushButton::clicked, this, [this] { RunGuarded([this] { bApplyClick(); }); });
}

void TfmPUInfo::ShowInfo(const std::string& Str) {
    Memo->appendPlainText(QString::fromStdString(Str));
    Memo->appendPlainText(QString());
}

void TfmPUInfo::ShowInfoF(const std::string& FileName6) {
    Memo->clear();
    for (const QString& line : ReadTextLines(FileName6))
        Memo->appendPlainText(line);
    Memo->appendPlainText(QString());
}

void TfmPUInfo::FormShow() {
    Memo->clear();
    if (fmMain != nullptr && fmMain->gbRec != nullptr)
        fmMain->gbRec->setEnabled(false);
}

void TfmPUInfo::BeginSearch(std::uint8_t Channel, std::uint8_t OldFormat) {
    FChannel = Channel;
    FOldFormat = OldFormat;
    // When the window is already shown, FormShow is called here so that a new search still starts
    // with a cleared memo and a disabled record group.
    CentreOnOwner();
    if (isVisible())
        FormShow();
    ShowInFront();
    ShowInfo("Накопление...");
}

void TfmPUInfo::bApplyClick() {
    // FormCloseQuery returns FClosing, so the close is accepted only while this flag is raised
    // around close().
    FClosing = true;
    close();
    FClosing = false;
    // The channel is taken and cleared first; from here on SearchChannel reports no search, even
    // when the reader step below is skipped.
    const std::optional<std::uint8_t> channel = FChannel;
    FChannel.reset();
    // The bound check keeps the index inside DMDRWThreadObj; without a board object only the
    // record group is re-enabled.
    if (channel && fmMain != nullptr && BoardObj != nullptr && *channel < ChannelCount) {
        if (TRWThread_DMD* reader = fmMain->DMDRWThreadObj[*channel].get()) {
            reader->GoAnalysis = false;
            // Also when no block was kept yet (the reader has no collection to give the format
            // back from): the channel's output is switched off with its own format.
            BoardObj->RecFormat[*channel] = FOldFormat;
            reader->StopRecord();
        }
    }
    if (fmMain != nullptr && fmMain->gbRec != nullptr)
        fmMain->gbRec->setEnabled(true);
}
