/*
 * Counts each paint event and draws through OnPaint under the error handler.
 */
#include "widgets/PaintBox.h"

#include "widgets/SlotGuard.h"

#include <QPainter>

TPaintBox::TPaintBox(const QString& name, QWidget* parent) : QWidget(parent) {
    setObjectName(name);
    // Qt does not erase first: OnPaint covers every pixel.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TPaintBox::paintEvent(QPaintEvent*) {
    ++FPaintCount;
    if (!OnPaint)
        return;
    RunGuarded([this] {
        QPainter painter(this);
        OnPaint(painter);
    });
}
