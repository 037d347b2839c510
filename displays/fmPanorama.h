// Panorama window: the spectrum of the whole input band ("Грубо", IQ capture format 2) and a
// detailed view of a band of it through the current channel ("Точно", format 1). Main thread.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "DisplayWindow.h"
#include "ScopeExCtrl.h"
#include "board/PanoramaSettings.h"

class QAction;
class QComboBox;
class QFrame;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QToolButton;
class QWidget;
class TFftSpectrum;
class TSLScope;
class TTimer;

// The persisted fields (CentrFreq, UsredNew, RefSpeed, Opora, ViewBand) are the window's own.
class TfmPanorama : public TDisplayWindow, public TPanoramaSettings {
  public:
    TfmPanorama();
    ~TfmPanorama() override;

    // Reset the views at the next show (set by the options window when the input mode changes).
    bool NeedUpdate = false;

    // Wideband block from the IQ reader (16-bit ADC samples; 65536 bytes are used). Main thread;
    // the block is copied, a shorter one is dropped.
    void FFT(const void* lpData, std::uint32_t dwLength);
    // Fine-view block (complex 16-bit baseband, 4 bytes a sample); Fdis: its sampling rate, kHz.
    void FFT_T(const void* lpData, std::uint32_t dwLength, float Fdis);

    // ---- Top panel ----
    QPushButton* bRefresh = nullptr;
    QLineEdit* edUsred = nullptr;
    QComboBox* cbSpeed = nullptr;
    QLineEdit* edOpora = nullptr;
    QWidget* pnlMarkOpt = nullptr;
    QSpinBox* seMrkFndRange = nullptr; // kHz
    QToolButton* btnMarkiAdj = nullptr;
    QTabWidget* pgPan = nullptr;

    // ---- Coarse tab ----
    QWidget* tbHard = nullptr;
    QToolButton* sbHardPan = nullptr;
    QToolButton* sbHardZoom = nullptr;
    QToolButton* sbHardZoomOut = nullptr;
    QToolButton* sbHardZoomIn = nullptr;
    QToolButton* sbHardMouseArea = nullptr;
    QToolButton* sbHardCursors = nullptr;
    QPushButton* bSetting = nullptr;
    QLineEdit* edViewBand = nullptr; // MHz
    TSLScope* iXYPlotHard = nullptr;
    QFrame* mrkObj = nullptr;
    QLabel* mrkLbl = nullptr;
    QMenu* pmMarker = nullptr;
    QAction* pmCarrMarker = nullptr;  // "Два маркера"
    QAction* pmClockMarker = nullptr; // "Один маркер"

    // ---- Fine tab ----
    QWidget* tbSoft = nullptr;
    QToolButton* sbSoftPan = nullptr;
    QToolButton* sbSoftZoom = nullptr;
    QToolButton* sbSoftZoomOut = nullptr;
    QToolButton* sbSoftZoomIn = nullptr;
    QToolButton* sbSoftMouseArea = nullptr;
    QToolButton* sbSoftCursors = nullptr;
    QPushButton* bSettingP = nullptr;
    TSLScope* iXYPlotSoft = nullptr;

    TTimer* TimerRefresh = nullptr;   // coarse capture: 700, 500 or 200 ms by cbSpeed
    TTimer* TimerRefresh_T = nullptr; // fine capture: 100 ms
    TTimer* mrkTmr = nullptr;

    // Companions of the coarse and the fine plot.
    TScopeExCtrl PanHEx, PanSEx;

    // ---- State ----
    bool LSwitch = true;    // the first opening is still to come
    double ClockFreq = 0;   // chosen with a set button, kHz
    double CarrFreq = 0;    // chosen with a set button, kHz
    bool Setted = false;    // a set button chose values; applied on closing
    std::uint8_t K_PCH = 1; // bin-spacing factor of the IF modes
    std::array<std::uint8_t, 16> OldPLL1{}, OldPLL2{};
    bool NewFFT = false;                      // rebuild the coarse transform at the next block
    std::uint16_t Usred = 8;                  // coarse averaging in use
    float Reference = 0;                      // coarse reference, dB
    double Step_X = 0;                        // coarse point spacing, kHz
    double OldCarrFreq = 0, OldClockFreq = 0; // the channel's values at the opening, kHz
    bool HardVisible = false, SoftVisible = false;
    double Fd = 0;     // input-mode frequency, kHz
    double StartX = 0; // L-band: band centre, kHz

    bool NewFFT_T = false;
    std::uint32_t FFT_SizeNew_T = 8192;
    std::uint16_t UsredNew_T = 8;
    float Reference_T = 0;                     // fine reference, dB (not persisted)
    float Fd_T = 0;                            // baseband sampling rate of the last fine block, kHz
    double Step_X_2 = 0;                       // fine bin spacing, kHz
    double band_1 = 0, band_2 = 0, band_3 = 0; // coarse visible X range and width at the switch
    double nes_T = 0;                          // its centre, kHz

    // Coarse and fine spectra drawn since the window was created.
    std::uint64_t CoarseSpectra() const noexcept { return FCoarseCount; }
    std::uint64_t FineSpectra() const noexcept { return FFineCount; }

    // Operator actions (also driven by tests).
    void bRefreshClick();
    void cbSpeedChange();
    void edUsredEnter();
    void edOporaEnter();
    void edViewBandEnter();
    void bSettingClick();
    void bSettingPClick();
    void pgPanChange();
    void sbHardCursorsClick();
    void pmCarrMarkerClick();
    void pmClockMarkerClick();
    void SetHMarkerMax();
    void SetHMarkerFndBand();

  protected:
    void FormShow() override;
    void OpenAfterPause() override;
    void FormClose() override;

  private:
    struct TTabControls {
        QWidget* Tab;
        QToolButton *Pan, *Zoom, *ZoomOut, *ZoomIn, *Area, *Cursors;
        QPushButton* Set;
        TSLScope* Plot;
        QHBoxLayout* Row;
    };
    TTabControls BuildTab(const QString& side, const QString& cursorsHint, const QString& setName,
                          const QString& plotName, const QString& plotTitle, TScopeExCtrl& ex);
    void BuildTop();
    QWidget* BuildHard();
    QWidget* BuildSoft();
    void FFT_Init(std::uint16_t UsredD);
    void FFT_Init_T(std::uint32_t Size_T, std::uint16_t UsredD_T);
    void DrawCoarse(const float* spectrum);
    void DrawSpectr_T(const float* spectrum);
    void ApplySpeed(int item);
    void SwitchToFine();
    void SwitchToCoarse();
    void SaveChannel(std::uint8_t ch);
    void ShowViewBand();
    void ApplyCursors(double x0, double x1);

    std::unique_ptr<TFftSpectrum> FCoarse, FFine;
    std::vector<std::int16_t> FCoarseBlock, FFineBlock; // copies of the last blocks
    std::vector<double> FFineX, FFineY;
    std::uint64_t FCoarseCount = 0, FFineCount = 0;
    bool FInBlock = false; // a block is being processed (no re-entry from a message box)
    bool FShortReported = false; // "Недостаточный размер буфера" shown for the pending rebuild
    int FTabShown = 0;           // tab active after the last accepted change
    std::uint8_t FChannel = 0;    // channel current at the opening
    std::uint8_t FSetChannel = 0; // channel current when a set button chose values
    std::array<std::optional<std::array<double, 2>>, 16> FSaved; // carrier, clock before tuning
};

extern TfmPanorama* fmPanorama;
