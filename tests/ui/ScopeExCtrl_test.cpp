// The display plot and its companion: autoscale hysteresis, cursors, drag zoom, marker, tick
// steps, pixel/axis mapping and painting of long curves.
#include "FftPages.h"
#include "ScopeExCtrl.h"
#include "ScopePlot.h"
#include "TestApp.h"

#include <QApplication>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidget>
#include <QtTest>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

#include <qwt_scale_div.h>

namespace {

// A timer that tells how many connections its timeout signal has.
struct TProbeTimer : QTimer {
    using QTimer::QTimer;
    int TimeoutReceivers() const { return receivers(SIGNAL(timeout())); }
};

// A window with one plot laid out in it, the plot's navigation buttons and marker controls.
struct TPlotRig {
    std::unique_ptr<QWidget> Host = std::make_unique<QWidget>();
    TSLScope* Plot;
    QToolButton *Pan, *Zoom, *Area, *Cursors;
    QFrame* Line;
    QLabel* Label;
    TProbeTimer* Timer;
    TScopeExCtrl Ex;

    explicit TPlotRig(QSize size = QSize(640, 400)) {
        Host->resize(size);
        auto* lay = new QVBoxLayout(Host.get());
        lay->setContentsMargins(8, 8, 8, 8);
        Pan = new QToolButton(Host.get());
        Zoom = new QToolButton(Host.get());
        Area = new QToolButton(Host.get());
        Cursors = new QToolButton(Host.get());
        for (QToolButton* b : {Pan, Zoom, Area, Cursors}) {
            b->setCheckable(true);
            b->hide();
        }
        Pan->setChecked(true);
        Plot = new TSLScope("iXYPlot", Host.get());
        Plot->XAxis().SetTitle("Частота, kHz");
        Plot->YAxis().SetTitle("Уровень, dB");
        lay->addWidget(Plot);
        Line = new QFrame(Host.get());
        Label = new QLabel(Host.get());
        Timer = new TProbeTimer(Host.get());
        Ex.Bind(Plot, Pan, Zoom, Area, Cursors);
        Ex.mrkObj = Line;
        Ex.mrkLbl = Label;
        Ex.mrkTmr = Timer;
        Ex.mrkConfigure();
        Host->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(Host.get()));
        QApplication::processEvents();
    }
    void SetX(double lo, double hi) { Plot->XAxis().SetRange(lo, hi); }
    void SetY(double lo, double hi) { Plot->YAxis().SetRange(lo, hi); }
    // Screen X of a pixel of the host (the marker drag works on screen positions).
    int ScreenX(int hostX) const { return Host->mapToGlobal(QPoint(hostX, 0)).x(); }
    void Send(QWidget* w, QEvent::Type t, QPoint local, Qt::MouseButton b, Qt::MouseButtons bs) {
        QMouseEvent e(t, local, w->mapToGlobal(local), b, bs, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }
    // One pixel of the X axis in axis units.
    double XPixel() const {
        return (Plot->XAxis().CurrentMax() - Plot->XAxis().CurrentMin()) / Plot->DataView().width();
    }
};

class ScopeTest : public TQtTest {};

// ---- Y autoscale with hysteresis ----

struct TPass {
    double Min, Max;         // extremes of the trace drawn in the pass
    double AxisMin, AxisMax; // Y axis afterwards, computed by hand from the rule
};

struct TAutoscaleCase {
    const char* Name;
    double Band, UpSpace, DownSpace, UpThresh, DownThresh;
    std::vector<TPass> Passes;
};

class ScopeAutoscale : public TQtTest, public ::testing::WithParamInterface<TAutoscaleCase> {};

TEST_P(ScopeAutoscale, AxisFollowsTheTraceOnlyBeyondTheThreshold) {
    const TAutoscaleCase& c = GetParam();
    TPlotRig rig;
    rig.Ex.YAxeBand = c.Band;
    rig.Ex.YUpSpace = c.UpSpace;
    rig.Ex.YDownSpace = c.DownSpace;
    rig.Ex.YUpThresh = c.UpThresh;
    rig.Ex.YDownThresh = c.DownThresh;
    int n = 0;
    for (const TPass& p : c.Passes) {
        SCOPED_TRACE("pass " + std::to_string(++n));
        // A drawing pass as the displays run it: a few points between the extremes.
        rig.Ex.DrawStart();
        const double ys[] = {(p.Min + p.Max) / 2, p.Max, p.Min, (3 * p.Min + p.Max) / 4};
        for (int i = 0; i < 4; ++i) {
            rig.Plot->AddXYPoint(i, ys[i]);
            rig.Ex.PanMaxMinPoint(ys[i]);
        }
        rig.Ex.DrawEnd();
        rig.Ex.PanSetYScaleOptimal();
        EXPECT_DOUBLE_EQ(rig.Plot->YAxis().Min(), p.AxisMin);
        EXPECT_DOUBLE_EQ(rig.Plot->YAxis().Max(), p.AxisMax);
        // Not zoomed: the visible range is the axis range.
        EXPECT_DOUBLE_EQ(rig.Plot->YAxis().CurrentMin(), p.AxisMin);
        EXPECT_DOUBLE_EQ(rig.Plot->YAxis().CurrentMax(), p.AxisMax);
        EXPECT_EQ(rig.Plot->Count(), 4u);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Passes, ScopeAutoscale,
    ::testing::Values(
        // Coarse panorama: band 60, margins 5/0, thresholds 5/5.
        TAutoscaleCase{"Panorama",
                       60,
                       5,
                       0,
                       5,
                       5,
                       {
                           {-100, -20, -105, -10}, // both extremes jump from 0: max -20+5+5, min -100-5
                           {-97, -24, -105, -10},  // moves of 3 and 4 dB: axis unchanged
                           {-106, -26, -111, -16}, // moves of 6 dB: both follow
                           {-101, -21, -111, -16}, // exactly the threshold: no move
                           {-50, -50, -55, 20},    // flat trace: band 60 above -50, plus 10
                       }},
        // Spectrum: band 100, margins 1/0, thresholds 2/2; a flat trace gets 100+1+2 above, 2 below.
        TAutoscaleCase{"SpectrumFlat", 100, 1, 0, 2, 2, {{-60, -60, -62, 43}, {-61, -59, -62, 43}}},
        // A trace narrower than the band keeps the band above the retained minimum.
        TAutoscaleCase{"SpectrumNarrow",
                       100,
                       1,
                       0,
                       2,
                       2,
                       {{-80, -20, -82, 23}, {-81, -19, -82, 23}, {-90, 30, -92, 33}}}),
    [](const ::testing::TestParamInfo<TAutoscaleCase>& info) { return std::string(info.param.Name); });

TEST_F(ScopeTest, RetainedExtremesSurviveResetView) {
    TPlotRig rig;
    rig.Ex.YAxeBand = 60;
    rig.Ex.YUpThresh = rig.Ex.YDownThresh = 5;
    rig.Ex.DrawStart();
    rig.Plot->AddXYPoint(0, -30);
    rig.Ex.PanMaxMinPoint(-30);
    rig.Plot->AddXYPoint(1, -100);
    rig.Ex.PanMaxMinPoint(-100);
    rig.Ex.DrawEnd();
    rig.Ex.PanSetYScaleOptimal();
    rig.Plot->ZoomBy(0.5, 0.5);
    rig.Ex.ResetView();
    EXPECT_EQ(rig.Plot->Count(), 0u);
    EXPECT_FALSE(rig.Plot->XAxis().Zoomed());
    EXPECT_DOUBLE_EQ(rig.Ex.ScopeOldYMax, -30);
    EXPECT_DOUBLE_EQ(rig.Ex.ScopeOldYMin, -100);
    EXPECT_DOUBLE_EQ(rig.Plot->YAxis().CurrentMax(), -30 + 5);
    EXPECT_DOUBLE_EQ(rig.Plot->YAxis().CurrentMin(), -105);
}

// ---- cursors ----

TEST_F(ScopeTest, CursorsStartAtMidPlusMinusATenthOfTheVisibleSpan) {
    TPlotRig rig;
    rig.SetX(-1000, 1000);
    struct {
        double Lo, Hi, C0, C1;
    } cases[] = {{-1000, 1000, -200, 200}, {100, 600, 300, 400}, {1000000, 1001000, 1000400, 1000600}};
    rig.Cursors->setChecked(true);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.Lo) + ".." + std::to_string(c.Hi));
        rig.Plot->XAxis().SetCurrentRange(c.Lo, c.Hi);
        rig.Ex.CursorCtrl(2);
        EXPECT_EQ(rig.Ex.CursorStyle, 2);
        EXPECT_NEAR(rig.Plot->Cursor(0).PositionX(), c.C0, 1e-9);
        EXPECT_NEAR(rig.Plot->Cursor(1).PositionX(), c.C1, 1e-9);
        EXPECT_TRUE(rig.Plot->Cursor(0).Visible());
        EXPECT_TRUE(rig.Plot->Cursor(1).Visible());
        EXPECT_FALSE(rig.Line->isVisible());
    }
    // With the cursors button up they are placed but stay hidden; the style is still 2.
    rig.Cursors->setChecked(false);
    rig.Ex.CursorCtrl(2);
    EXPECT_FALSE(rig.Plot->Cursor(0).Visible());
    EXPECT_FALSE(rig.Plot->Cursor(1).Visible());
    EXPECT_EQ(rig.Ex.CursorStyle, 2);
    rig.Ex.CursorCtrl(0);
    EXPECT_EQ(rig.Ex.CursorStyle, 0);
    EXPECT_FALSE(rig.Line->isVisible());
    EXPECT_FALSE(rig.Label->isVisible());
}

