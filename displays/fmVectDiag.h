// Constellation (vector diagram) window "Векторная диаграмма": the current channel's soft symbols
// as white pixels on a black square over grey axes and a reference circle, with the
// signal-to-noise figure of the symbol clusters above it. Main thread only.
#pragma once

#include <QImage>
#include <QSize>
#include <cstdint>

#include "ConstellationGeometry.h"
#include "ConstellationStats.h"
#include "SoftSymbolWindow.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QWidget;
class TPaintBox;
class TTimer;

class TfmVectDiag : public TSoftSymbolWindow {
  public:
    TfmVectDiag();

    // One captured IQ block (soft symbols, Bytes long), handed over by the IQ reader while the
    // reader waits. Draws the empty diagram, then DrawBlock. The block is read only during the call.
    void DrawVector(const void* InpMass, std::uint32_t MassLength);
    // The symbols of one block: a white pixel each, counted in its decision region; the label
    // shows the figure computed just before the block's last symbol is counted.
    void DrawBlock(const void* InpMass, std::uint32_t MassLength);

    // Slow-rate timer tick: resumes a paused capture when the rate allows. The main window runs
    // it when it changes the current channel while the window is shown.
    void VectTimerTimer3();
    // The channel box selects Row (0..15) without running its change action.
    void SelectChannel(int Row);

    // Statistics of the decision regions (for the figure); the bitmap of the last drawing and
    // its geometry (device pixels).
    const TConstellationStats& Stats() const { return FStats; }
    const QImage& VectBitmap() const { return FBitmap; }
    const TConstellationGeometry& Geometry() const { return FGeometry; }

    // Controls and timers by their system names.
    QWidget* pVect = nullptr;       // top panel
    QCheckBox* cbQamGrid = nullptr; // "КАМ16 сетка"
    QComboBox* CbNumChannel = nullptr;
    QLabel* Label1 = nullptr;        // the figure
    QLabel* lbRateUnknown = nullptr; // "скорость кода неизвестна", shown with such an "Eb/No"
    TPaintBox* PaintBox = nullptr;
    TTimer* VectTimer1 = nullptr; // capture, 50 ms
    TTimer* VectTimer2 = nullptr; // statistics reset, 1 s
    TTimer* VectTimer3 = nullptr; // slow-rate resume, 10 ms

  protected:
    void FormShow() override;
    void OpenAfterPause() override;
    void FormClose() override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void FormResize();
    void PaintBoxPaint(class QPainter& painter);
    void CbNumChannelChange(int Index);
    void VectTimerTimer2();
    // Side of the drawing square in device pixels.
    int SquareSide() const;
    // The bitmap black with the small cross and the circle (idle look); with Axes the full axes
    // and, when ticked, the 16QAM grid instead of the small cross.
    void DrawFrame(bool Axes);
    void ShowFigure();

    TConstellationStats FStats;
    TConstellationGeometry FGeometry;
    QImage FBitmap;
    QSize FAskedSize; // size last asked of the window manager and not yet given
    std::uint8_t ModKind = 0;
};

extern TfmVectDiag* fmVectDiag;
