/*
 * Drives the navigation, cursors and a draggable vertical marker of a TSLScope plot from a set of
 * toggle buttons. Bind stores the scope and buttons and routes the scope's mouse, cursor and
 * resize signals through RunGuarded. SetScopeMode turns the button states into pan, drag-zoom or
 * area-zoom. Y values passed to PanMaxMinPoint after DrawStart feed PanSetYScaleOptimal's axis
 * range. The marker is a line widget (mrkObj) and a label (mrkLbl), both placed in their parent's
 * coordinates through PlotOrigin; a 50 ms timer and the event filter keep the label's value in
 * step with the line.
 */
#include "ScopeExCtrl.h"

#include <QAbstractButton>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "widgets/SlotGuard.h"

namespace {

// Marker label background: red 255, green 255, blue 225.
const QColor LabelColour(255, 255, 225);
// This is the fill of the marker line, set as its Window colour in mrkConfigure.
const QColor LineColour(255, 255, 0);

// A null button counts as released, so an unbound button never selects a mode.
bool Down(const QAbstractButton* b) {
    return b != nullptr && b->isChecked();
}

// Fixed notation with Precision significant digits and Digits decimals; a value with more
// integer digits than Precision is written in scientific notation.
QString FormatFixed(double v, int Precision, int Digits) {
    // NaN and infinities take QString::number's default form.
    if (!std::isfinite(v))
        return QString::number(v);
    const double mag = std::fabs(v);
    // With Precision 11, values from 1e11 upward are written as mantissa and exponent with 10
    // decimals.
    if (mag >= std::pow(10.0, Precision))
        return QString::number(v, 'E', std::max(Precision - 1, 0));
    QString s = QString::number(v, 'f', Digits);
    // A negative value that rounds to all zeros, e.g. -1e-7 with 6 decimals, would otherwise print
    // as -0.000000.
    if (s.startsWith('-') && s.mid(1).count(QRegExp("[1-9]")) == 0)
        s.remove(0, 1); // no "-0"
    return s;
}

} // namespace

TScopeExCtrl::TScopeExCtrl() : XBuff(BuffCapacity, 0.0), YBuff(BuffCapacity, 0.0) {}

void TScopeExCtrl::Bind(TSLScope* scope, QAbstractButton* pan, QAbstractButton* zoom, QAbstractButton* area,
                        QAbstractButton* cursors) {
    // The pointers are stored even when they are null; each method checks ScopeObj itself before
    // use.
    ScopeObj = scope;
    sbPanMod = pan;
    sbZoomMod = zoom;
    sbMouseArea = area;
    sbCursorsBtn = cursors;
    if (scope == nullptr)
        return;
    connect(scope, &TSLScope::MouseMove, this,
            [this](TShiftState s, int x, int y) { RunGuarded([&] { MouseMove(s, x, y); }); });
    // The cursor index is ignored, so both cursors share the single CursorNotZoom flag.
    connect(scope, &TSLScope::CursorMouseDown, this, [this](int) { RunGuarded([&] { CursorMouseDown(); }); });
    connect(scope, &TSLScope::CursorMouseUp, this, [this](int) { RunGuarded([&] { CursorMouseUp(); }); });
    connect(scope, &TSLScope::Resized, this, [this] { RunGuarded([&] { mrkScopeResize(); }); });
}

void TScopeExCtrl::SetScopeMode() {
    if (ScopeObj == nullptr)
        return;
    // Area with pan or zoom selects rectangle zoom. Pan alone selects panning. Zoom alone selects
    // drag zoom through MouseMove. With pan and zoom both down and no area, the zoom block runs
    // last and wins. With no button down, the mode is left unchanged.
    const bool pan = Down(sbPanMod), zoom = Down(sbZoomMod), area = Down(sbMouseArea);
    if ((pan || zoom) && area) {
        EnableMouseZoom = false;
        ScopeObj->SetNavigateMode(TNavigateMode::nmZoom);
        ScopeObj->SetMouseZoom(true);
    }
    if (pan && !area) {
        EnableMouseZoom = false;
        ScopeObj->SetNavigateMode(TNavigateMode::nmPan);
        ScopeObj->SetMouseZoom(false);
    }
    if (zoom && !area) {
        EnableMouseZoom = true;
        ScopeObj->SetNavigateMode(TNavigateMode::nmZoom);
        ScopeObj->SetMouseZoom(false);
    }
}

