// The FEC decoder window: filling from the records, the kind list with one tick, greyed kinds,
// the non-standard page, the field readers on Apply and Enter, key filters, the modulation-code
// menu, names and looks; and its loader on the simulated board.
#include "CheckListClick.h"
#include "MainGlobals.h"
#include "ScratchDir.h"
#include "StartupFixture.h"
#include "TestApp.h"
#include "board/VirelHWClass.h"
#include "fmDEC.h"
#include "fmMain.h"
#include "platform/ExePath.h"
#include "platform/MessageRecorder.h"
#include "platform/ScriptedDialogService.h"
#include "platform/Services.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTest>

#include <cstdlib>
#include <fstream>
#include <memory>

namespace {

using platform::MessageKind;
using Msg = platform::MessageRecorder::Message;

// Settings as the window's own defaults give them.
TDEC WindowDefaults() {
    // Each field is set to the value the window falls back to, so tests can compare against it: a
    // refused nX returns to 64 and kX to 57, TPC.NumBlocks stays at 243 and LDPC.ColCount at 3
    // when their fields are refused on Apply.
    TDEC d;
    d.TPC.NumBlocks = 243;
    TTPCOptions& o = d.TPCH.TPCOptions;
    o.nX = 64;
    o.kX = 57;
    o.nY = 46;
    o.kY = 39;
    o.NumBlocks = 1;
    o.UWLen = 20;
    // All three unique-word parts share one eight-digit zero text; an empty or non-hexadecimal
    // unique-word field is reset to this on Apply or Enter.
    o.UW0_31 = o.UW32_63 = o.UW64_95 = "00000000";
    o.SyncGain = 1;
    o.FindGain = 3;
    TLDPC& l = d.LDPC;
    l.BlockLen = 16384;
    l.UWLen = 20;
    l.UW0_31 = l.UW32_63 = l.UW64_95 = "00000000";
    l.IfBlockLen = 16384;
    l.RowCount = 5488;
    l.ColCount = 3;
    return d;
}

// Each test gets a fresh window whose record starts from WindowDefaults, with messages and file
// dialogs captured by recorders instead of shown to the operator.
class DecWindow : public TQtTest {
  protected:
    void SetUp() override {
        // The executable path points at the scratch folder, so the file dialog's start folder,
        // ExePath() plus "User", lies inside it.
        platform::SetExePath(Scratch.Path().string());
        // The previous services are kept so TearDown can put them back; every message the window
        // raises is recorded in Messages rather than shown.
        OldMessages = platform::SetMessageService(&Messages);
        OldDialogs = platform::SetDialogService(&Dialogs);
        Window = std::make_unique<TfmDEC>();
        // The record is replaced before any Show, so a test adjusts Window->DEC first and the
        // window then fills its pages from it.
        Window->DEC = WindowDefaults();
    }
    void TearDown() override {
        // The window goes first, while the recording services it may still call are installed.
        Window.reset();
        platform::SetDialogService(OldDialogs);
        platform::SetMessageService(OldMessages);
        platform::SetExePath("");
    }

