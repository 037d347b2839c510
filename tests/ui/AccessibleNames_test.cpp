// Every input field, list and button of the main window and the options window can be found by
// its name (its label's text or its caption), as screen readers and automated UI checks do; what
// assistive technology reads from every window: drop-down lists with their labels, current items
// and item lists, lamps with their states, read-outs with their values, told only when they change.
#include "AppWindows.h"
#include "MyLedRect.h"
#include "StartupFixture.h"
#include "VectDiagRig.h"
#include "fmDEC.h"
#include "fmDECMDescrmbl.h"
#include "fmDMX.h"
#include "fmHelp.h"
#include "fmHistogramm.h"
#include "fmInfo.h"
#include "fmMRSDescrmbl.h"
#include "fmMain.h"
#include "fmOptions.h"
#include "fmPUInfo.h"
#include "fmPanorama.h"
#include "fmRS.h"
#include "fmSpectr.h"
#include "fmVectDiag.h"
#include "fmVerInf.h"
#include "widgets/PaintBox.h"
#include "widgets/SpinButton.h"
#include "widgets/Timer.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTabBar>
#include <QTableWidget>
#include <QTextDocument>
#include <QToolButton>

#include <algorithm>
#include <functional>
#include <map>
#include <set>

namespace {

// The name a screen reader announces: the accessible name, or a button's caption.
QString SpokenName(QWidget* w) {
    if (!w->accessibleName().isEmpty())
        return w->accessibleName();
    if (auto* button = qobject_cast<QAbstractButton*>(w))
        return button->text().remove('&');
    return {};
}

// Input fields, lists and buttons of `window` without a name; Qt's own parts (the combo
// boxes' popups, the tab bars' scroll arrows, a table's headers) are not the window's controls.
std::vector<std::string> Unnamed(QWidget* window) {
    std::vector<std::string> missing;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        const bool control = qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) ||
                             qobject_cast<QAbstractButton*>(w) || qobject_cast<QAbstractItemView*>(w);
        if (!control)
            continue;
        if (w->window() != window || w->objectName().startsWith("qt_"))
            continue;
        QWidget* parent = w->parentWidget();
        if (qobject_cast<QComboBox*>(parent) || qobject_cast<QTabBar*>(parent) ||
            qobject_cast<QAbstractItemView*>(parent) || parent->inherits("QComboBoxPrivateContainer") ||
            qobject_cast<QAbstractItemView*>(parent->parentWidget()))
            continue;
        if (SpokenName(w).isEmpty())
            missing.push_back(w->metaObject()->className() + std::string(" ") +
                              w->objectName().toStdString());
    }
    return missing;
}

class TAccessibleNames : public TStartup {};

TEST_F(TAccessibleNames, EveryControlOfTheMainAndOptionsWindowsHasAName) {
    Start(0);
    ASSERT_NE(fmMain, nullptr);
    fmOptions->show();
    EXPECT_EQ(Unnamed(fmMain), std::vector<std::string>{});
    EXPECT_EQ(Unnamed(fmOptions), std::vector<std::string>{});
    fmOptions->hide();
}

// Every window the operator can open.
std::vector<QWidget*> AllWindows() {
    return {fmMain,     fmOptions,  fmDEC,        fmDECMDescrmbl, fmRS,   fmMRSDescrmbl, fmDMX,   fmSpectr,
            fmPanorama, fmVectDiag, fmHistogramm, fmPUInfo,       fmInfo, fmHelp,        fmVerInf};
}

QString Read(QObject* object, QAccessible::Text which) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(object);
    return iface == nullptr ? QString("<no interface>") : iface->text(which);
}

// The label whose buddy is `control`, if any.
QLabel* LabelOf(QWidget* control) {
    for (QLabel* label : control->window()->findChildren<QLabel*>())
        if (label->buddy() == control)
            return label;
    return nullptr;
}

// The labels that name `iface` through the labelled-by relation (Qt's: the buddy labels beside
// it; Qt's relation Label, which the AT-SPI bridge reports as labelled-by).
std::vector<QString> LabelledBy(QAccessibleInterface* iface) {
    std::vector<QString> labels;
    for (const auto& [label, relation] : iface->relations(QAccessible::Label))
        labels.push_back(label->text(QAccessible::Name));
    return labels;
}

