#include "widgets/SpinButton.h"

#include "widgets/SlotGuard.h"

#include <QToolButton>
#include <QVBoxLayout>

namespace {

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
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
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
    setAccessibleName(caption);
    FUp->setAccessibleName(caption + " больше");
    FDown->setAccessibleName(caption + " меньше");
    if (!hint.isEmpty())
        setToolTip(hint);
}
