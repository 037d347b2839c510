/*
 * Implements the plot: axes that keep a base range and a visible range, two cursor lines, the
 * channel-0 line item, and a canvas event filter that turns mouse input into cursor drags, pans,
 * rectangle zooms and signals. Axes and cursors hold a pointer back to the plot and rescale or
 * replot it on each change. The plot owns the point vectors, and the curve reads them by reference
 * when painting. Data setters only store points; RefreshView fits auto-scaled axes to them and
 * applies the scales.
 */
#include "ScopePlot.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPolygonF>
#include <QRubberBand>
#include <algorithm>
#include <cmath>
#include <limits>

#include <qwt_plot_canvas.h>
#include <qwt_plot_grid.h>
#include <qwt_plot_item.h>
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <qwt_plot_layout.h>
#pragma GCC diagnostic pop
#include <qwt_plot_marker.h>
#include <qwt_scale_draw.h>
#include <qwt_scale_map.h>

namespace {

// Pixels around a cursor line that pick it up.
constexpr int CursorGrip = 5;
// A step giving more ticks than this over the visible range is replaced by the automatic one.
constexpr double MaxTicks = 200;

// Empty and one-point data count as monotonic. The negated test makes any NaN fail, so {1, 2, NaN}
// gives false and such data is painted without the visible-range search.
bool Monotonic(const std::vector<double>& x) {
    for (std::size_t i = 1; i < x.size(); ++i)
        if (!(x[i] >= x[i - 1]))
            return false;
    return true;
}

// Tick labels in the locale's format without digit grouping ("1450000", not "1,450,000").
class TScopeScaleDraw : public QwtScaleDraw {
  public:
    TScopeScaleDraw() { FLocale.setNumberOptions(QLocale::OmitGroupSeparator); }
    // Twelve significant digits: whole kHz of L-band frequencies without an exponent.
    QwtText label(double value) const override { return FLocale.toString(value, 'g', 12); }

  private:
    QLocale FLocale;
};

} // namespace

// Channel 0 as a line. Painting reduces consecutive points that fall into one pixel column to
// their first, lowest, highest and last value, so the cost follows the pixels, not the points.
class TScopeCurve : public QwtPlotItem {
  public:
    // References the plot's own FX and FY. Z 20 keeps the line beneath the cursor markers at Z 30;
    // auto-scaling is off because the axes take their ranges from TSLScopeAxis.
    TScopeCurve(const std::vector<double>& x, const std::vector<double>& y) : FX(x), FY(y) {
        setZ(20);
        setItemAttribute(QwtPlotItem::AutoScale, false);
    }
    int rtti() const override { return QwtPlotItem::Rtti_PlotUserItem + 1; }
    void SetPen(const QPen& pen) { FPen = pen; }
    // Must follow every change of FX: a stale flag would let draw cut an unsorted series by binary
    // search. AddXYPoint does not call it, so RefreshView refreshes it.
    void DataChanged() { FMonotonic = Monotonic(FX); }

