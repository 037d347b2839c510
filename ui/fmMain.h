// The main window: demodulator, decoder and recording pages, status lamps and polling timers.
// It owns the board object, the settings store and the seventeen reader threads.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

#include "widgets/Form.h"
#include "board/MainSettings.h"

class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QMenuBar;
class QPushButton;
class QStackedWidget;
class QTabWidget;
class QTableWidget;
class TMyLedRect;
class TPaintBox;
class TRWThread_DMD;
class TRWThread_IQ;
class TStoregeClass;
class TTimer;
class TWindowSinks;

// The persisted field RecFName (board/MainSettings.h) is the window's own.
class TfmMain : public TForm, public TMainSettings {
  public:
    // Builds the window and runs FormCreate: the 38 lamps and DecSeparator.
    TfmMain();
    // Takes down whatever a close has not (readers, store, board object).
    ~TfmMain() override;

    // From the program entry: the requested device number (0..10) or 255 for no board; after a
    // successful opening, the driver index of the opened device.
    std::uint8_t DevNum = 0;
    // A recording runs.
    bool RecStarted = false;

    // The settings store, created by the first show (reads "Config.ini"), freed at the close
    // (writes it back).
    std::unique_ptr<TStoregeClass> StorObject;
    // The reader threads: stream 16 and channels 0..15; from StartThreads to StopThreads.
    std::unique_ptr<TRWThread_IQ> IQRWThreadObj;
    std::array<std::unique_ptr<TRWThread_DMD>, 16> DMDRWThreadObj;

    // Refresh of the pages from the board object and the decoder-chain records; every change
    // made from outside the pages calls them afterwards. Main thread.
    void UpdateNotebooks();
    void UpdateMChannel();
    void UpdateDecoder();
    // "Применить" of the decoder page: loads the decoder chain into the board.
    void bMLoadDecClick();
    // Click of "РРУ1": first gain control manual or automatic.
    void chbRru1Click();

    // Creates and starts the seventeen reader threads (stream 16, then channels 0..15).
    void StartThreads();
    // Stops the readers, waits until all have ended while serving only their synchronous calls
    // into the main thread, and releases them. Main thread; blocks until the readers have ended
    // (at most one wait time-out of a reader, or until a running analyser has ended).
    void StopThreads();
    // The shutdown steps that have not run yet (all of them unless the window was closed):
    // readers stopped, settings saved, board object freed. Main thread; idempotent.
    void Shutdown();

    // Main page control and its three pages, each holding one group box.
    QTabWidget* MainPageControl = nullptr;
    QGroupBox* gbDem = nullptr;
    QGroupBox* gbDec = nullptr;
    QGroupBox* gbRec = nullptr;

    // ---- Demodulator page (MainDemodPage.cpp) -------------------------------------------------
    QListWidget* lbNumChannel = nullptr;
    // Read-only boxes of the group "Измерение", written by SyncTimer6 (kHz).
    QLineEdit* edMCarrFreqMon = nullptr;
    QLineEdit* edMClockFreqMon = nullptr;

    // ---- Gain-control group of the measurement panel (MainGainControl.cpp) --------------------
    QGroupBox* gbAru = nullptr;
    QCheckBox* chbRru1 = nullptr;

    // ---- Lamps and polling timers (MainLamps.cpp) ---------------------------------------------
    // Integral lamp panel beside the channel list.
    QWidget* iLedMPanel = nullptr;
    // Lamp notebook below the measurement panel; its second page holds the current channel's lamps.
    QStackedWidget* SyncNotebook = nullptr;
    QGroupBox* gbMSync = nullptr;

    // Paint boxes of the 38 lamps; element n - 1 of pbiLedMDems is pbiLedMDem<n>, likewise
    // pbiLedMDecs and the lamp arrays iLedMDems (iLedMDem<n>) and iLedMDecs (iLedMDec<n>).
    std::array<TPaintBox*, 16> pbiLedMDems{};
    std::array<TPaintBox*, 16> pbiLedMDecs{};
    TPaintBox* pbiLedMVN = nullptr;
    TPaintBox* pbiLedMTH = nullptr;
    TPaintBox* pbiLedMDec = nullptr;
    TPaintBox* pbiLedMDRs = nullptr;
    TPaintBox* pbiLedMPrmg = nullptr;
    TPaintBox* pbiLedRectangle1 = nullptr;