// The name under which a screen reader announces a control and automated checks find it: a
// drop-down list's name is its current item (as Qt tells it on Linux), its label comes through
// the labelled-by relation (a list without a label names itself by its items); any other control
// carries its label's text as its name.
QString AnnouncedName(QWidget* w) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
    if (iface == nullptr)
        return "<no interface>";
    if (iface->role() == QAccessible::ComboBox) {
        const std::vector<QString> labels = LabelledBy(iface);
        return labels.empty() ? iface->text(QAccessible::Name) : labels.front();
    }
    return iface->text(QAccessible::Name);
}

// What the operator works with in `window`, as assistive technology walks it: input fields,
// lists, buttons, number boxes and the lamps; Qt's own parts are left out as above.
std::vector<QWidget*> Controls(QWidget* window) {
    std::vector<QWidget*> controls;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        const bool control = qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) ||
                             qobject_cast<QAbstractButton*>(w) || qobject_cast<QAbstractItemView*>(w) ||
                             qobject_cast<QAbstractSpinBox*>(w) || dynamic_cast<TSpinButton*>(w) != nullptr ||
                             w->objectName().startsWith("pbiLed");
        if (!control || w->window() != window || w->objectName().startsWith("qt_"))
            continue;
        QWidget* parent = w->parentWidget();
        if (qobject_cast<QComboBox*>(parent) || qobject_cast<QTabBar*>(parent) ||
            qobject_cast<QAbstractSpinBox*>(parent) || qobject_cast<QAbstractItemView*>(parent) ||
            parent->inherits("QComboBoxPrivateContainer") ||
            qobject_cast<QAbstractItemView*>(parent->parentWidget()))
            continue;
        controls.push_back(w);
    }
    return controls;
}

// The group that tells the operator where a control sits: its nearest group box, else its window.
QWidget* GroupOf(QWidget* w) {
    for (QWidget* p = w->parentWidget(); p != nullptr; p = p->parentWidget())
        if (qobject_cast<QGroupBox*>(p) != nullptr || p->isWindow())
            return p;
    return nullptr;
}

// Walked through QAccessible, every control of every window has a name; one with a label is
// named by the label's text (a unit may follow after a comma), a drop-down list through its
// labelled-by relation; no two controls that the operator sees at once in one group share a
// name (alike fields on other pages or in other groups may).
TEST_F(TAccessibleNames, EveryControlOfEveryWindowIsNamedByItsLabelAndUnique) {
    Start(0);
    ASSERT_NE(fmMain, nullptr);
    for (QWidget* window : AllWindows()) {
        ASSERT_NE(window, nullptr);
        SCOPED_TRACE(window->objectName().toStdString());
        std::map<std::pair<QWidget*, QString>, QWidget*> seen;
        for (QWidget* w : Controls(window)) {
            const std::string id =
                w->metaObject()->className() + std::string(" ") + w->objectName().toStdString();
            const QString name = AnnouncedName(w);
            EXPECT_FALSE(name.trimmed().isEmpty()) << id;
            if (const QLabel* label = LabelOf(w); label != nullptr && !Qt::mightBeRichText(label->text())) {
                const QString caption = QString(label->text()).remove('&').trimmed();
                EXPECT_TRUE(name == caption || name.startsWith(caption + ","))
                    << id << " is named \"" << name.toStdString() << "\" beside \"" << caption.toStdString()
                    << "\"";
            }
            if (!w->isVisibleTo(window))
                continue;
            auto [at, fresh] = seen.emplace(std::make_pair(GroupOf(w), name), w);
            if (!fresh)
                ADD_FAILURE() << id << " and " << at->second->objectName().toStdString()
                              << " share the name \"" << name.toStdString() << "\"";
        }
    }
}

