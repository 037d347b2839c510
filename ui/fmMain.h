// The main window: demodulator, decoder and recording pages, status lamps and polling timers.
// It owns the board object, the settings store and the seventeen reader threads.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

#include "board/MainSettings.h"
#include "widgets/Form.h"
#include "widgets/MainLink.h"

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
class TfmMain : public TForm, public TMainSettings, public TMainLink {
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
    // Every reader counts its blocks from 0 again (after a new block table). Main thread.
    void ResetReaderCounters() override;

    // Refresh of the pages from the board object and the decoder-chain records; every change
    // made from outside the pages calls them afterwards. Main thread.
    void UpdateNotebooks() override;
    void UpdateMChannel() override;
    void UpdateDecoder() override;
    // The rest of the link of the windows below (widgets/MainLink.h). Main thread.
    void RepaintNow() override;
    bool ConfigItemEnabled() const override;
    void SetConfigItemEnabled(bool Enabled) override;
    bool RecordGroupEnabled() const override;
    void SetRecordGroupEnabled(bool Enabled) override;
    TRWThread_IQ* IQReader() const override;
    void ShowInfo(const std::string& FileName) override;
    // "Применить" of the decoder page: loads the decoder chain into the board.
    void bMLoadDecClick();
    // Click of "РРУ1": first gain control manual or automatic.
    void chbRru1Click();

    // Creates and starts the seventeen reader threads (stream 16, then channels 0..15).
    void StartThreads();
    // Stops the readers, waits until all have ended while serving only their synchronous calls
    // into the main thread, and releases them. Main thread; blocks until the readers have ended
    // (a waiting reader at once, the others after the block in hand or their analyser's end).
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
    // Read-only boxes of the group "Измерение" below the pages, written by SyncTimer6 (kHz).
    QLineEdit* edMCarrFreqMon = nullptr;
    QLineEdit* edMClockFreqMon = nullptr;
    // Central frequency of the converter, MHz; enabled only in converter mode (DemMode 0).
    QLineEdit* edCFreq = nullptr;
    // The current channel's group (caption "<n> Канал") and its boxes; frequencies in kHz.
    QGroupBox* gbNumChannel = nullptr;
    class QComboBox* cbMModKind = nullptr;
    QLineEdit* edMCarrFreq = nullptr;
    class TSpinButton* sbMCarrFreq = nullptr;
    QLineEdit* edMClockFreq = nullptr;
    class TSpinButton* sbMClockFreq = nullptr;
    class QComboBox* cbMFilter = nullptr;
    class QComboBox* cbMFapch = nullptr;
    QLineEdit* edMPerStep = nullptr;
    class QComboBox* cbMClockFreqMon = nullptr;
    class QComboBox* cbMCarrFreqMon = nullptr;
    class QComboBox* cbMAPCH = nullptr;
    // Apply to all channels; popped up by a right-button release on lbNumChannel.
    QMenu* pmApplForAll = nullptr;
    QAction* pmModKind = nullptr;
    QAction* pmCarrFreq = nullptr;
    QAction* pmClockFreq = nullptr;
    QAction* pmFilter = nullptr;
    QAction* pmFapch = nullptr;
    QAction* pmPerStep = nullptr;
    QAction* pmClockMon = nullptr;
    QAction* pmCarrMon = nullptr;
    QAction* pmAPCH = nullptr;

    // ---- Gain-control group of the measurement panel (MainGainControl.cpp) --------------------
    QGroupBox* gbAru = nullptr;
    QCheckBox* chbRru1 = nullptr;
    // Read-outs written by SyncTimer6; a mouse release on either first-gain box chooses the
    // attenuator that sbRRU1 steps.
    QLineEdit* edAru1Hard = nullptr;
    QLineEdit* edAru1Soft = nullptr;
    class TSpinButton* sbRRU1 = nullptr; // shown while the first control is manual
    QCheckBox* chbRru2 = nullptr;
    QLineEdit* edAru2 = nullptr;
    class TSpinButton* sbRRU2 = nullptr; // shown while the current channel's second control is manual
    // Second gain control's mode on the demodulator page (BuildGainModeBox).
    class QComboBox* cbRegARU2 = nullptr;
    QGroupBox* GroupBox1 = nullptr; // user mode, shown only for kind 4
    QLineEdit* Edit1 = nullptr;     // ARUCoef, 0.7..1.3
    QLineEdit* Edit2 = nullptr;     // T_hi, 0..5
    QLineEdit* Edit3 = nullptr;     // T_lo, 0..5
    QPushButton* Button1 = nullptr; // "Загрузить": takes all three
    // Attenuator of converter type 0 that sbRRU1 steps: 0 discrete, 1 smooth.
    std::uint8_t HardSoft = 0;

