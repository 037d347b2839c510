// The window of a multiplicative descrambler: the kind (V.35 family, "3.20C", non-standard), the
// V.35 variant and the non-standard polynomial, and the stage's loader. The two descramblers of
// the chain (after the FEC decoder, after the Reed-Solomon decoder) are instances of it that
// differ only in their record, chain flags and registers.
#pragma once

#include <cstdint>

#include "DescrmblLoader.h"
#include "PolynomGrid.h"
#include "board/NonStandart.h"
#include "board/V35.h"
#include "fmChainWindow.h"

class QButtonGroup;
class QGroupBox;
class QListWidget;
class QPushButton;
class QStackedWidget;
class QTableWidget;

// Where a window's settings live: its record's fields and the two chain flags of its stage.
struct TDescrmblFields {
    bool* On = nullptr;
    std::uint8_t* Kind = nullptr;
    TV35* V35 = nullptr;
    TNonStandart* NonStandart = nullptr;
    std::uint8_t* Diff = nullptr;
    std::uint8_t* Invertor = nullptr;
};

// Created once at start-up, then only shown and hidden; main thread only.
class TDescrmblWindow : public TChainWindow {
  public:
    TDescrmblWindow(const QString& Name, const TDescrmblRegisters& Registers);

    // Writes the descrambler's control word (and the polynomial bytes of the non-standard kind)
    // from the record and the two chain flags. Main thread, with the streams stopped; never throws.
    void LoadDescrmbl();

    // Kinds "V.35", "3.20C", "Нестандартный": exactly one is ticked.
    QListWidget* clbMScrmbl = nullptr;
    QGroupBox* gbMScrmbl = nullptr;     // "Настройки"
    QStackedWidget* Notebook = nullptr; // pages "V35", "NonStandart", "ww"
    QGroupBox* rgV35 = nullptr;
    QButtonGroup* rgV35Buttons = nullptr; // ids 0 "IESS", 1 "V.35"
    // Row 0: column numbers 1..32; row 1: the polynomial's digits.
    QTableWidget* sgPolynom = nullptr;
    QPushButton* bApply = nullptr;

  protected:
    // The derived window names its record and flags once its members exist.
    void Bind(const TDescrmblFields& Fields) { FFields = Fields; }

    void ShowSettings() override { ShowDescrmbl(); }
    bool eventFilter(QObject* Watched, QEvent* Event) override;

  private:
    void ShowDescrmbl();
    void ShowGrid();
    void clbMScrmblClick();
    void clbMScrmblClickCheck(int Row);
    void bApplyClick();
    // A key typed into the polynomial grid; returns whether it was taken (else it is dropped).
    bool sgPolynomKeyPress(char32_t Key);

    TDescrmblFields FFields;
    TDescrmblRegisters FRegisters;
    TPolynomGrid FGrid;
};
