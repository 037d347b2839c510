#include "widgets/ScrollPage.h"

#include <QEvent>

TScrollPage::TScrollPage(QWidget* content, QWidget* parent) : QScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setWidget(content);
    // Tab goes from control to control of the content, each scrolled into view; the page itself
    // is no stop of its own.
    setFocusPolicy(Qt::NoFocus);
}

bool TScrollPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == widget() && event->type() == QEvent::LayoutRequest)
        updateGeometry();
    return QScrollArea::eventFilter(watched, event);
}

QSize TScrollPage::sizeHint() const {
    const int frame = 2 * frameWidth();
    return widget()->sizeHint().expandedTo(widget()->minimumSizeHint()) + QSize(frame, frame);
}