void TScopeExCtrl::MouseMove(TShiftState Shift, int X, int Y) {
    if (!EnableMouseZoom || CursorNotZoom || ScopeObj == nullptr)
        return;
    // Only the left button alone drives the zoom. Any other state drops the anchor, so the next
    // drag starts fresh.
    if (Shift != ssLeft) {
        oldxyInit = false;
        return;
    }
    // The first move of a drag only records the anchor.
    if (!oldxyInit) {
        oldX = X;
        oldY = Y;
        oldxyInit = true;
        return;
    }
    ScopeObj->SetHold(false);
    // Each pixel of drag changes the factor by 0.001. Dragging 50 px left gives 1.05 on X, and
    // dragging 20 px down gives 1.02 on Y.
    ScopeObj->ZoomBy((oldX - X) / 1000.0 + 1.0, (Y - oldY) / 1000.0 + 1.0);
    oldX = X;
    oldY = Y;
    ScopeObj->SetHold(true);
}

void TScopeExCtrl::CursorMouseDown() {
    // While a cursor is held, MouseMove does not zoom.
    CursorNotZoom = true;
}
void TScopeExCtrl::CursorMouseUp() {
    CursorNotZoom = false;
}

void TScopeExCtrl::CursorCtrl(int CursorCount) {
    // CursorStyle 1 also permits dragging the label in mrkLblMouseDown and mrkLblMouseMove.
    CursorStyle = CursorCount;
    if (ScopeObj == nullptr)
        return;
    auto hideMarker = [this] {
        if (mrkObj != nullptr)
            mrkObj->hide();
        if (mrkLbl != nullptr)
            mrkLbl->hide();
        if (mrkTmr != nullptr)
            mrkTmr->stop();
    };
    // 1 shows the single marker, 2 shows the two scope cursors, and any other count hides both.
    switch (CursorCount) {
    case 1: {
        ScopeObj->Cursor(0).SetVisible(false);
        ScopeObj->Cursor(1).SetVisible(false);
        if (mrkObj != nullptr) {
            const QRect dv = ScopeObj->DataView();
            // The middle of the data view.
            mrkObj->setGeometry(PlotLeft() + ScopeObj->YAxisWidth() + dv.width() / 2, dv.top() + PlotTop(), 1,
                                dv.height());
            mrkObj->show();
            mrkObj->raise();
        }
        if (mrkLbl != nullptr) {
            // The label is kept between 10 px below the plot's top and 40 px above its bottom. The
            // max keeps the upper bound at or above the lower one for plots under 50 px tall,
            // which std::clamp requires.
            const int top = std::clamp(mrkLbl->y(), PlotTop() + 10,
                                       std::max(PlotTop() + 10, PlotTop() + ScopeObj->height() - 40));
            mrkLbl->move(mrkLbl->x(), top);
            mrkLbl->show();
            mrkLbl->raise();
        }
        if (mrkObj != nullptr && mrkLbl != nullptr)
            mrkUpdateLabel();
        if (mrkTmr != nullptr)
            mrkTmr->start();
        break;
    }
    case 2: {
        // Without a cursors button, the cursors are shown.
        const bool visible = sbCursorsBtn == nullptr || sbCursorsBtn->isChecked();
        const double min = ScopeObj->XAxis().CurrentMin(), max = ScopeObj->XAxis().CurrentMax();
        const double span = max - min, mid = min + span / 2;
        // The cursors are placed at 40% and 60% of the visible X span; an axis of 0..100 puts them
        // at 40 and 60.
        ScopeObj->Cursor(0).SetPositionX(mid - span / 10);
        ScopeObj->Cursor(1).SetPositionX(mid + span / 10);
        ScopeObj->Cursor(0).SetVisible(visible);
        ScopeObj->Cursor(1).SetVisible(visible);
        hideMarker();
        break;
    }
    default:
        ScopeObj->Cursor(0).SetVisible(false);
        ScopeObj->Cursor(1).SetVisible(false);
        hideMarker();
        break;
    }
}

void TScopeExCtrl::CursorPosCorrect() {
    if (ScopeObj == nullptr)
        return;
    // The cursors are swapped so that cursor 0 is always the left one.
    const double x0 = ScopeObj->Cursor(0).PositionX(), x1 = ScopeObj->Cursor(1).PositionX();
    if (x0 > x1) {
        ScopeObj->Cursor(0).SetPositionX(x1);
        ScopeObj->Cursor(1).SetPositionX(x0);
    }
}

