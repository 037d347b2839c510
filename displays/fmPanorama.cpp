/*
 * Builds the panorama window, which has two tabs: a coarse spectrum of the wideband stream and a
 * fine spectrum of a band chosen on the coarse plot. SetGo sets the IQ reader's PanoramaGo and
 * PanoramaGoP flags to match the visible tab. Blocks arrive in FFT and FFT_T, which average them
 * in TFftSpectrum objects and draw through the plot companions PanHEx and PanSEx, while
 * TimerRefresh and TimerRefresh_T re-arm each capture. Opening saves the current channel's carrier
 * and clock, the fine tab retunes a channel, and closing writes back either the saved values or
 * those chosen with a set button.
 */
#include "fmPanorama.h"

#include "FftSpectrum.h"
#include "PanoramaMapping.h"
#include "ScopePlot.h"
#include "board/Defines.h"
#include "board/RWThread_IQ.h"
#include "board/VirelHWClass.h"
#include "platform/NumberText.h"
#include "platform/Services.h"
#include "widgets/DecSeparator.h"
#include "widgets/DisplayKeyFilter.h"
#include "widgets/Labelled.h"
#include "widgets/MainLink.h"
#include "widgets/SlotGuard.h"
#include "widgets/Timer.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QCursor>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <qwt_scale_div.h>
#include <qwt_scale_draw.h>
#include <qwt_text.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <span>

TfmPanorama* fmPanorama = nullptr;

namespace {

using namespace panorama;

const char* const NotInteger = "Параметр - целое число в диапазоне 1..256";
const char* const NotReal = "Параметр - вещественное число";
const char* const ClockOutOfRange = "Тактовая частота превышает диапазон возможных частот!";
const char* const CarrOutOfRange = "Несущая частота выходит за диапазон возможных частот!";
const char* const BandTooWide = "Выделенная полоса на графике в режиме \"Грубо\" превышает 1400 КГц. Для "
                                "перехода в режим точно необходимо уменьшить полосу!";
const char* const BandTooNarrow = "Выделенная полоса на графике в режиме \"Грубо\" меньше 100 КГц. Для "
                                  "перехода в режим точно необходимо увеличить полосу!";
const char* const BandOffRange =
    "Середина выделенной полосы на графике в режиме \"Грубо\" лежит вне диапазона "
    "несущих частот. Для перехода в режим точно необходимо сместить полосу!";
const char* const BufferTooShort = "Недостаточный размер буфера";

constexpr int SpeedMs[3] = {700, 500, 200};
constexpr std::uint16_t UsredMax = 256;
constexpr int FineTimerMs = 100;
constexpr int MarkerRangeDefault = 5000; // kHz

QString Number(double value) {
    return QString::fromStdString(platform::FormatFloat(value, DecSeparator));
}

// A single-precision field as its shortest decimal text (0.1 as "0,1").
QString Number(float value) {
    return QString::fromStdString(platform::FormatSingle(value, DecSeparator));
}

// Parses the trimmed text with the display's decimal separator and returns nullopt when it is not
// a number.
std::optional<double> Real(const QLineEdit* box) {
    return platform::ParseFloat(box->text().trimmed().toStdString(), DecSeparator);
}

// Frequency labels in full (kHz near 2 000 000 read as numbers, not as 2e+06), with as many
// decimals as the tick step needs.
class TKHzScaleDraw : public QwtScaleDraw {
  public:
    TKHzScaleDraw() { FLocale.setNumberOptions(QLocale::OmitGroupSeparator); }
    QwtText label(double value) const override {
        const QList<double> ticks = scaleDiv().ticks(QwtScaleDiv::MajorTick);
        const double step = ticks.size() >= 2 ? std::fabs(ticks[1] - ticks[0]) : 1;
        // Finds the fewest decimals, up to 6, at which the major tick step is a whole number
        // within a relative 1e-6. A step of 0.25 gives 2 decimals and a step of 500 gives 0. With
        // fewer than two ticks the step counts as 1, so no decimals are shown.
        int decimals = 0;
        while (decimals < 6 && step > 0) {
            const double scaled = step * std::pow(10.0, decimals);
            if (std::fabs(scaled - std::nearbyint(scaled)) < 1e-6 * scaled)
                break;
            ++decimals;
        }
        return FLocale.toString(value, 'f', decimals);
    }

  private:
    QLocale FLocale;
};

TSLScope* Plot(const QString& name, const QString& accessible) {
    auto* plot = new TSLScope(name);
    plot->setAccessibleName(accessible);
    plot->XAxis().SetTitle("Частота, kHz");
    plot->YAxis().SetTitle("Уровень, dB");
    plot->XAxis().SetAutoScaling(true);
    plot->SetCursorsSnap(true);
    plot->setAxisScaleDraw(QwtPlot::xBottom, new TKHzScaleDraw);
    plot->setMinimumSize(480, 260);
    return plot;
}

TRWThread_IQ* IQReader() {
    return MainLink != nullptr ? MainLink->IQReader() : nullptr;
}

void SetGo(bool coarse, bool fine) {
    if (TRWThread_IQ* reader = IQReader()) {
        reader->PanoramaGo = coarse;
        reader->PanoramaGoP = fine;
    }
}

// Sets a flag for the life of a block's processing.
class TBlockInProgress {
  public:
    // Holding the flag for the duration of FFT or FFT_T means a block that arrives while another
    // is being processed returns at the FInBlock check. The destructor clears the flag on every
    // way out, including an early return.
    explicit TBlockInProgress(bool& flag) : FFlag(flag) { FFlag = true; }
    ~TBlockInProgress() { FFlag = false; }
    TBlockInProgress(const TBlockInProgress&) = delete;
    TBlockInProgress& operator=(const TBlockInProgress&) = delete;

