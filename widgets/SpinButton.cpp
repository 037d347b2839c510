#include "widgets/SpinButton.h"

#include "widgets/SlotGuard.h"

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

} // namespace

TSpinButton::TSpinButton(const QString& name, QWidget* parent) : QWidget(parent) {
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
