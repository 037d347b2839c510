/*
 * Builds and runs the spectrum window: a top row of entries, a row of plot tools, a scope plot,
 * three timers and the transform object. Opening sets up capture and turns tracking off, keeping
 * the old flags; closing gives each change back in its own guarded step. Each IQ block reaches
 * FFT, which copies it and restarts the average when the channel, modulation, carrier or rate
 * changes. FFT also rebuilds the transform when a setting asked for it, then cuts the copy into
 * FFT_Size sub-blocks that TimerFFT feeds to FFT_Block at a pace set by their duration. DrawSpectr
 * reorders each averaged spectrum so that zero offset sits mid-plot, and draws it.
 */
#include "fmSpectr.h"

#include "CaptureRate.h"
#include "ScopePlot.h"
#include "board/Defines.h"
#include "board/VirelHWClass.h"
#include "widgets/DecSeparator.h"
#include "widgets/DisplayKeyFilter.h"
#include "widgets/Labelled.h"
#include "widgets/MainLink.h"
#include "widgets/SlotGuard.h"
#include "widgets/Timer.h"

#include <QAction>
#include <QButtonGroup>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

// Global pointer to the window; nothing in this file assigns it.
TfmSpectr* fmSpectr = nullptr;

namespace {

const char* const BufferTooShort = "Недостаточный размер буфера";

constexpr std::uint32_t SizeDefault = 16384;
constexpr std::uint16_t UsredDefault = 20;
// Index into cbSizeFFT, whose items run MinSize, 2·MinSize, …; with MinSize 1024, index 4 is
// 16384, so this must change together with SizeDefault.
constexpr int SizeItemDefault = 4; // "16384"
// Capture timers' starting interval; OpenAfterPause also sets RefreshTimer1 back to it.
constexpr int CaptureMs = 50;

// Item 4 is a separator that cbHarmChange turns back into power 1 (HarmSeparator); every other
// item is parsed as the power itself.
const char* const HarmItems[] = {"1", "2",  "4",  "8",  "---------", "3",  "5",  "6", "7",
                                 "9", "10", "11", "12", "13",        "14", "15", "16"};

} // namespace

TfmSpectr::TfmSpectr() : TDisplayWindow("fmSpectr", "Спектр") {
    FormCreate();
}

// Timers stop first so that no tick can run FFT_Block on a transform that is being released.
TfmSpectr::~TfmSpectr() {
    // No timer may reach the transform while it goes.
    for (TTimer* timer : {TimerFFT, RefreshTimer1, RefreshTimer2})
        timer->SetEnabled(false);
    FFT_DestroySpectr();
}

// ---- Construction ------------------------------------------------------------------------------