  private:
    bool& FFlag;
};

// Without a board object, the input mode of DemMode 0 is used.
TInputMode Mode() {
    return InputModeOf(BoardObj != nullptr ? BoardObj->DemMode : 0);
}

// The board's central frequency, kHz (the converter's centre behind it).
double Central() {
    return BoardObj != nullptr ? BoardObj->CentralFreq : 0;
}

} // namespace

TfmPanorama::TfmPanorama() : TDisplayWindow("fmPanorama", "Панорама") {
    ViewBand = ViewBandDefault;
    UsredNew = 8;
    TimerRefresh = new TTimer("TimerRefresh", SpeedMs[0], this);
    // Both refresh timers only re-arm the capture; the spectra are drawn in FFT and FFT_T when
    // blocks arrive.
    TimerRefresh->OnTimer = [] { RearmCapture(); };
    TimerRefresh_T = new TTimer("TimerRefresh_T", FineTimerMs, this);
    TimerRefresh_T->OnTimer = [] { RearmCapture(); };
    mrkTmr = new TTimer("mrkTmr", 50, this); // driven by the coarse companion

    auto* layout = new QVBoxLayout(this);
    BuildTop();
    pgPan = new QTabWidget;
    pgPan->setObjectName("pgPan");
    pgPan->addTab(BuildHard(), "Грубо");
    pgPan->addTab(BuildSoft(), "Точно");
    auto* top = new QHBoxLayout;
    top->addWidget(bRefresh);
    top->addSpacing(8);
    top->addWidget(BuddyLabel("Усреднение", edUsred));
    top->addWidget(edUsred);
    top->addSpacing(8);
    top->addWidget(BuddyLabel("Скорость", cbSpeed));
    top->addWidget(cbSpeed);
    top->addSpacing(8);
    top->addWidget(BuddyLabel("Опора, дБ", edOpora));
    top->addWidget(edOpora);
    top->addSpacing(8);
    top->addWidget(pnlMarkOpt);
    top->addStretch(1);
    layout->addLayout(top);
    layout->addWidget(pgPan, 1);
    connect(pgPan, &QTabWidget::currentChanged, this, [this](int index) {
        // A change to the tab that FTabShown already records is ignored, so going back to the tab
        // being shown does not run the switch again.
        if (index != FTabShown)
            RunGuarded([this] { pgPanChange(); });
    });

    // Creation: coarse averaging 8, reference 0, speed item 0, the fine tab's settings.
    edUsred->setText("8");
    edOpora->setText("0");
    // Both transforms are built here, so FCoarse and FFine exist before FFT or FFT_T can use them.
    FFT_Init(UsredNew);
    cbSpeed->setCurrentIndex(0);
    FFT_Init_T(FFT_SizeNew_T, UsredNew_T);

    PanHEx.Bind(iXYPlotHard, sbHardPan, sbHardZoom, sbHardMouseArea, sbHardCursors);
    PanHEx.YAxeBand = 60;
    PanHEx.YUpSpace = 5;
    PanHEx.YDownSpace = 0;
    PanHEx.YUpThresh = 5;
    PanHEx.YDownThresh = 5;
    PanHEx.mrkObj = mrkObj;
    PanHEx.mrkLbl = mrkLbl;
    PanHEx.mrkTmr = mrkTmr;
    PanHEx.mrkConfigure();
    // Right button alone on the marker: the search panel with the visible span as its range.
    PanHEx.OnMrkObjMouseDown = [this](Qt::MouseButton button, TShiftState shift) {
        // The handler returns false unless the press is the right button with no modifier key or
        // other button held. It returns true once the search panel is shown.
        if (button != Qt::RightButton || (shift & (ssShift | ssAlt | ssCtrl | ssLeft | ssMiddle)))
            return false;
        RunGuarded([this] {
            const TSLScopeAxis& x = iXYPlotHard->XAxis();
            // The visible span is truncated to whole kHz and held within the spin box's range, so
            // a view 1234.7 kHz wide gives 1234. The blocker stops valueChanged from starting a
            // search.
            const double span = std::trunc(x.CurrentMax() - x.CurrentMin());
            QSignalBlocker quiet(seMrkFndRange);
            seMrkFndRange->setValue(static_cast<int>(
                std::clamp<double>(span, seMrkFndRange->minimum(), seMrkFndRange->maximum())));
            pnlMarkOpt->show();
        });
        return true;
    };
    PanHEx.OnMrkObjMouseUp = [this] {
        RunGuarded([this] {
            // With the button checked, the marker snaps to the strongest line when it is released.
            // With it unchecked, snapping happens when the search range changes instead (see the
            // search lambda in BuildTop).
            if (btnMarkiAdj->isChecked())
                SetHMarkerMax();
        });
    };
    connect(iXYPlotHard, &TSLScope::ZoomChanged, this,
            [this] { RunGuarded([this] { SetHMarkerFndBand(); }); });

    PanSEx.Bind(iXYPlotSoft, sbSoftPan, sbSoftZoom, sbSoftMouseArea, sbSoftCursors);
    PanSEx.YAxeBand = 100;
    PanSEx.YUpSpace = 5;
    PanSEx.YDownSpace = 0;
    PanSEx.YUpThresh = 5;
    PanSEx.YDownThresh = 5;
    PanHEx.SetScopeMode();
    PanSEx.SetScopeMode();
    resize(900, 560);
}

