// The Reed-Solomon window on the simulated board: its kinds and pages, the check list that keeps
// exactly one tick, the fields' keys, readers and messages, "Применить" and the stage's load.
#include "CheckListClick.h"
#include "MainGlobals.h"
#include "StartupFixture.h"
#include "board/VirelHWClass.h"
#include "fmDEC.h"
#include "fmDECMDescrmbl.h"
#include "fmMRSDescrmbl.h"
#include "fmMain.h"
#include "fmRS.h"
#include "platform/virelm/TransmitChain.h"
#include "widgets/Timer.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTest>

#include <cstdlib>

using virelm::sim::SimBoardControl;
using virelm::sim::SimConfig;

namespace {

const std::string NumericOnly = "В данном поле должны вводится только числовые значения!";
const std::string HexOnly = "В данном поле должны вводится только шестнадцатеричные (HEX) значения!";

// A typed character as the keyboard delivers it (any alphabet).
void TypeChar(QWidget* target, const QString& character) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, character);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, character);
    QApplication::sendEvent(target, &release);
}

class RSWindow : public TStartup {
  protected:
    void Open() {
        Start(0);
        ASSERT_NE(BoardObj, nullptr);
        StopPolling();
        fmRS->RS.Kind = 0;
        fmRS->RS.RSON = true;
        fmRS->RS.RS_IESS = {204, 188, 12, 8, 1};
        fmRS->RS.RS_C = {126, 4, 50};
        fmRS->RS.RS_DVB.Kind = 1;
        fmRS->show();
        QApplication::processEvents();
        Messages.Texts.clear();
        SimBoardControl::ClearLogs();
    }
    void TearDown() override {
        if (fmRS != nullptr)
            fmRS->hide();
        TStartup::TearDown();
    }
};

TEST_F(RSWindow, ShowsTheRecord) {
    Open();
    TfmRS& w = *fmRS;
    EXPECT_EQ(w.windowTitle(), "Декодер Рида-Соломона");
    EXPECT_TRUE(w.windowFlags().testFlag(Qt::Tool));
    ASSERT_EQ(w.clbRS->count(), 3);
    EXPECT_EQ(w.clbRS->item(0)->text(), "RS-IESS");
    EXPECT_EQ(w.clbRS->item(1)->text(), "RS-C");
    EXPECT_EQ(w.clbRS->item(2)->text(), "RS-DVB");
    EXPECT_EQ(Ticked(w.clbRS), std::vector<int>{0});
    EXPECT_EQ(w.RSNotebook->currentWidget()->objectName(), "RS_IESS");
    EXPECT_EQ(w.gbRS->title(), "Настройки");
    EXPECT_EQ(w.edBlockLenIESS->text(), "204");
    EXPECT_EQ(w.edInfSymbCount->text(), "188");
    EXPECT_EQ(w.edStrShiftIESS->text(), "12");
    EXPECT_EQ(w.edStrCountIESS->text(), "8");
    EXPECT_EQ(w.cbAddSCRIESS->currentText(), "Вкл.");
    EXPECT_EQ(w.edBlockLenRSC->text(), "126");
    EXPECT_EQ(w.edStrCountRSC->text(), "4");
    EXPECT_EQ(w.edSyncRSC->text(), "32"); // 50 in hexadecimal
    EXPECT_EQ(w.rgRSDVBButtons->checkedButton()->text(), "160.146");
    // The ticked kind's controls are on, the others off.
    EXPECT_TRUE(w.edBlockLenIESS->isEnabled());
    EXPECT_TRUE(w.cbAddSCRIESS->isEnabled());
    EXPECT_FALSE(w.edBlockLenRSC->isEnabled());
    EXPECT_FALSE(w.edSyncRSC->isEnabled());
    EXPECT_FALSE(w.rgRSDVB->isEnabled());
    // Field lengths: three digits, the information count unlimited.
    EXPECT_EQ(w.edBlockLenIESS->maxLength(), 3);
    EXPECT_EQ(w.edSyncRSC->maxLength(), 3);
    EXPECT_GT(w.edInfSymbCount->maxLength(), 5);
    // Every input carries its caption.
    const std::pair<QWidget*, const char*> named[] = {
        {w.edBlockLenIESS, "Размер блока"},   {w.edInfSymbCount, "Кол-во инф. символов"},
        {w.edStrShiftIESS, "Сдвиг строк"},    {w.edStrCountIESS, "Кол-во строк"},
        {w.cbAddSCRIESS, "Адд. дескремблер"}, {w.edBlockLenRSC, "Размер блока"},
        {w.edStrCountRSC, "Кол-во строк"},    {w.edSyncRSC, "Синхропризнак(HEX)"}};
    for (const auto& [control, text] : named) {
        SCOPED_TRACE(control->objectName().toStdString());
        EXPECT_EQ(control->accessibleName(), QString::fromUtf8(text));
    }
    EXPECT_FALSE(w.clbRS->accessibleName().isEmpty());
    EXPECT_EQ(w.bApply->text(), "Применить");
    // A stored sync byte below 16 shows two digits.
    w.hide();
    w.RS.RS_C.SyncRS = 0x0A;
    w.show();
    EXPECT_EQ(w.edSyncRSC->text(), "0A");
}