// Every drop-down list is named through the labelled-by relation by its buddy label, or by the
// group it stands alone in (the channel lists of the displays have no caption: each of their
// items names itself, "Канал № 3");
// its name and value are its current item, its one child the list of all its items. (The change
// events are told only to a platform bridge: tests/e2e/ScreenReader_test checks them.)
TEST_F(TAccessibleNames, EveryDropDownListTellsItsLabelCurrentItemAndItemList) {
    Start(0);
    ASSERT_NE(fmMain, nullptr);
    std::set<QComboBox*> boxes;
    for (QWidget* window : AllWindows()) {
        ASSERT_NE(window, nullptr);
        for (QComboBox* box : window->findChildren<QComboBox*>())
            boxes.insert(box);
    }
    EXPECT_GE(boxes.size(), 30u);
    int selfNamed = 0;
    for (QComboBox* box : boxes) {
        SCOPED_TRACE((box->window()->objectName() + "." + box->objectName()).toStdString());
        ASSERT_GT(box->count(), 1);
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(box);
        ASSERT_NE(iface, nullptr);
        EXPECT_EQ(iface->role(), QAccessible::ComboBox);
        const std::vector<QString> labels = LabelledBy(iface);
        if (const QLabel* label = LabelOf(box); label != nullptr) {
            // The buddy label first; Qt adds the enclosing group's title after it.
            EXPECT_TRUE(!labels.empty() && labels.front() == QString(label->text()).remove('&'));
        } else if (!labels.empty()) {
            EXPECT_EQ(labels.front(), box->accessibleName());
        } else {
            ++selfNamed;
            for (int i = 0; i < box->count(); ++i)
                EXPECT_TRUE(!box->accessibleName().isEmpty() &&
                            box->itemText(i).startsWith(box->accessibleName() + " "))
                    << "neither a buddy label nor items that name the list: "
                    << box->itemText(i).toStdString();
        }
        EXPECT_TRUE(iface->actionInterface() != nullptr && iface->actionInterface()->actionNames().contains(
                                                               QAccessibleActionInterface::showMenuAction()));

        ASSERT_EQ(iface->childCount(), 1);
        QAccessibleInterface* list = iface->child(0);
        ASSERT_NE(list, nullptr);
        QStringList items, told;
        for (int i = 0; i < box->count(); ++i)
            items << box->itemText(i);
        for (int i = 0; i < list->childCount(); ++i)
            told << list->child(i)->text(QAccessible::Name);
        EXPECT_EQ(told, items);

        const int other = box->currentIndex() == 0 ? box->count() - 1 : 0;
        box->setCurrentIndex(other);
        EXPECT_EQ(iface->text(QAccessible::Name), box->itemText(other));
        EXPECT_EQ(iface->text(QAccessible::Value), box->itemText(other));
    }
    EXPECT_EQ(selfNamed, 2); // the channel lists of the spectrum and the constellation
}

TEST_F(TAccessibleNames, EveryLampHasItsOwnNameAndTellsItsState) {
    Start(0);
    StopPolling();
    std::vector<TPaintBox*> lamps;
    for (TPaintBox* box : fmMain->findChildren<TPaintBox*>())
        if (box->objectName().startsWith("pbiLed"))
            lamps.push_back(box);
    ASSERT_EQ(lamps.size(), 38u);
    std::set<QString> names;
    for (TPaintBox* box : lamps) {
        const QString name = Read(box, QAccessible::Name);
        EXPECT_FALSE(name.isEmpty()) << box->objectName().toStdString();
        EXPECT_TRUE(names.insert(name).second) << name.toStdString();
    }
    const std::map<TPaintBox*, QString> expected = {
        {fmMain->pbiLedMDems[0], "1 канал: синхронизация демодулятора"},
        {fmMain->pbiLedMDecs[15], "16 канал: синхронизация декодера"},
        {fmMain->pbiLedMVN, "ВН"},
        {fmMain->pbiLedMTH, "ТЧ"},
        {fmMain->pbiLedMDec, "ДЕК"},
        {fmMain->pbiLedRectangle1, "АЦП"}};
    for (const auto& [box, name] : expected)
        EXPECT_EQ(Read(box, QAccessible::Name), name);
    // The two lamps under "ДРС" are numbered as they stand, from left to right.
    std::vector<TPaintBox*> drs = {fmMain->pbiLedMPrmg, fmMain->pbiLedMDRs};
    std::sort(drs.begin(), drs.end(), [](TPaintBox* a, TPaintBox* b) { return a->x() < b->x(); });
    EXPECT_EQ(Read(drs[0], QAccessible::Name), "ДРС 1");
    EXPECT_EQ(Read(drs[1], QAccessible::Name), "ДРС 2");

    const std::pair<TMyLedRect*, TPaintBox*> pairs[] = {
        {fmMain->iLedMDems[4].get(), fmMain->pbiLedMDems[4]},
        {fmMain->iLedMVN.get(), fmMain->pbiLedMVN},
        {fmMain->iLedMDRs.get(), fmMain->pbiLedMDRs},
        {fmMain->iLedRectangle1.get(), fmMain->pbiLedRectangle1}};
    // The state is the description (QWidget announces its change to assistive technology).
    const QString on = QString::fromUtf8("включён"), off = QString::fromUtf8("выключен");
    for (TPaintBox* box : lamps)
        EXPECT_EQ(Read(box, QAccessible::Description), off) << box->objectName().toStdString();
    for (const auto& [lamp, box] : pairs) {
        SCOPED_TRACE(box->objectName().toStdString());
        lamp->SetActive(true);
        EXPECT_EQ(Read(box, QAccessible::Description), on);
        lamp->SetActive(true);
        EXPECT_EQ(Read(box, QAccessible::Description), on);
        lamp->SetActive(false);
        EXPECT_EQ(Read(box, QAccessible::Description), off);
    }
}