    void draw(QPainter* painter, const QwtScaleMap& xMap, const QwtScaleMap& yMap,
              const QRectF& canvasRect) const override {
        const std::size_t n = std::min(FX.size(), FY.size());
        if (n == 0)
            return;
        std::size_t i0 = 0, i1 = n;
        // With sorted X, the binary searches limit painting to the visible X range. Example: X =
        // 0..9 and visible 2.5..6.5 give i0 = 3, i1 = 7, widened to points 2 through 7.
        if (FMonotonic) {
            const double lo = std::min(xMap.s1(), xMap.s2()), hi = std::max(xMap.s1(), xMap.s2());
            auto b = std::lower_bound(FX.begin(), FX.begin() + static_cast<std::ptrdiff_t>(n), lo);
            auto e = std::upper_bound(b, FX.begin() + static_cast<std::ptrdiff_t>(n), hi);
            i0 = static_cast<std::size_t>(b - FX.begin());
            i1 = static_cast<std::size_t>(e - FX.begin());
            i0 = i0 > 0 ? i0 - 1 : 0; // one point beyond each edge keeps the line to the border
            i1 = std::min(i1 + 1, n);
        }
        // Far-away points are pulled in to a distance the painter handles exactly.
        const double lim = 4.0 * std::max(canvasRect.width(), canvasRect.height()) + 1000.0;
        auto clampPx = [lim](double v, double lo, double hi) { return std::clamp(v, lo - lim, hi + lim); };

        QPolygonF poly;
        poly.reserve(static_cast<int>(4 * canvasRect.width()) + 8);
        bool run = false;
        double runCol = 0, firstX = 0, firstY = 0, lastX = 0, lastY = 0, lo = 0, hi = 0;
        int runCount = 0;
        // Writes one finished column run: its first point, the top and bottom extremes at the
        // run's first X, then its last point. Pixel Y grows downward, so lo is the highest value.
        // An extreme is skipped only when both ends already lie on it. Example: pixel Ys 10, 3,
        // 15, 8 emit (x, 10), (x, 3), (x, 15), (lastX, 8).
        auto flush = [&]() {
            if (!run)
                return;
            poly.append(QPointF(firstX, firstY));
            if (runCount > 1) {
                if (lo < firstY || lo < lastY)
                    poly.append(QPointF(firstX, lo));
                if (hi > firstY || hi > lastY)
                    poly.append(QPointF(firstX, hi));
                poly.append(QPointF(lastX, lastY));
            }
            run = false;
        };
        painter->save();
        painter->setPen(FPen);
        painter->setRenderHint(QPainter::Antialiasing, false);
        for (std::size_t i = i0; i < i1; ++i) {
            const double yv = FY[i];
            // A non-finite X or Y ends the current polyline, leaving a gap; the next finite point
            // starts a new one.
            if (!std::isfinite(yv) || !std::isfinite(FX[i])) {
                flush();
                if (poly.size() > 1)
                    painter->drawPolyline(poly);
                poly.clear();
                continue;
            }
            const double px = clampPx(xMap.transform(FX[i]), canvasRect.left(), canvasRect.right());
            const double py = clampPx(yMap.transform(yv), canvasRect.top(), canvasRect.bottom());
            // Points sharing the floored pixel X form one run; a point in another column closes
            // the previous run first.
            const double col = std::floor(px);
            if (run && col == runCol) {
                lastX = px;
                lastY = py;
                lo = std::min(lo, py);
                hi = std::max(hi, py);
                ++runCount;
                continue;
            }
            flush();
            run = true;
            runCol = col;
            firstX = lastX = px;
            firstY = lastY = lo = hi = py;
            runCount = 1;
        }
        flush();
        // A single remaining point is drawn as a dot so an isolated sample stays visible.
        if (poly.size() == 1)
            painter->drawPoint(poly.front());
        else if (poly.size() > 1)
            painter->drawPolyline(poly);
        painter->restore();
    }

  private:
    const std::vector<double>& FX;
    const std::vector<double>& FY;
    QPen FPen{QColor(90, 230, 90), 0};
    bool FMonotonic = true;
};

TShiftState ShiftStateOf(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
    TShiftState s = 0;
    if (modifiers & Qt::ShiftModifier)
        s |= ssShift;
    if (modifiers & Qt::AltModifier)
        s |= ssAlt;
    if (modifiers & Qt::ControlModifier)
        s |= ssCtrl;
    if (buttons & Qt::LeftButton)
        s |= ssLeft;
    if (buttons & Qt::RightButton)
        s |= ssRight;
    if (buttons & Qt::MiddleButton)
        s |= ssMiddle;
    return s;
}

// ---- axis ----

void TSLScopeAxis::SetMin(double v) {
    SetRange(v, FMax);
}
void TSLScopeAxis::SetMax(double v) {
    SetRange(FMin, v);
}

// Non-finite bounds are ignored. The range is stored as given, even reversed; the visible range is
// ordered and follows it only while the axis is not zoomed, so a zoomed view survives until
// ZoomOff.
void TSLScopeAxis::SetRange(double min, double max) {
    if (!std::isfinite(min) || !std::isfinite(max))
        return;
    FMin = min;
    FMax = max;
    if (!FZoomed) {
        FCurMin = std::min(min, max);
        FCurMax = std::max(min, max);
    }
    FScope->ApplyScale(*this);
}

void TSLScopeAxis::SetCurrentRange(double min, double max) {
    if (!std::isfinite(min) || !std::isfinite(max))
        return;
    if (min > max)
        std::swap(min, max);
    // Keep a span the double type can still resolve at this magnitude.
    const double least = std::max(std::fabs(min), std::fabs(max)) * 1e-12 + 1e-300;
    // Example: min = max = 1e6 gives least of about 1e-6, so the visible range becomes 1e6 plus or
    // minus 5e-7; the 1e-300 term still gives a span when both bounds are 0.
    if (max - min < least) {
        const double c = (min + max) / 2;
        min = c - least / 2;
        max = c + least / 2;
    }
    FCurMin = min;
    FCurMax = max;
    FZoomed = true;
    FScope->ApplyScale(*this);
}