// Ticks behave like radio buttons; the greyed "RS-DVB" is never ticked by the operator.
TEST_F(RSWindow, CheckListKeepsExactlyOneTick) {
    Open();
    TfmRS& w = *fmRS;
    ClickCheck(w.clbRS, 0); // untick the ticked kind: it stays ticked
    EXPECT_EQ(Ticked(w.clbRS), std::vector<int>{0});
    EXPECT_EQ(w.RS.Kind, 0);
    ClickCheck(w.clbRS, 1); // another kind: the first is unticked, Kind changes at once
    EXPECT_EQ(Ticked(w.clbRS), std::vector<int>{1});
    EXPECT_EQ(w.RS.Kind, 1);
    EXPECT_EQ(w.RSNotebook->currentWidget()->objectName(), "RS_C");
    EXPECT_TRUE(w.edBlockLenRSC->isEnabled());
    EXPECT_FALSE(w.edBlockLenIESS->isEnabled());
    ClickCheck(w.clbRS, 2); // greyed
    EXPECT_EQ(Ticked(w.clbRS), std::vector<int>{1});
    EXPECT_EQ(w.RS.Kind, 1);
    EXPECT_FALSE(w.clbRS->item(2)->flags().testFlag(Qt::ItemIsUserCheckable));
    // Selecting the greyed item shows its page with its controls off.
    EXPECT_EQ(w.RSNotebook->currentWidget()->objectName(), "RS_DVB");
    EXPECT_FALSE(w.rgRSDVB->isEnabled());
    // A stored kind 2 is shown ticked; a kind outside the list ticks nothing.
    w.hide();
    w.RS.Kind = 2;
    w.show();
    EXPECT_EQ(Ticked(w.clbRS), std::vector<int>{2});
    EXPECT_TRUE(w.rgRSDVB->isEnabled());
    w.hide();
    w.RS.Kind = 9;
    w.show();
    EXPECT_TRUE(Ticked(w.clbRS).empty());
    EXPECT_EQ(w.RSNotebook->currentWidget()->objectName(), "RS_IESS");
    EXPECT_FALSE(w.edBlockLenIESS->isEnabled());
    EXPECT_TRUE(Messages.Texts.empty());
}

