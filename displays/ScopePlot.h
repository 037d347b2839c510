// TSLScope: the displays' plot control over QwtPlot. One data channel (channel 0) drawn as a
// line, two vertical cursors, pan and rectangle zoom of its own, axes with a base range and a
// visible (zoomed) range. Main thread only.
#pragma once

#include <QPointF>
#include <QRect>
#include <QString>
#include <cstddef>
#include <vector>

#include <qwt_plot.h>

class QRubberBand;
class QwtPlotMarker;
class QwtPlotGrid;
class TSLScope;
class TScopeCurve;

// Mouse buttons and keys held during a mouse event, as the companion tests them.
enum TShiftFlag : unsigned {
    ssShift = 1u << 0,
    ssAlt = 1u << 1,
    ssCtrl = 1u << 2,
    ssLeft = 1u << 3,
    ssRight = 1u << 4,
    ssMiddle = 1u << 5,
    ssDouble = 1u << 6,
};
using TShiftState = unsigned;
TShiftState ShiftStateOf(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);

enum class TNavigateMode { nmPan, nmZoom };

// One axis of the plot. Min/Max: the axis range (what ZoomOff returns to); CurrentMin/CurrentMax:
// the visible range. While the axis is not zoomed or panned the visible range follows the range.
class TSLScopeAxis {
  public:
    double Min() const { return FMin; }
    double Max() const { return FMax; }
    void SetMin(double v);
    void SetMax(double v);
    void SetRange(double min, double max);

    double CurrentMin() const { return FCurMin; }
    double CurrentMax() const { return FCurMax; }
    // Sets the visible range (the axis counts as zoomed until ZoomOff).
    void SetCurrentRange(double min, double max);
    bool Zoomed() const { return FZoomed; }
    // Off: a mouse pan leaves this axis alone, so its visible range stays the range the program
    // sets (on by default).
    void SetPannable(bool on) { FPannable = on; }

    // On: the range follows the data of channel 0 at every RefreshView; includeZero keeps 0 in it.
    void SetAutoScaling(bool on, bool includeZero = false);
    bool AutoScaling() const { return FAuto; }

    // Distance of the major ticks in axis units; 0 chooses it automatically. A step that would
    // give more than 200 ticks over the visible range is treated as 0.
    double MajorTicksStep() const { return FStep; }
    void SetMajorTicksStep(double step);

    // Title shown beside the axis, e.g. "Частота, kHz".
    void SetTitle(const QString& title);
    QString Title() const;

  private:
    friend class TSLScope;
    TSLScopeAxis(TSLScope* scope, int qwtAxis) : FScope(scope), FAxis(qwtAxis) {}
    void ApplyData(double lo, double hi);
    TSLScope* FScope;
    int FAxis;
    double FMin = 0, FMax = 1, FCurMin = 0, FCurMax = 1;
    double FStep = 0;
    bool FZoomed = false, FAuto = false, FAutoZero = false, FPannable = true;
};

// One vertical cursor line (yellow); Position in X-axis units.
class TSLScopeCursor {
  public:
    bool Visible() const { return FVisible; }
    void SetVisible(bool on);
    double PositionX() const { return FX; }
    void SetPositionX(double x);

  private:
    friend class TSLScope;
    explicit TSLScopeCursor(TSLScope* scope) : FScope(scope) {}
    TSLScope* FScope;
    QwtPlotMarker* FLine = nullptr;
    bool FVisible = false;
    double FX = 0;
};

class TSLScope : public QwtPlot {
    Q_OBJECT
  public:
    explicit TSLScope(const QString& name, QWidget* parent = nullptr);
    ~TSLScope() override;

    // Hold: kept for the companion's protocol (released before data changes, set after the
    // refresh). Data changes are shown by RefreshView only, whatever the hold state.
    void SetHold(bool on) { FHold = on; }
    bool Hold() const { return FHold; }

