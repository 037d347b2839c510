#include "fmChainWindow.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QListWidget>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "ui/fmMain.h"

TChainWindow::TChainWindow(const QString& Name, const QString& Caption) : TForm(Name, Caption) {
    setWindowFlags(Qt::Tool);
}

void TChainWindow::FormShow() {
    if (fmMain != nullptr) {
        const QPoint centre = fmMain->frameGeometry().center();
        move(centre.x() - frameGeometry().width() / 2, centre.y() - frameGeometry().height() / 2);
    }
    ShowSettings();
}

void TChainWindow::FormClose() {
    if (fmMain != nullptr)
        fmMain->UpdateDecoder();
}

void TChainWindow::TickOnly(QListWidget* List, int Row) {
    const QSignalBlocker block(List);
    const int count = List->count();
    for (int i = 0; i < count; ++i)
        List->item(i)->setCheckState(i == Row ? Qt::Checked : Qt::Unchecked);
    List->setCurrentRow(Row >= 0 && Row < count ? Row : 0);
}

QWidget* TChainWindow::RadioGroupPage(const char* Page, const char* Name, const char* AccessibleName,
                                      std::initializer_list<const char*> Texts, QGroupBox*& Group,
                                      QButtonGroup*& Buttons) {
    auto* page = new QWidget;
    page->setObjectName(Page);
    Group = new QGroupBox;
    Group->setObjectName(Name);
    Group->setAccessibleName(AccessibleName);
    Buttons = new QButtonGroup(Group);
    auto* buttons = new QVBoxLayout(Group);
    int id = 0;
    for (const char* text : Texts) {
        auto* button = new QRadioButton(text);
        button->setObjectName(QString("%1%2").arg(Name).arg(id));
        Buttons->addButton(button, id++);
        buttons->addWidget(button);
    }
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(Group);
    layout->addStretch(1);
    return page;
}