TfmPanorama::~TfmPanorama() = default;

// ---- Layout ---------------------------------------------------------------------------------

void TfmPanorama::BuildTop() {
    bRefresh = new QPushButton("Обновить");
    bRefresh->setObjectName("bRefresh");
    bRefresh->setToolTip("Вернуть график в исходное состояние");
    bRefresh->setAccessibleName("Обновить");
    connect(bRefresh, &QPushButton::clicked, this, [this] { RunGuarded([this] { bRefreshClick(); }); });

    edUsred = new QLineEdit;
    edUsred->setObjectName("edUsred");
    edUsred->setMaximumWidth(60);
    auto* usredKeys = new TDisplayKeyFilter(edUsred, nullptr, false);
    usredKeys->OnEnter = [this] { edUsredEnter(); };

    cbSpeed = new QComboBox;
    cbSpeed->setObjectName("cbSpeed");
    cbSpeed->addItems({"Низкая", "Средняя", "Высокая"});
    new TComboKeysSwallowed(cbSpeed);
    // The activated signal fires only on the operator's choice, so setting the index from code
    // does not run cbSpeedChange.
    connect(cbSpeed, qOverload<int>(&QComboBox::activated), this,
            [this] { RunGuarded([this] { cbSpeedChange(); }); });

    edOpora = new QLineEdit;
    edOpora->setObjectName("edOpora");
    edOpora->setMaximumWidth(70);
    auto* oporaKeys = new TDisplayKeyFilter(edOpora, &DecSeparator, true);
    oporaKeys->OnEnter = [this] { edOporaEnter(); };

    // Marker search: the range around the marker in which it snaps to the strongest line.
    pnlMarkOpt = new QWidget;
    pnlMarkOpt->setObjectName("pnlMarkOpt");
    auto* mark = new QHBoxLayout(pnlMarkOpt);
    mark->setContentsMargins(0, 0, 0, 0);
    seMrkFndRange = new QSpinBox;
    seMrkFndRange->setObjectName("seMrkFndRange");
    seMrkFndRange->setRange(1, 100000000);
    seMrkFndRange->setValue(MarkerRangeDefault);
    seMrkFndRange->setToolTip("Полоса поиска максимума около маркера, kHz");
    btnMarkiAdj = new QToolButton;
    btnMarkiAdj->setObjectName("btnMarkiAdj");
    btnMarkiAdj->setCheckable(true);
    btnMarkiAdj->setText("К максимуму");
    btnMarkiAdj->setAccessibleName("К максимуму");
    btnMarkiAdj->setToolTip("Нажата: маркер после перемещения переходит к сильнейшей линии; "
                            "отпущена: к ней переходит при изменении полосы поиска");
    auto* range = BuddyLabel("Поиск", seMrkFndRange);
    seMrkFndRange->setAccessibleName("Поиск, kHz");
    mark->addWidget(range);
    mark->addWidget(seMrkFndRange);
    mark->addWidget(new QLabel("kHz"));
    mark->addWidget(btnMarkiAdj);
    pnlMarkOpt->hide();
    // Every value change and every finished edit runs a search, but only while the snap-on-release
    // button is off.
    auto search = [this] {
        RunGuarded([this] {
            if (!btnMarkiAdj->isChecked())
                SetHMarkerMax();
        });
    };
    connect(seMrkFndRange, qOverload<int>(&QSpinBox::valueChanged), this, search);
    connect(seMrkFndRange, &QSpinBox::editingFinished, this, search);
}

// One tab: its navigation buttons, its set button and its plot; the buttons drive the plot's
// companion. Names: sb<Side>Pan, sb<Side>Zoom, ..., the set button `setName`, the plot `plotName`.
TfmPanorama::TTabControls TfmPanorama::BuildTab(const QString& side, const QString& cursorsHint,
                                                const QString& setName, const QString& plotName,
                                                const QString& plotTitle, TScopeExCtrl& ex) {
    TTabControls t;
    t.Tab = new QWidget;
    t.Tab->setObjectName("tb" + side);
    t.Pan = PlotToolButton("sb" + side + "Pan", "Сдвиг", "Перемещение графика мышью", true);
    t.Zoom = PlotToolButton("sb" + side + "Zoom", "Масштаб", "Масштаб графика движением мыши", true);
    auto* group = new QButtonGroup(t.Tab);
    group->setExclusive(true);
    group->addButton(t.Pan);
    group->addButton(t.Zoom);
    t.Pan->setChecked(true);
    t.ZoomOut = PlotToolButton("sb" + side + "ZoomOut", "Отдалить", "Расширить видимую полосу вдвое", false);
    t.ZoomIn = PlotToolButton("sb" + side + "ZoomIn", "Приблизить", "Сузить видимую полосу вдвое", false);
    t.Area =
        PlotToolButton("sb" + side + "MouseArea", "Область", "Увеличение выделенной мышью области", true);
    t.Cursors = PlotToolButton("sb" + side + "Cursors", "Курсоры", cursorsHint, true);
    t.Set = new QPushButton("Установить");
    t.Set->setObjectName(setName);
    t.Set->setAccessibleName("Установить");
    t.Set->setToolTip("Установка несущей и тактовой частоты.");
    t.Plot = Plot(plotName, plotTitle);

    t.Row = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{t.Pan, t.Zoom, t.ZoomOut, t.ZoomIn, t.Area, t.Cursors})
        t.Row->addWidget(w);
    t.Row->addSpacing(8);
    t.Row->addWidget(t.Set);
    auto* v = new QVBoxLayout(t.Tab);
    v->addLayout(t.Row);
    v->addWidget(t.Plot, 1);

    // ex is captured by reference because it is PanHEx or PanSEx, members that live as long as the
    // window.
    auto mode = [&ex] { RunGuarded([&ex] { ex.SetScopeMode(); }); };
    connect(t.Pan, &QToolButton::clicked, this, mode);
    connect(t.Zoom, &QToolButton::clicked, this, mode);
    connect(t.Area, &QToolButton::clicked, this, mode);
    TSLScope* plot = t.Plot;
    // Zoom in passes 0.5 and zoom out passes 2.0 to the plot's ZoomBy.
    connect(t.ZoomIn, &QToolButton::clicked, this, [plot] { RunGuarded([plot] { plot->ZoomBy(0.5); }); });
    connect(t.ZoomOut, &QToolButton::clicked, this, [plot] { RunGuarded([plot] { plot->ZoomBy(2.0); }); });
    return t;
}

