#include "fmPUInfo.h"

#include "widgets/TextFile.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfmPUInfo* fmPUInfo = nullptr;

TfmPUInfo::TfmPUInfo() : TForm("fmPUInfo", "Информация") {
    setWindowFlags(Qt::Tool);
    Memo = new QPlainTextEdit;
    Memo->setObjectName("Memo");
    Memo->setReadOnly(true);
    QFont bold = Memo->font();
    bold.setBold(true);
    Memo->setFont(bold);
    bApply = new QPushButton("Закрыть");
    bApply->setObjectName("bApply");
    bApply->setFont(bold);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Memo, 1);
    layout->addWidget(bApply, 0, Qt::AlignHCenter);
    resize(360, 300);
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
