// Reed-Solomon decoder window: the code kind and its parameters (record RS), and the stage's
// loader that the main window's decoder "Применить" calls.
#pragma once

#include <string>

#include "board/RS.h"
#include "fmChainWindow.h"

class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QStackedWidget;
struct TRSField;

// Created once at start-up, then only shown and hidden; main thread only.
class TfmRS : public TChainWindow {
  public:
    TfmRS();

    TRS RS{}; // persisted settings record

    // Loads the Reed-Solomon stage for the current settings (image, registers, Cod2, RSLoaded).
    // Main thread; called by the main window's decoder "Применить" with the streams stopped.
    // Reports its own faults and refusals; never throws.
    void LoadRS();

    // Code kinds "RS-IESS", "RS-C", "RS-DVB" (the last greyed): exactly one is ticked.
    QListWidget* clbRS = nullptr;
    QGroupBox* gbRS = nullptr;            // "Настройки"
    QStackedWidget* RSNotebook = nullptr; // pages "RS_IESS", "RS_C", "RS_DVB"
    QLineEdit* edBlockLenIESS = nullptr;
    QLineEdit* edInfSymbCount = nullptr;
    QLineEdit* edStrShiftIESS = nullptr;
    QLineEdit* edStrCountIESS = nullptr;
    QComboBox* cbAddSCRIESS = nullptr;
    QLineEdit* edBlockLenRSC = nullptr;
    QLineEdit* edStrCountRSC = nullptr;
    QLineEdit* edSyncRSC = nullptr;
    QGroupBox* rgRSDVB = nullptr;
    QButtonGroup* rgRSDVBButtons = nullptr; // ids 0 "204.188", 1 "160.146"
    QPushButton* bApply = nullptr;

  protected:
    void ShowSettings() override { ShowRS(); }

  private:
    QWidget* BuildIESSPage();
    QWidget* BuildRSCPage();
    QWidget* BuildDVBPage();
    QLineEdit* AddField(const TRSField& Field, int MaxLength);

    void ShowRS();
    void clbRSClick();
    void clbRSClickCheck(int Row);
    void bApplyClick();
    // A field's reader: its value, or its default after the field's message.
    std::uint32_t ReadField(QLineEdit* Edit, const TRSField& Field);
};

extern TfmRS* fmRS;