QWidget* TfmPanorama::BuildHard() {
    const TTabControls t =
        BuildTab("Hard", "Маркер или два курсора", "bSetting", "iXYPlotHard", "Панорама: грубо", PanHEx);
    tbHard = t.Tab;
    sbHardPan = t.Pan;
    sbHardZoom = t.Zoom;
    sbHardZoomOut = t.ZoomOut;
    sbHardZoomIn = t.ZoomIn;
    sbHardMouseArea = t.Area;
    sbHardCursors = t.Cursors;
    bSetting = t.Set;
    iXYPlotHard = t.Plot;

    edViewBand = new QLineEdit;
    edViewBand->setObjectName("edViewBand");
    edViewBand->setMaximumWidth(60);
    auto* bandKeys = new TDisplayKeyFilter(edViewBand, &DecSeparator, false);
    bandKeys->OnEnter = [this] { edViewBandEnter(); };
    t.Row->addWidget(BuddyLabel("  Полоса обзора, мГц", edViewBand));
    edViewBand->setAccessibleName("Полоса обзора, мГц");
    t.Row->addWidget(edViewBand);
    t.Row->addStretch(1);

    // The marker line and its label lie over the plot, in the plot's parent.
    mrkObj = new QFrame(tbHard);
    mrkObj->setObjectName("mrkObj");
    mrkObj->setAccessibleName("Маркер");
    mrkObj->setToolTip("Маркер: перетащите мышью; правая кнопка — полоса поиска");
    mrkLbl = new QLabel(tbHard);
    mrkLbl->setObjectName("mrkLbl");
    mrkObj->raise();
    mrkLbl->raise();

    pmMarker = new QMenu(this);
    pmMarker->setObjectName("pmMarker");
    pmCarrMarker = pmMarker->addAction("Два маркера");
    pmCarrMarker->setObjectName("pmCarrMarker");
    pmClockMarker = pmMarker->addAction("Один маркер");
    pmClockMarker->setObjectName("pmClockMarker");
    connect(pmCarrMarker, &QAction::triggered, this, [this] { RunGuarded([this] { pmCarrMarkerClick(); }); });
    connect(pmClockMarker, &QAction::triggered, this,
            [this] { RunGuarded([this] { pmClockMarkerClick(); }); });
    connect(sbHardCursors, &QToolButton::clicked, this,
            [this] { RunGuarded([this] { sbHardCursorsClick(); }); });
    connect(bSetting, &QPushButton::clicked, this, [this] { RunGuarded([this] { bSettingClick(); }); });
    return tbHard;
}

QWidget* TfmPanorama::BuildSoft() {
    const TTabControls t =
        BuildTab("Soft", "Два курсора", "bSettingP", "iXYPlotSoft", "Панорама: точно", PanSEx);
    tbSoft = t.Tab;
    sbSoftPan = t.Pan;
    sbSoftZoom = t.Zoom;
    sbSoftZoomOut = t.ZoomOut;
    sbSoftZoomIn = t.ZoomIn;
    sbSoftMouseArea = t.Area;
    sbSoftCursors = t.Cursors;
    bSettingP = t.Set;
    iXYPlotSoft = t.Plot;
    t.Row->addStretch(1);
    connect(sbSoftCursors, &QToolButton::clicked, this, [this] {
        RunGuarded([this] {
            PanSEx.CursorCtrl(2);
            PanSEx.SetScopeMode();
        });
    });
    connect(bSettingP, &QPushButton::clicked, this, [this] { RunGuarded([this] { bSettingPClick(); }); });
    return tbSoft;
}

// ---- Opening and closing ----------------------------------------------------------------------