    void Show() {
        Window->show();
        // An ASSERT inside a void helper ends only the helper, not the calling test.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Window.get()));
    }
    template <class W> W* Find(const char* name) {
        // A missing child fails the expectation with its name, yet null is still returned to the
        // caller.
        W* w = Window->findChild<W*>(name);
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // Only a fully Checked row counts; a partly checked state would not.
    bool Ticked(int row) const { return Window->clbDEC->item(row)->checkState() == Qt::Checked; }
    std::vector<int> TickedRows() const {
        std::vector<int> rows;
        for (int i = 0; i < Window->clbDEC->count(); ++i)
            if (Ticked(i))
                rows.push_back(i);
        return rows;
    }
    // The operator's Space on a row of the kind list.
    void ToggleRow(int row) {
        // Focus comes first so the Space reaches the list; the click makes the row current, which
        // also turns the notebook to that row's page even when the tick is refused.
        Window->clbDEC->setFocus();
        QTest::mouseClick(Window->clbDEC->viewport(), Qt::LeftButton, {},
                          Window->clbDEC->visualItemRect(Window->clbDEC->item(row)).center());
        QTest::keyClick(Window->clbDEC, Qt::Key_Space);
    }
    // keyClicks sends one key event per character, so the field's key filter sees each; setText,
    // used elsewhere, goes past the filter.
    void TypeInto(QWidget* w, const QString& text) {
        w->setFocus();
        QTest::keyClicks(w, text);
    }

    testsupport::TScratchDir Scratch{"decwin"};
    platform::MessageRecorder Messages;
    platform::ScriptedDialogService Dialogs;
    platform::MessageService* OldMessages = nullptr;
    platform::DialogService* OldDialogs = nullptr;
    std::unique_ptr<TfmDEC> Window;
};

// Show -------------------------------------------------------------------------------------------

TEST_F(DecWindow, ShowFillsEveryPageFromTheRecords) {
    TDEC& d = Window->DEC;
    // The list row, the notebook page and DECKind share one index: kind 6 gives ticked row 6,
    // current row 6 and page 6.
    d.DECKind = 6;
    d.NSK.Kind = 2;
    d.SSK.Vikol = 1;
    d.DVB.Kind = 3;
    d.TPCH.Kind = 11;
    d.TPC.NumBlocks = 300;
    TTPCOptions& o = d.TPCH.TPCOptions;
    o.nZ = 4;
    o.kZ = 3;
    // A stored lower-case unique word is shown unchanged; only typed letters are raised to upper
    // case.
    o.UW0_31 = "f8dd4258";
    // AddSCRPol 0xab is shown as "00AB", upper-case hexadecimal padded to four digits, while
    // AddSCRSet 0x12345 keeps all five digits.
    o.AddSCRPol = 0xab;
    o.AddSCRSet = 0x12345;
    o.UWDel = 1;
    o.AddSCRON = 1;
    o.AddScrSync = 1;
    o.DopOs = 1;
    // MODCode 2 is shown by name as "Comtech AHA", the same table the ComtechAHA1 menu item
    // chooses.
    o.MODCode = 2;
    d.LDPC.AddSCRPol = 0x1f;
    d.LDPC.ColReadOrder = 1;
    Show();
    EXPECT_EQ(TickedRows(), std::vector<int>{6});
    EXPECT_EQ(Window->clbDEC->currentRow(), 6);
    EXPECT_EQ(Window->OptNotebook->currentIndex(), 6);
    EXPECT_EQ(Window->rgNSK->ItemIndex(), 2);
    EXPECT_EQ(Window->cbVyk->currentIndex(), 1);
    EXPECT_EQ(Window->rgDVB->ItemIndex(), 3);
    EXPECT_EQ(Window->rgTPCH->ItemIndex(), 11);
    EXPECT_EQ(Window->edTPCNumBlocks->text(), "300");
    EXPECT_EQ(Window->edNZ->text(), "4");
    EXPECT_EQ(Window->edKZ->text(), "3");
    EXPECT_EQ(Window->edUW1->text(), "f8dd4258"); // as stored
    EXPECT_EQ(Window->edAddSCRPol->text(), "00AB");
    EXPECT_EQ(Window->edAddSCRSet->text(), "12345");
    EXPECT_EQ(Window->cbUWDel->currentIndex(), 1);
    EXPECT_EQ(Window->cbAddSCRON->currentIndex(), 1);
    EXPECT_EQ(Window->cbSyncADDSCR->currentIndex(), 1);
    EXPECT_EQ(Window->cbDopOs->currentIndex(), 1);
    EXPECT_EQ(Window->edModCode->text(), "Comtech AHA");
    EXPECT_EQ(Window->edLDPCScrPol->text(), "001F");
    EXPECT_EQ(Window->edLDPCReadOrder->currentIndex(), 1);
    // The non-standard box follows TPCH.Kind 11 and is shown even though kind 6, not TPCH, is
    // ticked.
    EXPECT_FALSE(Window->sbxTPCH->isHidden());
    // Only the ticked kind's controls are enabled.
    EXPECT_TRUE(Window->rgTPC->isEnabled());
    EXPECT_TRUE(Window->edTPCNumBlocks->isEnabled());
    EXPECT_FALSE(Window->rgTPCH->isEnabled());
    EXPECT_FALSE(Window->sbxTPCH->isEnabled());
    EXPECT_FALSE(Window->rgNSK->isEnabled());
}

// Picking a code on the TPCH radio group shows or hides the non-standard box at once, without
// touching the record.
TEST_F(DecWindow, StandardCodeHidesTheNonStandardPage) {
    Window->DEC.DECKind = 5;
    Window->DEC.TPCH.Kind = 3;
    Show();
    EXPECT_TRUE(Window->sbxTPCH->isHidden());
    EXPECT_TRUE(Window->rgTPCH->isEnabled());
    Window->rgTPCH->Button(11)->click();
    EXPECT_FALSE(Window->sbxTPCH->isHidden());
    Window->rgTPCH->Button(0)->click();
    EXPECT_TRUE(Window->sbxTPCH->isHidden());
    EXPECT_EQ(Window->DEC.TPCH.Kind, 3); // only Apply stores
}

TEST_F(DecWindow, StoredValuesOutsideTheirListsShowNothingAndApplyKeepsThem) {
    TDEC& d = Window->DEC;
    // Every value here lies outside its control's list, so each control shows no choice and Apply
    // writes the stored values back rather than -1 or an empty text, raising no message.
    d.DECKind = 12;
    d.TPCH.Kind = 14;
    d.SSK.Vikol = 7;
    d.TPCH.TPCOptions.MODCode = 9;
    d.TPCH.TPCOptions.DopOs = 3;
    Show();
    EXPECT_TRUE(TickedRows().empty());
    EXPECT_EQ(Window->rgTPCH->ItemIndex(), -1);
    EXPECT_EQ(Window->cbVyk->currentIndex(), -1);
    EXPECT_EQ(Window->cbDopOs->currentIndex(), -1);
    EXPECT_EQ(Window->edModCode->text(), "");
    Window->bApply->click();
    EXPECT_EQ(d.DECKind, 12);
    EXPECT_EQ(d.TPCH.Kind, 14);
    EXPECT_EQ(d.SSK.Vikol, 7);
    EXPECT_EQ(d.TPCH.TPCOptions.DopOs, 3);
    EXPECT_TRUE(Messages.messages().empty());
}

TEST_F(DecWindow, LongStoredHexTextsAreShownWholeAndKept) {
    TTPCOptions& o = Window->DEC.TPCH.TPCOptions;
    // Ten digits exceed the field's eight-character limit; the show widens the field for them and
    // Apply stores the text unchanged.
    o.UW64_95 = "ABCDEF0123"; // ten digits from a settings file
    o.AddSCRPol = 0x12345678;
    Show();
    EXPECT_EQ(Window->edUW3->text(), "ABCDEF0123");
    EXPECT_EQ(Window->edAddSCRPol->text(), "12345678");
    Window->bApply->click();
    EXPECT_EQ(o.UW64_95, "ABCDEF0123");
    EXPECT_EQ(o.AddSCRPol, 0x12345678u);
    // Typing is again limited to the field's length after a show of a short text.
    o.UW64_95 = "1";
    Show();
    EXPECT_EQ(Window->edUW3->maxLength(), 8);
}

// A stored number with more digits than its field admits is shown whole and refused on Apply,
// never cut to another value that would pass.
TEST_F(DecWindow, WideStoredNumbersAreShownWholeAndRefused) {
    TDEC& d = Window->DEC;
    d.TPCH.TPCOptions.DelLastBit = 65535; // four-digit field: "6553" would pass
    d.TPC.NumBlocks = 1000;               // three-digit field: "100" would pass
    d.LDPC.ColCount = 12;                 // one-digit field: "1" would pass
    Show();
    EXPECT_EQ(Window->edDelLastBit->text(), "65535");
    EXPECT_EQ(Window->edTPCNumBlocks->text(), "1000");
    EXPECT_EQ(Window->edLDPCColCount->text(), "12");
    // Apply reports the fields in its own order, TPC first, then TPCH, then LDPC, and resets each
    // refused record field: DelLastBit to 0, NumBlocks to 243, ColCount to 3.
    Window->bApply->click();
    EXPECT_EQ(Messages.texts(),
              (std::vector<std::string>{
                  "Диапазон вводимых значений в поле TPC кол-во блоков от 1 до 511!",
                  "Диапазон вводимых значений в поле TPCH удаление последних бит от 0 до 8192!",
                  "Диапазон вводимых значений в поле LDPC количество столбцов от 1 до 8!"}));
    EXPECT_EQ(d.TPCH.TPCOptions.DelLastBit, 0);
    EXPECT_EQ(d.TPC.NumBlocks, 243);
    EXPECT_EQ(d.LDPC.ColCount, 3);
    // After a show of ordinary values typing is limited to the field's length again.
    Show();
    EXPECT_EQ(Window->edDelLastBit->maxLength(), 4);
    EXPECT_EQ(Window->edTPCNumBlocks->maxLength(), 3);
}

// Kind list --------------------------------------------------------------------------------------

TEST_F(DecWindow, TickingAKindUnticksTheOtherAndTheLastTickStays) {
    Window->DEC.DECKind = 3;
    // The record starts on row 3, so the first toggle on row 6 moves the only tick from 3 to 6.
    Show();
    ToggleRow(6);
    EXPECT_EQ(TickedRows(), std::vector<int>{6});
    EXPECT_EQ(Window->OptNotebook->currentIndex(), 6);
    EXPECT_TRUE(Window->rgTPC->isEnabled());
    EXPECT_FALSE(Window->rgTrellis->isEnabled());
    // The second Space on the ticked row would leave no kind at all, so the tick stays.
    ToggleRow(6); // the only tick cannot be taken away
    EXPECT_EQ(TickedRows(), std::vector<int>{6});
    Window->bApply->click();
    EXPECT_EQ(Window->DEC.DECKind, 6);
}

TEST_F(DecWindow, GreyedKindsShowTheirPagesButCannotBeTicked) {
    Window->DEC.DECKind = 0;
    Show();
    // Rows 1, 2, 4 and 7 lack the checkable flag: the click still turns the notebook to their
    // page, but the Space leaves the tick on row 0.
    for (int row : {1, 2, 4, 7}) {
        SCOPED_TRACE(row);
        EXPECT_FALSE(Window->clbDEC->item(row)->flags() & Qt::ItemIsUserCheckable);
        ToggleRow(row);
        EXPECT_EQ(TickedRows(), std::vector<int>{0});
        EXPECT_EQ(Window->OptNotebook->currentIndex(), row);
    }
    // Their controls stay disabled because the tick never left row 0.
    EXPECT_FALSE(Window->rgSSK->isEnabled());
    EXPECT_FALSE(Window->cbVyk->isEnabled());
    EXPECT_FALSE(Window->rgDVB->isEnabled());
    EXPECT_FALSE(Window->rgRVK->isEnabled());
    EXPECT_FALSE(Window->sbxLDPC->isEnabled());
}

TEST_F(DecWindow, StoredGreyedKindEnablesItsControls) {
    // The greyed state only stops the operator ticking a row; a record that already names kind 1
    // still enables that kind's controls.
    Window->DEC.DECKind = 1;
    Show();
    EXPECT_TRUE(Window->rgSSK->isEnabled());
    EXPECT_TRUE(Window->cbVyk->isEnabled());
}

// Apply --------------------------------------------------------------------------------------------

TEST_F(DecWindow, ShowThenApplyKeepsTheRecords) {
    TDEC& d = Window->DEC;
    d.DECKind = 5;
    d.TPCH.Kind = 11;
    d.NSK.Kind = 1;
    d.TPCH.TPCOptions.AddSCRPol = 0xABCDEF;
    d.TPCH.TPCOptions.MODCode = 1;
    d.LDPC.AddSCRPol = 0x1234;
    d.LDPC.AddSCRSet = 0xBEEF;
    // The copy lets DECKind be compared after the window has filled its pages and read them back.
    const TDEC before = d;
    Show();
    Window->bApply->click();
    EXPECT_TRUE(Messages.messages().empty());
    // A successful Apply hides the window.
    EXPECT_FALSE(Window->Visible());
    EXPECT_EQ(d.DECKind, before.DECKind);
    EXPECT_EQ(d.NSK.Kind, 1);
    EXPECT_EQ(d.TPCH.TPCOptions.AddSCRPol, 0xABCDEFu);
    EXPECT_EQ(d.TPCH.TPCOptions.nX, 64);
    EXPECT_EQ(d.TPCH.TPCOptions.FindGain, 3);
    EXPECT_EQ(d.LDPC.AddSCRPol, 0x1234);
    EXPECT_EQ(d.LDPC.AddSCRSet, 0xBEEF);
    EXPECT_EQ(d.LDPC.RowCount, 5488u);
    EXPECT_EQ(d.TPC.NumBlocks, 243);
}

TEST_F(DecWindow, ApplyStoresEditsAndDefaultsOfRefusedFields) {
    Show();
    // Each field shows a different case: a value below its range, pasted letters, an accepted
    // zero, a value above its range, an empty text, a pasted non-hexadecimal digit, lower-case
    // hexadecimal, and a value at the top of its range.
    Window->edNX->setText("0");   // below the range
    Window->edKX->setText("12a"); // pasted non-digits
    Window->edNZ->setText("0");   // accepted
    Window->edNumBlocks->setText("512");
    Window->edUW2->setText("");     // empty
    Window->edUW3->setText("12G4"); // pasted non-hexadecimal
    Window->edAddSCRPol->setText("abc");
    Window->edDelLastBit->setText("8192");
    Window->edTPCNumBlocks->setText("");
    Window->edLDPCColCount->setText("9");
    Window->cbDopOs->setCurrentIndex(1);
    // The click selects NSK kind 2 on the page; it reaches the record only through the Apply
    // below.
    Window->rgNSK->Button(2)->click();
    Window->bApply->click();
    // An empty field raises an Error and a range or digit refusal an Information; the order
    // follows the window's reading order, not the order of the edits above.
    const std::vector<Msg> expected = {
        {MessageKind::Error, "В поле TPC кол-во блоков ничего не введено!"},
        {MessageKind::Information, "Диапазон вводимых значений в поле TPCH Nx от 1 до 128!"},
        {MessageKind::Information, "Диапазон вводимых значений в поле TPCH Kx от 1 до 128!"},
        {MessageKind::Information, "Диапазон вводимых значений в поле TPCH кол-во блоков от 1 до 511!"},
        {MessageKind::Error, "В поле TPCH уникальное слово 32-63 ничего не введено!"},
        {MessageKind::Information, "В данном поле должны вводится только шестнадцатиричные(HEX) значения!"},
        {MessageKind::Information, "Диапазон вводимых значений в поле LDPC количество столбцов от 1 до 8!"},
    };
    EXPECT_EQ(Messages.messages(), expected);
    const TTPCOptions& o = Window->DEC.TPCH.TPCOptions;
    // A refused field has both its text and its record value reset: "0" in Nx gives "64" and nX
    // 64.
    EXPECT_EQ(Window->edNX->text(), "64");
    EXPECT_EQ(o.nX, 64);
    EXPECT_EQ(Window->edKX->text(), "57");
    EXPECT_EQ(o.kX, 57);
    // Zero passes for nZ, so its range starts lower than Nx's 1.
    EXPECT_EQ(o.nZ, 0);
    // "512" is one over the limit of 511, so NumBlocks keeps its 1.
    EXPECT_EQ(o.NumBlocks, 1);
    EXPECT_EQ(Window->edUW2->text(), "00000000");
    EXPECT_EQ(o.UW32_63, "00000000");
    EXPECT_EQ(o.UW64_95, "00000000");
    // The lower-case text "abc" is read as hexadecimal 0xABC.
    EXPECT_EQ(o.AddSCRPol, 0xABCu);
    EXPECT_EQ(o.DelLastBit, 8192);
    EXPECT_EQ(o.DopOs, 1);
    // The empty TPC count and the LDPC column count of 9 leave those record values at 243 and 3.
    EXPECT_EQ(Window->DEC.TPC.NumBlocks, 243);
    EXPECT_EQ(Window->DEC.LDPC.ColCount, 3);
    EXPECT_EQ(Window->DEC.NSK.Kind, 2);
    // Refusals do not stop Apply; it reads every field and still closes the window.
    EXPECT_FALSE(Window->Visible()); // Apply went to its end
}

TEST_F(DecWindow, EnterChecksTheFieldWithoutStoring) {
    Window->DEC.DECKind = 5;
    Window->DEC.TPCH.Kind = 11;
    Show();
    Window->edNY->clear();
    // Enter on 200 raises the Ny range message and puts the field back to 46.
    TypeInto(Window->edNY, "200");
    QTest::keyClick(Window->edNY, Qt::Key_Return);
    EXPECT_EQ(Messages.texts(),
              std::vector<std::string>{"Диапазон вводимых значений в поле TPCH Ny от 1 до 128!"});
    EXPECT_EQ(Window->edNY->text(), "46");
    // A valid value on Enter raises nothing new, yet the record keeps 46 until Apply.
    Window->edNY->setText("100");
    QTest::keyClick(Window->edNY, Qt::Key_Return);
    EXPECT_EQ(Messages.count(), 1u);
    EXPECT_EQ(Window->DEC.TPCH.TPCOptions.nY, 46); // the records change only on Apply
    Window->edUW1->clear();
    // An empty unique-word field on Enter is reported and refilled with eight zeros.
    QTest::keyClick(Window->edUW1, Qt::Key_Return);
    EXPECT_EQ(Messages.texts().back(), "В поле TPCH уникальное слово 0-31 ничего не введено!");
    EXPECT_EQ(Window->edUW1->text(), "00000000");
}

TEST_F(DecWindow, KeyFiltersAdmitTheirDigits) {
    Window->DEC.DECKind = 5;
    Window->DEC.TPCH.Kind = 11;
    Show();
    Window->edNX->clear();
    // The minus and the letter are each refused with their own message, two messages for "1-2a",
    // leaving "12".
    TypeInto(Window->edNX, "1-2a");
    EXPECT_EQ(Window->edNX->text(), "12");
    EXPECT_EQ(Messages.texts(),
              std::vector<std::string>(2, "В данном поле должны вводится только числовые значения!"));
    Messages.clear();
    Window->edUW1->clear();
    // The g is refused with one message, and the accepted letters are raised to upper case.
    TypeInto(Window->edUW1, "a0g9f");
    EXPECT_EQ(Window->edUW1->text(), "A09F"); // typed letters in upper case
    EXPECT_EQ(Messages.texts(), std::vector<std::string>{
                                    "В данном поле должны вводится только шестнадцатиричные(HEX) значения!"});
    Window->edUW2->clear();
    // The second unique-word field keeps typed letters as typed, lower case included.
    TypeInto(Window->edUW2, "ab");
    EXPECT_EQ(Window->edUW2->text(), "ab");
    // At most the field's length.
    Window->edNZ->clear();
    // Nz takes at most two characters, so the third digit is dropped.
    TypeInto(Window->edNZ, "123");
    EXPECT_EQ(Window->edNZ->text(), "12");
}

TEST_F(DecWindow, DropDownListsTakeNoTypedKeys) {
    Window->DEC.DECKind = 5;
    Window->DEC.TPCH.Kind = 11;
    Show();
    // Each drop-down list is fixed and must ignore typed text, rather than jumping to an item
    // beginning with that letter.
    for (QComboBox* box :
         {Window->cbDopOs, Window->cbUWDel, Window->cbDPRMG, Window->cbAddSCRON, Window->cbSyncADDSCR,
          Window->edLDPCDPRMG, Window->edLDPCReadOrder, Window->cbVyk}) {
        SCOPED_TRACE(box->objectName().toStdString());
        EXPECT_FALSE(box->isEditable());
        const int index = box->currentIndex();
        // The event carries only text, key code 0, as a typed character with no named key.
        QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, "В");
        QApplication::sendEvent(box, &key);
        EXPECT_EQ(box->currentIndex(), index);
    }
}

// Modulation code menu -------------------------------------------------------------------------------

TEST_F(DecWindow, MenuChoosesTheTableAtOnce) {
    Window->DEC.DECKind = 5;
    Window->DEC.TPCH.Kind = 11;
    Show();
    // A menu choice writes MODCode into the record at once; closing without Apply keeps it.
    Window->ComtechAHA1->trigger();
    EXPECT_EQ(Window->DEC.TPCH.TPCOptions.MODCode, 2);
    EXPECT_EQ(Window->edModCode->text(), "Comtech AHA");
    Window->close(); // without Apply: the choice stays
    EXPECT_EQ(Window->DEC.TPCH.TPCOptions.MODCode, 2);
    // The menu is synced to the record when it is about to show, so the signal is emitted by hand
    // to set the checks.
    emit Window->pmModCode->aboutToShow();
    EXPECT_TRUE(Window->ComtechAHA1->isChecked());
    EXPECT_FALSE(Window->EN300744->isChecked());
    // The table items map to codes: EN300744 to 0, EN3004291 to 1 with text "EN300429",
    // ComtechAHA1 to 2, and FileN to 3.
    Window->EN3004291->trigger();
    EXPECT_EQ(Window->edModCode->text(), "EN300429");
    Window->EN300744->trigger();
    EXPECT_EQ(Window->DEC.TPCH.TPCOptions.MODCode, 0);
    EXPECT_EQ(Window->edModCode->text(), "EN300744");
}

TEST_F(DecWindow, FileChoiceAndCancel) {
    Window->DEC.TPCH.TPCOptions.MODCode = 1;
    Show();
    const std::string file = (Scratch.Path() / "table.iq").string();
    // The file is written so the queued answer names a real file.
    std::ofstream(file) << "1234";
    // The scripted dialog hands its queued answers to requests in order.
    Dialogs.queueAnswer(file);
    Window->FileN->trigger();
    ASSERT_EQ(Dialogs.requests().size(), 1u);
    EXPECT_EQ(Dialogs.requests()[0].kind, platform::ScriptedDialogService::Kind::OpenFile);
    EXPECT_EQ(Dialogs.requests()[0].options.startFolder, platform::ExePath() + "User");
    // An accepted file sets MODCode 3, keeps the path in ModeCodeFile and shows the path as the
    // code's name.
    EXPECT_EQ(Window->DEC.TPCH.TPCOptions.MODCode, 3);
    EXPECT_EQ(Window->DEC.TPCH.TPCOptions.ModeCodeFile, file);
    EXPECT_EQ(Window->edModCode->text().toStdString(), file);
    // A cancelled dialog keeps the previous choice, here the file; after a table, that table.
    Window->EN3004291->trigger();
    // An empty answer stands for a cancelled dialog.
    Dialogs.queueAnswer(std::nullopt);
    Window->FileN->trigger();
    ASSERT_EQ(Dialogs.requests().size(), 2u);
    // Every time the dialog starts in the program's User folder, not at the last file chosen.
    EXPECT_EQ(Dialogs.requests()[1].options.startFolder, platform::ExePath() + "User");
    EXPECT_EQ(Dialogs.requests()[1].options.fileName, "");
    // After the cancel MODCode returns to 1, the table chosen just before, while ModeCodeFile
    // still holds the earlier file.
    EXPECT_EQ(Window->DEC.TPCH.TPCOptions.MODCode, 1);
    EXPECT_EQ(Window->edModCode->text(), "EN300429");
    EXPECT_EQ(Window->DEC.TPCH.TPCOptions.ModeCodeFile, file);
    emit Window->pmModCode->aboutToShow();
    EXPECT_TRUE(Window->EN3004291->isChecked());
    EXPECT_FALSE(Window->FileN->isChecked());
}

// Names and looks ------------------------------------------------------------------------------------

TEST_F(DecWindow, EveryControlHasAName) {
    Show();
    // Only operator controls are checked: line edits, drop-down lists, buttons and lists.
    for (QWidget* w : Window->findChildren<QWidget*>()) {
        if (!qobject_cast<QLineEdit*>(w) && !qobject_cast<QComboBox*>(w) &&
            !qobject_cast<QAbstractButton*>(w) && !qobject_cast<QListWidget*>(w))
            continue;
        // Qt's own children, named with "qt_", and widgets inside a line edit or drop-down list,
        // such as a list's own edit field, are skipped.
        if (w->objectName().startsWith("qt_") || qobject_cast<QLineEdit*>(w->parentWidget()) ||
            qobject_cast<QComboBox*>(w->parentWidget()))
            continue;
        const auto* button = qobject_cast<QAbstractButton*>(w);
        // A button without an accessible name may use its visible text; any other control needs an
        // accessible name.
        const QString name = button && w->accessibleName().isEmpty() ? button->text() : w->accessibleName();
        EXPECT_FALSE(name.isEmpty()) << w->objectName().toStdString();
    }
    EXPECT_EQ(Window->edNX->accessibleName(), "ПУ код Х (nX , kX)");
    EXPECT_EQ(Window->edModCode->accessibleName(), "Модуляционный код");
}

// Every label and field of the pages keeps its minimum size and stays inside the window. With
// VIRELM_SHOT_DIR set, each page is written there as a PNG for a look.
TEST_F(DecWindow, PagesLayOutWithoutClipping) {
    Window->DEC.DECKind = 5;
    Window->DEC.TPCH.Kind = 11;
    Show();
    const char* dir = std::getenv("VIRELM_SHOT_DIR");
    // The scale factor goes into the shot's file name, so shots at different scalings do not
    // overwrite each other.
    const QString scale =
        qEnvironmentVariableIsSet("QT_SCALE_FACTOR") ? qEnvironmentVariable("QT_SCALE_FACTOR") : "1";
    for (int page = 0; page < Window->OptNotebook->count(); ++page) {
        SCOPED_TRACE(page);
        // Making the row current turns the notebook page; processing events lets the layout settle
        // before sizes are read.
        Window->clbDEC->setCurrentRow(page);
        QApplication::processEvents();
        for (QWidget* w : Window->OptNotebook->currentWidget()->findChildren<QWidget*>()) {
            // Hidden widgets have no meaningful size and are skipped.
            if (!w->isVisible() || w->objectName().startsWith("qt_"))
                continue;
            if (qobject_cast<QLabel*>(w) || qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) ||
                qobject_cast<QRadioButton*>(w)) {
                SCOPED_TRACE(w->objectName().toStdString() + " " + w->accessibleName().toStdString());
                // A width or height below the minimum size hint would mean the control is squeezed
                // and its text clipped.
                EXPECT_GE(w->width(), w->minimumSizeHint().width());
                EXPECT_GE(w->height(), w->minimumSizeHint().height());
            }
        }
        if (dir) {
            EXPECT_TRUE(Window->grab().save(QString("%1/fmDEC-%2-%3.png").arg(dir).arg(page).arg(scale)));
        }
    }
    // The non-standard page scrolls inside its box: the last field is reachable.
    Window->clbDEC->setCurrentRow(5);
    // Scrolling the box to its last list and finding a visible region shows the page's end can be
    // reached inside the window.
    Window->sbxTPCH->ensureWidgetVisible(Window->cbSyncADDSCR);
    QApplication::processEvents();
    EXPECT_TRUE(Window->cbSyncADDSCR->visibleRegion().boundingRect().height() > 0);
    if (dir) {
        EXPECT_TRUE(Window->grab().save(QString("%1/fmDEC-5-end-%2.png").arg(dir).arg(scale)));
    }
}

