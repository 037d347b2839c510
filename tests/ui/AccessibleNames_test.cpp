// Every input field, list and button of the main window and the options window can be found by
// its name (its label's text or its caption), as screen readers and automated UI checks do; what
// assistive technology reads from every window: drop-down lists by their labels, lamps with their
// states, read-outs with their values.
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
#include <QTabBar>
#include <QTextDocument>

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
// named by the label's text (a unit may follow after a comma); no two controls that the operator
// sees at once in one group share a name (alike fields on other pages or in other groups may).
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
            const QString name = Read(w, QAccessible::Name);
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

TEST_F(TAccessibleNames, EveryDropDownListIsAnnouncedByItsLabelAndHoldsItsItemAsValue) {
    Start(0);
    ASSERT_NE(fmMain, nullptr);
    int combos = 0;
    for (QWidget* window : AllWindows()) {
        ASSERT_NE(window, nullptr);
        for (QComboBox* box : window->findChildren<QComboBox*>()) {
            SCOPED_TRACE((window->objectName() + "." + box->objectName()).toStdString());
            ++combos;
            ASSERT_GT(box->count(), 0);
            const QLabel* label = LabelOf(box);
            const QString name = label != nullptr ? label->text().remove('&') : box->accessibleName();
            EXPECT_FALSE(name.isEmpty());
            QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(box);
            ASSERT_NE(iface, nullptr);
            EXPECT_EQ(iface->role(), QAccessible::ComboBox);
            EXPECT_EQ(iface->text(QAccessible::Name), name);
            const int other = box->currentIndex() == 0 ? box->count() - 1 : 0;
            box->setCurrentIndex(other);
            EXPECT_EQ(iface->text(QAccessible::Value), box->itemText(other));
            EXPECT_EQ(iface->text(QAccessible::Name), name);
        }
    }
    EXPECT_GE(combos, 30);

    // A list whose own name is empty takes its buddy label's text.
    QWidget form;
    auto* caption = new QLabel("Режим", &form);
    auto* plain = new QComboBox(&form);
    plain->addItems({"ФМ4", "ФМ2"});
    caption->setBuddy(plain);
    EXPECT_EQ(Read(plain, QAccessible::Name), "Режим");
    EXPECT_EQ(Read(plain, QAccessible::Value), "ФМ4");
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
        {fmMain->pbiLedMPrmg, "ДРС 1"},
        {fmMain->pbiLedMDRs, "ДРС 2"},
        {fmMain->pbiLedRectangle1, "АЦП"}};
    for (const auto& [box, name] : expected)
        EXPECT_EQ(Read(box, QAccessible::Name), name);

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

} // namespace
