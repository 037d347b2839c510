// The main window's decoder page: the chain list and its summary, channel order and spectrum
// inversion, "Применить" (loads the chain into the board's decoder FPGAs), and the two watch
// timers (sync lamps and error ratio every 500 ms, overheating every second).
#include "fmMain.h"

#include "MainGlobals.h"
#include "MyLedRect.h"
#include "board/BitClass.h"
#include "board/Defines.h"
#include "board/RWThread_DMD.h"
#include "board/RWThread_IQ.h"
#include "board/VirelHWClass.h"
#include "decoder/fmDEC.h"
#include "decoder/fmDECMDescrmbl.h"
#include "decoder/fmMRSDescrmbl.h"
#include "decoder/fmRS.h"
#include "fmOptions.h"
#include "fmSpectr.h"
#include "fmVectDiag.h"
#include "platform/Services.h"
#include "widgets/Labelled.h"
#include "widgets/LeftClickSelects.h"
#include "widgets/ReadOut.h"
#include "widgets/SlotGuard.h"
#include "widgets/Timer.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <memory>
#include <optional>

namespace {

// Status registers of the decoder FPGA (DEC) and the Reed-Solomon FPGA (RS).
constexpr std::uint32_t RegDecSelect = 527; // write: channel whose status 513 shows
// Bit positions within the status words read from 513 and 641 are given by the constants below;
// the decoder lamp needs only bit 0, while the two RS lamps take bits 0 and 1 apart.
constexpr std::uint32_t RegDecStatus = 513; // bit 0 sync, bit 7 temperature normal
constexpr std::uint32_t RegRsSelect = 655;  // write: channel whose status 641 shows
constexpr std::uint32_t RegRsStatus = 641;  // bit 0, bit 1 sync flags, bit 7 temperature normal
constexpr std::uint8_t BitSync = 0;
constexpr std::uint8_t BitSync2 = 1;
constexpr std::uint8_t BitTempOk = 7;
// Channels 1..8 feed the decoder chain.
constexpr std::uint8_t DecChannels = 8;

// The inactive colour of the two RS lamps while the Reed-Solomon stage is off; UpdateDecoder
// switches them to red when it is on.
constexpr TColor clDarkGreen = 0x00005500; // RGB(0, 85, 0)
// The highlight colour that UseListSelectionColour gives to the summary grid in every palette
// group.
const QColor clMoneyGreen(192, 220, 192);
// SyncTimerTimer3 compares DeviceNum with this value to skip the temperature reads entirely.
constexpr std::uint8_t NoBoard = 255; // DeviceNum of the run without a board

// Row n of the channel list selects channel n counted from 0; the list is sized for exactly these
// 16 rows, so it never scrolls.
const char* const DecChanItems[16] = {"   1",  "   2", "   3", "   4", "   5", "   6", "   7", "   8",
                                      "   9 ", "  10", "  11", "  12", "  13", "  14", "  15", "  16"};
// The order is the row index that clbMDecClickCheck switches on and the row of the summary grid.
// Rows 0–3 belong to fmDEC and fmDECMDescrmbl, row 4 to fmRS, and rows 5–7 to fmMRSDescrmbl.
const char* const ChainItems[8] = {"Декодер",
                                   "Дифф. декодер",
                                   "Мульт. дескремблер",
                                   "Инвертор",
                                   "Декодер Рида-Соломона",
                                   "Дифф. декодер",
                                   "Мульт. дескремблер",
                                   "Инвертор"};
// Indexed by Dec.TPCH.Kind; DecoderText accepts only kinds 0..11, so any larger kind leaves the
// row unchanged.
const char* const TpchTexts[12] = {"  (64,57)x(46,39)_ADD",     "  (64,57)x(46,39)",
                                   "  (128,120)x(128,120)_ADD", "  (128,120)x(128,120)",
                                   "  (64,57)x(64,57)",         "  (54,47)x(54,47)",
                                   "  (28,22)x(32,26)x(4,3)x7", "  (15,10)x(16,11)x(16,11)_ADD",
                                   "  (64,57)x(64,57)x30",      "  (32,26)x(32,26)x(4,3)",
                                   "  (15,16)x(15,16)x14_ADD",  "  TPC - Hamming нестандарт"};
// Shown for a flag stage that is 0 and for every stage that is switched off, whatever summary it
// had.
const char* const Off = "  Выключен";
const char* const On = "  Включен";

// Summary text of the FEC decoder row; nullopt leaves the row's text.
std::optional<QString> DecoderText(const TDEC& Dec) {
    // Only decoder kinds 0, 3, 5, 6 and 8 have texts. For example, kind 0 with NSK.Kind 1 gives "
    // НСК К7 3/4", while NSK.Kind 3 falls through to nullopt.
    switch (Dec.DECKind) {
    case 0: {
        static const char* const nsk[3] = {"  НСК К7 1/2", "  НСК К7 3/4", "  НСК К7 7/8"};
        if (Dec.NSK.Kind < 3)
            return QString(nsk[Dec.NSK.Kind]);
        break;
    }
    case 3:
        if (Dec.Trellis.Kind == 0)
            return QString("  Trellis 2/3");
        break;
    case 5:
        if (Dec.TPCH.Kind < 12)
            return QString(TpchTexts[Dec.TPCH.Kind]);
        break;
    case 6:
        if (Dec.TPC.Kind == 0)
            return QString("  (32,26)x(32,21)");
        break;
    case 8:
        return QString("  НСК 1/2 К8");
    default:
        break;
    }
    return std::nullopt;
}

// Summary text of a descrambler by its kind; nullopt leaves the row's text.
std::optional<QString> DescramblerText(std::uint8_t Kind, std::uint8_t V35Kind) {
    // Kind 0 gives "V.35" only for V35Kind 0 or 1; kind 0 with V35Kind 2, or any kind above 2,
    // yields nullopt.
    switch (Kind) {
    case 0:
        if (V35Kind <= 1)
            return QString("  V.35");
        break;
    case 1:
        return QString("  3.20C");
    case 2:
        return QString("  Нестандарт");
    default:
        break;
    }
    return std::nullopt;
}

// Error ratio in exponent notation: one digit, the separator, two digits, "E", sign, two or
// more exponent digits.
QString ErrorRatioText(double Ratio) {
    // For example, 0.0000123 becomes "1.23E-05" with precision 2, and the point is then replaced
    // by DecSeparator.
    QString text = QString::number(Ratio, 'E', 2);
    text.replace('.', QChar(static_cast<char16_t>(DecSeparator)));
    return text;
}

} // namespace