    // ---- Lamps and polling timers (MainLamps.cpp) ---------------------------------------------
    // Integral lamp panel beside the channel list.
    QWidget* iLedMPanel = nullptr;
    // Group "Измерение" beside gbAru below the pages: measured carrier and clock, decoder errors.
    QGroupBox* gbMeasure = nullptr;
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
    // Check list "1 канал" .. "16 канал" (ticks: RecChEnabled) and the recorded size per row.
    QListWidget* clbMRec = nullptr;
    QTableWidget* sgRecSize = nullptr;
    // Group "Параметры".
    QGroupBox* gbMRecParam = nullptr;
    class QComboBox* cbMRecSource = nullptr; // record format of the current channel
    class QComboBox* cbMRecDest = nullptr;   // "Файл", "Общая память"
    QLineEdit* edMRecFileName = nullptr;     // file mask; every "*" becomes "_CH" + channel number
    class QComboBox* ComboBox1 = nullptr;    // block size of all channels (generation 3)
    // Group "Прсмотр": the operator's viewers on the current channel's file.
    QGroupBox* gbMRecView = nullptr;
    QPushButton* bMSignal = nullptr;
    QPushButton* bMBitFlow = nullptr;
    QPushButton* bMRecStart = nullptr;
    QPushButton* bMRecStop = nullptr;
    // Group "Поиск ПУ кодов" (built with its search in MainFecSearch.cpp).
    QGroupBox* gbMFind = nullptr;
    QPushButton* bMFind1 = nullptr;
    QPushButton* bMFind2 = nullptr;
    QCheckBox* cbMBigSize = nullptr;
    // Popup of the check list.
    QMenu* pmRec = nullptr;
    QMenu* pmRecFormat = nullptr; // "Установить формат"
    QAction* pmRecForAll = nullptr;
    QAction* pmRecChecked = nullptr;
    QAction* pmCheckAll = nullptr;
    QAction* pmUncheckAll = nullptr;

    // The operator's actions of the page. Main thread; no exception leaves them (errors go to
    // message boxes). The recording roads never wait for a reader beyond its block in hand.
    void bMRecStartClick();
    void bMRecStopClick();
    // Tick or untick of row Row by the operator (the box's state is already the new one).
    void clbMRecClickCheck(int Row);
    void clbMRecClick();
    void cbMRecSourceChange();
    void cbMRecDestChange();
    // A key in the mask box: Enter (13) takes the text as RecFName.
    void edMRecFileNameKeyPress(char32_t Key);
    void ComboBox1Change();
    void pmRecForAllClick();
    void pmRecCheckedClick();
    void pmCheckAllClick();
    void pmUncheckAllClick();
    void SyncTimerTimer1();
    void SyncTimerTimer8();
    void bMSignalClick();
    void bMBitFlowClick();
    // The main page control switched to page Index.
    void MainPageControlChange(int Index);

    // ---- Decoder page and FEC search (MainDecoderPage.cpp, MainFecSearch.cpp) ------------------
    // Channel list "   1" .. "  16"; its selection follows CurrentChannel.
    QListWidget* lbMDecChan = nullptr;
    // Group "Настройки декодера": the chain's eight stages in processing order (ticked: on) and
    // one summary line per stage.
    QGroupBox* gbMDecSet = nullptr;
    QListWidget* clbMDec = nullptr;
    QTableWidget* sgMDecInfo = nullptr;
    // Channel order ("A -> B", "B -> A") and spectrum inversion ("Есть", "Нет") of the decoder.
    QGroupBox* gbMPchInvSpec = nullptr;
    class QComboBox* cbMChanOrder = nullptr;
    class QComboBox* cbMInvSpectr = nullptr;
    QPushButton* bMLoadDec = nullptr; // "Применить"
    // Error ratio of the loaded decoder, in the group "Измерение" below the pages.
    QLineEdit* edDecErrors = nullptr;
    TTimer* SyncTimer3 = nullptr; // decoder FPGAs' overheating, 1000 ms; switches itself off
    TTimer* SyncTimer4 = nullptr; // decoder sync lamps and error ratio, 500 ms

