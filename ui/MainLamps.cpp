// The main window's lamps and its polling timers SyncTimer5, SyncTimer6 and SyncTimer7.
#include "fmMain.h"

#include "MainGlobals.h"
#include "MyLedRect.h"
#include "board/DemodRegisters.h"
#include "board/VirelHWClass.h"
#include "widgets/Labelled.h"
#include "widgets/PaintBox.h"
#include "widgets/ReadOut.h"
#include "widgets/Timer.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionGroupBox>

#include <algorithm>
#include <optional>
#include <tuple>

namespace {

// Rows of the two lamp columns beside the channel list (y within iLedMPanel).
constexpr int LampRowY[16] = {3, 23, 42, 60, 80, 99, 118, 137, 156, 175, 194, 213, 232, 251, 270, 289};

// Measured frequency in kHz: fixed, 4 decimals, "." whatever the locale, right-aligned to 9
// characters (a longer text is kept whole).
QString MeasureText(double kHz) {
    return QString::number(kHz, 'f', 4).rightJustified(9, ' ');
}

// Gain in dB: fixed, 1 decimal, right-aligned to 4 characters.
QString GainText(double dB) {
    return QString::number(dB, 'f', 1).rightJustified(4, ' ');
}

QString IntText(std::uint32_t value) {
    return QString::number(value).rightJustified(4, ' ');
}

// Where `box` draws `title` (its own coordinates), by its style.
QRect GroupTitleRect(const QGroupBox* box, const QString& title) {
    QStyleOptionGroupBox option;
    option.initFrom(box);
    option.text = title;
    option.lineWidth = 1;
    option.textAlignment = box->alignment();
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    return box->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, box);
}

} // namespace

void TfmMain::CreateLamps() {
    // The 38 lamps, each lime when active, red when not, and inactive.
    for (int n = 0; n < 16; ++n) {
        iLedMDems[n] = std::make_unique<TMyLedRect>(&pbiLedMDems[n], clLime, clRed, false);
        iLedMDecs[n] = std::make_unique<TMyLedRect>(&pbiLedMDecs[n], clLime, clRed, false);
    }
    iLedMVN = std::make_unique<TMyLedRect>(&pbiLedMVN, clLime, clRed, false);
    iLedMTH = std::make_unique<TMyLedRect>(&pbiLedMTH, clLime, clRed, false);
    iLedMDec = std::make_unique<TMyLedRect>(&pbiLedMDec, clLime, clRed, false);
    iLedMDRs = std::make_unique<TMyLedRect>(&pbiLedMDRs, clLime, clRed, false);
    iLedMPrmg = std::make_unique<TMyLedRect>(&pbiLedMPrmg, clLime, clRed, false);
    iLedRectangle1 = std::make_unique<TMyLedRect>(&pbiLedRectangle1, clLime, clRed, false);

    const std::pair<TPaintBox*, TMyLedRect*> boxes[] = {
        {pbiLedMVN, iLedMVN.get()},     {pbiLedMTH, iLedMTH.get()},
        {pbiLedMDec, iLedMDec.get()},   {pbiLedMDRs, iLedMDRs.get()},
        {pbiLedMPrmg, iLedMPrmg.get()}, {pbiLedRectangle1, iLedRectangle1.get()}};
    auto bind = [](TPaintBox* box, TMyLedRect* lamp) {
        box->OnPaint = [box, lamp](QPainter& canvas) { lamp->Draw(canvas, box->width(), box->height()); };
    };
    for (const auto& [box, lamp] : boxes)
        bind(box, lamp);
    for (int n = 0; n < 16; ++n) {
        bind(pbiLedMDems[n], iLedMDems[n].get());
        bind(pbiLedMDecs[n], iLedMDecs[n].get());
    }
    NameLamps();
    BindTimers();
}