void TfmMain::BuildDecoderPage() {
    // SyncTimer3 (1 s) watches temperature and SyncTimer4 (500 ms) drives the sync lamps; in this
    // file they are switched on only at the end of a successful bMLoadDecClick.
    SyncTimer3 = new TTimer("SyncTimer3", 1000, this);
    SyncTimer4 = new TTimer("SyncTimer4", 500, this);
    SyncTimer3->OnTimer = [this] { RunGuarded([this] { SyncTimerTimer3(); }); };
    SyncTimer4->OnTimer = [this] { RunGuarded([this] { SyncTimerTimer4(); }); };

    lbMDecChan = new QListWidget;
    lbMDecChan->setObjectName("lbMDecChan");
    for (const char* item : DecChanItems)
        lbMDecChan->addItem(item);
    lbMDecChan->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The height is 16 rows of the first row's hint plus the frame, so every channel is visible
    // without a scroll bar.
    const int chanRow = lbMDecChan->sizeHintForRow(0);
    lbMDecChan->setFixedSize(fontMetrics().horizontalAdvance("  16 ") + 16,
                             16 * chanRow + 2 * lbMDecChan->frameWidth());
    auto* chanColumn = new QVBoxLayout;
    chanColumn->addWidget(BuddyLabel("№ Канала", lbMDecChan));
    chanColumn->addWidget(lbMDecChan);
    chanColumn->addStretch(1);

    gbMDecSet = new QGroupBox("Настройки декодера");
    gbMDecSet->setObjectName("gbMDecSet");
    clbMDec = new QListWidget;
    clbMDec->setObjectName("clbMDec");
    clbMDec->setAccessibleName("Последовательность обработки сигнала");
    clbMDec->setToolTip("Последовательность обработки сигнала");
    for (const char* text : ChainItems) {
        auto* item = new QListWidgetItem(text, clbMDec);
        // Checkable but not editable: the operator can tick a stage, and each tick arrives through
        // itemChanged.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
        item->setSizeHint(QSize(0, 24));
    }
    clbMDec->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    clbMDec->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The width is the widest stage name plus the check indicator plus 24 pixels of padding; the
    // height is 8 rows of the fixed 24-pixel item height.
    int textWidth = 0;
    for (const char* text : ChainItems)
        textWidth = std::max(textWidth, clbMDec->fontMetrics().horizontalAdvance(QString::fromUtf8(text)));
    const int indicator = clbMDec->style()->pixelMetric(QStyle::PM_IndicatorWidth);
    clbMDec->setFixedSize(textWidth + indicator + 24 + 2 * clbMDec->frameWidth(),
                          8 * 24 + 2 * clbMDec->frameWidth());

    // One row per chain stage, holding that stage's summary text. It is disabled, so only
    // clbMDecClick moves its current row.
    sgMDecInfo = new QTableWidget(8, 1);
    sgMDecInfo->setObjectName("sgMDecInfo");
    sgMDecInfo->setAccessibleName("Параметры звеньев декодера");
    sgMDecInfo->horizontalHeader()->hide();
    sgMDecInfo->verticalHeader()->hide();
    sgMDecInfo->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // 23 pixels a row as designed, more where a larger font needs it (the header's minimum).
    const int rowHeight = std::max(23, sgMDecInfo->verticalHeader()->minimumSectionSize());
    sgMDecInfo->verticalHeader()->setDefaultSectionSize(rowHeight);
    sgMDecInfo->setColumnWidth(0, 322);
    sgMDecInfo->setSelectionBehavior(QAbstractItemView::SelectRows);
    sgMDecInfo->setSelectionMode(QAbstractItemView::SingleSelection);
    sgMDecInfo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    sgMDecInfo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    sgMDecInfo->setShowGrid(true);
    for (int row = 0; row < 8; ++row)
        sgMDecInfo->setItem(row, 0, new QTableWidgetItem);
    sgMDecInfo->setFixedSize(322 + 2 * sgMDecInfo->frameWidth(),
                             8 * rowHeight + 2 * sgMDecInfo->frameWidth());
    // Although disabled, the grid still shows its current row, because UseListSelectionColour also
    // sets the Disabled group's highlight.
    sgMDecInfo->setEnabled(false);
    UseListSelectionColour(sgMDecInfo);
    auto* setLayout = new QHBoxLayout(gbMDecSet);
    setLayout->setSpacing(2);
    setLayout->addWidget(clbMDec, 0, Qt::AlignTop);
    setLayout->addWidget(sgMDecInfo, 0, Qt::AlignTop);

    gbMPchInvSpec = new QGroupBox;
    gbMPchInvSpec->setObjectName("gbMPchInvSpec");
    cbMChanOrder = new QComboBox;
    cbMChanOrder->setObjectName("cbMChanOrder");
    cbMChanOrder->addItems({"A -> B", "B -> A"});
    cbMInvSpectr = new QComboBox;
    cbMInvSpectr->setObjectName("cbMInvSpectr");
    cbMInvSpectr->addItems({"Есть", "Нет"});
    auto* pchLayout = new QGridLayout(gbMPchInvSpec);
    pchLayout->addWidget(BuddyLabel("Порядок каналов", cbMChanOrder), 0, 0);
    pchLayout->addWidget(cbMChanOrder, 0, 1);
    pchLayout->addWidget(BuddyLabel("Инверсия спектра", cbMInvSpectr), 1, 0);
    pchLayout->addWidget(cbMInvSpectr, 1, 1);

    bMLoadDec = new QPushButton("Применить");
    bMLoadDec->setObjectName("bMLoadDec");
    bMLoadDec->setAccessibleName("Применить");
    bMLoadDec->setToolTip("Загрузить настройки декодера");

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(gbMPchInvSpec);
    bottom->addStretch(1);
    bottom->addWidget(bMLoadDec, 0, Qt::AlignBottom);
    auto* right = new QVBoxLayout;
    right->addWidget(gbMDecSet);
    right->addLayout(bottom);
    right->addStretch(1);
    auto* decLayout = new QHBoxLayout(gbDec);
    decLayout->addLayout(chanColumn);
    decLayout->addLayout(right, 1);

    // Operator actions only; the refresh blocks the signals while it sets values.
    connect(clbMDec, &QListWidget::itemChanged, this,
            [this](QListWidgetItem* item) { RunGuarded([&] { clbMDecClickCheck(clbMDec->row(item)); }); });
    // A click on a stage moves the summary grid to the same row.
    connect(clbMDec, &QListWidget::itemClicked, this, [this] { RunGuarded([this] { clbMDecClick(); }); });
    // The keyboard's moves carry the summary grid's row along too.
    connect(clbMDec, &QListWidget::itemSelectionChanged, this,
            [this] { RunGuarded([this] { clbMDecClick(); }); });
    // activated is emitted only for the operator's choice, not for setCurrentIndex, so
    // UpdateDecoder's refresh never writes back into fmDEC.
    connect(cbMChanOrder, qOverload<int>(&QComboBox::activated), this,
            [this] { RunGuarded([this] { cbMChanOrderChange(); }); });
    connect(cbMInvSpectr, qOverload<int>(&QComboBox::activated), this,
            [this] { RunGuarded([this] { cbMInvSpectrChange(); }); });
    LeftClickSelectsOnly(lbMDecChan);
    // A press that changes the row (also the keyboard's moves) runs the click action at once; a
    // click on the row already selected runs it too, but not twice for one press.
    auto moved = std::make_shared<int>(-1);
    // The press changes the row first, and its itemClicked follows on release. For example, with
    // row 1 current, a click on row 3 runs the action once and stores 3. The itemClicked for row 3
    // then matches, resets the store to -1 and is swallowed. A later click on row 3 does not match
    // -1, so it runs the action again.
    connect(lbMDecChan, &QListWidget::currentRowChanged, this, [this, moved](int row) {
        // -1 means the list has no current row; nothing is selected then.
        if (row < 0)
            return;
        *moved = row;
        RunGuarded([this] { lbMDecChanClick(); });
    });
    connect(lbMDecChan, &QListWidget::itemClicked, this, [this, moved](QListWidgetItem* item) {
        if (lbMDecChan->row(item) == *moved) {
            *moved = -1;
            return;
        }
        RunGuarded([this] { lbMDecChanClick(); });
    });
    // Not wrapped here because bMLoadDecClick runs its whole body inside RunGuarded itself.
    connect(bMLoadDec, &QPushButton::clicked, this, [this] { bMLoadDecClick(); });
}

