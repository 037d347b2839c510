// Options window: lamp groups, input mode, gain limit, start options, paths, board identity.
#pragma once

#include "board/OptionsSettings.h"
#include "widgets/Form.h"

class QCheckBox;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class TKeyFilter;
class TTimer;
class TfrmDevParam;

// The persisted fields (SavePath, BitFlowPath, SignalPath, IntSyncConf, ChSyncConf) are the
// window's own. Created once at start-up, then only shown and hidden; main thread only.
class TfmOptions : public TForm, public TOptionsSettings {
  public:
    TfmOptions();

    // Shows the main window's integral lamp panel exactly when IntSyncConf is set and its
    // per-channel lamp notebook exactly when ChSyncConf is set. Main thread.
    void ApplyFaceOpt();

    // Stops the temperature polling. The main window's shutdown calls it before the board
    // object is freed; hiding the window does the same.
    void StopTimers();

    QTabWidget* OptNotebook = nullptr;

    // "Вид"
    QCheckBox* cbIntSync = nullptr;
    QCheckBox* cbChSync = nullptr;
    // "Демодулятор"
    QLineEdit* edMaxARU2 = nullptr;
    QComboBox* cbDemMode = nullptr;
    // "Плата": the group, the identity frame, the FPGA temperatures (text " °C" appended) and
    // the serial and module version, which are never shown.
    QGroupBox* gbDevInfo = nullptr;
    TfrmDevParam* frmDevParam1 = nullptr;
    QLineEdit* edDemTemp = nullptr;
    QLineEdit* edDecTemp = nullptr;
    QLineEdit* edRsTemp = nullptr;
    QLineEdit* edHWSN = nullptr;
    QLineEdit* edMSN = nullptr;
    // "Разное"
    QCheckBox* cbLoadDecoder = nullptr;
    QComboBox* cbSNRKind = nullptr;
    // "Пути": signal viewer, bit-stream viewer, recording folder.
    QLineEdit* edPath = nullptr;
    QPushButton* bPath = nullptr;
    QLineEdit* edPath2 = nullptr;
    QPushButton* bPath2 = nullptr;
    QLineEdit* edSavePath = nullptr;
    QPushButton* bPath3 = nullptr;

    QPushButton* BitBtn1 = nullptr; // "Закрыть", also Esc

    // FPGA temperatures every 1000 ms while the window is shown.
    TTimer* TempTimer = nullptr;

    // Sets the fields that the settings files hold from the settings (no board access): also
    // while the window is shown, after a configuration file has been loaded.
    void ShowSettings();

  protected:
    // Fills the pages from the fields and the board object and starts TempTimer.
    void FormShow() override;
    // Takes the viewer paths from their fields (also empty ones); never refuses.
    bool FormCloseQuery() override;
    // Stops TempTimer.
    void FormClose() override;
    // TempTimer stops with any hide and resumes when the window system shows the window again
    // (restored from the task bar: no refill).
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    QGroupBox* AddPage(const QString& caption, const QString& groupCaption);
    void BuildViewPage();
    void BuildDemodPage();
    void BuildBoardPage();
    void BuildMiscPage();
    void BuildPathsPage();
    // One path row: label above, the field and its browse button below.
    QPushButton* AddPathRow(QGridLayout* grid, int row, const QString& label, const QString& name,
                            QLineEdit*& edit, const QString& buttonName);

    void cbIntSyncClick();
    void cbChSyncClick();
    // Enter in edMaxARU2: the limit of the second gain control for all sixteen channels.
    void TakeMaxARU2();
    void cbDemModeChange(int index);
    void cbLoadDecoderClick();
    void cbSNRKindChange(int index);
    // A viewer program through the program-file dialog into path and its field; a cancel or a
    // file that is no executable changes nothing.
    void ChooseProgram(QLineEdit* edit, std::string& path);
    void bPathClick();
    void bPath2Click();
    void bPath3Click();
    void TempTimerTimer();
    void BitBtn1Click();

    TKeyFilter* MaxARU2Filter = nullptr;
    std::string LastProgram; // the program-file dialog offers the last chosen file again
};

extern TfmOptions* fmOptions;