// On the simulated board, through the program's windows -----------------------------------------------

class DecWindowBoard : public TStartup {};

TEST_F(DecWindowBoard, LoadAndErrorsGoThroughTheBoardObject) {
    Start(0);
    StopPolling();
    fmDEC->DEC.DECKind = 0;
    fmDEC->DEC.NSK.Kind = 1;
    fmDEC->DECChOrder = 1;
    // The logs are cleared so the written register reflects only the load below.
    virelm::sim::SimBoardControl::ClearLogs();
    // With DECKind 0, NSK.Kind 1 and DECChOrder 1, the load goes through the board object, marks
    // it loaded and sets Cod1.
    EXPECT_TRUE(fmDEC->LoadDEC(1, 1000));
    EXPECT_TRUE(BoardObj->DECLoaded);
    EXPECT_FLOAT_EQ(BoardObj->Cod1, 0.75f);
    EXPECT_EQ(virelm::sim::SimBoardControl::WrittenRegister(0, 512), 5u);
    EXPECT_TRUE(virelm::sim::SimBoardControl::Firmware(0).decWorking);
    // Each queued value answers the next read of that register; the three together give 0x8000
    // against 65536, exactly 0.5, so an exact comparison holds.
    virelm::sim::SimBoardControl::QueueReadValues(514, {0});
    virelm::sim::SimBoardControl::QueueReadValues(515, {0x80});
    virelm::sim::SimBoardControl::QueueReadValues(516, {0});
    EXPECT_EQ(fmDEC->ReadDECErrors(), 0x8000 / 65536.0);
    // This Messages belongs to the startup fixture, not to the DecWindow fixture above.
    EXPECT_TRUE(Messages.Texts.empty());
    Close();
}

