/*
 * A filter on the view's viewport swallows presses and double clicks of every mouse button except
 * the left one; releases and all other events still reach the view.
 */
#include "LeftClickSelects.h"

#include <QAbstractItemView>
#include <QMouseEvent>

namespace {

class TLeftClickSelects : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if ((type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) &&
            static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton) {
            event->accept();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void LeftClickSelectsOnly(QAbstractItemView* view) {
    // The filter is parented to the view, which deletes it.
    view->viewport()->installEventFilter(new TLeftClickSelects(view));
}