TEST_F(RSWindow, KeysOfTheFields) {
    Open();
    TfmRS& w = *fmRS;
    w.edBlockLenIESS->clear();
    QTest::keyClicks(w.edBlockLenIESS, "2x0.4");
    EXPECT_EQ(w.edBlockLenIESS->text(), "204");
    EXPECT_EQ(Messages.Texts, (std::vector<std::string>{NumericOnly, NumericOnly}));
    Messages.Texts.clear();
    w.edSyncRSC->setEnabled(true);
    w.edSyncRSC->clear();
    QTest::keyClicks(w.edSyncRSC, "agF");
    EXPECT_EQ(w.edSyncRSC->text(), "AF"); // upper case
    EXPECT_EQ(Messages.Texts, std::vector<std::string>{HexOnly});
    Messages.Texts.clear();
    // Enter checks the field without taking its value.
    w.edStrShiftIESS->setText("129");
    QTest::keyClick(w.edStrShiftIESS, Qt::Key_Return);
    EXPECT_EQ(w.edStrShiftIESS->text(), "16");
    EXPECT_EQ(Messages.Texts,
              std::vector<std::string>{"Диапазон вводимых значений в поле RS-IESS сдвиг строк от 1 до 128!"});
    EXPECT_EQ(w.RS.RS_IESS.StrShift, 12);
    // The additive descrambler's list ignores typed keys.
    const int before = w.cbAddSCRIESS->currentIndex();
    for (const QString& key : {QString("В"), QString("в"), QString("V")})
        TypeChar(w.cbAddSCRIESS, key);
    EXPECT_EQ(w.cbAddSCRIESS->currentIndex(), before);
}

// "Применить" reads every field in its order; a bad one gives its message and default; pasted
// text that is no number is out of range like any other; the record takes all and the window
// closes. Nothing reaches the board.
TEST_F(RSWindow, ApplyReadsEveryField) {
    Open();
    TfmRS& w = *fmRS;
    w.edSyncRSC->setText("100");      // above FF
    w.edStrShiftIESS->setText("");    // empty
    w.edStrCountRSC->setText("1");    // below 2
    w.edBlockLenRSC->setText("12ab"); // pasted
    w.edBlockLenIESS->setText("225");
    w.edInfSymbCount->setText("65537"); // the whole value is compared
    w.edStrCountIESS->setText("\u0434\u0432\u0430");
    w.cbAddSCRIESS->setCurrentIndex(0);
    w.rgRSDVBButtons->button(0)->setChecked(true);
    QTest::mouseClick(w.bApply, Qt::LeftButton);
    EXPECT_EQ(Messages.Texts,
              (std::vector<std::string>{
                  "Диапазон вводимых значений в поле RS-C синхропризнак от 0 до FF!",
                  "В поле RS-IESS сдвиг строк ничего не введено!",
                  "Диапазон вводимых значений в поле RS-\u0421 колличество строк от 2 до 16!",
                  "Диапазон вводимых значений в поле RS-C размер блока от 1 до 255!",
                  "Диапазон вводимых значений в поле RS-IESS кол-во информационных символов от 1 до 255!",
                  "Диапазон вводимых значений в поле RS-IESS колличество строк от 2 до 16!"}));
    EXPECT_EQ(w.edSyncRSC->text(), "FF");
    EXPECT_EQ(w.edStrShiftIESS->text(), "16");
    EXPECT_EQ(w.edBlockLenRSC->text(), "255");
    const TRS& rs = w.RS;
    EXPECT_EQ(rs.RS_C.SyncRS, 255);
    EXPECT_EQ(rs.RS_IESS.StrShift, 16);
    EXPECT_EQ(rs.RS_C.StrCount, 16);
    EXPECT_EQ(rs.RS_C.BlockLen, 255);
    EXPECT_EQ(rs.RS_IESS.BlockLen, 225);
    EXPECT_EQ(rs.RS_IESS.InfSymb, 255);
    EXPECT_EQ(rs.RS_IESS.StrCount, 16);
    EXPECT_EQ(rs.RS_IESS.AddScrOn, 0);
    EXPECT_EQ(rs.RS_DVB.Kind, 0);
    EXPECT_EQ(rs.Kind, 0);
    EXPECT_TRUE(rs.RSON);
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(SimBoardControl::Writes().empty());
}

