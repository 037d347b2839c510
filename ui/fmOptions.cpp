#include "fmOptions.h"

#include "MainGlobals.h"
#include "board/VirelHWClass.h"
#include "fmMain.h"
#include "frmDevParam.h"

#include <QGroupBox>
#include <QStackedWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

TfmOptions* fmOptions = nullptr;

TfmOptions::TfmOptions() : TForm("fmOptions", "Настройки") {
    setWindowFlags(Qt::Tool);
    OptNotebook = new QTabWidget;
    OptNotebook->setObjectName("OptNotebook");
    AddPage("Вид", "Настройки внешнего вида");
    AddPage("Демодулятор", "Настройки демодулятора");
    gbDevInfo = AddPage("Плата", "Информация устройства");
    frmDevParam1 = new TfrmDevParam("frmDevParam1", gbDevInfo);
    // Only the group's caption is bold; the frame's fixed layout wants a small regular font.
    QFont regular = font();
    regular.setBold(false);
    regular.setPointSize(8);
    frmDevParam1->setFont(regular);
    auto* boardLayout = new QVBoxLayout(gbDevInfo);
    boardLayout->addWidget(frmDevParam1);
    boardLayout->addStretch(1);
    AddPage("Разное", "Разные настройки");
    AddPage("Пути", "Настройки путей");
    BitBtn1 = new QPushButton("Закрыть");
    BitBtn1->setObjectName("BitBtn1");
    BitBtn1->setShortcut(Qt::Key_Escape);
    connect(BitBtn1, &QPushButton::clicked, this, &QWidget::close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(OptNotebook, 1);
    layout->addWidget(BitBtn1, 0, Qt::AlignRight);
    resize(463, 375);
}

QGroupBox* TfmOptions::AddPage(const QString& caption, const QString& groupCaption) {
    auto* page = new QWidget;
    auto* group = new QGroupBox(groupCaption, page);
    QFont bold = group->font();
    bold.setBold(true);
    group->setFont(bold);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(group);
    OptNotebook->addTab(page, caption);
    return group;
}

void TfmOptions::FormShow() {
    OptNotebook->setCurrentIndex(0);
    // Without a board the main window does not create the shared bit-field object.
    if (BitClassObj == nullptr)
        BitClassObj = new TBitClass;
    frmDevParam1->TranslateFrame(0);
    if (BoardObj != nullptr) {
        BoardObj->GetDevParams();
        frmDevParam1->ShowDevParameters();
    }
}

void TfmOptions::ApplyFaceOpt() {
    if (fmMain == nullptr)
        return;
    fmMain->iLedMPanel->setVisible(IntSyncConf);
    fmMain->SyncNotebook->setVisible(ChSyncConf);
}