void TSLScopeAxis::SetAutoScaling(bool on, bool includeZero) {
    FAuto = on;
    FAutoZero = includeZero;
}

void TSLScopeAxis::SetMajorTicksStep(double step) {
    // A non-finite or non-positive step becomes 0, the automatic step.
    FStep = std::isfinite(step) && step > 0 ? step : 0;
    FScope->ApplyScale(*this);
}

void TSLScopeAxis::SetTitle(const QString& title) {
    FScope->setAxisTitle(FAxis, title);
}
QString TSLScopeAxis::Title() const {
    return FScope->axisTitle(FAxis).text();
}

// Example with includeZero: data 5..9 becomes 0..9. No rescale here; RefreshView applies the
// scales afterwards.
void TSLScopeAxis::ApplyData(double lo, double hi) {
    if (FAutoZero) {
        lo = std::min(lo, 0.0);
        hi = std::max(hi, 0.0);
    }
    FMin = lo;
    FMax = hi;
    if (!FZoomed) {
        FCurMin = lo;
        FCurMax = hi;
    }
}

// ---- cursor ----

void TSLScopeCursor::SetVisible(bool on) {
    // Cursor setters replot at once, since the plot's automatic replot is off.
    FVisible = on;
    FLine->setVisible(on);
    FScope->replot();
}

void TSLScopeCursor::SetPositionX(double x) {
    if (!std::isfinite(x))
        return;
    FX = x;
    FLine->setXValue(x);
    FScope->replot();
}

// ---- plot ----

TSLScope::TSLScope(const QString& name, QWidget* parent)
    : QwtPlot(parent), FXAxis(this, QwtPlot::xBottom), FYAxis(this, QwtPlot::yLeft), FCursor0(this),
      FCursor1(this) {
    setObjectName(name);
    // Off: the plot repaints only where ApplyScale or a cursor setter calls replot.
    setAutoReplot(false);
    auto* canvas = new QwtPlotCanvas(this);
    canvas->setFrameStyle(QFrame::NoFrame);
    canvas->setBorderRadius(0);
    setCanvas(canvas);
    setCanvasBackground(QColor(0, 0, 0));
    setAxisScaleDraw(QwtPlot::xBottom, new TScopeScaleDraw);
    setAxisScaleDraw(QwtPlot::yLeft, new TScopeScaleDraw);
    plotLayout()->setCanvasMargin(0);
    plotLayout()->setAlignCanvasToScales(true);

    FGrid = new QwtPlotGrid;
    FGrid->setMajorPen(QPen(QColor(80, 80, 80), 0, Qt::DotLine));
    FGrid->attach(this);

    FCurve = new TScopeCurve(FX, FY);
    FCurve->attach(this);

    for (TSLScopeCursor* c : {&FCursor0, &FCursor1}) {
        c->FLine = new QwtPlotMarker;
        c->FLine->setLineStyle(QwtPlotMarker::VLine);
        c->FLine->setLinePen(QPen(QColor(255, 255, 0), 0));
        c->FLine->setZ(30);
        c->FLine->setVisible(false);
        c->FLine->attach(this);
    }

    // The band is a child of the canvas, so it uses the same pixels as the press point. Mouse
    // tracking delivers moves with no button held, for the hover cursor shape and the MouseMove
    // signal.
    FBand = new QRubberBand(QRubberBand::Rectangle, canvas);
    canvas->setMouseTracking(true);
    canvas->installEventFilter(this);
    ApplyScales();
}

TSLScope::~TSLScope() = default;

void TSLScope::Clear() {
    FX.clear();
    FY.clear();
    FCurve->DataChanged();
}

// Leaves the curve's sort flag stale until RefreshView.
void TSLScope::AddXYPoint(double x, double y) {
    FX.push_back(x);
    FY.push_back(y);
}

void TSLScope::SetXYData(const double* x, const double* y, std::size_t count) {
    FX.assign(x, x + count);
    FY.assign(y, y + count);
    FCurve->DataChanged();
}

void TSLScope::SetYData(double x0, double dx, const float* y, std::size_t count) {
    FX.resize(count);
    FY.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        FX[i] = x0 + static_cast<double>(i) * dx;
        FY[i] = y[i];
    }
    FCurve->DataChanged();
}

void TSLScope::SetTraceColor(const QColor& colour) {
    FCurve->SetPen(QPen(colour, 0));
}

