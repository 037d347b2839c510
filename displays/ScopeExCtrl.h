// TScopeExCtrl: the companion of a display plot. Navigation mode from the window's speed
// buttons, drag zoom, two cursors or one draggable marker line with its value label, Y autoscale
// with hysteresis, the histogram tick-step rule and the point buffer of the last drawing pass.
// Main thread only. The window owns the plot, buttons and marker controls; the companion only
// refers to them.
#pragma once

#include <QObject>
#include <functional>
#include <vector>

#include "ScopePlot.h"

class QAbstractButton;
class QLabel;
class QTimer;
class QWidget;

class TScopeExCtrl : public QObject {
  public:
    // Size of the point buffer XBuff / YBuff (indices 0 to 131072).
    static constexpr int BuffCapacity = 131073;

    TScopeExCtrl();

    // Binds the plot and the window's pan / zoom / area / cursors buttons (any may be null) and
    // connects the plot's mouse-move, cursor press/release and resize events to MouseMove,
    // CursorMouseDown/Up and mrkScopeResize: the window does not forward them itself.
    void Bind(TSLScope* scope, QAbstractButton* pan = nullptr, QAbstractButton* zoom = nullptr,
              QAbstractButton* area = nullptr, QAbstractButton* cursors = nullptr);

    // Navigation mode from the buttons; called by every pan, zoom, area and cursors button.
    void SetScopeMode();
    // Drag zoom; Shift: buttons and keys held, X/Y: plot pixels.
    void MouseMove(TShiftState Shift, int X, int Y);
    void CursorMouseDown();
    void CursorMouseUp();
    // 0: no cursors, 1: the marker, 2: two cursors at mid -/+ span/10 of the visible X range.
    void CursorCtrl(int CursorCount);
    // Cursor 0 right of cursor 1: their X positions are swapped.
    void CursorPosCorrect();
    void ResetView();
    void DrawStart();
    void DrawEnd();
    void PanMaxMinPoint(double YVPoint);
    void PanSetYScaleOptimal();
    void Histogram_SetYTickStep();

    // Marker: the window assigns mrkObj (line panel), mrkLbl (value label) and mrkTmr, all
    // children of the plot's parent, then calls mrkConfigure. mrkConfigure installs the
    // companion on the line and the label, so their mouse events reach the operations below.
    void mrkConfigure();
    void mrkObjMouseDown(int screenX);
    void mrkObjMouseUp();
    void mrkObjMouseMove(int screenX);
    void mrkObjMouseEnter();
    void mrkObjMouseLeave();
    void mrkTmrEvnt();
    void mrkLblMouseDown(int screenY);
    void mrkLblMouseUp();
    void mrkLblMouseMove(int screenY);
    void mrkScopeResize();
    // Places the marker line so that its centre lies at the X-axis value x (held in the data view).
    void mrkMoveTo(double x);

    // Window hooks of the marker line (optional). OnMrkObjMouseDown runs first; returning true
    // keeps the companion from starting the drag (the panorama's right click). OnMrkObjMouseUp
    // runs after the drag has ended.
    std::function<bool(Qt::MouseButton button, TShiftState shift)> OnMrkObjMouseDown;
    std::function<void()> OnMrkObjMouseUp;

    // Fields in the system's order.
    double oldX = 0, oldY = 0;
    bool oldxyInit = false;
    bool EnableMouseZoom = false;
    bool CursorNotZoom = false;
    double ScopeOldYMax = 0, ScopeOldYMin = 0;
    double ScopeNewYMax = 0, ScopeNewYMin = 0;
    bool ScopeTmpInit = false;
    int Histogram_OldYTickStep = 0;
    int mrkObjDeltaX = 0;
    bool mrkObjHold = false;
    int mrkLblDeltaY = 0;
    bool mrkLblHold = false;
    bool mrkLblInLeft = false;
    TSLScope* ScopeObj = nullptr;
    QAbstractButton* sbPanMod = nullptr;
    QAbstractButton* sbZoomMod = nullptr;
    QAbstractButton* sbMouseArea = nullptr;
    QAbstractButton* sbCursorsBtn = nullptr;
    int CursorStyle = 0;
    double YAxeBand = 0, YUpSpace = 0, YDownSpace = 0, YUpThresh = 0, YDownThresh = 0;
    std::vector<double> XBuff, YBuff; // BuffCapacity entries each, allocated once
    int BuffSz = 0;
    QWidget* mrkObj = nullptr;
    QLabel* mrkLbl = nullptr;
    QTimer* mrkTmr = nullptr;
    int mrkFloatFmt1 = 7, mrkFloatFmt2 = 0;
    double Cursor0PositionX = 0;

  protected:
    bool eventFilter(QObject* object, QEvent* event) override;

  private:
    void mrkTmrTick();
    void mrkUpdateLabel();
    QPoint PlotOrigin() const;
    int PlotLeft() const;
    int PlotTop() const;
};
