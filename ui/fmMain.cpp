#include "fmMain.h"

#include "MainGlobals.h"
#include "MyLedRect.h"
#include "PaintBox.h"
#include "SlotGuard.h"
#include "Timer.h"
#include "WindowSinks.h"
#include "board/Defines.h"
#include "board/RWThread_DMD.h"
#include "board/RWThread_IQ.h"
#include "board/StorClass.h"
#include "platform/Services.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

TfmMain* fmMain = nullptr;

namespace {

// Rows of the channel list, and of the two lamp columns beside it (y within iLedMPanel).
constexpr int LampRowY[16] = {3, 23, 42, 60, 80, 99, 118, 137, 156, 175, 194, 213, 232, 251, 270, 289};
const char* const ChannelItems[16] = {"   1",  "   2", "   3", "   4", "   5", "   6", "   7", "   8",
                                      "   9 ", "  10", "  11", "  12", "  13", "  14", "  15", "  16"};

QGroupBox* PageGroup(QTabWidget* pages, const QString& pageName, const QString& pageCaption,
                     const QString& groupName) {
    auto* page = new QWidget;
    page->setObjectName(pageName);
    pages->addTab(page, pageCaption);
    auto* group = new QGroupBox("Многоканальный режим", page);
    group->setObjectName(groupName);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(group);
    return group;
}

} // namespace

TfmMain::TfmMain() : TForm("fmMain", "ВИРЕЛ-М V2.2") {
    Sinks = std::make_unique<TWindowSinks>();
    SyncTimer1 = new TTimer("SyncTimer1", 20, this);
    SyncTimer5 = new TTimer("SyncTimer5", 200, this);
    SyncTimer6 = new TTimer("SyncTimer6", 500, this);
    SyncTimer7 = new TTimer("SyncTimer7", 200, this);
    SyncTimer8 = new TTimer("SyncTimer8", 50, this);

    auto* layout = new QVBoxLayout(this);
    BuildPages();
    layout->addWidget(MainPageControl, 1);
    BuildMeasurePanel();
    BuildSyncNotebook();
    layout->addWidget(gbAru);
    layout->addWidget(SyncNotebook);
    resize(470, 600);
    FormCreate();
    // The bring-up ticks "РРУ1" from the stored manual flag; a change runs the click handler.
    Rru1CheckHook = [this](bool checked) {
        if (chbRru1->isChecked() == checked)
            return;
        const QSignalBlocker blocker(chbRru1);
        chbRru1->setChecked(checked);
        chbRru1Click();
    };
}

TfmMain::~TfmMain() {
    Shutdown();
    Rru1CheckHook = nullptr;
}

void TfmMain::FormCreate() {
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

    DecSeparator = platform::LocaleDecimalSeparator();
}

TPaintBox* TfmMain::AddLamp(QWidget* parent, const QString& name, int x, int y, int size) {
    auto* box = new TPaintBox(name, parent);
    box->setGeometry(x, y, size, size);
    return box;
}

