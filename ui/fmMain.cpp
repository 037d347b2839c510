// The main window: construction, the page control and the refresh of the pages.
#include "fmMain.h"

#include "MainGlobals.h"
#include "MyLedRect.h"
#include "WindowSinks.h"
#include "board/Defines.h"
#include "board/RWThread_DMD.h"
#include "board/RWThread_IQ.h"
#include "board/StorClass.h"
#include "board/VirelHWClass.h"
#include "fmOptions.h"
#include "platform/Services.h"
#include "widgets/PaintBox.h"
#include "widgets/ScrollPage.h"
#include "widgets/SlotGuard.h"
#include "widgets/Timer.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVBoxLayout>

TfmMain* fmMain = nullptr;

namespace {

// A page of the page control holding one group.
QGroupBox* PageGroup(QTabWidget* pages, const QString& pageName, const QString& pageCaption,
                     const QString& groupName) {
    auto* page = new QWidget;
    page->setObjectName(pageName);
    pages->addTab(page, pageCaption);
    auto* group = new QGroupBox("Многоканальный режим", page);
    group->setObjectName(groupName);
    return group;
}

// The filled group of a page scrolls when the window is smaller than the page; at the window's
// smallest the page still shows some twenty lines of text.
void ScrollPageGroup(QGroupBox* group) {
    QWidget* page = group->parentWidget();
    auto* content = new QWidget;
    group->setParent(content);
    auto* contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->addWidget(group);
    auto* scroll = new TScrollPage(content);
    scroll->setMinimumHeight(20 * scroll->fontMetrics().lineSpacing());
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(scroll);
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
    BuildMenu();
    BuildPages();
    layout->addWidget(MainPageControl, 1);
    // The measurement panel below the pages, always visible: gains and measurements side by side,
    // the current channel's lamps below them.
    BuildMeasurePanel();
    BuildMeasureGroup();
    BuildSyncNotebook();
    auto* panel = new QHBoxLayout;
    panel->addWidget(gbAru, 1);
    panel->addWidget(gbMeasure);
    layout->addLayout(panel);
    layout->addWidget(SyncNotebook);
    // The designed size: every page whole; the first show fits it to the screen.
    resize(sizeHint());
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
    CreateLamps();
    DecSeparator = platform::LocaleDecimalSeparator();
}

void TfmMain::BuildPages() {
    MainPageControl = new QTabWidget(this);
    MainPageControl->setObjectName("MainPageControl");
    gbDem = PageGroup(MainPageControl, "tsDem", "Демодулятор", "gbDem");
    gbDec = PageGroup(MainPageControl, "tsDec", "Декодер", "gbDec");
    gbRec = PageGroup(MainPageControl, "tsRec", "Запись", "gbRec");
    BuildDemodPage();
    BuildDecoderPage();
    BuildRecordPage();
    for (QGroupBox* group : {gbDem, gbDec, gbRec})
        ScrollPageGroup(group);
}

void TfmMain::UpdateNotebooks() {
    if (BoardObj == nullptr)
        return;
    if (mMChannel != nullptr)
        mMChannel->setChecked(true);
    for (QGroupBox* group : {gbDem, gbDec, gbRec})
        group->setTitle("Многоканальный режим");
    SyncNotebook->setCurrentIndex(1);
    if (fmOptions != nullptr)
        fmOptions->ApplyFaceOpt();
    ShowDemodChannel();
    ShowDecoderChannel();
    ShowRecordChannel();
    ShowLampChannel();
    ShowGainChannel();
}

void TfmMain::UpdateMChannel() {
    if (BoardObj == nullptr)
        return;
    ShowGainBoxes();
    ShowDemodBoxes();
    ShowRecordBoxes();
}