void TfmSpectr::FormCreate() {
    // DrawSpectr writes FFT_Size points by index without resizing, so both buffers must hold the
    // largest size the combo offers.
    MassMeadia.assign(TFftSpectrum::MaxSize, 0.0);
    FDisplay.assign(TFftSpectrum::MaxSize, 0.0f);

    // 100 ms is only a starting value; FFT sets the pacing interval again for each block.
    TimerFFT = new TTimer("TimerFFT", 100, this);
    RefreshTimer1 = new TTimer("RefreshTimer1", CaptureMs, this);
    RefreshTimer2 = new TTimer("RefreshTimer2", CaptureMs, this);
    TimerFFT->OnTimer = [this] { TimerFFTTimer(); };
    RefreshTimer1->OnTimer = [this] { RefreshTimer1Timer(); };
    RefreshTimer2->OnTimer = [this] { RefreshTimer2Timer(); };

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(BuildTopPanel());
    layout->addWidget(BuildToolPanel());
    // BuildPlot must run before the plot enters the layout and before Connect, which wires the
    // marker menu actions it creates.
    BuildPlot();
    layout->addWidget(iXYPlotSpectr, 1);
    Connect();

    NewFFT = false;
    UsredNew = UsredDefault;
    edUsred->setText(QString::number(UsredNew));
    Harm = 1;
    // Setting the index from code does not emit activated, so cbHarmChange and cbSizeFFTChange do
    // not run here and NewFFT stays false.
    cbHarm->setCurrentIndex(0);
    FFT_SizeNew = SizeDefault;
    cbSizeFFT->setCurrentIndex(SizeItemDefault);
    Reference = 0;
    edRef->setText("0");
    // The default transform is ready before the first block arrives; later settings only take
    // effect through NewFFT in FFT.
    FFT_InitSpectr(FFT_SizeNew, UsredNew);

    // The plot and the tool buttons must already exist; the marker fields are assigned before
    // mrkConfigure, which is called after them.
    SpectrExCtrl.Bind(iXYPlotSpectr, sbSpectrPan, sbSpectrZoom, sbSpectrMouseArea, sbCursors);
    SpectrExCtrl.YAxeBand = 100;
    SpectrExCtrl.YUpSpace = 1;
    SpectrExCtrl.YDownSpace = 0;
    SpectrExCtrl.YUpThresh = 2;
    SpectrExCtrl.YDownThresh = 2;
    SpectrExCtrl.mrkObj = mrkObj;
    SpectrExCtrl.mrkLbl = mrkLbl;
    SpectrExCtrl.mrkTmr = mrkTmr;
    SpectrExCtrl.mrkConfigure();
    SpectrExCtrl.SetScopeMode();
    resize(900, 560);
}

QWidget* TfmSpectr::BuildTopPanel() {
    auto* panel = new QWidget;
    panel->setObjectName("pnlTop");
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(0, 0, 0, 0);

    bRefresh = new QPushButton("Обновить");
    bRefresh->setObjectName("bRefresh");
    bRefresh->setAccessibleName("Обновить");
    bRefresh->setToolTip("Вернуть график в исходное состояние");

    edUsred = new QLineEdit;
    edUsred->setObjectName("edUsred");
    edUsred->setMaximumWidth(70);
    edUsred->setToolTip("Число усредняемых спектров, 1..256; Enter - применить");
    auto* usredKeys = new TDisplayKeyFilter(edUsred, nullptr, false);
    // Typed text changes nothing until Enter, which runs edUsredEnter.
    usredKeys->OnEnter = [this] { edUsredEnter(); };

    cbHarm = new QComboBox;
    cbHarm->setObjectName("cbHarm");
    for (const char* item : HarmItems)
        cbHarm->addItem(item);
    cbHarm->setToolTip("Степень, в которую возводится сигнал перед преобразованием");
    new TComboKeysSwallowed(cbHarm);

    cbSizeFFT = new QComboBox;
    cbSizeFFT->setObjectName("cbSizeFFT");
    // Item i holds MinSize << i, the same formula cbSizeFFTChange uses to read it back; from 1024
    // to 32768 this gives six items.
    for (std::uint32_t size = TFftSpectrum::MinSize; size <= TFftSpectrum::MaxSize; size *= 2)
        cbSizeFFT->addItem(QString::number(size));
    cbSizeFFT->setToolTip("Число точек преобразования");
    new TComboKeysSwallowed(cbSizeFFT);

    edRef = new QLineEdit;
    edRef->setObjectName("edRef");
    edRef->setMaximumWidth(80);
    edRef->setToolTip("Уровень, вычитаемый из спектра, дБ; Enter - применить");
    auto* refKeys = new TDisplayKeyFilter(edRef, &DecSeparator, true);
    refKeys->OnEnter = [this] { edRefEnter(); };

    row->addWidget(bRefresh);
    row->addSpacing(8);
    row->addWidget(BuddyLabel("Усреднение", edUsred));
    row->addWidget(edUsred);
    row->addSpacing(8);
    row->addWidget(BuddyLabel("Гармоника", cbHarm));
    row->addWidget(cbHarm);
    row->addSpacing(8);
    row->addWidget(BuddyLabel("Кол-во точек", cbSizeFFT));
    row->addWidget(cbSizeFFT);
    row->addSpacing(8);
    row->addWidget(BuddyLabel("Опора, дБ", edRef));
    row->addWidget(edRef);
    row->addStretch(1);
    return panel;
}