// Text colour is copied from the Active group into all three groups, so a disabled grid keeps
// readable text and the green highlight.
void TfmMain::UseListSelectionColour(QTableWidget* Grid) {
    QPalette palette = Grid->palette();
    const QColor text = palette.color(QPalette::Active, QPalette::Text);
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Highlight, clMoneyGreen);
        palette.setColor(group, QPalette::HighlightedText, text);
        palette.setColor(group, QPalette::Text, text);
    }
    Grid->setPalette(palette);
}

void TfmMain::ShowDecoderChannel() {
    // Without the blocker, setting the row would emit currentRowChanged and run lbMDecChanClick,
    // selecting the channel again.
    const QSignalBlocker blocker(lbMDecChan);
    lbMDecChan->setCurrentRow(BoardObj->CurrentChannel);
}

void TfmMain::UpdateDecoder() {
    // The page is left as it is until all four stage windows exist.
    if (fmDEC == nullptr || fmDECMDescrmbl == nullptr || fmRS == nullptr || fmMRSDescrmbl == nullptr)
        return;
    // Ticks set here would otherwise emit itemChanged and run clbMDecClickCheck as if the operator
    // had clicked.
    const QSignalBlocker blocker(clbMDec);
    auto tick = [this](int row, bool on) {
        clbMDec->item(row)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    };
    auto text = [this](int row, const QString& value) { sgMDecInfo->item(row, 0)->setText(value); };
    // A flag above 1 is treated as unknown: neither the tick nor the text changes.
    auto flagRow = [&](int row, std::uint8_t flag) {
        if (flag > 1)
            return;
        tick(row, flag == 1);
        text(row, flag == 1 ? On : Off);
    };
    // The kind's summary is written first; a stage that is off then has it replaced by "Выключен".
    auto descramblerRow = [&](int row, bool on, std::uint8_t kind, std::uint8_t v35Kind) {
        if (const std::optional<QString> summary = DescramblerText(kind, v35Kind))
            text(row, *summary);
        tick(row, on);
        if (!on)
            text(row, Off);
    };

    const TDEC& dec = fmDEC->DEC;
    // Row 0 gets its tick here but its text only at the end, from DecoderText; it never shows
    // "Выключен".
    tick(0, dec.DECON_OFF);
    flagRow(1, fmDECMDescrmbl->DECDiff);
    const TMDECDscrmbl& mdec = fmDECMDescrmbl->MDECDscrmbl;
    descramblerRow(2, mdec.MDECDscrmblON, mdec.Kind, mdec.V35.Kind);
    flagRow(3, fmDECMDescrmbl->DECInvertor);
    {
        const QSignalBlocker order(cbMChanOrder);
        const QSignalBlocker inversion(cbMInvSpectr);
        if (fmDEC->DECChOrder <= 1)
            cbMChanOrder->setCurrentIndex(fmDEC->DECChOrder);
        if (fmDEC->DECSpectrInv <= 1)
            cbMInvSpectr->setCurrentIndex(fmDEC->DECSpectrInv);
    }
    const TRS& rs = fmRS->RS;
    // For example, kind 0 with BlockLen 204 and InfSymb 188 shows "  RS-IESS  (204,188)"; any kind
    // other than 0 or 1 keeps the previous text unless RS is off.
    if (rs.Kind == 0)
        text(4, QString("  RS-IESS  (%1,%2)").arg(rs.RS_IESS.BlockLen).arg(rs.RS_IESS.InfSymb));
    else if (rs.Kind == 1)
        text(4, QString("  RS-C %1").arg(rs.RS_C.BlockLen));
    tick(4, rs.RSON);
    if (!rs.RSON)
        text(4, Off);
    // The inactive colour of both RS lamps follows RSON: red when the stage is on, dark green when
    // it is off.
    for (TMyLedRect* lamp : {iLedMPrmg.get(), iLedMDRs.get()})
        lamp->SetInactiveColor(rs.RSON ? clRed : clDarkGreen);
    flagRow(5, fmMRSDescrmbl->RSDiff);
    const TMRSDscrmbl& mrs = fmMRSDescrmbl->MRSDscrmbl;
    descramblerRow(6, mrs.MRSDscrmblON, mrs.Kind, mrs.V35.Kind);
    flagRow(7, fmMRSDescrmbl->RSInvertor);
    if (const std::optional<QString> summary = DecoderText(dec))
        text(0, *summary);
}