void TfmPanorama::FormShow() {
    // Persisted values as the settings store left them, held to their ranges.
    ViewBand = ClampViewBand(ViewBand);
    // 1. The window starts on the coarse tab.
    ShowViewBand();
    // Coarse blocks are requested and the fine timer is stopped so that HardVisible, set just
    // below, matches what the reader is asked for.
    SetGo(true, false);
    TimerRefresh_T->SetEnabled(false);
    HardVisible = true;
    SoftVisible = false;
    {
        // The blocker stops setCurrentIndex from running pgPanChange, so FTabShown is set by hand
        // to match.
        QSignalBlocker quiet(pgPan);
        pgPan->setCurrentIndex(0);
        FTabShown = 0;
    }
    cbSpeed->setEnabled(true);
    // 2. The channel's carrier and clock, restored at the close.
    FSaved.fill(std::nullopt);
    FChannel = BoardObj != nullptr ? BoardObj->CurrentChannel : 0;
    // A channel number beyond the 16 saved slots falls back to channel 0.
    if (FChannel >= 16)
        FChannel = 0;
    SaveChannel(FChannel);
    // Both old values stay 0 when there is no board object, because SaveChannel then saves
    // nothing.
    OldCarrFreq = FSaved[FChannel] ? (*FSaved[FChannel])[0] : 0;
    OldClockFreq = FSaved[FChannel] ? (*FSaved[FChannel])[1] : 0;
    // 3. Common steps.
    CloseOtherDisplays();
    PauseThenOpen();
}

void TfmPanorama::OpenAfterPause() {
    // The IQ block size setting is 0 while the window is open; FormClose switches it back to 6.
    SwitchIQBlockSize(0);
    DisableMainControls(true);
    // 4. First opening: the persisted speed, averaging and reference.
    if (LSwitch) {
        // NewFFT makes the next coarse block rebuild the transform with the persisted averaging.
        NewFFT = true;
        if (RefSpeed > 2)
            RefSpeed = 0;
        UsredNew = std::clamp<std::uint16_t>(UsredNew, 1, UsredMax);
        if (!std::isfinite(Opora))
            Opora = 0;
        cbSpeed->setCurrentIndex(RefSpeed);
        ApplySpeed(RefSpeed);
        edUsred->setText(QString::number(UsredNew));
        edOpora->setText(Number(Opora));
        Reference = Opora;
        LSwitch = false;
    }
    // 5. Capture of the wideband stream, tracking off.
    CentrFreq = BoardObj != nullptr ? BoardObj->CentralFreq : CentrFreq;
    // Capture format 2 feeds the coarse tab; SwitchToFine uses format 1, and FormClose sends 0.
    SetCapture(1, 1, 2, false);
    TrackingOff(OldPLL1, OldPLL2);
    // 6. Input mode.
    const TCoarseGeometry g = CoarseGeometry(Mode(), CentrFreq);
    Fd = g.Fd;
    K_PCH = static_cast<std::uint8_t>(g.K_PCH);
    Step_X = g.StepX;
    // In L-band the plot starts at the central frequency and the board's carrier is tuned to it.
    // Other modes leave StartX unchanged.
    if (g.Mode == TInputMode::LBand) {
        StartX = CentrFreq;
        if (BoardObj != nullptr)
            BoardObj->SetCarrierFreq(CentrFreq);
    }
    // 7. Speed, timer, reset of the views after an input-mode change.
    cbSpeedChange();
    TimerRefresh->SetEnabled(true);
    // A pending NeedUpdate resets the visible tab's view once and is then cleared.
    if (NeedUpdate) {
        bRefreshClick();
        NeedUpdate = false;
    }
    // With Setted false, nothing has been chosen with a set button yet, so FormClose restores
    // every saved channel.
    Setted = false;
}

void TfmPanorama::FormClose() {
    // Both timers stop first, so no re-arm follows the capture record of zeros sent below.
    TimerRefresh->SetEnabled(false);
    TimerRefresh_T->SetEnabled(false);
    SetGo(false, false);
    SetCapture(0, 0, 0, true);
    TrackingRestore(OldPLL1, OldPLL2);
    if (BoardObj != nullptr) {
        TVirelHWClass& board = *BoardObj;
        // Every channel the window tuned gets its own values back; the opening channel is
        // always sent, and a set button's values go to the channel they were chosen for.
        for (std::uint8_t ch = 0; ch < 16; ++ch) {
            if (!FSaved[ch])
                continue;
            // For example, suppose the window opened on channel 3 and Set was pressed while
            // channel 5 was current. Channel 3 gets its saved pair back, and channel 5 gets
            // CarrFreq and ClockFreq after the loop. If Set was pressed on channel 3 itself, its
            // saved pair is skipped and the chosen values win.
            if (Setted && ch == FSetChannel)
                continue;
            board.MCCarrFreq[ch] = (*FSaved[ch])[0];
            board.MCClockFreq[ch] = (*FSaved[ch])[1];
            board.SetCarrierFreq_M(ch);
            board.SetClockFreq_M(ch);
        }
        if (Setted && FSetChannel < 16) {
            board.MCCarrFreq[FSetChannel] = CarrFreq;
            board.MCClockFreq[FSetChannel] = ClockFreq;
            board.SetCarrierFreq_M(FSetChannel);
            board.SetClockFreq_M(FSetChannel);
        }
    }
    FSaved.fill(std::nullopt);
    HardVisible = false;
    SoftVisible = false;
    // The block size returns to 6, the value that OpenAfterPause replaced with 0.
    SwitchIQBlockSize(6);
    if (MainLink != nullptr) {
        MainLink->UpdateNotebooks();
        MainLink->UpdateMChannel();
    }
    EnableMainControls();
}