// Closing the window (also by "Применить") refreshes the main window's chain summary.
TEST_F(RSWindow, CloseRefreshesTheChainSummary) {
    Open();
    TfmRS& w = *fmRS;
    w.edBlockLenIESS->setText("225");
    w.edInfSymbCount->setText("205");
    QTest::mouseClick(w.bApply, Qt::LeftButton);
    EXPECT_EQ(fmMain->sgMDecInfo->item(4, 0)->text(), "  RS-IESS  (225,205)");
    w.show();
    ClickCheck(w.clbRS, 1);
    w.close();
    EXPECT_EQ(fmMain->sgMDecInfo->item(4, 0)->text(), "  RS-C 126");
    EXPECT_TRUE(Messages.Texts.empty());
}

// The window's loader programs the stage of its record; a code without an image is refused.
TEST_F(RSWindow, LoadRSProgramsTheStage) {
    Open();
    fmRS->hide();
    fmRS->LoadRS();
    std::vector<std::pair<std::uint32_t, std::uint32_t>> writes;
    for (const auto& w : SimBoardControl::Writes())
        writes.emplace_back(w.index, w.value);
    const std::vector<std::pair<std::uint32_t, std::uint32_t>> expected = {
        {642, 0}, {643, 204}, {642, 1}, {643, 12}, {642, 2}, {643, 8}, {642, 3}, {640, 128}};
    EXPECT_EQ(writes, expected);
    EXPECT_FLOAT_EQ(BoardObj->Cod2, 188.0f / 204.0f);
    EXPECT_TRUE(Messages.Texts.empty());

    SimBoardControl::ClearLogs();
    fmRS->RS.RS_IESS.InfSymb = 189; // 2t = 15
    fmRS->LoadRS();
    EXPECT_TRUE(SimBoardControl::Writes().empty());
    EXPECT_EQ(SimBoardControl::CallCount("FPGALoad"), 0u);
    ASSERT_EQ(Messages.Texts.size(), 1u);
    EXPECT_FLOAT_EQ(BoardObj->Cod2, 188.0f / 204.0f);
    EXPECT_TRUE(Exits.exitCode() == std::nullopt);
}

// A channel sending the product code with the Reed-Solomon outer code and the scrambler
// ("1:tpc+rs+scr"), and the chain the operator enters for it in the windows: TPC-Hamming
// (64,57)x(46,39), RS-IESS 204/188 with row shift 17 and 12 rows, and the descrambler after the
// Reed-Solomon decoder. The non-standard polynomial x^20 + x^3 + 1 is entered with ones in
// columns 17, 20 and 21 (the last one the leading term, the cells before it from bit 19 down);
// the same ones read as coefficients of rising powers (columns 1, 4, 21) are another polynomial.
struct ChainCase {
    const char* name;
    int kind;            // descrambler after RS: 0 V.35, 2 non-standard
    const char* polynom; // digit row typed into the grid (kind 2)
    bool undone;         // the decoder output is the source data
};

void PrintTo(const ChainCase& c, std::ostream* os) {
    *os << c.name;
}

class OperatorsChain : public RSWindow, public ::testing::WithParamInterface<ChainCase> {};

