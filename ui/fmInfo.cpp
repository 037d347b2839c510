/*
 * Builds the information window, a read-only memo with a bold "Закрыть" button, and fills the memo
 * from a text file on request. ShowInfo only loads the text; showing the window is left to the
 * caller, and every show is centred on the owner.
 */
#include "fmInfo.h"

#include "platform/FileExists.h"
#include "widgets/SlotGuard.h"
#include "widgets/TextFile.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <fstream>

TfmInfo* fmInfo = nullptr;

TfmInfo::TfmInfo() : TForm("fmInfo", " Информация") {
    // A tool window without a system menu: no close box in its caption.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    Memo = new QPlainTextEdit;
    Memo->setObjectName("Memo");
    Memo->setReadOnly(true);
    Memo->setAccessibleName("Информация");
    bApply = new QPushButton("Закрыть");
    bApply->setObjectName("bApply");
    bApply->setAccessibleName("Закрыть");
    QFont bold = bApply->font();
    bold.setBold(true);
    bApply->setFont(bold);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Memo, 1);
    layout->addWidget(bApply, 0, Qt::AlignHCenter);
    resize(420, 320);
    connect(bApply, &QPushButton::clicked, this, [this] { RunGuarded([this] { bApplyClick(); }); });
    CloseOnEscape();
}

void TfmInfo::ShowInfo(const std::string& FileName4) {
    Memo->clear();
    // Existence is tested before opening, so a missing file and an unreadable one produce
    // different lines.
    if (!platform::FileExists(FileName4))
        Memo->appendPlainText(QString::fromStdString("Файл " + FileName4 + " не найден!"));
    else if (!std::ifstream(FileName4, std::ios::binary))
        Memo->appendPlainText(QString::fromStdString("Не удалось открыть файл " + FileName4 + "!"));
    else
        for (const QString& line : ReadTextLines(FileName4))
            Memo->appendPlainText(line);
    // The empty line is appended in all three cases, after the file's lines or after the single
    // message line.
    Memo->appendPlainText(QString());
}

void TfmInfo::bApplyClick() {
    // The window is only hidden; it and its memo stay for the next ShowInfo.
    hide();
}

void TfmInfo::FormShow() {
    CentreOnOwner();
}