// A spin button and its two arrows are announced as buttons; the spin button steps by the
// increase and decrease actions as by its arrows.
TEST_F(TAccessibleNames, SpinButtonsAreButtons) {
    Start(0);
    for (TSpinButton* spin : {fmMain->sbMCarrFreq, fmMain->sbMClockFreq, fmMain->sbRRU1, fmMain->sbRRU2}) {
        SCOPED_TRACE(spin->objectName().toStdString());
        for (QWidget* w : {static_cast<QWidget*>(spin), static_cast<QWidget*>(spin->UpButton()),
                           static_cast<QWidget*>(spin->DownButton())}) {
            QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
            ASSERT_NE(iface, nullptr);
            EXPECT_EQ(iface->role(), QAccessible::PushButton) << w->objectName().toStdString();
        }
    }

    TSpinButton spin("sbTest");
    spin.SetCaption("Шаг");
    int up = 0, down = 0;
    spin.OnUpClick = [&] { ++up; };
    spin.OnDownClick = [&] { ++down; };
    QAccessibleActionInterface* actions = QAccessible::queryAccessibleInterface(&spin)->actionInterface();
    ASSERT_NE(actions, nullptr);
    actions->doAction(QAccessibleActionInterface::increaseAction());
    EXPECT_EQ(std::make_pair(up, down), std::make_pair(1, 0));
    actions->doAction(QAccessibleActionInterface::decreaseAction());
    EXPECT_EQ(std::make_pair(up, down), std::make_pair(1, 1));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&spin)->text(QAccessible::Name), "Шаг больше/меньше");
}

// Each cell of the record-size grid is named by the grid and its channel's caption in the list
// beside it, followed by the size it shows.
TEST_F(TAccessibleNames, RecordSizeCellsNameTheirChannel) {
    Start(0);
    QAccessibleInterface* grid = QAccessible::queryAccessibleInterface(fmMain->sgRecSize);
    ASSERT_NE(grid, nullptr);
    ASSERT_NE(grid->tableInterface(), nullptr);
    const QString caption = fmMain->sgRecSize->accessibleName();
    EXPECT_EQ(caption, "Размер записи");
    fmMain->sgRecSize->item(2, 0)->setText("12 кБ");
    for (int row : {0, 2, 15}) {
        SCOPED_TRACE(row);
        QAccessibleInterface* cell = grid->tableInterface()->cellAt(row, 0);
        ASSERT_NE(cell, nullptr);
        const QString channel = fmMain->clbMRec->item(row)->text();
        EXPECT_EQ(channel, QString("%1 канал").arg(row + 1));
        const QString size = fmMain->sgRecSize->item(row, 0)->text();
        EXPECT_EQ(cell->text(QAccessible::Name),
                  caption + ", " + channel + (size.isEmpty() ? QString() : ": " + size));
    }
    EXPECT_EQ(grid->tableInterface()->cellAt(2, 0)->text(QAccessible::Name), "Размер записи, 3 канал: 12 кБ");
    EXPECT_EQ(fmMain->sgRecSize->item(2, 0)->text(), "12 кБ"); // the cell itself shows the size alone
}

