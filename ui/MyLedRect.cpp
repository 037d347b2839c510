#include "MyLedRect.h"

#include "widgets/PaintBox.h"

#include <QPainter>

namespace {

QColor ToQColor(TColor c) {
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

// One pixel of the box. Filled as a 1 x 1 square so that it covers the whole pixel also on a
// scaled screen (a cosmetic point would cover one device pixel only).
void Pixel(QPainter& p, int x, int y, const QColor& colour) {
    p.fillRect(x, y, 1, 1, colour);
}

// One-pixel line from (x0, y0) towards (x1, y1), the end point itself not drawn.
// Only horizontal and vertical lines occur.
void LineTo(QPainter& p, const QColor& colour, int x0, int y0, int x1, int y1) {
    const int dx = (x1 > x0) - (x1 < x0);
    const int dy = (y1 > y0) - (y1 < y0);
    for (int x = x0, y = y0; x != x1 || y != y1; x += dx, y += dy)
        Pixel(p, x, y, colour);
}

// The state as the lamp's box tells it to assistive technology (its accessible description).
const char* StateText(bool active) noexcept {
    return active ? "включён" : "выключен";
}

} // namespace

TMyLedRect::TMyLedRect(TPaintBox** obj, TColor ActCol, TColor InActCol, bool isactive) : LedObject(obj) {
    SetActiveColor(ActCol);
    SetInactiveColor(InActCol);
    CActive = isactive;
    Repaint();
}

void TMyLedRect::SetActiveColor(TColor value) {
    CActiveColor = value;
    Repaint();
}

void TMyLedRect::SetInactiveColor(TColor value) {
    CInactiveColor = value;
    Repaint();
}

void TMyLedRect::SetActive(bool value) {
    CActive = value;
    Repaint();
}

void TMyLedRect::Repaint() {
    if (LedObject == nullptr || *LedObject == nullptr)
        return;
    TPaintBox* box = *LedObject;
    // The state as assistive technology reads it; told only when it changes.
    const QString state = QString::fromUtf8(StateText(CActive));
    if (box->accessibleDescription() != state)
        box->setAccessibleDescription(state);
    box->repaint();
}

void TMyLedRect::Draw(QPainter& canvas, int W, int H) const {
    canvas.setRenderHint(QPainter::Antialiasing, false);
    canvas.fillRect(0, 0, W, H, ToQColor(CActive ? CActiveColor : CInactiveColor));
    const QColor white(255, 255, 255);
    Pixel(canvas, 3, 3, white);
    Pixel(canvas, 4, 3, white);
    struct Bevel {
        QColor pen;
        int x0, y0, x1, y1, x2, y2;
    };
    const Bevel bevel[] = {
        {QColor(180, 180, 180), 0, 0, W - 1, 0, 0, H - 1},
        {QColor(135, 135, 135), 1, 1, W - 2, 1, 1, H - 2},
        {QColor(226, 226, 226), W - 2, H - 2, W - 2, 0, 0, H - 2},
        {white, W - 1, H - 1, W - 1, -1, -1, H - 1},
    };
    for (const Bevel& b : bevel) {
        LineTo(canvas, b.pen, b.x0, b.y0, b.x1, b.y1);
        LineTo(canvas, b.pen, b.x0, b.y0, b.x2, b.y2);
    }
}