void TScopeExCtrl::ResetView() {
    if (ScopeObj == nullptr)
        return;
    ScopeObj->SetHold(false);
    ScopeObj->Clear();
    ScopeObj->RefreshView();
    ScopeObj->ZoomOff();
    ScopeObj->SetHold(true);
}

void TScopeExCtrl::DrawStart() {
    if (ScopeObj != nullptr) {
        ScopeObj->SetHold(false);
        ScopeObj->Clear();
    }
    // The next finite PanMaxMinPoint value seeds both Y bounds again.
    ScopeTmpInit = false;
}

void TScopeExCtrl::DrawEnd() {
    if (ScopeObj == nullptr)
        return;
    ScopeObj->RefreshView();
    ScopeObj->SetHold(true);
}

void TScopeExCtrl::PanMaxMinPoint(double YVPoint) {
    // Non-finite values are skipped so that a NaN or infinity cannot become a bound.
    if (!std::isfinite(YVPoint))
        return;
    if (!ScopeTmpInit) {
        ScopeNewYMax = ScopeNewYMin = YVPoint;
        ScopeTmpInit = true;
        return;
    }
    ScopeNewYMax = std::max(ScopeNewYMax, YVPoint);
    ScopeNewYMin = std::min(ScopeNewYMin, YVPoint);
}

void TScopeExCtrl::PanSetYScaleOptimal() {
    // The stored bounds move only when the new extreme differs by more than its threshold, so
    // small changes between drawings leave the Y axis still.
    if (ScopeNewYMax > ScopeOldYMax + YUpThresh || ScopeNewYMax < ScopeOldYMax - YUpThresh)
        ScopeOldYMax = ScopeNewYMax;
    if (ScopeNewYMin > ScopeOldYMin + YDownThresh || ScopeNewYMin < ScopeOldYMin - YDownThresh)
        ScopeOldYMin = ScopeNewYMin;
    // A minimum span of YAxeBand is kept by raising the top bound.
    if (ScopeOldYMax - ScopeOldYMin < YAxeBand)
        ScopeOldYMax = ScopeOldYMin + YAxeBand;
    if (ScopeObj != nullptr)
        ScopeObj->YAxis().SetRange(ScopeOldYMin - YDownSpace - YDownThresh,
                                   ScopeOldYMax + YUpSpace + YUpThresh);
}

void TScopeExCtrl::Histogram_SetYTickStep() {
    if (ScopeObj == nullptr)
        return;
    // The step is taken from the leading digit d and the power of ten n of the axis maximum. For
    // 4500, m becomes 4.5 with n = 3, and d = 4 gives a step of 2000. For 1500, d = 1 gives 500.
    double m = ScopeObj->YAxis().CurrentMax();
    if (!std::isfinite(m) || m < 1)
        return; // no leading digit: the step stays
    int n = 0;
    while (m >= 10) {
        m /= 10;
        ++n;
    }
    const int d = static_cast<int>(m);
    double step = 0;
    if (d == 1)
        step = std::nearbyint(5 * std::pow(10.0, n - 1));
    else if (d <= 3)
        step = std::pow(10.0, n);
    else if (d <= 7)
        step = 2 * std::pow(10.0, n);
    else
        step = 5 * std::pow(10.0, n);
    // Counts are whole numbers: a step below one count would label fractions.
    ScopeObj->YAxis().SetMajorTicksStep(std::max(step, 1.0));
}

// ---- marker ----

// The plot's top-left corner in the coordinates of the marker's parent (the plot may sit deeper
// in that parent's layout).
QPoint TScopeExCtrl::PlotOrigin() const {
    if (ScopeObj == nullptr)
        return QPoint();
    // The marker's parent is used when a marker exists; otherwise the scope's own parent is used.
    QWidget* host = mrkObj != nullptr ? mrkObj->parentWidget() : ScopeObj->parentWidget();
    if (host == nullptr)
        return ScopeObj->pos();
    // mapTo needs an ancestor. Any other host is reached through global coordinates.
    if (host->isAncestorOf(ScopeObj))
        return ScopeObj->mapTo(host, QPoint(0, 0));
    return host->mapFromGlobal(ScopeObj->mapToGlobal(QPoint(0, 0)));
}

int TScopeExCtrl::PlotLeft() const {
    return PlotOrigin().x();
}
int TScopeExCtrl::PlotTop() const {
    return PlotOrigin().y();
}