QWidget* TfmSpectr::BuildToolPanel() {
    auto* panel = new QWidget;
    panel->setObjectName("pnlTools");
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(0, 0, 0, 0);

    sbSpectrPan = PlotToolButton("sbSpectrPan", "Сдвиг", "Перемещение графика мышью", true);
    sbSpectrZoom = PlotToolButton("sbSpectrZoom", "Масштаб", "Масштаб графика движением мыши", true);
    auto* group = new QButtonGroup(panel);
    // Pan and zoom exclude each other; the mouse-area and cursor buttons toggle on their own.
    group->setExclusive(true);
    group->addButton(sbSpectrPan);
    group->addButton(sbSpectrZoom);
    sbSpectrPan->setChecked(true);
    sbSpectrZoomOut = PlotToolButton("sbSpectrZoomOut", "Отдалить", "Расширить видимую полосу вдвое", false);
    sbSpectrZoomIm = PlotToolButton("sbSpectrZoomIm", "Приблизить", "Сузить видимую полосу вдвое", false);
    sbSpectrMouseArea =
        PlotToolButton("sbSpectrMouseArea", "Область", "Увеличение выделенной мышью области", true);
    sbCursors = PlotToolButton("sbCursors", "Курсоры", "Маркер несущей или два маркера тактовой", true);

    CbNumChannel = new QComboBox;
    CbNumChannel->setObjectName("CbNumChannel");
    for (int ch = 1; ch <= ChannelCount; ++ch)
        CbNumChannel->addItem(QString("Канал № %1").arg(ch));
    CbNumChannel->setAccessibleName("Канал");
    CbNumChannel->setToolTip("Канал, спектр которого показан");

    bbMaxVN = new QPushButton("Несущая");
    bbMaxVN->setObjectName("bbMaxVN");
    bbMaxVN->setAccessibleName("Несущая");
    bbMaxVN->setToolTip("Определение точного значения несущей частоты.");
    bbMaxTI = new QPushButton("Тактовая");
    bbMaxTI->setObjectName("bbMaxTI");
    bbMaxTI->setAccessibleName("Тактовая");
    bbMaxTI->setToolTip("Определение точного значения тактовой частоты.");

    for (QWidget* w : {static_cast<QWidget*>(sbSpectrPan), static_cast<QWidget*>(sbSpectrZoom),
                       static_cast<QWidget*>(sbSpectrZoomOut), static_cast<QWidget*>(sbSpectrZoomIm),
                       static_cast<QWidget*>(sbSpectrMouseArea), static_cast<QWidget*>(sbCursors)})
        row->addWidget(w);
    row->addSpacing(12);
    row->addWidget(CbNumChannel);
    row->addSpacing(12);
    row->addWidget(bbMaxVN);
    row->addWidget(bbMaxTI);
    row->addStretch(1);
    return panel;
}