TEST_F(ScopeTest, CursorPosCorrectOrdersTheCursors) {
    TPlotRig rig;
    rig.SetX(0, 1000);
    rig.Plot->Cursor(0).SetPositionX(700);
    rig.Plot->Cursor(1).SetPositionX(250);
    rig.Ex.CursorPosCorrect();
    EXPECT_DOUBLE_EQ(rig.Plot->Cursor(0).PositionX(), 250);
    EXPECT_DOUBLE_EQ(rig.Plot->Cursor(1).PositionX(), 700);
    rig.Ex.CursorPosCorrect(); // already ordered: stays
    EXPECT_DOUBLE_EQ(rig.Plot->Cursor(0).PositionX(), 250);
    EXPECT_DOUBLE_EQ(rig.Plot->Cursor(1).PositionX(), 700);
}

TEST_F(ScopeTest, DraggingACursorMovesItAndSuppressesDragZoom) {
    TPlotRig rig;
    rig.SetX(0, 1000);
    rig.SetY(-100, 0);
    rig.Cursors->setChecked(true);
    rig.Ex.CursorCtrl(2); // cursors at 400 and 600
    rig.Pan->setChecked(false);
    rig.Zoom->setChecked(true);
    rig.Ex.SetScopeMode();
    ASSERT_TRUE(rig.Ex.EnableMouseZoom);
    QWidget* canvas = rig.Plot->canvas();
    const int cx = static_cast<int>(std::lround(rig.Plot->PixelOfX(400))) - canvas->x();
    const int to = static_cast<int>(std::lround(rig.Plot->PixelOfX(300))) - canvas->x();
    rig.Send(canvas, QEvent::MouseButtonPress, QPoint(cx + 2, 50), Qt::LeftButton, Qt::LeftButton);
    EXPECT_TRUE(rig.Ex.CursorNotZoom);
    rig.Send(canvas, QEvent::MouseMove, QPoint(cx - 20, 40), Qt::NoButton, Qt::LeftButton);
    rig.Send(canvas, QEvent::MouseMove, QPoint(to, 30), Qt::NoButton, Qt::LeftButton);
    EXPECT_NEAR(rig.Plot->Cursor(0).PositionX(), 300, rig.XPixel());
    EXPECT_DOUBLE_EQ(rig.Plot->Cursor(1).PositionX(), 600);
    // No zoom while the cursor was held.
    EXPECT_DOUBLE_EQ(rig.Plot->XAxis().CurrentMin(), 0);
    EXPECT_DOUBLE_EQ(rig.Plot->XAxis().CurrentMax(), 1000);
    rig.Send(canvas, QEvent::MouseButtonRelease, QPoint(to, 30), Qt::LeftButton, Qt::NoButton);
    EXPECT_FALSE(rig.Ex.CursorNotZoom);
}