void TScopeExCtrl::mrkConfigure() {
    // The timer is stopped while it is reconfigured and is started again only by CursorCtrl(1).
    if (mrkTmr != nullptr) {
        mrkTmr->stop();
        mrkTmr->setInterval(50);
        // A member function, so that a second mrkConfigure does not connect the timer twice.
        connect(mrkTmr, &QTimer::timeout, this, &TScopeExCtrl::mrkTmrTick, Qt::UniqueConnection);
    }
    if (mrkLbl != nullptr) {
        mrkLbl->hide();
        mrkLbl->setAutoFillBackground(true);
        QPalette pal = mrkLbl->palette();
        pal.setColor(QPalette::Window, LabelColour);
        pal.setColor(QPalette::WindowText, Qt::black);
        mrkLbl->setPalette(pal);
        mrkLbl->setFrameShape(QFrame::Box);
        mrkLbl->setFrameShadow(QFrame::Plain);
        mrkLbl->setLineWidth(1);
        mrkLbl->adjustSize();
        // Installing this controller as event filter routes the label's mouse events to
        // eventFilter.
        mrkLbl->installEventFilter(this);
        mrkLbl->setCursor(Qt::SizeVerCursor);
    }
    if (mrkObj != nullptr) {
        mrkObj->hide();
        mrkObj->setAutoFillBackground(true);
        QPalette pal = mrkObj->palette();
        pal.setColor(QPalette::Window, LineColour);
        mrkObj->setPalette(pal);
        if (auto* frame = qobject_cast<QFrame*>(mrkObj))
            frame->setFrameStyle(QFrame::NoFrame);
        mrkObj->installEventFilter(this);
        mrkObj->setCursor(Qt::SizeHorCursor);
    }
}

void TScopeExCtrl::mrkObjMouseDown(int screenX) {
    if (mrkObj == nullptr)
        return;
    // The grab offset inside the line is kept so the line does not jump to the pointer on the
    // first move.
    mrkObjDeltaX = screenX - mrkObj->x();
    mrkObjHold = true;
}

void TScopeExCtrl::mrkObjMouseUp() {
    mrkObjHold = false;
}

void TScopeExCtrl::mrkObjMouseMove(int screenX) {
    if (!mrkObjHold || mrkObj == nullptr || ScopeObj == nullptr)
        return;
    const int lo = PlotLeft() + ScopeObj->YAxisWidth();
    const int hi = lo + ScopeObj->DataView().width();
    // The line stays within the data view's horizontal extent.
    mrkObj->move(std::clamp(screenX - mrkObjDeltaX, lo, hi), mrkObj->y());
    mrkUpdateLabel();
}

void TScopeExCtrl::mrkObjMouseEnter() {
    if (mrkObj == nullptr || mrkObj->width() != 1)
        return;
    // Hover widens the line from 1 to 3 px and shifts it left by one so its centre stays put. The
    // width checks make a repeated Enter or Leave do nothing.
    mrkObj->setGeometry(mrkObj->x() - 1, mrkObj->y(), 3, mrkObj->height());
}

void TScopeExCtrl::mrkObjMouseLeave() {
    if (mrkObj == nullptr || mrkObj->width() != 3)
        return;
    mrkObj->setGeometry(mrkObj->x() + 1, mrkObj->y(), 1, mrkObj->height());
}

void TScopeExCtrl::mrkTmrEvnt() {
    // During a drag, mrkObjMouseMove updates the label itself. Otherwise the timer refreshes it,
    // for example after a zoom.
    if (!mrkObjHold)
        mrkUpdateLabel();
}

void TScopeExCtrl::mrkTmrTick() {
    RunGuarded([this] { mrkTmrEvnt(); });
}

void TScopeExCtrl::mrkLblMouseDown(int screenY) {
    // The label can be dragged only in single-marker mode.
    if (CursorStyle != 1 || mrkLbl == nullptr)
        return;
    mrkLblDeltaY = screenY - mrkLbl->y();
    mrkLblHold = true;
}

void TScopeExCtrl::mrkLblMouseUp() {
    mrkLblHold = false;
}

void TScopeExCtrl::mrkLblMouseMove(int screenY) {
    if (CursorStyle != 1 || !mrkLblHold || mrkLbl == nullptr || ScopeObj == nullptr)
        return;
    const int lo = PlotTop() + 10, hi = std::max(lo, PlotTop() + ScopeObj->height() - 40);
    mrkLbl->move(mrkLbl->x(), std::clamp(screenY - mrkLblDeltaY, lo, hi));
}

