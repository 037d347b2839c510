// Every input field, list and button of the main window and the options window can be found by
// its name (its label's text or its caption), as screen readers and automated UI checks do.
#include "StartupFixture.h"
#include "fmMain.h"
#include "fmOptions.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QTabBar>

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

} // namespace