    // Data of channel 0. Points are kept as given; only what is painted is reduced (at most a
    // few points per pixel column), so any number of points redraws at the same cost per pixel.
    void Clear();
    void AddXYPoint(double x, double y);
    void SetXYData(const double* x, const double* y, std::size_t count);
    // Points x0 + i*dx (computed in double from the index), i = 0 .. count-1.
    void SetYData(double x0, double dx, const float* y, std::size_t count);
    std::size_t Count() const { return FX.size(); }
    double XData(std::size_t i) const { return FX[i]; }
    double YData(std::size_t i) const { return FY[i]; }
    // Trace colour and width of channel 0.
    void SetTraceColor(const QColor& colour);

    // Recomputes the auto-scaled axes and schedules a repaint.
    void RefreshView();
    // Visible ranges back to the axes' ranges.
    void ZoomOff();
    // Multiplies the visible X range by fx and the Y range by fy, about their centres
    // (0.5 zooms in by two). ZoomBy(f) zooms the X axis only.
    void ZoomBy(double fx, double fy = 1.0);

    void SetNavigateMode(TNavigateMode mode) { FMode = mode; }
    TNavigateMode NavigateMode() const { return FMode; }
    // Zooming.MouseZoom: in zoom mode a left drag draws a rectangle that becomes the visible range.
    void SetMouseZoom(bool on) { FMouseZoom = on; }
    bool MouseZoom() const { return FMouseZoom; }

    TSLScopeAxis& XAxis() { return FXAxis; }
    TSLScopeAxis& YAxis() { return FYAxis; }
    const TSLScopeAxis& XAxis() const { return FXAxis; }
    const TSLScopeAxis& YAxis() const { return FYAxis; }

    // Cursors 0 and 1.
    TSLScopeCursor& Cursor(int index) { return index == 0 ? FCursor0 : FCursor1; }
    // A dragged cursor snaps to the nearest point of channel 0.
    void SetCursorsSnap(bool on) { FSnap = on; }

    // Pixel rectangle of the data view in this widget's coordinates.
    QRect DataView() const;
    // Width of the strip left of the data view (the Y axis with its title): equals DataView().left().
    int YAxisWidth() const;
    // Axis values (X, Y) at a pixel of this widget.
    QPointF GetAxisValueAt(int x, int y) const;
    // Pixel X of this widget for an X-axis value.
    double PixelOfX(double x) const;

  signals:
    // Mouse events over the data view, in this widget's pixels.
    void MouseMove(TShiftState shift, int x, int y);
    void MouseDown(Qt::MouseButton button, TShiftState shift, int x, int y);
    void MouseUp(Qt::MouseButton button, TShiftState shift, int x, int y);
    void DblClick();
    // A cursor was pressed, moved by a drag, or released.
    void CursorMouseDown(int index);
    void CursorChange(int index);
    void CursorMouseUp(int index);
    // The visible range changed by the mouse or by ZoomBy/ZoomOff.
    void ZoomChanged();
    // The data view changed its size or place (also when the plot moves in its parent).
    void Resized();

  protected:
    bool eventFilter(QObject* object, QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

  private:
    friend class TSLScopeAxis;
    friend class TSLScopeCursor;
    void ApplyScales();
    void ApplyScale(const TSLScopeAxis& axis);
    int CursorAt(int canvasX) const;
    double SnapX(double x) const;

    std::vector<double> FX, FY;
    TSLScopeAxis FXAxis, FYAxis;
    TSLScopeCursor FCursor0, FCursor1;
    TScopeCurve* FCurve = nullptr;
    QwtPlotGrid* FGrid = nullptr;
    QRubberBand* FBand = nullptr;
    TNavigateMode FMode = TNavigateMode::nmPan;
    bool FHold = false, FMouseZoom = false, FSnap = false;
    int FDragCursor = -1;
    bool FPanning = false, FBanding = false;
    QPoint FPress;
    double FPanX0 = 0, FPanX1 = 0, FPanY0 = 0, FPanY1 = 0;
};