void TScopeExCtrl::mrkScopeResize() {
    if (mrkObj == nullptr || ScopeObj == nullptr)
        return;
    const QRect dv = ScopeObj->DataView();
    // The line stays inside the data view when the view shrinks.
    const int lo = PlotLeft() + ScopeObj->YAxisWidth(), hi = lo + dv.width();
    mrkObj->setGeometry(std::clamp(mrkObj->x(), lo, hi), dv.top() + PlotTop(), mrkObj->width(), dv.height());
}

void TScopeExCtrl::mrkMoveTo(double x) {
    if (mrkObj == nullptr || ScopeObj == nullptr || !std::isfinite(x))
        return;
    const int lo = PlotLeft() + ScopeObj->YAxisWidth(), hi = lo + ScopeObj->DataView().width();
    const double px = ScopeObj->PixelOfX(x) + PlotLeft();
    // The pixel is clamped to the data view and then offset by half the line's width, e.g. 1 for a
    // 3 px line, so the line centres on x.
    const double left = std::clamp(px, double(lo), double(hi)) - mrkObj->width() / 2;
    mrkObj->move(static_cast<int>(std::lround(left)), mrkObj->y());
}

void TScopeExCtrl::mrkUpdateLabel() {
    if (mrkObj == nullptr || mrkLbl == nullptr || ScopeObj == nullptr)
        return;
    const int plotLeft = PlotLeft(), yw = ScopeObj->YAxisWidth();
    const int centre = mrkObj->width() / 2 + mrkObj->x();
    // The line's centre and vertical middle are converted to scope-relative pixels for
    // GetAxisValueAt.
    const QPointF v =
        ScopeObj->GetAxisValueAt(centre - plotLeft, static_cast<int>(std::nearbyint(mrkObj->height() / 2.0)) +
                                                        mrkObj->y() - PlotTop());
    Cursor0PositionX = v.x();
    mrkLbl->setText(" " + FormatFixed(v.x(), mrkFloatFmt1, mrkFloatFmt2));
    mrkLbl->adjustSize();

    const int right = ScopeObj->DataView().width() + plotLeft + yw;
    const int leftBound = yw + plotLeft;
    const int w = mrkLbl->width();
    // The label flips left when it would cross the right edge and back right when the left side
    // would cross the Y axis. Otherwise it keeps its side, so it does not flip back and forth near
    // an edge.
    if (right < centre + w)
        mrkLblInLeft = true;
    if (centre - w < leftBound)
        mrkLblInLeft = false;
    mrkLbl->move(mrkLblInLeft ? centre - 6 - w : centre + 6, mrkLbl->y());
}

bool TScopeExCtrl::eventFilter(QObject* object, QEvent* event) {
    // Events of other objects go to the base filter.
    if (object == nullptr || (object != mrkObj && object != mrkLbl))
        return QObject::eventFilter(object, event);
    const QEvent::Type t = event->type();
    if (object == mrkObj) {
        if (t == QEvent::Enter) {
            RunGuarded([&] { mrkObjMouseEnter(); });
        } else if (t == QEvent::Leave) {
            RunGuarded([&] { mrkObjMouseLeave(); });
        } else if (t == QEvent::MouseButtonPress) {
            auto* me = static_cast<QMouseEvent*>(event);
            RunGuarded([&] {
                // A callback that returns true takes the press, and no drag starts; the event is
                // still consumed.
                if (OnMrkObjMouseDown &&
                    OnMrkObjMouseDown(me->button(), ShiftStateOf(me->buttons(), me->modifiers())))
                    return;
                mrkObjMouseDown(me->globalPos().x());
            });
            return true;
        } else if (t == QEvent::MouseButtonRelease) {
            RunGuarded([&] {
                mrkObjMouseUp();
                if (OnMrkObjMouseUp)
                    OnMrkObjMouseUp();
            });
            return true;
        } else if (t == QEvent::MouseMove) {
            auto* me = static_cast<QMouseEvent*>(event);
            RunGuarded([&] { mrkObjMouseMove(me->globalPos().x()); });
            return true;
        }
        // Other events of the line, such as painting, go on to the widget.
        return false;
    }
    if (t == QEvent::MouseButtonPress) {
        auto* me = static_cast<QMouseEvent*>(event);
        RunGuarded([&] { mrkLblMouseDown(me->globalPos().y()); });
        return true;
    }
    if (t == QEvent::MouseButtonRelease) {
        RunGuarded([&] { mrkLblMouseUp(); });
        return true;
    }
    if (t == QEvent::MouseMove) {
        auto* me = static_cast<QMouseEvent*>(event);
        RunGuarded([&] { mrkLblMouseMove(me->globalPos().y()); });
        return true;
    }
    return false;
}