// Row is the list row of the stage whose tick changed; rows outside 0..7, or a missing window,
// change nothing.
void TfmMain::clbMDecClickCheck(int Row) {
    if (Row < 0 || Row > 7 || fmDEC == nullptr || fmDECMDescrmbl == nullptr || fmRS == nullptr ||
        fmMRSDescrmbl == nullptr)
        return;
    const bool ticked = clbMDec->item(Row)->checkState() == Qt::Checked;
    const std::uint8_t flag = ticked ? 1 : 0;
    switch (Row) {
    // An untick of row 0 still sets DECON_OFF to true, and the refresh at the end ticks the row
    // again.
    case 0:
        // The decoder stage cannot be switched off here: its mark opens the decoder window.
        fmDEC->DEC.DECON_OFF = true;
        fmDEC->ShowInFront();
        break;
    case 1:
        fmDECMDescrmbl->DECDiff = flag;
        break;
    case 3:
        fmDECMDescrmbl->DECInvertor = flag;
        break;
    case 5:
        fmMRSDescrmbl->RSDiff = flag;
        break;
    case 7:
        fmMRSDescrmbl->RSInvertor = flag;
        break;
    case 2:
        fmDECMDescrmbl->MDECDscrmbl.MDECDscrmblON = ticked;
        if (ticked)
            fmDECMDescrmbl->ShowInFront();
        else if (fmDECMDescrmbl->isVisible())
            fmDECMDescrmbl->hide();
        break;
    case 6:
        fmMRSDescrmbl->MRSDscrmbl.MRSDscrmblON = ticked;
        if (ticked)
            fmMRSDescrmbl->ShowInFront();
        else if (fmMRSDescrmbl->isVisible())
            fmMRSDescrmbl->hide();
        break;
    // The RS window is shown or hidden before RSON changes; ShowInFront runs only on a tick.
    case 4:
        if (ticked)
            fmRS->ShowInFront();
        else
            fmRS->hide();
        fmRS->RS.RSON = ticked;
        break;
    default:
        break;
    }
    // Brings ticks and texts back in line with the windows' state, for example re-ticking row 0.
    UpdateDecoder();
}