    // The 38 lamps, created by FormCreate.
    std::array<std::unique_ptr<TMyLedRect>, 16> iLedMDems;
    std::array<std::unique_ptr<TMyLedRect>, 16> iLedMDecs;
    std::unique_ptr<TMyLedRect> iLedMVN;
    std::unique_ptr<TMyLedRect> iLedMTH;
    std::unique_ptr<TMyLedRect> iLedMDec;
    std::unique_ptr<TMyLedRect> iLedMDRs;
    std::unique_ptr<TMyLedRect> iLedMPrmg;
    std::unique_ptr<TMyLedRect> iLedRectangle1;

    // Polling timers, all off in the design.
    TTimer* SyncTimer1 = nullptr; // record sizes, 20 ms
    TTimer* SyncTimer5 = nullptr; // current channel's lock lamps, 200 ms
    TTimer* SyncTimer6 = nullptr; // ADC overload, measurements, gains, 500 ms
    TTimer* SyncTimer7 = nullptr; // all channels' lock lamps, 200 ms
    TTimer* SyncTimer8 = nullptr; // IQ control word during ADC recording, 50 ms

    // ---- Recording page (MainRecordPage.cpp) --------------------------------------------------
    QTableWidget* sgRecSize = nullptr;
    QPushButton* bMRecStop = nullptr;

    // ---- Menu bar (MainMenu.cpp) --------------------------------------------------------------
    QMenuBar* MainMenu = nullptr;
    QMenu* mFile = nullptr;
    QMenu* mView = nullptr;
    QMenu* mCondition = nullptr;
    QMenu* mInf = nullptr;
    QAction* mOpenConf = nullptr;
    QAction* mSaveConf = nullptr;
    QAction* mOpenDec = nullptr;
    QAction* mSaveDec = nullptr;
    QAction* mConfig = nullptr;
    QAction* mExit = nullptr;
    QAction* mVectDiag = nullptr;
    QAction* mPanorama = nullptr;
    QAction* mSpectr = nullptr;
    QAction* mHistogramm = nullptr;
    QAction* mMChannel = nullptr;
    QAction* mHelp = nullptr;
    QAction* mAbout = nullptr;

  protected:
    // First show: start-up without a board (DevNum 255) or with one.
    void FormShow() override;
    // The shutdown; never refuses the close.
    bool FormCloseQuery() override;
    // Ends the message loop: closing the main window ends the program.
    void FormClose() override;

  private:
    void FormCreate();
    void BuildPages();

    // ---- Demodulator page (MainDemodPage.cpp) ----
    void BuildDemodPage();
    // UpdateNotebooks' part for the page: rows and captions of the current channel.
    void ShowDemodChannel();
    // UpdateMChannel's part for the page: the current channel's boxes and edCFreq.
    void ShowDemodBoxes();

    // ---- Gain-control group (MainGainControl.cpp) ----
    void BuildMeasurePanel();
    // "Режим АРУ 2" with cbRegARU2 and the group GroupBox1, for the demodulator page's layout.
    QWidget* BuildGainModeBox();
    // UpdateNotebooks' part: gbAru caption, "РРУ2" ticked from MCRRU2 and its click action.
    void ShowGainChannel();
    // UpdateMChannel's part: edAru1Soft enabled by LCType, cbRegARU2 and GroupBox1.
    void ShowGainBoxes();

    // ---- Lamps and polling timers (MainLamps.cpp) ----
    void CreateLamps();
    QWidget* BuildLampPanel();
    void BuildSyncNotebook();
    static TPaintBox* AddLamp(QWidget* parent, const QString& name, int x, int y, int size);
    // UpdateNotebooks' part: gbMSync caption.
    void ShowLampChannel();

    // ---- Recording page (MainRecordPage.cpp) ----
    void BuildRecordPage();
    // UpdateNotebooks' part: clbMRec row and ticks, cbMRecSource.
    void ShowRecordChannel();
    // UpdateMChannel's part: file mask, destination, block size.
    void ShowRecordBoxes();

    // ---- Menu bar (MainMenu.cpp) ----
    void BuildMenu();

    void StartNoBoard();
    void StartBoard();
    // Ends the start-up with exit code 1 after the board object (if any) has stopped DMA and
    // released the device; `opened`: a device was opened but no board object holds it.
    void AbortStart(bool opened);

    bool FShown = false;
    bool FClosed = false;
    std::unique_ptr<TWindowSinks> Sinks;
};

extern TfmMain* fmMain;