// Shown from the main window it stands centred on it; closing it, with or without "Применить",
// refreshes the main window's chain summary.
TEST_F(DecWindowBoard, CentredAndCloseRefreshesTheChainSummary) {
    Start(0);
    StopPolling();
    fmDEC->DEC.DECKind = 0;
    fmDEC->DEC.NSK.Kind = 0;
    fmDEC->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(fmDEC));
    // The two pixels of slack allow for rounding when the frames are centred.
    EXPECT_LE((fmDEC->frameGeometry().center() - fmMain->frameGeometry().center()).manhattanLength(), 2);
    fmDEC->clbDEC->setCurrentRow(3);
    // Making row 3 current first ensures the click lands on a visible row; the tick then moves
    // from kind 0 to kind 3.
    ClickCheck(fmDEC->clbDEC, 3);
    ASSERT_EQ(Ticked(fmDEC->clbDEC), std::vector<int>{3});
    QTest::mouseClick(fmDEC->bApply, Qt::LeftButton);
    EXPECT_FALSE(fmDEC->isVisible());
    // Apply closes the window, and the main window's summary shows the ticked Trellis kind.
    EXPECT_EQ(fmMain->sgMDecInfo->item(0, 0)->text(), "  Trellis 2/3");
    // The record is changed directly and the window closed without Apply; the summary still
    // follows the record, now kind 8.
    fmDEC->DEC.DECKind = 8; // closed without "Применить": the summary still follows the record
    fmDEC->show();
    fmDEC->close();
    EXPECT_EQ(fmMain->sgMDecInfo->item(0, 0)->text(), "  НСК 1/2 К8");
    EXPECT_TRUE(Messages.Texts.empty());
    Close();
}

} // namespace