void TfmSpectr::BuildPlot() {
    iXYPlotSpectr = new TSLScope("iXYPlotSpectr", this);
    iXYPlotSpectr->setAccessibleName("Спектр");
    iXYPlotSpectr->XAxis().SetTitle("Отстройка от несущей, kHz");
    iXYPlotSpectr->YAxis().SetTitle("Уровень, dB");
    iXYPlotSpectr->XAxis().SetAutoScaling(false);
    iXYPlotSpectr->YAxis().SetAutoScaling(false);
    iXYPlotSpectr->XAxis().SetRange(-1000, 1000);
    iXYPlotSpectr->YAxis().SetRange(-100, 0);
    iXYPlotSpectr->setMinimumSize(480, 260);

    // The marker line and its label lie over the plot, in the plot's parent.
    mrkObj = new QFrame(this);
    mrkObj->setObjectName("mrkObj");
    mrkObj->setAccessibleName("Маркер");
    mrkObj->setToolTip("Маркер несущей: перетащите мышью");
    mrkLbl = new QLabel(this);
    mrkLbl->setObjectName("mrkLbl");
    // Timer and marker widgets are handed to SpectrExCtrl in FormCreate.
    mrkTmr = new TTimer("mrkTmr", 50, this);

    pmMarker = new QMenu(this);
    pmMarker->setObjectName("pmMarker");
    pmCarrMarker = pmMarker->addAction("Маркер несущей");
    pmCarrMarker->setObjectName("pmCarrMarker");
    pmClockMarker = pmMarker->addAction("Маркер тактовой");
    pmClockMarker->setObjectName("pmClockMarker");
}

void TfmSpectr::Connect() {
    // Turns a member-function pointer into a slot that runs the member through RunGuarded, as
    // every slot below does.
    const auto guarded = [this](auto fn) {
        return [this, fn] { RunGuarded([this, fn] { (this->*fn)(); }); };
    };
    connect(bRefresh, &QPushButton::clicked, this,
            [this] { RunGuarded([this] { SpectrExCtrl.ResetView(); }); });
    // One slot serves all three mode buttons.
    const auto mode = [this] { RunGuarded([this] { SpectrExCtrl.SetScopeMode(); }); };
    connect(sbSpectrPan, &QToolButton::clicked, this, mode);
    connect(sbSpectrZoom, &QToolButton::clicked, this, mode);
    connect(sbSpectrMouseArea, &QToolButton::clicked, this, mode);
    connect(sbSpectrZoomIm, &QToolButton::clicked, this,
            [this] { RunGuarded([this] { iXYPlotSpectr->ZoomBy(0.5); }); });
    connect(sbSpectrZoomOut, &QToolButton::clicked, this,
            [this] { RunGuarded([this] { iXYPlotSpectr->ZoomBy(2.0); }); });
    connect(sbCursors, &QToolButton::clicked, this, guarded(&TfmSpectr::sbCursorsClick));
    connect(pmCarrMarker, &QAction::triggered, this,
            [this] { RunGuarded([this] { SpectrExCtrl.CursorCtrl(1); }); });
    connect(pmClockMarker, &QAction::triggered, this,
            [this] { RunGuarded([this] { SpectrExCtrl.CursorCtrl(2); }); });
    connect(bbMaxVN, &QPushButton::clicked, this, guarded(&TfmSpectr::bbMaxVNClick));
    connect(bbMaxTI, &QPushButton::clicked, this, guarded(&TfmSpectr::bbMaxTIClick));
    connect(cbHarm, qOverload<int>(&QComboBox::activated), this,
            [this](int index) { RunGuarded([this, index] { cbHarmChange(index); }); });
    connect(cbSizeFFT, qOverload<int>(&QComboBox::activated), this,
            [this](int index) { RunGuarded([this, index] { cbSizeFFTChange(index); }); });
    connect(CbNumChannel, qOverload<int>(&QComboBox::activated), this,
            [this](int index) { RunGuarded([this, index] { CbNumChannelChange(index); }); });
}

// ---- Life cycle --------------------------------------------------------------------------------

void TfmSpectr::FormShow() {
    CloseOtherDisplays();
    PauseThenOpen();
}

