#include "ScreenPlacement.h"

#include <QGuiApplication>
#include <QMargins>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace platform {
namespace {

// A desktop's usual title bar and borders, for a window whose frame nobody has told yet.
const QMargins UsualFrame(4, 32, 4, 4);

QRect WindowSystemArea(const QPoint& at) {
    QScreen* screen = QGuiApplication::screenAt(at);
    if (screen == nullptr)
        screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->availableGeometry() : QRect();
}

ScreenAreaSource& Source() {
    static ScreenAreaSource source; // main thread only
    return source;
}

QMargins& LastFrame() {
    static QMargins last; // main thread only
    return last;
}

// The available area of the screen at `at`; off every screen, the primary screen's.
QRect ScreenAreaAt(const QPoint& at) {
    return Source() ? Source()(at) : WindowSystemArea(at);
}

// The window's frame (title bar and borders) around its client area. Until the window system has
// told it (a window not yet shown on X11), the last frame seen on a window of the program, or a
// usual title bar and border.
QMargins FrameMarginsOf(const QWidget* window) {
    if (window->windowFlags().testFlag(Qt::FramelessWindowHint))
        return {};
    const QRect frame = window->frameGeometry();
    const QRect client = window->geometry();
    const QMargins known(client.left() - frame.left(), client.top() - frame.top(),
                         frame.right() - client.right(), frame.bottom() - client.bottom());
    if (!known.isNull()) {
        LastFrame() = known;
        return known;
    }
    return LastFrame().isNull() ? UsualFrame : LastFrame();
}

// The frame's rectangle: pos() is the frame's top-left corner for a window (also one moved before
// the window system has told its frame).
QRect FrameOf(const QWidget* window) {
    return QRect(window->pos(), window->size().grownBy(FrameMarginsOf(window)));
}

// The start of a span of `length` moved by the least distance into low..high (inclusive); a span
// longer than the range starts at low.
int Inside(int start, int length, int low, int high) {
    if (start + length - 1 > high)
        start = high - length + 1;
    return std::max(start, low);
}

} // namespace

ScreenAreaSource SetScreenAreaSource(ScreenAreaSource source) {
    ScreenAreaSource previous = std::move(Source());
    Source() = std::move(source);
    return previous;
}

void CentreOn(QWidget* window, const QWidget* anchor) {
    if (anchor == nullptr)
        return;
    const QPoint centre = FrameOf(anchor->window()).center();
    const QRect frame = FrameOf(window);
    window->move(centre.x() - frame.width() / 2, centre.y() - frame.height() / 2);
}

void KeepOnScreen(QWidget* window) {
    const QRect area = ScreenAreaAt(FrameOf(window).center());
    if (!area.isValid())
        return;
    const QMargins margins = FrameMarginsOf(window);
    const QSize room = area.size().shrunkBy(margins);
    const QSize size = window->size();
    if (size.width() > room.width() || size.height() > room.height())
        window->resize(size.boundedTo(room).expandedTo(window->minimumSize()));
    const QRect frame = FrameOf(window);
    const QPoint inside(Inside(frame.left(), frame.width(), area.left(), area.right()),
                        Inside(frame.top(), frame.height(), area.top(), area.bottom()));
    if (inside != frame.topLeft())
        window->move(inside);
}

} // namespace platform
