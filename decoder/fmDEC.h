// FEC decoder window ("Декодер"): the decoder kind and its parameters, the two chain flags, and
// the loader that programs the board's decoder FPGA from them. Main thread only.
#pragma once

#include <QGroupBox>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>

#include "DecLoader.h"
#include "board/DEC.h"
#include "fmChainWindow.h"

class QAction;
class QButtonGroup;
class QComboBox;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QStackedWidget;
struct TNumericField;
struct THexField;

// A group of radio buttons with one chosen item (or none).
class TDecRadioGroup : public QGroupBox {
  public:
    TDecRadioGroup(const QString& name, const QString& caption, const QStringList& items, int columns = 1);

    // Index of the chosen item; -1 when none is chosen.
    int ItemIndex() const;
    // Chooses an item; an index outside the items chooses none. Runs no handler.
    void SetItemIndex(int index);
    QRadioButton* Button(int index) const;
    int Count() const;

    // Runs (through the general error handler) when the operator chooses an item.
    std::function<void()> OnClick;

  private:
    QButtonGroup* FGroup;
};

class TfmDEC : public TChainWindow {
  public:
    TfmDEC();

    TDEC DEC{};                  // persisted settings record
    std::uint8_t DECChOrder{};   // 0 "A -> B", 1 "B -> A"; persisted
    std::uint8_t DECSpectrInv{}; // 0 "Есть", 1 "Нет"; persisted

    // Loads the decoder chosen by DEC.DECKind into the board's decoder FPGA and programs its
    // registers. ModKind: modulation of channel 1 (0 BPSK, 1 QPSK, 2 OQPSK, 3 8PSK, 4 16QAM,
    // 5 8QAM); ClockFreq: symbol clock in kHz (the largest of channels 1 to 8). A refused
    // modulation, an invalid setting, a product code that does not fit the decoder's registers
    // or a missing image or table file is reported and nothing is loaded. Leaves Cod1 and
    // DECLoaded on the board object. Returns true when the decoder was loaded. Never throws.
    // Call with the board's data streams stopped.
    bool LoadDEC(std::uint8_t ModKind, double ClockFreq);

    // Error ratio of the loaded decoder from its error counters; nullopt when the stored kind
    // gives no ratio (no block length, unknown kind): show nothing then. Never throws.
    std::optional<double> ReadDECErrors();

    // Scrambler synchronisation mode of the additive scrambler: 0 by frame, 1 by superframe.
    void Sync_i_scr(std::int32_t sync);

    // Controls -------------------------------------------------------------------------------
    QListWidget* clbDEC = nullptr;         // decoder kinds, index = DECKind; exactly one ticked
    QGroupBox* gbSettings = nullptr;       // "Настройки"
    QStackedWidget* OptNotebook = nullptr; // one page per kind
    QPushButton* bApply = nullptr;         // "Применить"

    TDecRadioGroup* rgNSK = nullptr;
    TDecRadioGroup* rgSSK = nullptr;
    QComboBox* cbVyk = nullptr;
    TDecRadioGroup* rgDVB = nullptr;
    TDecRadioGroup* rgTrellis = nullptr;
    TDecRadioGroup* rgRVK = nullptr;
    TDecRadioGroup* rgTPCH = nullptr;
    TDecRadioGroup* rgTPC = nullptr;
    QLineEdit* edTPCNumBlocks = nullptr;

    // Non-standard TPC-Hamming code (shown only for rgTPCH item 11).
    QScrollArea* sbxTPCH = nullptr;
    QLineEdit *edNX = nullptr, *edKX = nullptr, *edNY = nullptr, *edKY = nullptr;
    QLineEdit *edNZ = nullptr, *edKZ = nullptr;
    QLineEdit *edReduce1 = nullptr, *edReduce2 = nullptr;
    QComboBox* cbDopOs = nullptr;
    QLineEdit *edNumBlocks = nullptr, *edUWLen = nullptr;
    QLineEdit *edUW1 = nullptr, *edUW2 = nullptr, *edUW3 = nullptr;
    QComboBox *cbUWDel = nullptr, *cbDPRMG = nullptr;
    QLineEdit *edSyncFindGain = nullptr, *edSyncCheckGain = nullptr;
    QLineEdit *edAddSCRPol = nullptr, *edAddSCRSet = nullptr;
    QComboBox* cbAddSCRON = nullptr;
    QLineEdit* edModCode = nullptr; // read-only; the popup menu pmModCode chooses the table
    QLineEdit* edDelLastBit = nullptr;
    QComboBox* cbSyncADDSCR = nullptr;
    QMenu* pmModCode = nullptr;
    QAction *EN300744 = nullptr, *EN3004291 = nullptr, *ComtechAHA1 = nullptr, *FileN = nullptr;

    // LDPC page.
    QScrollArea* sbxLDPC = nullptr;
    QLineEdit *edLDPCBlockLen = nullptr, *edLDPCUWLen = nullptr;
    QLineEdit *edLDPCUW0_31 = nullptr, *edLDPCUW32_63 = nullptr, *edLDPCUW64_95 = nullptr;
    QLineEdit* edLDPCInfLen = nullptr;
    QComboBox* edLDPCDPRMG = nullptr;
    QLineEdit *edLDPCRowCount = nullptr, *edLDPCColCount = nullptr;
    QComboBox* edLDPCReadOrder = nullptr;
    QLineEdit *edLDPCScrPol = nullptr, *edLDPCScrUst = nullptr;

  protected:
    // Fills the window from the records (ShowDEC).
    void ShowSettings() override;

  private:
    void BuildKindPages();
    QWidget* BuildTPCHPage();
    QScrollArea* BuildNonStandard();
    QLineEdit* ModCodeBox(); // edModCode with its menu pmModCode
    QScrollArea* BuildLDPC();
    QLineEdit* NumericEdit(const char* name);
    QLineEdit* HexEdit(const char* name);
    QComboBox* ChoiceList(const char* name, const QStringList& items);

    void ShowDEC();
    void clbDECClick();
    void clbDECClickCheck(QListWidgetItem* item);
    void rgTPCHClick();
    void bApplyClick();
    void ReadTPCHOptions();
    void ReadLDPCOptions();
    // The field's value, or its default (shown in the field) after the field's message.
    std::int64_t ReadNumeric(QLineEdit* box);
    std::string ReadHex(QLineEdit* box);
    void ModCodeChosen(std::uint8_t code);
    void FileNClick();
    void pmModCodePopup();
    // edModCode's text for the stored table choice.
    QString ModCodeText() const;

    TDecLoader Loader;
};

extern TfmDEC* fmDEC;