// ---- navigation and drag zoom ----

TEST_F(ScopeTest, NavigationModeFollowsTheButtons) {
    TPlotRig rig;
    struct {
        bool Pan, Area, Drag, Zoom, Rect;
    } cases[] = {
        {true, false, false, false, false}, // pan
        {false, false, true, true, false},  // zoom: the companion's drag zoom
        {true, true, false, true, true},    // area with pan down: rectangle zoom
        {false, true, false, true, true},   // area with zoom down: the same
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Pan ? "pan" : "zoom") + (c.Area ? "+area" : ""));
        rig.Pan->setChecked(c.Pan);
        rig.Zoom->setChecked(!c.Pan);
        rig.Area->setChecked(c.Area);
        rig.Ex.SetScopeMode();
        EXPECT_EQ(rig.Ex.EnableMouseZoom, c.Drag);
        EXPECT_EQ(rig.Plot->NavigateMode() == TNavigateMode::nmZoom, c.Zoom);
        EXPECT_EQ(rig.Plot->MouseZoom(), c.Rect);
    }
}

TEST_F(ScopeTest, DragZoomChangesTheRangeByATenthOfAPercentPerPixel) {
    TPlotRig rig;
    rig.SetX(0, 1000);
    rig.SetY(-100, 0);
    rig.Pan->setChecked(false);
    rig.Zoom->setChecked(true);
    rig.Ex.SetScopeMode();
    struct {
        TShiftState Shift;
        int X, Y;
        double X0, X1, Y0, Y1;
    } steps[] = {
        {ssLeft, 100, 100, 0, 1000, -100, 0},              // first position: kept, no zoom
        {ssLeft, 110, 90, 5, 995, -99.5, -0.5},            // 10 px right and up: factors 0.99
        {ssLeft | ssShift, 120, 80, 5, 995, -99.5, -0.5},  // Shift held: forgets the position
        {ssLeft, 200, 200, 5, 995, -99.5, -0.5},           // fresh start, no zoom
        {ssLeft, 190, 210, 0.05, 999.95, -99.995, -0.005}, // 10 px left and down: factors 1.01
        {ssLeft | ssCtrl, 300, 300, 0.05, 999.95, -99.995, -0.005},
        {0, 100, 100, 0.05, 999.95, -99.995, -0.005}, // no button
    };
    int n = 0;
    for (const auto& s : steps) {
        SCOPED_TRACE("step " + std::to_string(++n));
        rig.Ex.MouseMove(s.Shift, s.X, s.Y);
        EXPECT_NEAR(rig.Plot->XAxis().CurrentMin(), s.X0, 1e-9);
        EXPECT_NEAR(rig.Plot->XAxis().CurrentMax(), s.X1, 1e-9);
        EXPECT_NEAR(rig.Plot->YAxis().CurrentMin(), s.Y0, 1e-9);
        EXPECT_NEAR(rig.Plot->YAxis().CurrentMax(), s.Y1, 1e-9);
    }
    // Pan mode: no drag zoom at all.
    rig.Pan->setChecked(true);
    rig.Zoom->setChecked(false);
    rig.Ex.SetScopeMode();
    rig.Ex.MouseMove(ssLeft, 0, 0);
    rig.Ex.MouseMove(ssLeft, 500, 0);
    EXPECT_NEAR(rig.Plot->XAxis().CurrentMin(), 0.05, 1e-9);
}