void TfmSpectr::OpenAfterPause() {
    SwitchIQBlockSize(0);
    DisableMainControls(true);
    Refresh = true;
    CarrSetted = false;
    ClockSetted = false;
    // The first block after opening starts a fresh average; FLastChannel is -1, so FFT records the
    // state without resetting again.
    RestartAverage();
    if (BoardObj != nullptr) {
        BoardObj->ARU2Spectr = true;
        SetCapture(1, 1, 1, true);
        // The blocker keeps the programmatic selection from running any change slot;
        // CurrentChannel is capped at the last item.
        const QSignalBlocker block(CbNumChannel);
        CbNumChannel->setCurrentIndex(std::min<int>(BoardObj->CurrentChannel, ChannelCount - 1));
    }
    // The old tracking flags go into OldPLL1/OldPLL2 so that FormClose can restore them.
    TrackingOff(OldPLL1, OldPLL2);
    RefreshTimer1->setInterval(CaptureMs);
    RefreshTimer1->SetEnabled(true);
}

void TfmSpectr::FormClose() {
    // Capture and pacing stop before the board settings are given back, so no tick runs during the
    // restore.
    RefreshTimer1->SetEnabled(false);
    RefreshTimer2->SetEnabled(false);
    StopPacing();
    // Each step runs even when an earlier one failed: the board must get back what the window
    // changed.
    RunGuarded([] {
        if (BoardObj != nullptr)
            BoardObj->ARU2Spectr = false;
        SetCapture(0, 0, 0, true);
    });
    RunGuarded([this] { TrackingRestore(OldPLL1, OldPLL2); });
    RunGuarded([] { SwitchIQBlockSize(6); });
    EnableMainControls();
    RunGuarded([] {
        if (MainLink != nullptr)
            MainLink->UpdateNotebooks();
    });
}

// When the rate check asks for a pause, capture stops and RefreshTimer2 takes over. Otherwise only
// the interval follows the rate, and it is set only when it differs. A channel out of range counts
// as clock 0.
void TfmSpectr::RefreshTimer1Timer() {
    if (BoardObj == nullptr)
        return;
    const std::uint8_t ch = BoardObj->CurrentChannel;
    const double clock = ch < ChannelCount ? BoardObj->MCClockFreq[ch] : 0.0;
    const TCaptureRate rate = CheckCaptureRate(BoardKind, TCaptureWindow::Spectrum, clock);
    if (rate.Pause) {
        BoardObj->IQChannel.StartStop = 0;
        RefreshTimer1->SetEnabled(false);
        RefreshTimer2->SetEnabled(true);
        RearmCapture();
    } else if (RefreshTimer1->interval() != rate.IntervalMs) {
        RefreshTimer1->setInterval(rate.IntervalMs);
    }
    RearmCapture();
}

// Polls until capture may resume, then restarts the stream and hands control back to
// RefreshTimer1.
void TfmSpectr::RefreshTimer2Timer() {
    if (BoardObj == nullptr)
        return;
    const std::uint8_t ch = BoardObj->CurrentChannel;
    const double clock = ch < ChannelCount ? BoardObj->MCClockFreq[ch] : 0.0;
    if (!CaptureResumes(BoardKind, TCaptureWindow::Spectrum, clock))
        return;
    BoardObj->IQChannel.StartStop = 1;
    RefreshTimer1->SetEnabled(true);
    RefreshTimer2->SetEnabled(false);
}

// ---- Transform ---------------------------------------------------------------------------------

void TfmSpectr::FFT_InitSpectr(std::uint32_t Size, std::uint16_t UsredD) {
    // FDrawn points into the old spectrum's output, so it is cleared together with that spectrum;
    // the old transform goes before the new one is made.
    Spectrum.reset();
    FDrawn = nullptr;
    Spectrum = std::make_unique<TFftSpectrum>(Size, UsredD);
    FFT_Size = Size;
    // Read back from the transform rather than taken from UsredD.
    Usred = Spectrum->Usred();
}

void TfmSpectr::FFT_DestroySpectr() {
    FDrawn = nullptr;
    Spectrum.reset();
}

void TfmSpectr::StopPacing() {
    TimerFFT->SetEnabled(false);
    // With Cnt_Blk at Amnt_Blk, the next TimerFFTTimer call stops at once.
    Cnt_Blk = Amnt_Blk;
}

