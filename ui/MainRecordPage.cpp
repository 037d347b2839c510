// The main window's recording page: record formats, destinations, file naming and sizes.
#include "fmMain.h"

#include "MainGlobals.h"
#include "board/VirelHWClass.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>

void TfmMain::BuildRecordPage() {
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

void TfmMain::ShowRecordChannel() {}

void TfmMain::ShowRecordBoxes() {}