// The grid's current row follows the first selected stage; with nothing selected it stays where it
// was.
void TfmMain::clbMDecClick() {
    for (int row = 0; row < clbMDec->count(); ++row)
        if (clbMDec->item(row)->isSelected()) {
            sgMDecInfo->setCurrentCell(row, 0);
            return;
        }
}

// The index is stored as it is: 0 for "A -> B" and 1 for "B -> A"; -1 (no choice) is ignored.
void TfmMain::cbMChanOrderChange() {
    if (fmDEC != nullptr && cbMChanOrder->currentIndex() >= 0)
        fmDEC->DECChOrder = static_cast<std::uint8_t>(cbMChanOrder->currentIndex());
}

// Index 0 ("Есть") or 1 ("Нет") becomes DECSpectrInv; -1 is ignored.
void TfmMain::cbMInvSpectrChange() {
    if (fmDEC != nullptr && cbMInvSpectr->currentIndex() >= 0)
        fmDEC->DECSpectrInv = static_cast<std::uint8_t>(cbMInvSpectr->currentIndex());
}

// The list has 16 rows, but only rows below ChannelCount select a channel.
void TfmMain::lbMDecChanClick() {
    const int row = lbMDecChan->currentRow();
    if (row < 0 || row >= ChannelCount || BoardObj == nullptr)
        return;
    SelectCurrentChannel(row);
    UpdateNotebooks();
}

