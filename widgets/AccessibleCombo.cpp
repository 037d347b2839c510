/*
 * Replaces Qt's accessibility interface for QComboBox widgets. The installed factory answers only
 * for a QComboBox and returns nullptr for everything else, so Qt's own interfaces still apply to
 * other widgets. The interface keeps the inherited name and reports the current item as the value.
 * It marks the box expanded while its popup view is visible, and both the show-menu and press
 * actions open the popup.
 */
#include "widgets/AccessibleCombo.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QComboBox>

namespace {

class TAccessibleCombo : public QAccessibleWidget {
  public:
    explicit TAccessibleCombo(QComboBox* box) : QAccessibleWidget(box, QAccessible::ComboBox) {}

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value)
            return Box()->currentText();
        return QAccessibleWidget::text(t); // the name: accessible name, else the buddy label's text
    }

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.expandable = true;
        // A box without a view counts as collapsed.
        s.expanded = Box()->view() != nullptr && Box()->view()->isVisible();
        s.collapsed = !s.expanded;
        return s;
    }

    QStringList actionNames() const override {
        return QStringList{showMenuAction(), pressAction()} + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& name) override {
        if (name == showMenuAction() || name == pressAction())
            Box()->showPopup();
        else
            QAccessibleWidget::doAction(name);
    }

  private:
    QComboBox* Box() const { return static_cast<QComboBox*>(widget()); }
};

QAccessibleInterface* ComboFactory(const QString& className, QObject* object) {
    if (className == QLatin1String("QComboBox") && object != nullptr && object->isWidgetType())
        if (auto* box = qobject_cast<QComboBox*>(object))
            return new TAccessibleCombo(box);
    return nullptr;
}

} // namespace

void InstallAccessibleCombo() {
    QAccessible::installFactory(ComboFactory); // a second install of the same factory does nothing
}