    // Operator actions of the page (main thread; no exception leaves them).
    // Row's mark was toggled by the operator (the item's state is already the new one).
    void clbMDecClickCheck(int Row);
    void clbMDecClick();
    void cbMChanOrderChange();
    void cbMInvSpectrChange();
    void lbMDecChanClick();
    void SyncTimerTimer3();
    void SyncTimerTimer4();
    // "Внутренний" and "Внешний": a code search on the current channel, shown in fmPUInfo.
    void bMFind1Click();
    void bMFind2Click();
    // Builders, called once by the constructor.
    void BuildDecoderPage();
    QGroupBox* BuildFecSearchGroup();
    // UpdateNotebooks' part: lbMDecChan's row.
    void ShowDecoderChannel();
    // The selected row of a summary grid (sgMDecInfo, sgRecSize) in the list's green, every line
    // readable while the grid is disabled.
    static void UseListSelectionColour(QTableWidget* Grid);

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
    // Operator actions of the page (main thread). Each stores the new value in the board
    // object's field of the current channel, then calls that field's setter.
    void cbMModKindChange();
    void cbMFilterChange();
    void cbMFapchChange();
    void cbMClockFreqMonChange();
    void cbMCarrFreqMonChange();
    void cbMAPCHChange();
    // Enter in the numeric boxes: central frequency (MHz), carrier, clock, step (kHz).
    void edCFreqEnter();
    void edMCarrFreqEnter();
    void edMClockFreqEnter();
    void edMPerStepEnter();
    // One step (MCPerStep of the current channel) down or up.
    void sbMCarrFreqDownClick();
    void sbMCarrFreqUpClick();
    void sbMClockFreqDownClick();
    void sbMClockFreqUpClick();
    void StepCarrier(double delta);
    void StepClock(double delta);
    // Keeps both arrows of `spin` out of their handlers while one of them runs: a held arrow
    // repeats also while a box raised inside its handler is open.
    static void NotReentered(class TSpinButton* spin);
    // The operator selected a row of lbNumChannel: it becomes the current channel.
    void lbNumChannelClick();
    // Makes Row (0..15) the current channel and shows it in the open constellation or spectrum.
    void SelectCurrentChannel(int Row);
    // A mouse button released over lbNumChannel (globalPos: screen pixels).
    void lbNumChannelMouseUp(Qt::MouseButton button, const QPoint& globalPos);
    // Item `item` (0 pmModKind .. 8 pmAPCH) of pmApplForAll.
    void pmApplForAllClick(int item);

    // ---- Gain-control group (MainGainControl.cpp) ----
    void BuildMeasurePanel();
    // "Режим АРУ 2" with cbRegARU2 above the group GroupBox1, a column of the demodulator page.
    QWidget* BuildGainModeBox();
    // UpdateNotebooks' part: gbAru caption, "РРУ2" ticked from MCRRU2 and its click action.
    void ShowGainChannel();
    // UpdateMChannel's part: edAru1Soft enabled by LCType, cbRegARU2 and GroupBox1.
    void ShowGainBoxes();
    // GroupBox1 shown for kind 4 only, then filled from the record.
    void ShowUserMode(const struct TRegARU2& mode);
    // Second gain control of the current channel manual or automatic, sent.
    void chbRru2Click();
    // One step of the first control (up raises the attenuation shown) from its last read-back.
    void StepARU1(bool up);
    // One 0.5 dB step of the current channel's second control from its last read-back.
    void StepARU2(bool up);
    // Attenuator choice by a mouse release over its box (soft: the smooth one), while manual.
    void ChooseAttenuator(bool soft);
    void cbRegARU2Change(int index);
    // Enter in Edit2, Edit3 (field 0, 1: T_hi, T_lo) or Edit1 (field 2: ARUCoef).
    void GainFieldEnter(int field);
    // "Загрузить": all three user fields.
    void Button1Click();
    // Shows the red bold or the plain face of a gain read-out.
    static void Emphasize(QLineEdit* box, bool on);

    // ---- Lamps and polling timers (MainLamps.cpp) ----
    void CreateLamps();
    QWidget* BuildLampPanel();
    void BuildSyncNotebook();
    // gbMeasure with edMCarrFreqMon, edMClockFreqMon and edDecErrors.
    void BuildMeasureGroup();
    static TPaintBox* AddLamp(QWidget* parent, const QString& name, int x, int y, int size);
    // UpdateNotebooks' part: gbMSync caption.
    void ShowLampChannel();
    // Sets the OnTimer handlers of SyncTimer5, SyncTimer6 and SyncTimer7.
    void BindTimers();
    // Accessible names of the 38 lamps: what each shows.
    void NameLamps();
    // Current channel's lock lamps (200 ms).
    void SyncTimerTimer5();
    // ADC lamp, measured carrier and clock, gain read-outs (500 ms).
    void SyncTimerTimer6();
    // All channels' integral lock lamps (200 ms).
    void SyncTimerTimer7();

