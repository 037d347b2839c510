#include "widgets/SpinButton.h"

#include "widgets/SlotGuard.h"

#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Room around the arrows for the focus frame, pixels.
constexpr int FocusMargin = 1;

QToolButton* Arrow(const QString& name, Qt::ArrowType type, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setArrowType(type);
    button->setAutoRepeat(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    button->setMinimumWidth(16);
    return button;
}

// What assistive technology reads from a spin button: a button (not Qt's anonymous "client"
// role, which readers announce as a filler) that holds the two arrow buttons and steps by the
// increase and decrease actions as its arrows do.
class TAccessibleSpinButton : public QAccessibleWidget {
  public:
    explicit TAccessibleSpinButton(TSpinButton* spin) : QAccessibleWidget(spin, QAccessible::PushButton) {}

    QStringList actionNames() const override {
        return QStringList{increaseAction(), decreaseAction()} + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& name) override {
        auto* spin = static_cast<TSpinButton*>(widget());
        if (name == increaseAction())
            spin->UpButton()->click();
        else if (name == decreaseAction())
            spin->DownButton()->click();
        else
            QAccessibleWidget::doAction(name);
    }
};

QAccessibleInterface* SpinButtonFactory(const QString&, QObject* object) {
    if (auto* spin = dynamic_cast<TSpinButton*>(object))
        return new TAccessibleSpinButton(spin);
    return nullptr;
}

} // namespace

TSpinButton::TSpinButton(const QString& name, QWidget* parent) : QWidget(parent) {
    static const bool accessible = (QAccessible::installFactory(SpinButtonFactory), true);
    (void)accessible;
    setObjectName(name);
    FUp = Arrow(name + "Up", Qt::UpArrow, this);
    FDown = Arrow(name + "Down", Qt::DownArrow, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(FocusMargin, FocusMargin, FocusMargin, FocusMargin);
    layout->setSpacing(0);
    setFocusPolicy(Qt::TabFocus);
    layout->addWidget(FUp);
    layout->addWidget(FDown);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    connect(FUp, &QToolButton::clicked, this, [this] {
        if (OnUpClick)
            RunGuarded(OnUpClick);
    });
    connect(FDown, &QToolButton::clicked, this, [this] {
        if (OnDownClick)
            RunGuarded(OnDownClick);
    });
    SetCaption("Шаг");
}

void TSpinButton::SetCaption(const QString& caption, const QString& hint) {
    setAccessibleName(caption + " больше/меньше"); // apart from the field it steps
    FUp->setAccessibleName(caption + " больше");
    FDown->setAccessibleName(caption + " меньше");
    if (!hint.isEmpty())
        setToolTip(hint);
}

void TSpinButton::keyPressEvent(QKeyEvent* event) {
    if (event->modifiers() & ~Qt::KeypadModifier)
        return QWidget::keyPressEvent(event);
    if (event->key() == Qt::Key_Up)
        FUp->click();
    else if (event->key() == Qt::Key_Down)
        FDown->click();
    else
        return QWidget::keyPressEvent(event);
    event->accept();
}

void TSpinButton::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    update();
}

void TSpinButton::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    update();
}

void TSpinButton::paintEvent(QPaintEvent*) {
    if (!hasFocus())
        return;
    // The focus frame in the highlight colour, whatever the style draws for focus.
    QPainter painter(this);
    painter.setPen(QPen(palette().color(QPalette::Highlight), FocusMargin)); // fills the margin at any scale
    painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}
