/*
 * Implements the shared behaviour of the decoder chain's settings windows. Showing a window
 * centres it and then lets the subclass fill its fields; closing it asks the main window to
 * refresh its decoder summary. Static helpers build radio-like kind lists, radio groups and their
 * notebook pages. LayOutChain builds the standard frame: a list, a settings group and an Apply
 * button wired through GuardedSlot.
 */
#include "fmChainWindow.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "widgets/MainLink.h"

TChainWindow::TChainWindow(const QString& Name, const QString& Caption) : TForm(Name, Caption) {
    // Qt::Tool makes this a tool window over its owner rather than an ordinary top-level window.
    setWindowFlags(Qt::Tool);
}

void TChainWindow::FormShow() {
    // Centring comes before ShowSettings, so the subclass fills a window that is already placed.
    CentreOnOwner();
    ShowSettings();
}

void TChainWindow::FormClose() {
    // When MainLink is unset, closing changes nothing outside this window.
    if (MainLink != nullptr)
        MainLink->UpdateDecoder();
}

void TChainWindow::TickOnly(QListWidget* List, int Row) {
    // The blocker keeps itemChanged and currentRowChanged from reaching the subclass's handlers
    // while the ticks are rewritten.
    const QSignalBlocker block(List);
    const int count = List->count();
    for (int i = 0; i < count; ++i)
        List->item(i)->setCheckState(i == Row ? Qt::Checked : Qt::Unchecked);
    // Row 5 in a three-row list ticks nothing and selects row 0.
    List->setCurrentRow(Row >= 0 && Row < count ? Row : 0);
}

QGroupBox* TChainWindow::RadioGroup(const char* Name, const char* AccessibleName,
                                    std::initializer_list<const char*> Texts, QButtonGroup*& Buttons) {
    auto* group = new QGroupBox;
    group->setObjectName(Name);
    group->setAccessibleName(AccessibleName);
    // The button group is parented to the group box, so it goes away with it. Ids follow the order
    // of Texts.
    Buttons = new QButtonGroup(group);
    auto* layout = new QVBoxLayout(group);
    int id = 0;
    for (const char* text : Texts) {
        auto* button = new QRadioButton(text);
        // Object names are Name followed by the id, for example rgX0 and rgX1.
        button->setObjectName(QString("%1%2").arg(Name).arg(id));
        Buttons->addButton(button, id++);
        layout->addWidget(button);
    }
    layout->addStretch(1);
    return group;
}

QWidget* TChainWindow::RadioGroupPage(const char* Page, const char* Name, const char* AccessibleName,
                                      std::initializer_list<const char*> Texts, QGroupBox*& Group,
                                      QButtonGroup*& Buttons) {
    auto* page = new QWidget;
    page->setObjectName(Page);
    Group = RadioGroup(Name, AccessibleName, Texts, Buttons);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(Group);
    layout->addStretch(1);
    return page;
}

QGroupBox* TChainWindow::LayOutChain(QListWidget* List, Qt::Alignment ListAlignment, const char* GroupName,
                                     QWidget* Notebook, QPushButton*& Apply,
                                     std::function<void()> ApplyClick) {
    auto* group = new QGroupBox("Настройки");
    group->setObjectName(GroupName);
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(Notebook);

    Apply = new QPushButton("Применить");
    Apply->setObjectName("bApply");
    // The lambda owns the moved ApplyClick. GuardedSlot sends any exception from it to the general
    // error handler.
    connect(Apply, &QPushButton::clicked, this,
            GuardedSlot([click = std::move(ApplyClick)](bool) { click(); }));

    auto* top = new QHBoxLayout;
    top->addWidget(List, 0, ListAlignment);
    top->addWidget(group, 1);
    // Setting the layout on this window makes the window the parent of every widget placed in it.
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addWidget(Apply, 0, Qt::AlignRight);
    return group;
}
