// The main window's gain-control group: both automatic gain controls, manual and stepped.
#include "fmMain.h"

#include "MainGlobals.h"
#include "board/VirelHWClass.h"
#include "widgets/PaintBox.h"
#include "widgets/SlotGuard.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>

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

QWidget* TfmMain::BuildGainModeBox() {
    return new QWidget;
}

void TfmMain::ShowGainChannel() {
    gbAru->setTitle(QString("Режимы АРУ %1 канала").arg(BoardObj->CurrentChannel + 1));
}

void TfmMain::ShowGainBoxes() {}

// The first gain control's switch comes with the gain-control group; nothing to send yet.
void TfmMain::chbRru1Click() {}