// Checks channels 1..8, stops every stream and DMA, then runs the four loaders in chain order; the
// restore object below brings the streams back afterwards.
void TfmMain::bMLoadDecClick() {
    RunGuarded([&] {
        if (BoardObj == nullptr || fmDEC == nullptr)
            return;
        TVirelHWClass& board = *BoardObj;
        // The decoder gets the highest clock of channels 0..7. For example, clocks 2, 4 and 3 give
        // 4; a channel whose modulation differs from channel 0's stops the load before anything is
        // touched.
        double clock = board.MCClockFreq[0];
        for (std::uint8_t ch = 0; ch < DecChannels; ++ch) {
            if (board.MCModKind[ch] != board.MCModKind[0]) {
                platform::Messages().error(
                    "Для правильной работы декодера необходима установка одного и того "
                    "же вида модуляции с 1 по 8 канал!");
                return;
            }
            if (board.MCClockFreq[ch] > clock)
                clock = board.MCClockFreq[ch];
        }
        // The decoder's rate code divides by the clock.
        if (!(clock > 0)) {
            // The negated comparison also rejects zero, negative values and NaN.
            platform::Messages().error("Тактовая частота каналов с 1 по 8 не задана! Декодер не загружен.");
            return;
        }

        // The streams come back and DMA restarts whatever the loaders do.
        struct TRestore {
            // The IQ master flag and each channel's DMD enable are saved before they are zeroed.
            TVirelHWClass& Board;
            std::uint8_t Master;
            std::array<std::uint8_t, ChannelCount> Enabled{};
            // Runs on every exit from the lambda once the object exists, including an early return
            // when the board object is gone.
            ~TRestore() {
                // A box shown by a loader runs a nested message loop in which the window may have
                // been closed and the board object freed.
                if (BoardObj != &Board)
                    return;
                RunGuarded([this] {
                    Board.IQChannel.Master = Master;
                    Board.SetIQChannel(Board.CurrentChannel);
                    for (std::uint8_t ch = 0; ch < ChannelCount; ++ch) {
                        Board.DMDChannel[ch].Enable = Enabled[ch];
                        Board.SetDMDChannel(ch);
                    }
                    Board.StartMaster();
                });
            }
        } restore{board, board.IQChannel.Master};
        // The enables are captured before the loop below clears them, so the restore puts back the
        // operator's values, not zeros.
        for (std::uint8_t ch = 0; ch < ChannelCount; ++ch)
            restore.Enabled[ch] = board.DMDChannel[ch].Enable;

        // IQ master off, every DMD channel disabled and the master stopped: no stream runs while
        // the FPGAs are loaded.
        board.IQChannel.Master = 0;
        board.SetIQChannel(board.CurrentChannel);
        for (std::uint8_t ch = 0; ch < ChannelCount; ++ch) {
            board.DMDChannel[ch].Enable = 0;
            board.SetDMDChannel(ch);
        }
        board.StopMaster();
        ResetReaderCounters();

        // Each loader reports its own faults; the next one runs all the same.
        const std::uint8_t modKind = board.MCModKind[0];
        // A loader's message box may close the window and free the board object; each next step
        // first checks that it is still the same object.
        auto alive = [&board] { return BoardObj == &board; };
        // LoadDEC receives channel 0's modulation, which the loop above proved equal for channels
        // 1..8, and the highest clock.
        RunGuarded([&] { fmDEC->LoadDEC(modKind, clock); });
        if (alive() && fmDECMDescrmbl != nullptr)
            RunGuarded([] { fmDECMDescrmbl->LoadDescrmbl(); });
        if (alive() && fmRS != nullptr)
            RunGuarded([] { fmRS->LoadRS(); });
        if (alive() && fmMRSDescrmbl != nullptr)
            RunGuarded([] { fmMRSDescrmbl->LoadDescrmbl(); });
        if (!alive())
            return;
        // The watch timers start only after every loader has run on a board object that still
        // exists.
        SyncTimer3->SetEnabled(true);
        SyncTimer4->SetEnabled(true);
    });
}