// Each auto-scaled axis takes the min and max of the finite values of its vector. With none
// finite, lo stays above hi and the axis keeps its range; empty data skips both axes. The scales
// are applied in any case.
void TSLScope::RefreshView() {
    FCurve->DataChanged();
    for (TSLScopeAxis* axis : {&FXAxis, &FYAxis}) {
        if (!axis->FAuto || FX.empty())
            continue;
        const std::vector<double>& v = axis == &FXAxis ? FX : FY;
        double lo = std::numeric_limits<double>::infinity(), hi = -lo;
        for (double d : v)
            if (std::isfinite(d)) {
                lo = std::min(lo, d);
                hi = std::max(hi, d);
            }
        if (lo <= hi)
            axis->ApplyData(lo, hi);
    }
    ApplyScales();
}

void TSLScope::ZoomOff() {
    for (TSLScopeAxis* axis : {&FXAxis, &FYAxis}) {
        axis->FZoomed = false;
        axis->FCurMin = std::min(axis->FMin, axis->FMax);
        axis->FCurMax = std::max(axis->FMin, axis->FMax);
    }
    ApplyScales();
    emit ZoomChanged();
}

// Example: visible 100..200 and f = 0.5 give centre 150 and half 25, so 125..175. Factors of 1,
// non-positive or non-finite leave the axis alone; ZoomChanged is emitted regardless.
void TSLScope::ZoomBy(double fx, double fy) {
    auto zoom = [](TSLScopeAxis& a, double f) {
        if (!std::isfinite(f) || f <= 0 || f == 1.0)
            return;
        const double c = (a.FCurMin + a.FCurMax) / 2, half = (a.FCurMax - a.FCurMin) / 2 * f;
        a.SetCurrentRange(c - half, c + half);
    };
    zoom(FXAxis, fx);
    zoom(FYAxis, fy);
    emit ZoomChanged();
}

QRect TSLScope::DataView() const {
    return canvas()->geometry();
}

int TSLScope::YAxisWidth() const {
    return canvas()->x();
}

// canvasMap works in canvas pixels, so the canvas offset inside the plot is removed first;
// PixelOfX adds it back.
QPointF TSLScope::GetAxisValueAt(int x, int y) const {
    const QPoint c = canvas()->pos();
    return QPointF(canvasMap(QwtPlot::xBottom).invTransform(x - c.x()),
                   canvasMap(QwtPlot::yLeft).invTransform(y - c.y()));
}

double TSLScope::PixelOfX(double x) const {
    return canvasMap(QwtPlot::xBottom).transform(x) + canvas()->x();
}

// When hi is not above lo, lo drops and hi rises by 0.5, so 3..3 is shown as 2.5..3.5; the axis
// keeps its stored values.
void TSLScope::ApplyScale(const TSLScopeAxis& axis) {
    double lo = axis.FCurMin, hi = axis.FCurMax;
    if (!(hi > lo)) {
        lo -= 0.5;
        hi += 0.5;
    }
    double step = axis.FStep;
    // Example: visible 0..1000 with step 1 gives 1000 ticks, above MaxTicks, so Qwt chooses the
    // step.
    if (step > 0 && (hi - lo) / step > MaxTicks)
        step = 0;
    setAxisScale(axis.FAxis, lo, hi, step);
    updateAxes();
    // New tick labels may change the axis strip: lay out now so that pixel mapping and
    // painting agree at once.
    updateLayout();
    replot();
}

void TSLScope::ApplyScales() {
    ApplyScale(FXAxis);
    ApplyScale(FYAxis);
}

// Returns the visible cursor nearest canvasX at a distance below 5.5 px, or -1. The strict
// comparison lets cursor 0 win a tie.
int TSLScope::CursorAt(int canvasX) const {
    const QwtScaleMap map = canvasMap(QwtPlot::xBottom);
    int best = -1;
    double bestD = CursorGrip + 0.5;
    for (int i = 0; i < 2; ++i) {
        const TSLScopeCursor& c = i == 0 ? FCursor0 : FCursor1;
        if (!c.FVisible)
            continue;
        const double d = std::fabs(map.transform(c.FX) - canvasX);
        if (d < bestD) {
            bestD = d;
            best = i;
        }
    }
    return best;
}

// Relies on FX being sorted; ties go to the lower point. Example: FX = 0, 10, 20: x = 5 snaps to
// 0, x = 25 to 20.
double TSLScope::SnapX(double x) const {
    if (!FSnap || FX.empty())
        return x;
    auto it = std::lower_bound(FX.begin(), FX.end(), x);
    if (it == FX.end())
        return FX.back();
    if (it != FX.begin() && std::fabs(*(it - 1) - x) <= std::fabs(*it - x))
        --it;
    return *it;
}

void TSLScope::moveEvent(QMoveEvent* event) {
    QwtPlot::moveEvent(event);
    emit Resized();
}