TEST_F(ScopeTest, RectangleZoomTakesTheAxisValuesUnderTheCorners) {
    TPlotRig rig;
    rig.SetX(0, 1000);
    rig.SetY(-100, 0);
    rig.Area->setChecked(true);
    rig.Ex.SetScopeMode();
    QWidget* canvas = rig.Plot->canvas();
    const QPoint a(40, 30), b(240, 130);
    const QPointF va = rig.Plot->GetAxisValueAt(a.x() + canvas->x(), a.y() + canvas->y());
    const QPointF vb = rig.Plot->GetAxisValueAt(b.x() + canvas->x(), b.y() + canvas->y());
    rig.Send(canvas, QEvent::MouseButtonPress, a, Qt::LeftButton, Qt::LeftButton);
    rig.Send(canvas, QEvent::MouseMove, b, Qt::NoButton, Qt::LeftButton);
    rig.Send(canvas, QEvent::MouseButtonRelease, b, Qt::LeftButton, Qt::NoButton);
    EXPECT_DOUBLE_EQ(rig.Plot->XAxis().CurrentMin(), va.x());
    EXPECT_DOUBLE_EQ(rig.Plot->XAxis().CurrentMax(), vb.x());
    EXPECT_DOUBLE_EQ(rig.Plot->YAxis().CurrentMin(), vb.y());
    EXPECT_DOUBLE_EQ(rig.Plot->YAxis().CurrentMax(), va.y());
    rig.Plot->ZoomOff();
    EXPECT_DOUBLE_EQ(rig.Plot->XAxis().CurrentMin(), 0);
    EXPECT_DOUBLE_EQ(rig.Plot->XAxis().CurrentMax(), 1000);
}

// ---- pixel <-> axis ----