void TfmPanorama::SaveChannel(std::uint8_t ch) {
    // Only the first save of a channel during an opening counts. A channel already saved keeps its
    // original pair, so a later retune from the fine tab is not saved over it.
    if (BoardObj == nullptr || ch >= 16 || FSaved[ch])
        return;
    FSaved[ch] = std::array<double, 2>{BoardObj->MCCarrFreq[ch], BoardObj->MCClockFreq[ch]};
}

// ---- Top panel --------------------------------------------------------------------------------

void TfmPanorama::ApplySpeed(int item) {
    // An index of -1 from a combo with no current item, or any other out-of-range item, is held
    // within 0..2. Item 1 gives a 500 ms refresh.
    item = std::clamp(item, 0, 2);
    TimerRefresh->setInterval(SpeedMs[item]);
    RefSpeed = static_cast<std::uint8_t>(item);
}

void TfmPanorama::cbSpeedChange() {
    ApplySpeed(cbSpeed->currentIndex());
}

void TfmPanorama::bRefreshClick() {
    if (SoftVisible)
        PanSEx.ResetView();
    else
        PanHEx.ResetView();
}

void TfmPanorama::ShowViewBand() {
    edViewBand->setText(Number(ViewBand));
}

void TfmPanorama::edUsredEnter() {
    // Text that is not an integer clears the field after an error. An integer outside 1..256 is
    // held to that range and shown back: 0 becomes 1 and 1000 becomes 256.
    const std::optional<std::int32_t> typed = platform::ParseInt(edUsred->text().trimmed().toStdString());
    if (!typed) {
        QApplication::beep();
        platform::Messages().error(NotInteger);
        edUsred->clear();
        edUsred->setFocus();
        return;
    }
    const auto value = static_cast<std::uint16_t>(std::clamp<std::int32_t>(*typed, 1, UsredMax));
    edUsred->setText(QString::number(value));
    // The value goes to the visible tab's averaging. NewFFT or NewFFT_T makes that tab's next
    // block rebuild its transform, so this handler never replaces a transform that a block is
    // using.
    if (SoftVisible) {
        UsredNew_T = value;
        NewFFT_T = true;
    } else {
        UsredNew = value;
        NewFFT = true;
    }
}

void TfmPanorama::edOporaEnter() {
    const std::optional<double> typed = Real(edOpora);
    // field refers to the visible tab's reference. A typed value beyond float range, such as 1e40,
    // becomes infinite as a float and is refused like text that is not a number.
    float& field = SoftVisible ? Reference_T : Reference;
    if (!typed || !std::isfinite(static_cast<float>(*typed))) {
        // The reference stays as it was.
        QApplication::beep();
        platform::Messages().error(NotReal);
        edOpora->setText(Number(field));
        edOpora->setFocus();
        return;
    }
    field = static_cast<float>(*typed);
    // Only the coarse reference is copied to Opora, the value applied at the first opening.
    if (!SoftVisible)
        Opora = Reference;
}

void TfmPanorama::edViewBandEnter() {
    const std::optional<double> typed = Real(edViewBand);
    if (!typed) {
        // The band stays as it was.
        QApplication::beep();
        platform::Messages().error(NotReal);
        ShowViewBand();
        edViewBand->setFocus();
        return;
    }
    // After the band is clamped, the coarse view is reset so that it shows the new band.
    ViewBand = ClampViewBand(*typed);
    ShowViewBand();
    bRefreshClick();
}

// ---- Cursors and marker ------------------------------------------------------------------------

void TfmPanorama::sbHardCursorsClick() {
    PanHEx.CursorCtrl(0);
    PanHEx.SetScopeMode();
    pnlMarkOpt->hide();
    // The marker menu opens only when the click left the button checked.
    if (sbHardCursors->isChecked())
        pmMarker->popup(QCursor::pos());
}

void TfmPanorama::pmCarrMarkerClick() {
    PanHEx.CursorCtrl(2);
    PanHEx.SetScopeMode();
}

void TfmPanorama::pmClockMarkerClick() {
    PanHEx.CursorCtrl(1);
    PanHEx.SetScopeMode();
}

void TfmPanorama::SetHMarkerMax() {
    // Only cursor style 1 snaps the marker; any other style leaves it where it is.
    if (PanHEx.CursorStyle != 1)
        return;
    const TSLScopeAxis& x = iXYPlotHard->XAxis();
    // BuffSz is held within 0 and XBuff's size before the spans are built from the buffers.
    const auto count =
        static_cast<std::size_t>(std::clamp(PanHEx.BuffSz, 0, static_cast<int>(PanHEx.XBuff.size())));
    const std::optional<std::size_t> best =
        StrongestNear(std::span<const double>(PanHEx.XBuff.data(), count),
                      std::span<const double>(PanHEx.YBuff.data(), count), PanHEx.Cursor0PositionX,
                      seMrkFndRange->value(), x.CurrentMin(), x.CurrentMax());
    // When no line is found in the range, the marker stays where it is.
    if (best)
        PanHEx.mrkMoveTo(PanHEx.XBuff[*best]);
}

void TfmPanorama::SetHMarkerFndBand() {
    const TSLScopeAxis& x = iXYPlotHard->XAxis();
    // The blocker keeps fitting the range from triggering a search through valueChanged.
    const int fitted = FitSearchRange(seMrkFndRange->value(), x.CurrentMin(), x.CurrentMax());
    if (fitted != seMrkFndRange->value()) {
        QSignalBlocker quiet(seMrkFndRange);
        seMrkFndRange->setValue(fitted);
    }
}

