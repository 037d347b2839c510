/*
 * Holds back key events from one window. Hold installs an application-wide filter that copies each
 * key press and release aimed at a widget of that window into FHeld and swallows the original.
 * Release stops the filter and resends the copies in order; Drop discards them.
 */
#include "widgets/KeyHold.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

TKeyHold::TKeyHold(QWidget* Window) : QObject(Window), FWindow(Window) {}

TKeyHold::~TKeyHold() {
    Stop();
}

void TKeyHold::Hold() {
    if (FHolding)
        return;
    FHolding = true;
    qApp->installEventFilter(this);
}

void TKeyHold::Stop() {
    if (!FHolding)
        return;
    FHolding = false;
    qApp->removeEventFilter(this);
}

void TKeyHold::Release() {
    Stop();
    std::vector<THeld> held;
    // The list is swapped out first, so a Hold made during the resending starts a fresh list.
    held.swap(FHeld);
    for (THeld& h : held)
        if (h.Receiver != nullptr)
            QApplication::sendEvent(h.Receiver, h.Key.get());
}

void TKeyHold::Drop() {
    Stop();
    FHeld.clear();
}

bool TKeyHold::eventFilter(QObject* Watched, QEvent* Event) {
    if ((Event->type() != QEvent::KeyPress && Event->type() != QEvent::KeyRelease) ||
        !Watched->isWidgetType() || static_cast<QWidget*>(Watched)->window() != FWindow)
        return false;
    FHeld.push_back({Watched, std::make_unique<QKeyEvent>(*static_cast<QKeyEvent*>(Event))});
    Event->accept();
    return true;
}