void TfmMain::NameLamps() {
    // What each lamp shows, as assistive technology announces it; its state is its description.
    for (int n = 0; n < 16; ++n) {
        pbiLedMDems[n]->setAccessibleName(QString("%1 канал: синхронизация демодулятора").arg(n + 1));
        pbiLedMDecs[n]->setAccessibleName(QString("%1 канал: синхронизация декодера").arg(n + 1));
    }
    const std::pair<TPaintBox*, const char*> names[] = {{pbiLedMVN, "ВН"},     {pbiLedMTH, "ТЧ"},
                                                        {pbiLedMDec, "ДЕК"},   {pbiLedMPrmg, "ДРС 2"},
                                                        {pbiLedMDRs, "ДРС 1"}, {pbiLedRectangle1, "АЦП"}};
    for (const auto& [box, name] : names)
        box->setAccessibleName(QString::fromUtf8(name));
}

void TfmMain::BindTimers() {
    SyncTimer5->OnTimer = [this] { SyncTimerTimer5(); };
    SyncTimer6->OnTimer = [this] { SyncTimerTimer6(); };
    SyncTimer7->OnTimer = [this] { SyncTimerTimer7(); };
}

// A register that cannot be read shows as without a board: its lamps off, its read-outs empty;
// the board object reports the failure (once per outage). The board object may be freed while
// a box raised inside one of its calls is open: every handler looks at BoardObj again after
// each call.
void TfmMain::SyncTimerTimer5() {
    if (BoardObj == nullptr)
        return;
    const std::uint8_t ch = BoardObj->CurrentChannel;
    const bool read = BoardObj->GetSyncStatus_M(ch);
    if (BoardObj == nullptr)
        return;
    iLedMVN->SetActive(read && BoardObj->SyncCarrFreq_M[ch]);
    iLedMTH->SetActive(read && BoardObj->SyncClockFreq_M[ch]);
}

void TfmMain::SyncTimerTimer6() {
    if (BoardObj == nullptr)
        return;
    const std::uint8_t ch = BoardObj->CurrentChannel;
    // ADC level, bits 8-15 of the status register: 255 is overload.
    const std::optional<std::uint32_t> status = BoardObj->TryReadPort(demodreg::RegStatus + ch);
    if (BoardObj == nullptr)
        return;
    std::uint32_t adc = 0;
    if (status)
        TBitClass::GetBits(8, 15, *status, adc);
    iLedRectangle1->SetActive(status && adc < 255);

    const bool measured = BoardObj->GetMeasure_M(ch);
    if (BoardObj == nullptr)
        return;
    if (edMCarrFreqMon != nullptr)
        SetReadOut(edMCarrFreqMon, measured ? MeasureText(BoardObj->MCCarrFreqMeas[ch] * 1000) : QString());
    if (edMClockFreqMon != nullptr)
        SetReadOut(edMClockFreqMon, measured ? MeasureText(BoardObj->MCClockFreqMeas[ch] * 1000) : QString());

    const std::uint8_t type = BoardObj->LCType;
    bool gains = true; // other converter types read nothing and show the second gain as it stands
    if (type <= 1) {
        gains = BoardObj->ReadARU_M(ch);
        if (BoardObj == nullptr)
            return;
        if (type == 0) {
            SetReadOut(edAru1Hard, gains ? "АРУ1 = " + IntText(BoardObj->MCARU1Hard) + " дБ" : QString());
            SetReadOut(edAru1Soft, gains ? IntText(BoardObj->MCARU1Soft) : QString());
        } else {
            SetReadOut(edAru1Hard, gains ? "АРУ1 = " + GainText(BoardObj->MCARU1HardNew) + " дБ" : QString());
        }
    }
    SetReadOut(edAru2, gains ? "АРУ2 = " + GainText(BoardObj->MCARU2[ch]) + " дБ" : QString());
}

void TfmMain::SyncTimerTimer7() {
    bool read[16] = {};
    for (std::uint8_t ch = 0; ch < 16; ++ch) {
        if (BoardObj == nullptr)
            return;
        read[ch] = BoardObj->GetSyncStatus_M(ch);
    }
    if (BoardObj == nullptr)
        return;
    for (int n = 0; n < 16; ++n)
        iLedMDems[n]->SetActive(read[n] && BoardObj->SyncCarrFreq_M[n] && BoardObj->SyncClockFreq_M[n]);
}

TPaintBox* TfmMain::AddLamp(QWidget* parent, const QString& name, int x, int y, int size) {
    auto* box = new TPaintBox(name, parent);
    box->setGeometry(x, y, size, size);
    return box;
}

