// Options window: lamp groups, input mode, gain limit, start options, paths, board identity.
#pragma once

#include "widgets/Form.h"
#include "board/OptionsSettings.h"

class QGroupBox;
class QPushButton;
class QTabWidget;
class TfrmDevParam;

// The persisted fields (SavePath, BitFlowPath, SignalPath, IntSyncConf, ChSyncConf) are the
// window's own.
class TfmOptions : public TForm, public TOptionsSettings {
  public:
    TfmOptions();

    // Shows the main window's integral lamp panel exactly when IntSyncConf is set and its
    // per-channel lamp notebook exactly when ChSyncConf is set. Main thread.
    void ApplyFaceOpt();

    QTabWidget* OptNotebook = nullptr;
    // The board page's group and the identity frame on it.
    QGroupBox* gbDevInfo = nullptr;
    TfrmDevParam* frmDevParam1 = nullptr;
    QPushButton* BitBtn1 = nullptr; // "Закрыть"

  protected:
    // Fills the pages; the board page shows the identity the board object reports now.
    void FormShow() override;

  private:
    QGroupBox* AddPage(const QString& caption, const QString& groupCaption);
};

extern TfmOptions* fmOptions;