// A status word that could not be read, or was read after its channel select failed, shows no
// synchronisation (the board object reports the failure once per outage). The board object may
// be freed while a box raised inside one of its calls is open: the handlers look at BoardObj
// again after each call.
void TfmMain::SyncTimerTimer4() {
    // The options window decides which lamps are watched; without it nothing is read.
    if (BoardObj == nullptr || fmOptions == nullptr)
        return;
    // Status word of the FPGA after selecting channel ch; 0 when either access failed.
    auto status = [](std::uint32_t select, std::uint32_t reg, std::uint8_t ch) -> std::uint32_t {
        // The select write may raise a box that frees the board, so BoardObj is checked before the
        // read.
        const bool selected = BoardObj->WritePort(select, ch);
        if (BoardObj == nullptr)
            return 0;
        const std::optional<std::uint32_t> word = BoardObj->TryReadPort(reg);
        // A failed select or read gives 0, and bit 0 of 0 shows no sync.
        return selected && word ? *word : 0;
    };
    // Lamps and error ratio of the current channel only.
    if (fmOptions->ChSyncConf) {
        const std::uint8_t ch = BoardObj->CurrentChannel;
        const std::uint32_t d = status(RegDecSelect, RegDecStatus, ch);
        if (BoardObj == nullptr)
            return;
        iLedMDec->SetActive(TBitClass::GetBits(BitSync, d));
        // Without a ratio, for example with no decoder window, the readout is cleared.
        const std::optional<double> ratio = fmDEC != nullptr ? fmDEC->ReadDECErrors() : std::nullopt;
        SetReadOut(edDecErrors, ratio ? ErrorRatioText(*ratio) : QString());
        if (BoardObj == nullptr)
            return;
        const std::uint32_t r = status(RegRsSelect, RegRsStatus, ch);
        if (BoardObj == nullptr)
            return;
        iLedMPrmg->SetActive(TBitClass::GetBits(BitSync, r));
        iLedMDRs->SetActive(TBitClass::GetBits(BitSync2, r));
    }
    // One lamp per decoder channel 0..7. With RS on, a channel shows sync only when the DEC sync
    // bit and both RS bits are set.
    if (fmOptions->IntSyncConf) {
        const bool rsOn = fmRS != nullptr && fmRS->RS.RSON;
        std::array<bool, DecChannels> sync{};
        // If the board is freed partway through, no lamp changes at all.
        for (std::uint8_t v = 0; v < DecChannels; ++v) {
            if (BoardObj == nullptr)
                return;
            sync[v] = TBitClass::GetBits(BitSync, status(RegDecSelect, RegDecStatus, v));
            if (rsOn && BoardObj != nullptr) {
                const std::uint32_t r = status(RegRsSelect, RegRsStatus, v);
                sync[v] = sync[v] && TBitClass::GetBits(BitSync, r) && TBitClass::GetBits(BitSync2, r);
            }
        }
        // The lamps are set only after all eight channels have been read.
        for (std::uint8_t v = 0; v < DecChannels; ++v)
            iLedMDecs[v]->SetActive(sync[v]);
    }
}