void TfmPanorama::ApplyCursors(double x0, double x1) {
    TCarrClock chosen;
    // CursorsToCarrClock turns the two cursor positions into a carrier and a clock for the input
    // mode. If either is out of range, an error is shown and CarrFreq, ClockFreq and Setted stay
    // unchanged.
    switch (CursorsToCarrClock(x0, x1, Mode(), Central(), chosen)) {
    case TCursorSet::ClockOutOfRange:
        platform::Messages().error(ClockOutOfRange);
        return;
    case TCursorSet::CarrierOutOfRange:
        platform::Messages().error(CarrOutOfRange);
        return;
    case TCursorSet::Ok:
        break;
    }
    CarrFreq = chosen.Carr;
    ClockFreq = chosen.Clock;
    // The chosen values belong to the current channel when it is below 16, otherwise to the
    // opening channel. They are sent to the board only in FormClose.
    FSetChannel = BoardObj != nullptr && BoardObj->CurrentChannel < 16 ? BoardObj->CurrentChannel : FChannel;
    Setted = true;
}

void TfmPanorama::bSettingClick() {
    if (PanHEx.CursorStyle != 2)
        return;
    ApplyCursors(iXYPlotHard->Cursor(0).PositionX(), iXYPlotHard->Cursor(1).PositionX());
}

void TfmPanorama::bSettingPClick() {
    // Nothing is set unless cursor style 2 is active and the first cursor is visible.
    // CursorPosCorrect runs before the positions are read.
    if (PanSEx.CursorStyle != 2 || !iXYPlotSoft->Cursor(0).Visible())
        return;
    PanSEx.CursorPosCorrect();
    ApplyCursors(iXYPlotSoft->Cursor(0).PositionX(), iXYPlotSoft->Cursor(1).PositionX());
}

// ---- Tabs ---------------------------------------------------------------------------------------

void TfmPanorama::pgPanChange() {
    if (!DisplayOpen()) {
        // Not open: the tab only follows; the next opening starts on the coarse tab anyway.
        FTabShown = pgPan->currentIndex();
        return;
    }
    if (pgPan->currentIndex() == 1)
        SwitchToFine();
    else
        SwitchToCoarse();
}

void TfmPanorama::SwitchToFine() {
    const TSLScopeAxis& x = iXYPlotHard->XAxis();
    // The fine band is the coarse plot's visible span. A view of 1000000..1001000 kHz gives a
    // clock (band_3) of 1000 and a carrier (nes_T) of 1000500.
    band_1 = x.CurrentMin();
    band_2 = x.CurrentMax();
    band_3 = band_2 - band_1;
    nes_T = (band_2 + band_1) / 2;
    const TFineGate gate = CheckFineBand({band_1, band_2}, Mode(), Central());
    // A refused band puts the coarse tab back without a signal. FTabShown stays 0, and the capture
    // and timers are left as they were.
    if (gate != TFineGate::Accepted) {
        {
            QSignalBlocker quiet(pgPan);
            pgPan->setCurrentIndex(0);
        }
        platform::Messages().warning(gate == TFineGate::TooWide     ? BandTooWide
                                     : gate == TFineGate::TooNarrow ? BandTooNarrow
                                                                    : BandOffRange);
        return;
    }
    FTabShown = 1;
    // The coarse timer and both reader flags go off before the channel is retuned and capture
    // switches to format 1. The fine flag and the fine timer come on last.
    TimerRefresh->SetEnabled(false);
    SetGo(false, false);
    edUsred->setText(QString::number(UsredNew_T));
    cbSpeed->setEnabled(false);
    edOpora->setText(Number(Reference_T));
    if (BoardObj != nullptr) {
        TVirelHWClass& board = *BoardObj;
        // The channel's values are saved before they are overwritten, so FormClose can restore
        // them.
        const std::uint8_t ch = board.CurrentChannel < 16 ? board.CurrentChannel : FChannel;
        SaveChannel(ch);
        board.MCCarrFreq[ch] = nes_T;
        board.MCClockFreq[ch] = band_3;
        board.SetCarrierFreq_M(ch);
        board.SetClockFreq_M(ch);
    }
    SetCapture(1, 1, 1, true);
    HardVisible = false;
    SoftVisible = true;
    SetGo(false, true);
    TimerRefresh_T->SetEnabled(true);
}

void TfmPanorama::SwitchToCoarse() {
    FTabShown = 0;
    if (BoardObj != nullptr)
        BoardObj->SetCentralFreq_M();
    TimerRefresh_T->SetEnabled(false);
    SetGo(false, false);
    edUsred->setText(QString::number(UsredNew));
    cbSpeed->setEnabled(true);
    edOpora->setText(Number(Reference));
    SetCapture(1, 1, 2, true);
    HardVisible = true;
    SoftVisible = false;
    SetGo(true, false);
    TimerRefresh->SetEnabled(true);
}

// ---- Spectra ------------------------------------------------------------------------------------

void TfmPanorama::FFT_Init(std::uint16_t UsredD) {
    // The new transform is complete before the old one goes.
    auto fresh = std::make_unique<TFftSpectrum>(CoarseBins, UsredD);
    FCoarse = std::move(fresh);
    // Usred records the averaging of the transform now in use, while UsredNew holds the one
    // requested.
    Usred = UsredD;
}