// Signals carry plot pixels (canvas pixel plus canvas position), while scale maps use canvas
// pixels. A move goes to the first active state: cursor drag, then pan, then band; otherwise only
// the hover cursor shape changes.
bool TSLScope::eventFilter(QObject* object, QEvent* event) {
    if (object != canvas())
        return QwtPlot::eventFilter(object, event);
    const QPoint off = canvas()->pos();
    switch (event->type()) {
    case QEvent::MouseMove: {
        auto* me = static_cast<QMouseEvent*>(event);
        const QPoint p = me->pos();
        emit MouseMove(ShiftStateOf(me->buttons(), me->modifiers()), p.x() + off.x(), p.y() + off.y());
        if (FDragCursor >= 0) {
            const double x = canvasMap(QwtPlot::xBottom).invTransform(p.x());
            Cursor(FDragCursor).SetPositionX(SnapX(x));
            emit CursorChange(FDragCursor);
            return true;
        }
        if (FPanning) {
            const QRect cr = canvas()->contentsRect();
            // Offsets come from the ranges captured at press, so moves do not accumulate error.
            // Example: width 500, X 0..100, 50 px right gives dx = 10 and X -10..90. Y adds
            // because pixel Y grows downward.
            const double dx = (p.x() - FPress.x()) * (FPanX1 - FPanX0) / std::max(1, cr.width());
            const double dy = (p.y() - FPress.y()) * (FPanY1 - FPanY0) / std::max(1, cr.height());
            if (FXAxis.FPannable)
                FXAxis.SetCurrentRange(FPanX0 - dx, FPanX1 - dx);
            if (FYAxis.FPannable)
                FYAxis.SetCurrentRange(FPanY0 + dy, FPanY1 + dy);
            return true;
        }
        if (FBanding) {
            FBand->setGeometry(QRect(FPress, p).normalized());
            return true;
        }
        canvas()->setCursor(CursorAt(p.x()) >= 0 ? Qt::SizeHorCursor : Qt::CrossCursor);
        return false;
    }
    case QEvent::MouseButtonPress: {
        auto* me = static_cast<QMouseEvent*>(event);
        const QPoint p = me->pos();
        emit MouseDown(me->button(), ShiftStateOf(me->buttons(), me->modifiers()), p.x() + off.x(),
                       p.y() + off.y());
        // Other buttons only signal. A press near a cursor takes precedence over pan and band.
        if (me->button() != Qt::LeftButton)
            return false;
        const int c = CursorAt(p.x());
        if (c >= 0) {
            FDragCursor = c;
            emit CursorMouseDown(c);
            return true;
        }
        FPress = p;
        if (FMode == TNavigateMode::nmPan) {
            FPanning = true;
            FPanX0 = FXAxis.FCurMin;
            FPanX1 = FXAxis.FCurMax;
            FPanY0 = FYAxis.FCurMin;
            FPanY1 = FYAxis.FCurMax;
        } else if (FMouseZoom) {
            FBanding = true;
            FBand->setGeometry(QRect(p, QSize()));
            FBand->show();
        }
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto* me = static_cast<QMouseEvent*>(event);
        const QPoint p = me->pos();
        emit MouseUp(me->button(), ShiftStateOf(me->buttons(), me->modifiers()), p.x() + off.x(),
                     p.y() + off.y());
        if (me->button() != Qt::LeftButton)
            return false;
        if (FDragCursor >= 0) {
            const int c = FDragCursor;
            FDragCursor = -1;
            emit CursorMouseUp(c);
        } else if (FPanning) {
            FPanning = false;
            emit ZoomChanged();
        } else if (FBanding) {
            FBanding = false;
            FBand->hide();
            const QRect r = QRect(FPress, p).normalized();
            // Rectangles under 4 px in either direction are dropped as clicks. The bottom edge
            // maps to the Y minimum, the top to the maximum.
            if (r.width() >= 4 && r.height() >= 4) {
                const QwtScaleMap xm = canvasMap(QwtPlot::xBottom), ym = canvasMap(QwtPlot::yLeft);
                FXAxis.SetCurrentRange(xm.invTransform(r.left()), xm.invTransform(r.right()));
                FYAxis.SetCurrentRange(ym.invTransform(r.bottom()), ym.invTransform(r.top()));
                emit ZoomChanged();
            }
        }
        return true;
    }
    case QEvent::MouseButtonDblClick:
        emit DblClick();
        return false;
    case QEvent::Resize:
    case QEvent::Move:
        emit Resized();
        return false;
    default:
        return false;
    }
}