void TfmSpectr::RestartAverage() {
    StopPacing();
    if (Spectrum)
        Spectrum->ResetAverage();
    // The spectrum drawn belongs to what went before: the buttons wait for the next one.
    FDrawn = nullptr;
    DrawCount = 0;
    FLastChannel = -1;
    FLastModKind = -1;
    FLastFdis = 0;
}

void TfmSpectr::FFT(const void* PMas, std::uint32_t LengthH, float Fdis) {
    if (FTakingBlock || !DisplayOpen() || PMas == nullptr)
        return;
    FTakingBlock = true;
    // Clears FTakingBlock on every return, including the early ones below.
    struct TDone {
        bool& Flag;
        ~TDone() { Flag = false; }
    } done{FTakingBlock};

    ++Blocks;
    // The block belongs to the reader's ring, which the board overwrites: take a copy now.
    Length = LengthH / 4;
    if (In_FFT.size() < 2 * static_cast<std::size_t>(Length))
        In_FFT.resize(2 * static_cast<std::size_t>(Length));
    std::memcpy(In_FFT.data(), PMas, static_cast<std::size_t>(Length) * 4);
    FClock = Fdis;

    // A spectrum of another channel, modulation, carrier or rate does not join the average.
    if (BoardObj != nullptr) {
        const int ch = BoardObj->CurrentChannel;
        const int mod = ch < ChannelCount ? BoardObj->MCModKind[ch] : -1;
        const double carrier = ch < ChannelCount ? BoardObj->MCCarrFreq[ch] : 0.0;
        // Carrier and rate are compared exactly, so any change restarts the average; a first block
        // after RestartAverage only records the state.
        if (ch != FLastChannel || mod != FLastModKind || carrier != FLastCarrier || Fdis != FLastFdis) {
            if (FLastChannel >= 0 && Spectrum)
                Spectrum->ResetAverage();
            FLastChannel = ch;
            FLastModKind = mod;
            FLastCarrier = carrier;
            FLastFdis = Fdis;
        }
    }

    if (NewFFT || !Spectrum) {
        // Nothing may reach the transform while it is rebuilt or while the box is open.
        StopPacing();
        FFT_DestroySpectr();
        // For example, with 8192 samples and 16384 requested, the size falls back to MinSize and
        // the combo is reset silently. The message box runs its own loop, and a nested FFT call is
        // dropped by FTakingBlock.
        if (Length < FFT_SizeNew) {
            FFT_SizeNew = TFftSpectrum::MinSize;
            const QSignalBlocker block(cbSizeFFT);
            cbSizeFFT->setCurrentIndex(0);
            platform::Messages().error(BufferTooShort);
        }
        FFT_InitSpectr(FFT_SizeNew, UsredNew);
        NewFFT = false;
    }

    L_Blk = FFT_Size;
    // For example, 32768 samples with L_Blk 16384 give 2 sub-blocks; fewer samples than L_Blk give
    // 0.
    Amnt_Blk = L_Blk != 0 ? Length / L_Blk : 0;
    Cnt_Blk = 0;
    if (Amnt_Blk == 0) {
        // Not one whole transform in the block.
        TimerFFT->SetEnabled(false);
        return;
    }
    // Duration of one sub-block, ms.
    const double t = static_cast<double>(Length) / (static_cast<double>(Amnt_Blk) * FClock);
    // Each tick advances Step sub-blocks, so the interval is Step·t and the transforms keep pace
    // with the signal. For the 16.384 ms example: Step 2, interval round(32.768) = 33 ms.
    const auto pace = [this](std::uint32_t step, double ms) {
        Step = step;
        const double interval = std::clamp(std::nearbyint(ms), 1.0, 600000.0);
        TimerFFT->setInterval(static_cast<int>(interval));
        TimerFFT->SetEnabled(true);
    };
    // !(t >= 2.5) also catches NaN, and FClock 0 makes t infinite. Step = Amnt_Blk means the
    // single call below covers the whole block.
    if (!(t >= 2.5) || !std::isfinite(t)) {
        // Short sub-blocks (or no known rate): one sub-block of the block is transformed.
        TimerFFT->SetEnabled(false);
        Step = Amnt_Blk;
    } else if (t < 5) {
        pace(8, 8 * t);
    } else if (t < 10) {
        pace(4, 4 * t);
    } else if (t < 20) {
        pace(2, 2 * t);
    } else {
        pace(1, t);
    }
    // The first sub-block is transformed at once; the timer paces the rest.
    TimerFFTTimer();
}