void TfmPanorama::FFT_Init_T(std::uint32_t Size_T, std::uint16_t UsredD_T) {
    auto fresh = std::make_unique<TFftSpectrum>(Size_T, UsredD_T);
    FFine = std::move(fresh);
}

void TfmPanorama::FFT(const void* lpData, std::uint32_t dwLength) {
    // A block that was on its way when the view changed, or one too short, is dropped.
    if (!DisplayOpen() || !HardVisible || FInBlock || lpData == nullptr || dwLength < CoarseBlockBytes)
        return;
    const TBlockInProgress inBlock(FInBlock);
    // The block is copied before it is transformed, so only its first CoarseBlockBytes are read
    // and the reader's buffer is not needed after the call.
    FCoarseBlock.resize(CoarseBins);
    std::memcpy(FCoarseBlock.data(), lpData, CoarseBlockBytes);
    // A pending averaging change rebuilds the transform here, between blocks, while the FInBlock
    // guard is held.
    if (NewFFT) {
        FFT_Init(UsredNew);
        NewFFT = false;
    }
    DrawCoarse(FCoarse->AddReal16(FCoarseBlock.data(), Reference));
    ++FCoarseCount;
}

void TfmPanorama::DrawCoarse(const float* spectrum) {
    // The geometry is recomputed from StartX on each draw, so Step_X follows a change of input
    // mode.
    const TCoarseGeometry g = CoarseGeometry(Mode(), StartX);
    Step_X = g.StepX;
    auto& xs = PanHEx.XBuff;
    auto& ys = PanHEx.YBuff;
    // CoarsePoints fills the companion's buffers and returns how many points are valid. Only those
    // points are drawn and searched for the Y range.
    const std::size_t n = CoarsePoints(std::span<const float>(spectrum, CoarseBins), g, CentrFreq, ViewBand,
                                       std::span<double>(xs), std::span<double>(ys));
    PanHEx.DrawStart();
    iXYPlotHard->SetXYData(xs.data(), ys.data(), n);
    if (n > 0) {
        const auto [lo, hi] = std::minmax_element(ys.begin(), ys.begin() + static_cast<std::ptrdiff_t>(n));
        PanHEx.PanMaxMinPoint(*lo);
        PanHEx.PanMaxMinPoint(*hi);
    }
    PanHEx.DrawEnd();
    PanHEx.PanSetYScaleOptimal();
    // BuffSz tells SetHMarkerMax how many points of XBuff and YBuff belong to the current
    // spectrum.
    PanHEx.BuffSz = static_cast<int>(n);
}

void TfmPanorama::FFT_T(const void* lpData, std::uint32_t dwLength, float Fdis) {
    if (!DisplayOpen() || !SoftVisible || FInBlock || lpData == nullptr || !(Fdis > 0) ||
        !std::isfinite(Fdis))
        return;
    const TBlockInProgress inBlock(FInBlock);
    // Each sample takes 4 bytes, as the copy below reads them, so an 8192-byte block holds 2048
    // samples.
    const std::uint32_t samples = dwLength / 4;
    Fd_T = Fdis;
    if (NewFFT_T) {
        // A rebuild to a size this block cannot fill waits for a longer block. The error is shown
        // once per pending rebuild, and FShortReported is cleared once a rebuild succeeds.
        if (samples < FFT_SizeNew_T) {
            // Nothing of the block is read; the rebuild waits for a block long enough.
            if (!FShortReported) {
                FShortReported = true;
                // The fine timer is off around the message and comes back on only if the window is
                // still open on the fine tab.
                TimerRefresh_T->SetEnabled(false);
                platform::Messages().error(BufferTooShort);
                if (DisplayOpen() && SoftVisible)
                    TimerRefresh_T->SetEnabled(true);
            }
            return;
        }
        FFT_Init_T(FFT_SizeNew_T, UsredNew_T);
        NewFFT_T = false;
        FShortReported = false;
    }
    const std::uint32_t n = FFine->Size();
    // A block shorter than the transform in use is dropped.
    if (samples < n)
        return;
    FFineBlock.resize(2 * static_cast<std::size_t>(n));
    std::memcpy(FFineBlock.data(), lpData, static_cast<std::size_t>(n) * 4);
    DrawSpectr_T(FFine->AddComplex16(FFineBlock.data(), 1, Reference_T));
    ++FFineCount;
}

void TfmPanorama::DrawSpectr_T(const float* spectrum) {
    const std::uint32_t n = FFine->Size();
    // The bin spacing is the sample rate divided by the size: an Fd_T of 2048 with 1024 points
    // gives 2 per bin.
    Step_X_2 = Fd_T / n;
    // Room is made for n/2 points. FinePoints returns how many it filled, and only those are
    // drawn.
    FFineX.resize(n / 2);
    FFineY.resize(n / 2);
    const std::size_t count = FinePoints(std::span<const float>(spectrum, n), Fd_T, nes_T, FFineX, FFineY);
    PanSEx.DrawStart();
    iXYPlotSoft->SetXYData(FFineX.data(), FFineY.data(), count);
    if (count > 0) {
        const auto [lo, hi] =
            std::minmax_element(FFineY.begin(), FFineY.begin() + static_cast<std::ptrdiff_t>(count));
        PanSEx.PanMaxMinPoint(*lo);
        PanSEx.PanMaxMinPoint(*hi);
    }
    PanSEx.DrawEnd();
    PanSEx.PanSetYScaleOptimal();
}
