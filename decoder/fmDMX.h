// Demultiplexer window: the five levels of the frame demultiplexer in the Reed-Solomon FPGA
// (record DMX) and the stage's loader. Nothing reaches the board before LoadDMX runs.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "board/DMX.h"
#include "fmChainWindow.h"

class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class QStackedWidget;
struct TDMXFieldCheck;

// Created once at start-up, then only shown and hidden; main thread only.
class TfmDMX : public TChainWindow {
  public:
    TfmDMX();

    TDMX DMX{}; // persisted settings record

    // Writes the enabled levels of DMX into the demultiplexer registers; the frame tool's report
    // of the non-standard level is shown in fmInfo. Main thread; reports its own faults, never
    // throws.
    void LoadDMX();

    // Levels "Доп. уровень", "2-й уровень", "1-й уровень", "Демультиплексор", "Нестандарт":
    // a tick switches the level on, the selected item chooses the page.
    QListWidget* clbDMX = nullptr;
    QGroupBox* gbDMX = nullptr;            // "Настройки"
    QStackedWidget* DMXNotebook = nullptr; // pages "DopLevel", "SecondLevel", "FirstLevel", "Demux", "NS"

    // Additional level.
    QGroupBox* rgDopLev = nullptr;
    QButtonGroup* rgDopLevButtons = nullptr;  // ids 0 "IBS", 1 "IDR", 2 "EDMAC", 3 "K2944", 4 "K128"
    QGroupBox* gbDopParams = nullptr;         // "Дополнительные параметры"
    QStackedWidget* DopLevNotebook = nullptr; // pages "IBS", "IDR", "EDMAC", "K2944", "K128"
    QLineEdit* edIBSPeriod = nullptr;
    QLineEdit* edIBSKadr = nullptr;
    QComboBox* cbIBSDecr = nullptr;
    QComboBox* cbIDRSpeed = nullptr;
    QLineEdit* edEDMACPeriod = nullptr;
    QLineEdit* edK2944SKadr = nullptr;
    QLineEdit* edK2944Kadr = nullptr;
    QComboBox* cbDopLevInv = nullptr;

    // Second level.
    QGroupBox* rg2Level = nullptr;
    QButtonGroup* rg2LevelButtons = nullptr; // ids 0 "G.742" .. 4 "G.747B"
    QSpinBox* ps2LevThread = nullptr;        // 1..4
    QComboBox* cb2LevInv = nullptr;

    // First level.
    QGroupBox* rg1Lev = nullptr;
    QButtonGroup* rg1LevButtons = nullptr; // ids 0 "G.732-16" .. 3 "G.733-24"
    QGroupBox* gb1LevParams = nullptr;     // "Дополнительные настройки" (empty)
    QComboBox* cb1LevInv = nullptr;

    // Mask-driven demultiplexer.
    QComboBox* cbDMXON = nullptr;
    QComboBox* cbDMXSync = nullptr;
    QLineEdit* edDMXMask = nullptr;
    QPushButton* bMaskPath = nullptr;
    QPushButton* bMaskEdit = nullptr;

    // Non-standard frame.
    QComboBox* cbNSON = nullptr;
    QComboBox* cbNSInv = nullptr;
    QLineEdit* edNSPath = nullptr;
    QPushButton* bNSPath = nullptr;
    QPushButton* bNSEdit = nullptr;

    QPushButton* bApply = nullptr;

  protected:
    void ShowSettings() override { ShowDMX(); }

  private:
    QWidget* BuildDopLevelPage();
    QWidget* BuildSecondLevelPage();
    QWidget* BuildFirstLevelPage();
    QWidget* BuildDemuxPage();
    QWidget* BuildNSPage();
    // A digits-only field; Enter runs Check on it.
    QLineEdit* AddNumberField(const char* Name, TDMXFieldCheck (*Check)(std::string_view));
    QComboBox* AddCombo(const char* Name, std::initializer_list<const char*> Items);
    // A file name field with its browse and edit buttons; a chosen file goes to Target too.
    QLineEdit* AddFileField(const char* Name, const char* BrowseName, QPushButton*& Browse,
                            const char* EditName, QPushButton*& Edit, const QString& Of, std::string& Target);

    void ShowDMX();
    void clbDMXClick();
    void rgDopLevClick(int Kind);
    void bApplyClick();
    // Pages into the record in order; false when a field holds no number ("Применить" stops).
    bool ReadDopLevel();
    void ReadSecondLevel();
    void ReadFirstLevel();
    void ReadDemux();
    void ReadNS();
    // Browses for a file from the demultiplexer's firmware folder; a cancel keeps Edit and Target.
    void BrowseFile(QLineEdit* Edit, std::string& Target);
    // Opens the file named in Edit with the system text editor.
    void EditFile(const QLineEdit* Edit);

    std::string FLastFile; // the last file chosen in the browse dialog
};

extern TfmDMX* fmDMX;