    // ---- Recording page (MainRecordPage.cpp) ----
    void BuildRecordPage();
    QWidget* BuildRecordParams();
    QWidget* BuildRecordButtons();
    void BuildRecordPopup();
    // UpdateNotebooks' part: clbMRec row and ticks, cbMRecSource and, while a recording runs,
    // the locks that follow the current channel's tick.
    void ShowRecordChannel();
    // UpdateMChannel's part: file mask, destination, block size.
    void ShowRecordBoxes();
    // Ticks of all sixteen rows and RecChEnabled := Checked; nothing starts or stops.
    void SetAllRecordTicks(bool Checked);
    // The current channel's format copied to all channels, or to the ticked ones.
    void CopyRecordFormat(bool OnlyTicked);
    // Starts viewer Program on the current channel's file; Missing: the text when it is absent.
    void StartViewer(const std::string& Program, const char* Missing);

    // ---- Recording roads (MainRecordRoads.cpp) ----
    // The board object and the seventeen readers exist (from the first show to the close).
    bool RecordReady() const;
    void StartRecordToFile();
    void StartRecordToMem();
    void StopRecordToFile();
    void StopRecordToMem();
    // Text with every Sub replaced by Repl (an empty Sub changes nothing).
    static std::string ReplaceStr(std::string Text, const std::string& Sub, const std::string& Repl);
    // The recording file of channel Ch (0..15) from SavePath and RecFName; nullopt (after the
    // error box) when the mask names a folder.
    std::optional<std::string> RecordFileName(int Ch) const;
    // Checks of a start before any channel starts; false after the message box.
    bool RecordFormatsAllowed(bool ToMem);
    bool DisplayShown() const;
    // One channel's start into the session's destination (format 3..6, or 0..2 into files);
    // false when it was refused or failed (after its message box).
    bool StartFileChannel(int Ch);
    bool StartMemChannel(int Ch);
    // The IQ recording's stop: Go, re-send timer, file closed, mView enabled; Adc: also
    // StartStop 0 sent for the recorded channel.
    void StopIQRecording(bool Adc);
    // A channel's reader stopped and, when connected, its shared memory disconnected.
    void StopChannelRecording(int Ch);
    // While a recording session runs: the format box and the search follow the current
    // channel's tick; the destination stays locked until "Стоп".
    void ApplyRecordLock();

    std::array<bool, 16> SharedMemConnected{};
    bool FRecLocked = false;                     // from "Пуск" to "Стоп"
    std::optional<std::uint8_t> FRecSessionDest; // destination of the start that passed its checks
    bool FIQRecorded = false;                    // an IQ recording of this session not yet stopped
    int FRecRowClicked = -1;                     // row whose click action the press has run

    // ---- Menu bar (MainMenu.cpp) ----
    void BuildMenu();
    // Connects an item to its handler; the handler runs only while the item and its menu are
    // enabled (a disabled menu does not stop its items' shortcuts).
    void ConnectMenuItem(QAction* item, void (TfmMain::*handler)());
    // Configuration files (MainConfigFiles.cpp): the open dialog "Userconfig/*.cfg" for both opens,
    // the save dialog for both saves. Main thread; no exception leaves them.
    void mOpenConfClick();
    void mSaveConfClick();
    void mOpenDecClick();
    void mSaveDecClick();
    // False, after the message, while a recording, a code search or a display window runs: a
    // load then would change the channels under it. What: "конфигурации" or "конфигурации декодера".
    bool ConfigLoadAllowed(const std::string& What);
    // The dialog's answer; the chosen name is remembered and offered at the next use. nullopt
    // also when the program ended while the dialog was open.
    std::optional<std::string> ChooseConfigFile(bool Save);
    // The file chosen to open when the load is allowed, the file still exists and has Section;
    // otherwise nullopt (after the message of a refusal).
    std::optional<std::string> ConfigFileToLoad(const std::string& What, const char* Section);
    // After LoadConfig: the refreshes and every loaded demodulator setting sent to the board.
    void SendLoadedConfig();
    std::string FOpenConfName; // last file of the open dialog (name only)
    std::string FSaveConfName; // last file of the save dialog (name only)
    void mConfigClick();
    void mExitClick();
    void mVectDiagClick();
    void mPanoramaClick();
    void mSpectrClick();
    void mHistogrammClick();
    // Help and about: the help window at its contents page, the about window;
    // both non-modal. Main thread.
    void mHelpClick();
    void mAboutClick();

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
