#include "fmHistogramm.h"

#include "ScopeExCtrl.h"
#include "ScopePlot.h"
#include "SoftSymbolReader.h"
#include "widgets/SlotGuard.h"
#include "widgets/Timer.h"

#include <QVBoxLayout>

#include <algorithm>

TfmHistogramm* fmHistogramm = nullptr;

namespace {

TSLScope* MakePlot(const QString& name, const QString& title, QWidget* parent) {
    auto* plot = new TSLScope(name, parent);
    plot->setTitle(title);
    plot->setAccessibleName(title);
    plot->setToolTip("Двойной щелчок обнуляет счётчики обоих каналов");
    plot->XAxis().SetTitle("Значение");
    plot->YAxis().SetTitle("Количество отсчетов");
    plot->XAxis().SetAutoScaling(true);
    plot->YAxis().SetRange(0, 100);
    plot->YAxis().SetMajorTicksStep(50);
    // The mouse pans the values; the counts' axis always starts at 0 and follows the counts.
    plot->YAxis().SetPannable(false);
    plot->SetNavigateMode(TNavigateMode::nmPan);
    plot->SetMouseZoom(false);
    return plot;
}

} // namespace

TfmHistogramm::TfmHistogramm()
    : TSoftSymbolWindow("fmHistogramm", "Гистограмма", TCaptureWindow::Histogram, "HistoTimers1",
                        "HistoTimers2") {
    // The base creates both timers; these fields point at the same objects.
    HistoTimers1 = FCaptureTimer;
    HistoTimers2 = FSlowTimer;

    iPlot1 = MakePlot("iPlot1", "I - канал", this);
    iPlot2 = MakePlot("iPlot2", "Q - канал", this);
    connect(iPlot1, &TSLScope::DblClick, this, [this] { RunGuarded([this] { iPlot1DblClick(); }); });
    connect(iPlot2, &TSLScope::DblClick, this, [this] { RunGuarded([this] { iPlot2DblClick(); }); });

    // FormCreate: the companions live as long as the window.
    Hist1ExCtrl = new TScopeExCtrl;
    // The window is made the companions' parent, so Qt deletes them together with it.
    Hist1ExCtrl->setParent(this);
    Hist1ExCtrl->Bind(iPlot1);
    Hist2ExCtrl = new TScopeExCtrl;
    Hist2ExCtrl->setParent(this);
    Hist2ExCtrl->Bind(iPlot2);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);
    layout->addWidget(iPlot1, 1);
    layout->addWidget(iPlot2, 1);

    resize(789, 534);
    setMinimumSize(789, 534);
    setMaximumSize(804, 541);
    setWindowFlags((windowFlags() | Qt::WindowMinimizeButtonHint) & ~Qt::WindowMaximizeButtonHint);
}

TfmHistogramm::~TfmHistogramm() = default;

void TfmHistogramm::DrawHistogram(const void* InpMass, std::uint32_t LengthBlk) {
    if (!DisplayOpen())
        return;
    DrawBlock(InpMass, LengthBlk);
}

void TfmHistogramm::DrawBlock(const void* InpMass, std::uint32_t LengthBlk) {
    // Counts of one channel and modulation at a time.
    if (SourceChanged())
        FCounts.Clear();
    // Modulation index 2 makes the reader take Q from the second word of each pair.
    const bool oqpsk = CurrentModKind() == 2;
    TSoftSymbolReader reader(InpMass, LengthBlk, Generation3());
    TSoftSymbol s;
    // Qam8Skip is false here, so no pair is skipped because of its bit 16.
    while (reader.Next(oqpsk, false, s))
        FCounts.Add(s.I, s.Q);
    ShowCounts();
}

void TfmHistogramm::ShowPlot(TSLScope* Plot, TScopeExCtrl* Ctrl, const double* Y, std::uint64_t Max) {
    double x[THistogramCounts::Bins];
    for (int k = 0; k < THistogramCounts::Bins; ++k)
        x[k] = THistogramCounts::BinX(k);
    Plot->SetHold(false);
    Plot->SetXYData(x, Y, THistogramCounts::Bins);
    // The Y axis starts at 0 and follows the largest count.
    Plot->YAxis().SetRange(0, std::max(1.0, static_cast<double>(Max) * 1.05));
    Ctrl->Histogram_SetYTickStep();
    Plot->RefreshView();
    Plot->SetHold(true);
}

void TfmHistogramm::ShowCounts() {
    double yi[THistogramCounts::Bins], yq[THistogramCounts::Bins];
    for (int k = 0; k < THistogramCounts::Bins; ++k) {
        yi[k] = static_cast<double>(FCounts.CountI(k));
        yq[k] = static_cast<double>(FCounts.CountQ(k));
    }
    ShowPlot(iPlot1, Hist1ExCtrl, yi, FCounts.MaxI());
    ShowPlot(iPlot2, Hist2ExCtrl, yq, FCounts.MaxQ());
}

void TfmHistogramm::ClearPlots() {
    Hist1ExCtrl->ResetView();
    Hist2ExCtrl->ResetView();
}

void TfmHistogramm::ClearCounts() {
    FCounts.Clear();
    // ZoomOff returns each plot to its full view. The plots keep showing the old counts until the
    // next block redraws them.
    iPlot1->ZoomOff();
    iPlot2->ZoomOff();
}

void TfmHistogramm::iPlot1DblClick() {
    ClearCounts();
}

void TfmHistogramm::iPlot2DblClick() {
    ClearCounts();
}

void TfmHistogramm::FormShow() {
    CloseOtherDisplays();
    PauseThenOpen();
}

void TfmHistogramm::OpenAfterPause() {
    DisableMainControls(false);
    FCounts.Clear();
    ClearPlots();
    // ForgetSource followed by SourceChanged records the current channel and modulation now, so
    // the first block after opening does not clear the counts a second time.
    ForgetSource();
    SourceChanged();
    OpenCapture();
}

void TfmHistogramm::FormClose() {
    CloseCapture();
    EnableMainControls();
}