TEST_P(OperatorsChain, UndoesTheTransmitChain) {
    const ChainCase& c = GetParam();
    SimConfig config = SimConfig::Defaults();
    ASSERT_TRUE(virelm::sim::ParseTxChains("1:tpc+rs+scr", config.tx));
    Start(0, config);
    ASSERT_NE(BoardObj, nullptr);
    StopPolling();
    fmMain->SyncTimer3->SetEnabled(false);
    fmMain->SyncTimer4->SetEnabled(false);
    SimBoardControl::SetManualStepping(true);
    for (std::uint8_t ch = 0; ch < 8; ++ch) {
        BoardObj->MCModKind[ch] = 1; // QPSK
        BoardObj->SetKindOFModulation_M(ch);
    }
    BoardObj->CurrentChannel = 0;
    fmDEC->DEC = TDEC{};
    fmDEC->DEC.DECON_OFF = true;
    fmDEC->DEC.DECKind = 5;   // TPC-Hamming
    fmDEC->DEC.TPCH.Kind = 1; // (64,57)x(46,39)
    fmDECMDescrmbl->MDECDscrmbl.MDECDscrmblON = false;
    fmDECMDescrmbl->DECDiff = fmDECMDescrmbl->DECInvertor = 0;

    TfmRS& rs = *fmRS;
    rs.RS = TRS{};
    rs.RS.RSON = true;
    rs.RS.RS_C = {255, 16, 0xFF};
    rs.show();
    ClickCheck(rs.clbRS, 0);
    rs.edBlockLenIESS->setText("204");
    rs.edInfSymbCount->setText("188");
    rs.edStrShiftIESS->setText("17");
    rs.edStrCountIESS->setText("12");
    rs.cbAddSCRIESS->setCurrentIndex(0);
    QTest::mouseClick(rs.bApply, Qt::LeftButton);

    TfmMRSDescrmbl& d = *fmMRSDescrmbl;
    d.MRSDscrmbl.MRSDscrmblON = true;
    d.RSDiff = d.RSInvertor = 0;
    d.show();
    ClickCheck(d.clbMScrmbl, c.kind);
    if (c.kind == 2) {
        d.sgPolynom->setFocus();
        d.sgPolynom->setCurrentCell(1, 0);
        QTest::keyClicks(d.sgPolynom, c.polynom);
    }
    QTest::mouseClick(d.bApply, Qt::LeftButton);

    fmMain->UpdateDecoder();
    fmMain->bMLoadDec->click();
    fmMain->SyncTimer3->SetEnabled(false);
    fmMain->SyncTimer4->SetEnabled(false);
    ASSERT_TRUE(Messages.Texts.empty()) << testing::PrintToString(Messages.Texts);

    // The Reed-Solomon decoder finds its blocks and corrects them whatever the descrambler does.
    BoardObj->WritePort(655, 0);
    EXPECT_EQ(BoardObj->ReadPort(641) & 3, 3u);
    EXPECT_FLOAT_EQ(BoardObj->Cod2, 188.0f / 204.0f);
    // The decoder output (type 8) of channel 1.
    BoardObj->WritePort(0x170, 8u | 1u << 4 | 31u << 16);
    const auto s = SimBoardControl::Settings(0, 0);
    ASSERT_TRUE(s.decoderRunning);
    EXPECT_EQ(SimBoardControl::ExpectedBlock(s, 3, 4096) == SimBoardControl::SourceData(s, 3 * 4096, 4096),
              c.undone);
}

INSTANTIATE_TEST_SUITE_P(
    Descramblers, OperatorsChain,
    ::testing::Values(ChainCase{"V35", 0, "", true},
                      ChainCase{"NonStandardColumns17_20_21", 2, "00000000000000001001100000000000", true},
                      ChainCase{"NonStandardRisingPowers", 2, "10010000000000000000100000000000", false}),
    [](const auto& info) { return std::string(info.param.name); });

// Renders every page for a look (VIRELM_RENDER_DIR names the folder; skipped without it).
TEST_F(RSWindow, RenderPages) {
    const char* dir = std::getenv("VIRELM_RENDER_DIR");
    if (dir == nullptr)
        GTEST_SKIP() << "VIRELM_RENDER_DIR not set";
    Open();
    const std::string scale = std::getenv("QT_SCALE_FACTOR") ? std::getenv("QT_SCALE_FACTOR") : "1";
    for (int page = 0; page < 3; ++page) {
        fmRS->clbRS->setCurrentRow(page);
        QTest::qWait(20);
        const std::string file = std::string(dir) + "/rs-" + std::to_string(page) + "-" + scale + ".png";
        EXPECT_TRUE(fmRS->grab().save(QString::fromStdString(file)));
    }
}

} // namespace
