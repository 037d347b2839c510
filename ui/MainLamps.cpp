// The main window's lamps and its polling timers SyncTimer5, SyncTimer6 and SyncTimer7.
#include "fmMain.h"

#include "MainGlobals.h"
#include "MyLedRect.h"
#include "board/VirelHWClass.h"
#include "widgets/PaintBox.h"
#include "widgets/Timer.h"

#include <QGroupBox>
#include <QLabel>
#include <QStackedWidget>

namespace {

// Rows of the two lamp columns beside the channel list (y within iLedMPanel).
constexpr int LampRowY[16] = {3, 23, 42, 60, 80, 99, 118, 137, 156, 175, 194, 213, 232, 251, 270, 289};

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

void TfmMain::ShowLampChannel() {
    gbMSync->setTitle(QString("Синхронизация %1 канала").arg(BoardObj->CurrentChannel + 1));
}