QWidget* TfmMain::BuildLampPanel() {
    iLedMPanel = new QWidget;
    iLedMPanel->setObjectName("iLedMPanel");
    iLedMPanel->setToolTip("Индикаторы интегральной синхронизации");
    iLedMPanel->setFixedSize(48, 312);
    for (int n = 0; n < 16; ++n) {
        pbiLedMDems[n] = AddLamp(iLedMPanel, QString("pbiLedMDem%1").arg(n + 1), 4, LampRowY[n], 17);
        pbiLedMDecs[n] = AddLamp(iLedMPanel, QString("pbiLedMDec%1").arg(n + 1), 27, LampRowY[n], 17);
    }
    return iLedMPanel;
}

void TfmMain::BuildSyncNotebook() {
    SyncNotebook = new QStackedWidget(this);
    SyncNotebook->setObjectName("SyncNotebook");
    auto* first = new QWidget;
    auto* second = new QWidget;
    SyncNotebook->addWidget(first);
    SyncNotebook->addWidget(second);
    gbMSync = new QGroupBox("Синхронизация 1 канала", second);
    gbMSync->setObjectName("gbMSync");
    gbMSync->setGeometry(0, 0, 420, 62);
    // The designed places; where a larger font (a higher font dpi) stretches the title over the
    // captions, they move below it and the lamps below them, and the group grows by as much.
    const QRect title = GroupTitleRect(gbMSync, gbMSync->title());
    const int labelY = title.right() < 179 ? 16 : std::max(16, title.bottom() + 1);
    int lampY = 35;
    const std::pair<const char*, int> labels[] = {{"ВН", 179}, {"ТЧ", 216}, {"ДЕК", 275}, {"ДРС", 362}};
    for (const auto& [text, x] : labels) {
        auto* label = new QLabel(text, gbMSync);
        label->move(x, labelY);
        label->adjustSize();
        lampY = std::max(lampY, labelY + label->height() + 1);
    }
    const int height = lampY + 27;
    gbMSync->resize(420, height);
    second->setMinimumSize(420, height);
    pbiLedMVN = AddLamp(gbMSync, "pbiLedMVN", 176, lampY, 20);
    pbiLedMTH = AddLamp(gbMSync, "pbiLedMTH", 213, lampY, 20);
    pbiLedMDec = AddLamp(gbMSync, "pbiLedMDec", 276, lampY, 20);
    pbiLedMDRs = AddLamp(gbMSync, "pbiLedMDRs", 345, lampY, 20);
    pbiLedMPrmg = AddLamp(gbMSync, "pbiLedMPrmg", 383, lampY, 20);
    SyncNotebook->setCurrentIndex(1);
}

void TfmMain::BuildMeasureGroup() {
    gbMeasure = new QGroupBox("Измерение", this);
    gbMeasure->setObjectName("gbMeasure");
    auto* grid = new QGridLayout(gbMeasure);
    const std::tuple<QLineEdit*&, const char*, const char*> measured[2] = {
        {edMCarrFreqMon, "edMCarrFreqMon", "Измеренное значение несущей частоты"},
        {edMClockFreqMon, "edMClockFreqMon", "Измеренное значение тактовой частоты"}};
    int column = 0;
    for (const auto& [box, name, hint] : measured) {
        box = new QLineEdit;
        box->setObjectName(name);
        box->setReadOnly(true);
        box->setToolTip(hint);
        box->setAccessibleName(hint);
        // Room for a 10 GHz figure with its four decimals.
        box->setMinimumWidth(box->fontMetrics().horizontalAdvance("00000000.0000") + 12);
        grid->addWidget(box, 0, column++);
    }
    edDecErrors = new QLineEdit;
    edDecErrors->setObjectName("edDecErrors");
    edDecErrors->setReadOnly(true);
    edDecErrors->setToolTip("Вероятность битовой ошибки на входе декодера.");
    auto* errors = new QHBoxLayout;
    errors->addWidget(BuddyLabel("Ошибки декодера", edDecErrors));
    errors->addWidget(edDecErrors, 1);
    grid->addLayout(errors, 1, 0, 1, 2);
}

void TfmMain::ShowLampChannel() {
    gbMSync->setTitle(QString("Синхронизация %1 канала").arg(BoardObj->CurrentChannel + 1));
}
