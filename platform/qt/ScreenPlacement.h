// Where top-level windows appear: over the centre of their owner and wholly inside the available
// area of the screen (the desktop without its task bars and docks). Every window of the program
// and every message box is placed through these functions. Main thread only; coordinates are
// logical pixels of the desktop.
#pragma once

#include <QPoint>
#include <QRect>

#include <functional>

class QWidget;

namespace platform {

// The available area of the screen that holds a desktop point.
using ScreenAreaSource = std::function<QRect(const QPoint& at)>;

// Replaces the source of the available areas (tests give a small screen); an empty source restores
// the window system's screens. Returns the source in force before.
ScreenAreaSource SetScreenAreaSource(ScreenAreaSource source);

// Moves the window so that the centre of its frame lies on the centre of `anchor`'s window frame.
// Nothing without an anchor.
void CentreOn(QWidget* window, const QWidget* anchor);

// Makes the window's frame lie wholly inside the available area of the screen that holds its
// centre: a window larger than the area shrinks (never below its minimum size), then it moves in
// by the least distance. A window already inside is left where it is.
void KeepOnScreen(QWidget* window);

} // namespace platform