void TfmMain::BuildPages() {
    MainPageControl = new QTabWidget(this);
    MainPageControl->setObjectName("MainPageControl");
    gbDem = PageGroup(MainPageControl, "tsDem", "Демодулятор", "gbDem");
    gbDec = PageGroup(MainPageControl, "tsDec", "Декодер", "gbDec");
    gbRec = PageGroup(MainPageControl, "tsRec", "Запись", "gbRec");

    // Demodulator page: channel list with the two lamp columns beside it.
    auto* channelLabel = new QLabel("№ Канала");
    lbNumChannel = new QListWidget;
    lbNumChannel->setObjectName("lbNumChannel");
    QFont listFont = lbNumChannel->font();
    listFont.setPointSize(8);
    lbNumChannel->setFont(listFont);
    for (int n = 0; n < 16; ++n) {
        auto* item = new QListWidgetItem(ChannelItems[n], lbNumChannel);
        // Each row stands beside its two lamps.
        item->setSizeHint(QSize(40, (n < 15 ? LampRowY[n + 1] : LampRowY[n] + 19) - LampRowY[n]));
    }
    lbNumChannel->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    lbNumChannel->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    lbNumChannel->setFixedSize(44, 312);
    iLedMPanel = new QWidget;
    iLedMPanel->setObjectName("iLedMPanel");
    iLedMPanel->setToolTip("Индикаторы интегральной синхронизации");
    iLedMPanel->setFixedSize(48, 312);
    for (int n = 0; n < 16; ++n) {
        pbiLedMDems[n] = AddLamp(iLedMPanel, QString("pbiLedMDem%1").arg(n + 1), 4, LampRowY[n], 17);
        pbiLedMDecs[n] = AddLamp(iLedMPanel, QString("pbiLedMDec%1").arg(n + 1), 27, LampRowY[n], 17);
    }
    auto* listColumn = new QVBoxLayout;
    listColumn->addWidget(channelLabel);
    auto* listRow = new QHBoxLayout;
    listRow->addWidget(lbNumChannel);
    listRow->addWidget(iLedMPanel);
    listColumn->addLayout(listRow);
    listColumn->addStretch(1);
    auto* demLayout = new QHBoxLayout(gbDem);
    demLayout->addLayout(listColumn);
    demLayout->addStretch(1);

    // Recording page: size grid and the stop button.
    sgRecSize = new QTableWidget(16, 1);
    sgRecSize->setObjectName("sgRecSize");
    sgRecSize->setEnabled(false);
    sgRecSize->horizontalHeader()->hide();
    sgRecSize->verticalHeader()->hide();
    for (int row = 0; row < 16; ++row)
        sgRecSize->setItem(row, 0, new QTableWidgetItem);
    bMRecStop = new QPushButton("Стоп");
    bMRecStop->setObjectName("bMRecStop");
    bMRecStop->setToolTip("Остановка записи всех выделенных каналов");
    auto* recLayout = new QHBoxLayout(gbRec);
    recLayout->addWidget(sgRecSize);
    recLayout->addWidget(bMRecStop, 0, Qt::AlignBottom);
}

void TfmMain::BuildMeasurePanel() {
    gbAru = new QGroupBox("Режимы АРУ 1 канала", this);
    gbAru->setObjectName("gbAru");
    auto* layout = new QHBoxLayout(gbAru);
    auto* adcLamp = new QWidget;
    adcLamp->setFixedSize(14, 14);
    pbiLedRectangle1 = AddLamp(adcLamp, "pbiLedRectangle1", 0, 0, 14);
    layout->addWidget(adcLamp);
    chbRru1 = new QCheckBox("РРУ1");
    chbRru1->setObjectName("chbRru1");
    chbRru1->setToolTip("Включение первой ручной регулировки усиления.");
    connect(chbRru1, &QCheckBox::clicked, this, [this] { RunGuarded([this] { chbRru1Click(); }); });
    layout->addWidget(chbRru1);
    layout->addStretch(1);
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
    second->setMinimumSize(420, 62);
    const std::pair<const char*, int> labels[] = {{"ВН", 179}, {"ТЧ", 216}, {"ДЕК", 275}, {"ДРС", 362}};
    for (const auto& [text, x] : labels) {
        auto* label = new QLabel(text, gbMSync);
        label->move(x, 16);
    }
    pbiLedMVN = AddLamp(gbMSync, "pbiLedMVN", 176, 35, 20);
    pbiLedMTH = AddLamp(gbMSync, "pbiLedMTH", 213, 35, 20);
    pbiLedMDec = AddLamp(gbMSync, "pbiLedMDec", 276, 35, 20);
    pbiLedMDRs = AddLamp(gbMSync, "pbiLedMDRs", 345, 35, 20);
    pbiLedMPrmg = AddLamp(gbMSync, "pbiLedMPrmg", 383, 35, 20);
    SyncNotebook->setCurrentIndex(1);
}

// The pages' refresh comes with the demodulator page; nothing to refresh yet.
void TfmMain::UpdateNotebooks() {}

// The current channel's boxes come with the demodulator page; nothing to refresh yet.
void TfmMain::UpdateMChannel() {}

// The chain list and its summary come with the decoder page; nothing to refresh yet.
void TfmMain::UpdateDecoder() {}

// Loading of the decoder chain comes with the decoder page; nothing to load yet.
void TfmMain::bMLoadDecClick() {}

// The first gain control's switch comes with the gain-control group; nothing to send yet.
void TfmMain::chbRru1Click() {}