TEST_F(ScopeTest, PixelsMapLinearlyOntoTheVisibleRange) {
    TPlotRig rig;
    struct {
        double Lo, Hi;
    } ranges[] = {{-1000, 1000}, {0, 1}, {950000, 2150000}, {1000000, 1000000.5}, {-1e-3, 1e-3}};
    for (const auto& r : ranges) {
        SCOPED_TRACE(std::to_string(r.Lo) + ".." + std::to_string(r.Hi));
        rig.Plot->XAxis().SetCurrentRange(r.Lo, r.Hi);
        rig.Plot->YAxis().SetCurrentRange(r.Lo, r.Hi);
        const QRect dv = rig.Plot->DataView();
        const double px = (r.Hi - r.Lo) / dv.width();
        // The data view's edges are the range's ends.
        EXPECT_NEAR(rig.Plot->GetAxisValueAt(dv.left(), dv.top()).x(), r.Lo, px);
        EXPECT_NEAR(rig.Plot->GetAxisValueAt(dv.right(), dv.top()).x(), r.Hi, px);
        EXPECT_NEAR(rig.Plot->GetAxisValueAt(dv.left(), dv.top()).y(), r.Hi, (r.Hi - r.Lo) / dv.height());
        EXPECT_NEAR(rig.Plot->GetAxisValueAt(dv.left(), dv.bottom()).y(), r.Lo, (r.Hi - r.Lo) / dv.height());
        // Linear in between: the centre pixel is the middle value; axis -> pixel -> axis round trip.
        EXPECT_NEAR(rig.Plot->GetAxisValueAt(dv.left() + dv.width() / 2, dv.top()).x(), (r.Lo + r.Hi) / 2,
                    px);
        const double v = r.Lo + 0.3 * (r.Hi - r.Lo);
        EXPECT_NEAR(rig.Plot->PixelOfX(v), dv.left() + 0.3 * dv.width(), 1.0);
    }
    EXPECT_EQ(rig.Plot->YAxisWidth(), rig.Plot->DataView().left());
    EXPECT_GT(rig.Plot->YAxisWidth(), 20); // room for the axis and its title
}

TEST_F(ScopeTest, ZoomByKeepsTheCentreAndAResolvableSpan) {
    TPlotRig rig;
    rig.SetX(1000000, 1002000);
    rig.Plot->ZoomBy(0.5);
    EXPECT_DOUBLE_EQ(rig.Plot->XAxis().CurrentMin(), 1000500);
    EXPECT_DOUBLE_EQ(rig.Plot->XAxis().CurrentMax(), 1001500);
    EXPECT_FALSE(rig.Plot->YAxis().Zoomed());
    rig.Plot->ZoomBy(2.0);
    EXPECT_DOUBLE_EQ(rig.Plot->XAxis().CurrentMin(), 1000000);
    // Any number of zoom steps in leaves a positive span and a plot that paints.
    std::vector<double> y(32768);
    for (std::size_t i = 0; i < y.size(); ++i)
        y[i] = std::sin(0.01 * static_cast<double>(i));
    std::vector<double> x(y.size());
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] = 1000000 + static_cast<double>(i) * 0.061;
    rig.Plot->SetXYData(x.data(), y.data(), x.size());
    for (int i = 0; i < 200; ++i)
        rig.Plot->ZoomBy(0.01, 0.01);
    EXPECT_GT(rig.Plot->XAxis().CurrentMax(), rig.Plot->XAxis().CurrentMin());
    EXPECT_FALSE(rig.Plot->grab().isNull());
    for (int i = 0; i < 200; ++i)
        rig.Plot->ZoomBy(100, 100);
    EXPECT_TRUE(std::isfinite(rig.Plot->XAxis().CurrentMax()));
    EXPECT_FALSE(rig.Plot->grab().isNull());
}

// ---- tick step ----

TEST_F(ScopeTest, HistogramTickStepFromTheLeadingDigit) {
    TPlotRig rig;
    struct {
        double Max, Step;
    } cases[] = {{19, 5},    {20, 10},   {39, 10},     {40, 20},   {79, 20},  {80, 50},  {99, 50},
                 {100, 50},  {250, 100}, {600, 200},   {9000, 5000}, {1500, 500}, {3, 1}, {10, 5},
                 {1.5, 1} /* Round(0.5) = 0: at least one count */};
    for (const auto& c : cases) {
        SCOPED_TRACE("max " + std::to_string(c.Max));
        rig.SetY(0, c.Max);
        rig.Ex.Histogram_SetYTickStep();
        EXPECT_DOUBLE_EQ(rig.Plot->YAxis().MajorTicksStep(), c.Step);
        // The axis draws its ticks at that distance.
        const QList<double> ticks = rig.Plot->axisScaleDiv(QwtPlot::yLeft).ticks(QwtScaleDiv::MajorTick);
        ASSERT_GE(ticks.size(), 2);
        EXPECT_NEAR(ticks[1] - ticks[0], c.Step, 1e-9);
    }
    // Below 1 there is no leading digit: the step stays.
    rig.SetY(0, 0.5);
    rig.Ex.Histogram_SetYTickStep();
    EXPECT_DOUBLE_EQ(rig.Plot->YAxis().MajorTicksStep(), 1);
    // A step far too small for the range is not drawn tick by tick.
    rig.SetY(0, 1e6);
    EXPECT_LE(rig.Plot->axisScaleDiv(QwtPlot::yLeft).ticks(QwtScaleDiv::MajorTick).size(), 201);
}