void TfmSpectr::TimerFFTTimer() {
    if (Cnt_Blk >= Amnt_Blk || !Spectrum) {
        TimerFFT->SetEnabled(false);
        return;
    }
    // first counts complex samples, while In_FFT holds two values per sample, hence the 2 * first
    // offset.
    const std::size_t first = static_cast<std::size_t>(Cnt_Blk) * L_Blk;
    if (first + L_Blk > Length) {
        TimerFFT->SetEnabled(false);
        return;
    }
    // Advanced first: a failing spectrum does not stall the schedule on one sub-block.
    Cnt_Blk += Step;
    // Passes the samples left from this sub-block on; FFT_Block needs at least Size of them.
    FFT_Block(In_FFT.data() + 2 * first, Length - static_cast<std::uint32_t>(first));
}

void TfmSpectr::FFT_Block(const std::int16_t* PMas, std::uint32_t LengthH) {
    if (!Spectrum || PMas == nullptr || LengthH < Spectrum->Size())
        return;
    // Harm and Reference are read on every call, so a new reference applies from the next
    // sub-block without a rebuild.
    DrawSpectr(Spectrum->AddComplex16(PMas, Harm, Reference));
}

void TfmSpectr::DrawSpectr(const float* Values) {
    FDrawn = Values;
    const std::uint32_t n = FFT_Size;
    // For example, 1000 kHz over 16384 points gives about 0.061 kHz per bin.
    Step_X = FClock / static_cast<float>(n);
    const double x0 = -static_cast<double>(FClock) / 2;
    // Point i lies at x0 + i Step_X; negative offsets come from the upper half of the transform.
    float lo = std::numeric_limits<float>::infinity(), hi = -lo;
    for (std::uint32_t i = 0; i < n; ++i) {
        // Puts the transform's upper half first. With n = 8, display points 0..7 take bins
        // 4,5,6,7,0,1,2,3, so point 0 is -FClock/2.
        const float v = Values[(i + n / 2) % n];
        FDisplay[i] = v;
        MassMeadia[i] = v;
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    // DrawCount is set even when nothing reaches the axis, so bbMaxTIClick can still use
    // MassMeadia.
    DrawCount = n;
    if (!(Step_X > 0) || !std::isfinite(Step_X))
        return; // no known rate: nothing to place on the axis
    SpectrExCtrl.DrawStart();
    TSLScopeAxis& x = iXYPlotSpectr->XAxis();
    const double x1 = x0 + (n - 1) * static_cast<double>(Step_X);
    // The X range spans the full band and is set only when it changed.
    if (x.Min() != x0 || x.Max() != x1)
        x.SetRange(x0, x1);
    iXYPlotSpectr->SetYData(x0, Step_X, FDisplay.data(), n);
    // With n = 0, lo and hi would still be infinite.
    if (n > 0) {
        SpectrExCtrl.PanMaxMinPoint(lo);
        SpectrExCtrl.PanMaxMinPoint(hi);
    }
    SpectrExCtrl.DrawEnd();
    SpectrExCtrl.PanSetYScaleOptimal();
    // Marks that the first drawing after opening has happened.
    Refresh = false;
}