class TAccessibleReadOuts : public vectrig::TSoftSymbolDisplay {};

// The read-outs' values reach assistive technology: the gain and measurement boxes as their
// values, the constellation's figure as its name.
TEST_F(TAccessibleReadOuts, ValuesAreReadable) {
    StartBoard();
    fmMain->SyncTimer6->OnTimer();
    ASSERT_FALSE(fmMain->edAru2->text().trimmed().isEmpty());
    ASSERT_FALSE(fmMain->edMCarrFreqMon->text().trimmed().isEmpty());
    for (QLineEdit* box : {fmMain->edAru1Hard, fmMain->edAru1Soft, fmMain->edAru2, fmMain->edMCarrFreqMon,
                           fmMain->edMClockFreqMon}) {
        SCOPED_TRACE(box->objectName().toStdString());
        EXPECT_EQ(Read(box, QAccessible::Value), box->text());
        EXPECT_FALSE(Read(box, QAccessible::Name).isEmpty());
    }

    ShowBpskPsPn();
    const std::vector<std::uint8_t> block = vectrig::Figure1407Block();
    fmVectDiag->DrawVector(block.data(), std::uint32_t(block.size()));
    const QString figure = QString::fromUtf8("ОСШ = 14.07дБ");
    ASSERT_EQ(fmVectDiag->Label1->text(), figure);
    EXPECT_EQ(Read(fmVectDiag->Label1, QAccessible::Name), figure);

    // No label of any window hides its text behind a name of its own.
    for (QWidget* window : AllWindows())
        for (QLabel* label : window->findChildren<QLabel*>()) {
            const QString text = label->text();
            if (text.isEmpty() || Qt::mightBeRichText(text))
                continue;
            EXPECT_EQ(Read(label, QAccessible::Name), QString(text).remove('&'))
                << (window->objectName() + "." + label->objectName()).toStdString();
        }
    fmVectDiag->close();
}

// A polled read-out is rewritten only when its text changes: a poll with the same values leaves
// the box as it was, the operator's selection in it included (a rewrite would also tell assistive
// technology a text change at every tick, which a screen reader repeats).
TEST_F(TAccessibleReadOuts, PollsRewriteOnlyChangedReadOuts) {
    StartBoard();
    fmOptions->ChSyncConf = true;
    struct Case {
        const char* name;
        std::function<void()> poll;
        std::vector<QLineEdit*> boxes;
    };
    const Case cases[] = {
        {"measurement and gain",
         [] { fmMain->SyncTimer6->OnTimer(); },
         {fmMain->edMCarrFreqMon, fmMain->edMClockFreqMon, fmMain->edAru1Hard, fmMain->edAru2}},
        {"gain of converter type 0",
         [] {
             BoardObj->LCType = 0;
             fmMain->SyncTimer6->OnTimer();
         },
         {fmMain->edAru1Hard, fmMain->edAru1Soft}},
        {"decoder errors", [] { fmMain->SyncTimer4->OnTimer(); }, {fmMain->edDecErrors}},
        {"temperature", [] { fmOptions->TempTimer->OnTimer(); }, {fmOptions->edDemTemp}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<QString> polled;
        for (QLineEdit* box : c.boxes)
            box->setText("?");
        c.poll();
        for (QLineEdit* box : c.boxes) {
            EXPECT_NE(box->text(), "?") << box->objectName().toStdString() << " not written";
            polled.push_back(box->text());
            box->setCursorPosition(0);
        }
        c.poll();
        for (size_t i = 0; i < c.boxes.size(); ++i) {
            EXPECT_EQ(c.boxes[i]->text(), polled[i]);
            EXPECT_EQ(c.boxes[i]->cursorPosition(), 0)
                << c.boxes[i]->objectName().toStdString() << " rewritten";
        }
    }
}

} // namespace