void TfmMain::SyncTimerTimer3() {
    // Only an FPGA that holds a loaded image reports its temperature. Without a board nothing
    // is loaded (the loaders only mark their stages) and every read gives 0.
    if (BoardObj == nullptr || BoardObj->DeviceNum == NoBoard)
        return;
    // Only a status word that was read tells the temperature.
    auto overheated = [](std::uint32_t reg) {
        // Read without a channel select; a read that fails counts as not overheated.
        const std::optional<std::uint32_t> word = BoardObj->TryReadPort(reg);
        return word && !TBitClass::GetBits(BitTempOk, *word);
    };
    // The timer is stopped before the warning, so its nested message loop does not raise the same
    // warning again each second.
    if (BoardObj->DECLoaded && overheated(RegDecStatus)) {
        SyncTimer3->SetEnabled(false);
        platform::Messages().warning("ПЛИС DEC перегрета!!! Обработка остановлена!!! Необходимо выключить "
                                     "компьютер и обеспечить охлаждение!!!");
    }
    // The warning above may have freed the board, so BoardObj is checked again. Both FPGAs can
    // report in one tick, giving two warnings.
    if (BoardObj != nullptr && BoardObj->RSLoaded && overheated(RegRsStatus)) {
        SyncTimer3->SetEnabled(false);
        platform::Messages().warning("ПЛИС RS перегрета!!! Обработка остановлена!!! Необходимо выключить "
                                     "компьютер и обеспечить охлаждение!!!");
    }
}