// ---- marker ----

TEST_F(ScopeTest, MarkerShowsTheValueUnderTheLineAndItsLabelFlipsAtTheEdges) {
    TPlotRig rig;
    rig.SetX(1000000, 1001000);
    rig.SetY(-100, 0);
    rig.Ex.CursorCtrl(1);
    ASSERT_TRUE(rig.Line->isVisible());
    ASSERT_TRUE(rig.Label->isVisible());
    EXPECT_TRUE(rig.Timer->isActive());
    EXPECT_EQ(rig.Timer->interval(), 50);
    EXPECT_FALSE(rig.Plot->Cursor(0).Visible());
    const QRect dv = rig.Plot->DataView();
    const int lo = rig.Plot->x() + dv.left(), hi = lo + dv.width();
    // In the middle of the data view, as tall as it.
    EXPECT_EQ(rig.Line->width(), 1);
    EXPECT_EQ(rig.Line->height(), dv.height());
    EXPECT_EQ(rig.Line->y(), rig.Plot->y() + dv.top());
    EXPECT_NEAR(rig.Line->x(), lo + dv.width() / 2, 1);
    // The value: the X axis value at the line, whole kHz with a leading blank.
    EXPECT_NEAR(rig.Ex.Cursor0PositionX, 1000500, rig.XPixel());
    EXPECT_EQ(rig.Label->text(), " " + QString::number(std::llround(rig.Ex.Cursor0PositionX)));
    EXPECT_EQ(rig.Label->text().size(), 8);
    EXPECT_FALSE(rig.Ex.mrkLblInLeft);
    EXPECT_EQ(rig.Label->x(), rig.Line->x() + 6);

    auto drag = [&](int toHostX) {
        const QPoint at(0, 10);
        rig.Send(rig.Line, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
        const int dx = toHostX - rig.Line->x();
        rig.Send(rig.Line, QEvent::MouseMove, at + QPoint(dx, 0), Qt::NoButton, Qt::LeftButton);
        rig.Send(rig.Line, QEvent::MouseButtonRelease, at + QPoint(dx, 0), Qt::LeftButton, Qt::NoButton);
    };
    // Past the right edge: held at the edge, the label moves to the left of the line.
    drag(hi + 100);
    EXPECT_EQ(rig.Line->x(), hi);
    EXPECT_TRUE(rig.Ex.mrkLblInLeft);
    EXPECT_EQ(rig.Label->x(), rig.Line->x() - 6 - rig.Label->width());
    EXPECT_NEAR(rig.Ex.Cursor0PositionX, 1001000, 2 * rig.XPixel());
    // Back to the middle: the label keeps its side until the other edge.
    drag(lo + dv.width() / 2);
    EXPECT_TRUE(rig.Ex.mrkLblInLeft);
    drag(lo - 50);
    EXPECT_EQ(rig.Line->x(), lo);
    EXPECT_FALSE(rig.Ex.mrkLblInLeft);
    EXPECT_EQ(rig.Label->x(), lo + 6);
    EXPECT_NEAR(rig.Ex.Cursor0PositionX, 1000000, rig.XPixel());

    // Hover widens the line to 3 pixels, one to the left, and back.
    const int x0 = rig.Line->x();
    QEvent enter(QEvent::Enter), leave(QEvent::Leave);
    QApplication::sendEvent(rig.Line, &enter);
    EXPECT_EQ(rig.Line->width(), 3);
    EXPECT_EQ(rig.Line->x(), x0 - 1);
    QApplication::sendEvent(rig.Line, &leave);
    EXPECT_EQ(rig.Line->width(), 1);
    EXPECT_EQ(rig.Line->x(), x0);

    // The label drags vertically within the plot's top + 10 .. height - 40.
    const int top = rig.Plot->y();
    rig.Send(rig.Label, QEvent::MouseButtonPress, QPoint(2, 2), Qt::LeftButton, Qt::LeftButton);
    rig.Send(rig.Label, QEvent::MouseMove, QPoint(2, -1000), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(rig.Label->y(), top + 10);
    rig.Send(rig.Label, QEvent::MouseMove, QPoint(2, 5000), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(rig.Label->y(), top + rig.Plot->height() - 40);
    rig.Send(rig.Label, QEvent::MouseButtonRelease, QPoint(2, 2), Qt::LeftButton, Qt::NoButton);

    // The line follows the data view when the window changes size and stays inside it.
    rig.Host->resize(rig.Host->width() - 200, rig.Host->height() + 60);
    QApplication::processEvents();
    const QRect dv2 = rig.Plot->DataView();
    EXPECT_EQ(rig.Line->height(), dv2.height());
    EXPECT_EQ(rig.Line->y(), rig.Plot->y() + dv2.top());
    EXPECT_GE(rig.Line->x(), rig.Plot->x() + dv2.left());
    EXPECT_LE(rig.Line->x(), rig.Plot->x() + dv2.left() + dv2.width());

    // A zoom changes the value under the unmoved line at the next timer refresh.
    const double before = rig.Ex.Cursor0PositionX;
    rig.Plot->XAxis().SetCurrentRange(2000, 3000);
    rig.Ex.mrkTmrEvnt();
    EXPECT_NE(rig.Ex.Cursor0PositionX, before);
    EXPECT_NEAR(rig.Ex.Cursor0PositionX, 2000, rig.XPixel());
}

TEST_F(ScopeTest, ConfiguringTheMarkerAgainKeepsOneTimerConnection) {
    TPlotRig rig; // configured once
    rig.Ex.mrkConfigure();
    EXPECT_EQ(rig.Timer->TimeoutReceivers(), 1);
    EXPECT_FALSE(rig.Timer->isActive());
    EXPECT_EQ(rig.Timer->interval(), 50);
}

TEST_F(ScopeTest, WindowHookCanKeepTheMarkerFromDragging) {
    TPlotRig rig;
    rig.SetX(0, 1000);
    rig.Ex.CursorCtrl(1);
    int rightPresses = 0, releases = 0;
    rig.Ex.OnMrkObjMouseDown = [&](Qt::MouseButton b, TShiftState) {
        rightPresses += b == Qt::RightButton;
        return b == Qt::RightButton;
    };
    rig.Ex.OnMrkObjMouseUp = [&] { ++releases; };
    rig.Send(rig.Line, QEvent::MouseButtonPress, QPoint(0, 5), Qt::RightButton, Qt::RightButton);
    EXPECT_EQ(rightPresses, 1);
    EXPECT_FALSE(rig.Ex.mrkObjHold);
    rig.Send(rig.Line, QEvent::MouseButtonRelease, QPoint(0, 5), Qt::RightButton, Qt::NoButton);
    EXPECT_EQ(releases, 1);
    rig.Send(rig.Line, QEvent::MouseButtonPress, QPoint(0, 5), Qt::LeftButton, Qt::LeftButton);
    EXPECT_TRUE(rig.Ex.mrkObjHold);
}

// ---- painting ----

// Rows of one image column holding the trace colour.
std::vector<int> TraceRows(const QImage& img, int x, QRgb colour) {
    std::vector<int> rows;
    for (int y = 0; y < img.height(); ++y)
        if (img.pixel(x, y) == colour)
            rows.push_back(y);
    return rows;
}

TEST_F(ScopeTest, LongCurvesKeepEveryExtremeWhenPainted) {
    TPlotRig rig;
    const QColor trace(0, 255, 0);
    rig.Plot->SetTraceColor(trace);
    const std::size_t n = 32768;
    std::vector<float> y(n, -50.0f);
    y[12345] = -5.0f;  // one narrow line
    y[30000] = -95.0f; // one narrow dip
    rig.Plot->SetYData(-1000.0, 2000.0 / n, y.data(), n);
    rig.SetX(-1000, 1000);
    rig.SetY(-100, 0);
    rig.Plot->RefreshView();
    const QImage img = rig.Plot->canvas()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QwtScaleMap xm = rig.Plot->canvasMap(QwtPlot::xBottom), ym = rig.Plot->canvasMap(QwtPlot::yLeft);
    auto column = [&](std::size_t i) {
        return static_cast<int>(std::floor(xm.transform(rig.Plot->XData(i))));
    };
    auto row = [&](double v) { return static_cast<int>(std::lround(ym.transform(v))); };
    for (std::size_t i : {std::size_t(12345), std::size_t(30000)}) {
        SCOPED_TRACE("point " + std::to_string(i));
        const std::vector<int> rows = TraceRows(img, column(i), trace.rgb());
        ASSERT_FALSE(rows.empty());
        const int peak = row(y[i]);
        EXPECT_LE(std::abs((y[i] > -50 ? rows.front() : rows.back()) - peak), 1);
    }
    // A plain column shows the trace at -50 dB only.
    const std::vector<int> flat = TraceRows(img, column(4000), trace.rgb());
    ASSERT_FALSE(flat.empty());
    EXPECT_LE(std::abs(flat.front() - row(-50)), 1);
    EXPECT_LE(flat.back() - flat.front(), 1);
}

TEST_F(ScopeTest, RendersAPlotWithCursorsAndMarker) {
    // Looked at by eye: VIRELM_SHOT_DIR=dir (also with QT_SCALE_FACTOR=1.5) keeps the images.
    TPlotRig rig(QSize(760, 420));
    const std::size_t n = 32768;
    std::vector<float> y(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double f = (static_cast<double>(i) - n / 2.0) / (n / 2.0);
        const double noise = std::sin(static_cast<double>(i) * 12.9898) * 43758.5453;
        y[i] = static_cast<float>(-70 + 6 * (noise - std::floor(noise)) + 40 * std::exp(-f * f * 400) +
                                  (std::abs(f) < 0.3 ? 15 : 0));
    }
    rig.Ex.YAxeBand = 100;
    rig.Ex.YUpSpace = 1;
    rig.Ex.YUpThresh = rig.Ex.YDownThresh = 2;
    rig.Ex.DrawStart();
    rig.Plot->SetYData(-1000.0, 2000.0 / n, y.data(), n);
    for (float v : y)
        rig.Ex.PanMaxMinPoint(v);
    rig.Ex.DrawEnd();
    rig.Ex.PanSetYScaleOptimal();
    rig.SetX(-1000, 1000);
    rig.Cursors->setChecked(true);
    rig.Ex.CursorCtrl(2);
    QApplication::processEvents();
    const QImage withCursors = rig.Host->grab().toImage();
    // Yellow cursor pixels are on the image.
    bool yellow = false;
    const QImage canvas = rig.Plot->canvas()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    for (int x = 0; x < canvas.width() && !yellow; ++x)
        yellow = canvas.pixel(x, canvas.height() / 2) == qRgb(255, 255, 0);
    EXPECT_TRUE(yellow);
    rig.Ex.CursorCtrl(1);
    QApplication::processEvents();
    const QImage withMarker = rig.Host->grab().toImage();
    EXPECT_FALSE(withMarker.isNull());
    if (const char* dir = std::getenv("VIRELM_SHOT_DIR")) {
        const QString scale = qEnvironmentVariableIsSet("QT_SCALE_FACTOR")
                                  ? qEnvironmentVariable("QT_SCALE_FACTOR")
                                  : QString("1");
        withCursors.save(QString("%1/scope-cursors-%2.png").arg(dir, scale));
        withMarker.save(QString("%1/scope-marker-%2.png").arg(dir, scale));
    }
}

// ---- FFT status check and work pages ----

TEST(FftPages, StatusLow16BitsDecideAndNameTheFailure) {
    struct {
        std::int32_t Status;
        const char* Text; // nullptr: no exception
    } cases[] = {{0, nullptr}, {0x10000, nullptr}, {-8, "-8"}, {0x1FFF8, "-8"}, {3, "3"}, {-32768, "-32768"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Status);
        if (c.Text == nullptr) {
            EXPECT_NO_THROW(CheckIppStatus(c.Status));
            continue;
        }
        try {
            CheckIppStatus(c.Status);
            ADD_FAILURE() << "no exception";
        } catch (const tiFFTException& e) {
            EXPECT_STREQ(e.what(), c.Text);
        }
    }
}

TEST(FftPages, PagesAreAlignedAndGivenBack) {
    FreePages(nullptr, 4096); // nothing to give back
    void* p = AllocPages(32768 * sizeof(float));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % 16, 0u);
    std::memset(p, 0, 32768 * sizeof(float));
    FreePages(p, 32768 * sizeof(float));
    TPageArray<float> a(1000);
    a[999] = 1.5f;
    TPageArray<float> b(std::move(a));
    EXPECT_EQ(a.Data(), nullptr);
    EXPECT_EQ(b.Count(), 1000u);
    EXPECT_EQ(b[999], 1.5f);
}

} // namespace
