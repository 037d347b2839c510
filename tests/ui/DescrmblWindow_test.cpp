// The two multiplicative descrambler windows on the simulated board: the kind list that keeps
// exactly one tick, the pages, the polynomial grid that moves to the next cell and wraps,
// "Применить" and the stage's load on each instance's registers.
#include "CheckListClick.h"
#include "MainGlobals.h"
#include "StartupFixture.h"
#include "board/VirelHWClass.h"
#include "fmDECMDescrmbl.h"
#include "fmMRSDescrmbl.h"
#include "fmMain.h"

#include <QApplication>
#include <QButtonGroup>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTest>

#include <cstdlib>

using virelm::sim::SimBoardControl;

namespace {

// The digit row of the grid as one text, an empty cell as '_'.
std::string DigitRow(QTableWidget* grid) {
    std::string row;
    for (int c = 0; c < grid->columnCount(); ++c) {
        const QString text = grid->item(1, c)->text();
        row += text.isEmpty() ? std::string("_") : text.toStdString();
    }
    return row;
}

std::string Zeros(std::size_t n) {
    return std::string(n, '0');
}

// prefix followed by n "0" characters.
std::string Digits(const char* prefix, std::size_t n) {
    return std::string(prefix).append(n, '0');
}

// One instance: its window, record fields and registers.
struct Instance {
    const char* name;
    TDescrmblWindow* (*window)();
    bool& (*on)();
    std::uint8_t& (*kind)();
    TV35& (*v35)();
    TNonStandart& (*polynom)();
    std::uint8_t& (*diff)();
    std::uint8_t& (*invertor)();
    std::uint32_t control, index, data;
};

const Instance AfterDecoder{"after_decoder",
                            [] { return static_cast<TDescrmblWindow*>(fmDECMDescrmbl); },
                            []() -> bool& { return fmDECMDescrmbl->MDECDscrmbl.MDECDscrmblON; },
                            []() -> std::uint8_t& { return fmDECMDescrmbl->MDECDscrmbl.Kind; },
                            []() -> TV35& { return fmDECMDescrmbl->MDECDscrmbl.V35; },
                            []() -> TNonStandart& { return fmDECMDescrmbl->MDECDscrmbl.NonStandart; },
                            []() -> std::uint8_t& { return fmDECMDescrmbl->DECDiff; },
                            []() -> std::uint8_t& { return fmDECMDescrmbl->DECInvertor; },
                            520,
                            522,
                            523};
const Instance AfterRS{"after_RS",
                       [] { return static_cast<TDescrmblWindow*>(fmMRSDescrmbl); },
                       []() -> bool& { return fmMRSDescrmbl->MRSDscrmbl.MRSDscrmblON; },
                       []() -> std::uint8_t& { return fmMRSDescrmbl->MRSDscrmbl.Kind; },
                       []() -> TV35& { return fmMRSDescrmbl->MRSDscrmbl.V35; },
                       []() -> TNonStandart& { return fmMRSDescrmbl->MRSDscrmbl.NonStandart; },
                       []() -> std::uint8_t& { return fmMRSDescrmbl->RSDiff; },
                       []() -> std::uint8_t& { return fmMRSDescrmbl->RSInvertor; },
                       648,
                       650,
                       651};

class DescrmblWindow : public TStartup, public ::testing::WithParamInterface<Instance> {
  protected:
    // Starts the program, gives the record the kind and polynomial, shows the window.
    TDescrmblWindow& Open(std::uint8_t kind, const std::string& polynomC) {
        Start(0);
        EXPECT_NE(BoardObj, nullptr);
        StopPolling();
        const Instance& in = GetParam();
        in.kind() = kind;
        in.v35().Kind = 1;
        in.polynom().PolynomC = polynomC;
        TDescrmblWindow& w = *in.window();
        w.show();
        QApplication::processEvents();
        Messages.Texts.clear();
        SimBoardControl::ClearLogs();
        return w;
    }
    void TearDown() override {
        if (fmDECMDescrmbl != nullptr)
            fmDECMDescrmbl->hide();
        if (fmMRSDescrmbl != nullptr)
            fmMRSDescrmbl->hide();
        TStartup::TearDown();
    }
};

TEST_P(DescrmblWindow, ShowsTheRecord) {
    TDescrmblWindow& w = Open(2, "1011");
    EXPECT_EQ(w.windowTitle(), "Мультипликативный дескремблер");
    EXPECT_TRUE(w.windowFlags().testFlag(Qt::Tool));
    ASSERT_EQ(w.clbMScrmbl->count(), 3);
    EXPECT_EQ(w.clbMScrmbl->item(0)->text(), "V.35");
    EXPECT_EQ(w.clbMScrmbl->item(1)->text(), "3.20C");
    EXPECT_EQ(w.clbMScrmbl->item(2)->text(), "Нестандартный");
    EXPECT_TRUE(w.clbMScrmbl->item(0)->font().bold());
    EXPECT_EQ(Ticked(w.clbMScrmbl), std::vector<int>{2});
    EXPECT_EQ(w.Notebook->currentWidget()->objectName(), "NonStandart");
    EXPECT_EQ(w.gbMScrmbl->title(), "Настройки");
    EXPECT_EQ(w.rgV35Buttons->checkedButton()->text(), "V.35");
    EXPECT_TRUE(w.sgPolynom->isEnabled());
    EXPECT_FALSE(w.rgV35->isEnabled());
    // Row 0: the column numbers; row 1: the stored text over as many cells as it has.
    ASSERT_EQ(w.sgPolynom->columnCount(), 32);
    ASSERT_EQ(w.sgPolynom->rowCount(), 2);
    for (int c = 0; c < 32; ++c)
        EXPECT_EQ(w.sgPolynom->item(0, c)->text(), QString::number(c + 1));
    EXPECT_EQ(DigitRow(w.sgPolynom).substr(0, 4), "1011");
    EXPECT_EQ(w.sgPolynom->columnWidth(0), 15);
    EXPECT_EQ(w.sgPolynom->rowHeight(1), 15);
    EXPECT_EQ(w.sgPolynom->accessibleName(), "Полином:");
    EXPECT_FALSE(w.clbMScrmbl->accessibleName().isEmpty());
    EXPECT_EQ(w.bApply->text(), "Применить");
    // "3.20C" shows the empty page; "V.35" its variants.
    w.hide();
    GetParam().kind() = 1;
    w.show();
    EXPECT_EQ(Ticked(w.clbMScrmbl), std::vector<int>{1});
    EXPECT_EQ(w.Notebook->currentWidget()->objectName(), "ww");
    EXPECT_FALSE(w.sgPolynom->isEnabled());
    w.hide();
    GetParam().kind() = 0;
    w.show();
    EXPECT_EQ(w.Notebook->currentWidget()->objectName(), "V35");
    EXPECT_TRUE(w.rgV35->isEnabled());
}

// Indices from an edited settings file that lie outside the lists: nothing past a list is used.
TEST_P(DescrmblWindow, StoredValuesOutsideTheLists) {
    TDescrmblWindow& w = Open(7, Digits("1", 39));
    w.hide();
    GetParam().v35().Kind = 9;
    w.show();
    EXPECT_TRUE(Ticked(w.clbMScrmbl).empty());
    EXPECT_EQ(w.Notebook->currentWidget()->objectName(), "V35");
    EXPECT_EQ(w.rgV35Buttons->checkedId(), 0);
    EXPECT_EQ(DigitRow(w.sgPolynom), Digits("1", 31));
    QTest::mouseClick(w.bApply, Qt::LeftButton);
    EXPECT_EQ(GetParam().kind(), 7); // nothing ticked: the kind stays, and loads as "off"
    EXPECT_EQ(GetParam().v35().Kind, 0);
    EXPECT_EQ(GetParam().polynom().PolynomC, Digits("1", 31));
    EXPECT_TRUE(Messages.Texts.empty());
}

TEST_P(DescrmblWindow, KindListKeepsExactlyOneTick) {
    TDescrmblWindow& w = Open(0, Zeros(32));
    ClickCheck(w.clbMScrmbl, 0);
    EXPECT_EQ(Ticked(w.clbMScrmbl), std::vector<int>{0});
    EXPECT_EQ(GetParam().kind(), 0);
    ClickCheck(w.clbMScrmbl, 2);
    EXPECT_EQ(Ticked(w.clbMScrmbl), std::vector<int>{2});
    EXPECT_EQ(GetParam().kind(), 2); // at once, before "Применить"
    EXPECT_EQ(w.Notebook->currentWidget()->objectName(), "NonStandart");
    EXPECT_TRUE(w.sgPolynom->isEnabled());
    EXPECT_FALSE(w.rgV35->isEnabled());
    ClickCheck(w.clbMScrmbl, 1);
    EXPECT_EQ(Ticked(w.clbMScrmbl), std::vector<int>{1});
    EXPECT_EQ(GetParam().kind(), 1);
    EXPECT_TRUE(Messages.Texts.empty());
}

// Typed digits fill a cell and move on, wrapping after column 32; other keys are dropped.
TEST_P(DescrmblWindow, GridMovesToTheNextCellAndWraps) {
    TDescrmblWindow& w = Open(2, Zeros(32));
    QTableWidget* grid = w.sgPolynom;
    grid->setFocus();
    grid->setCurrentCell(1, 0);
    QTest::keyClicks(grid, "101");
    EXPECT_EQ(DigitRow(grid), Digits("101", 29));
    EXPECT_EQ(grid->currentColumn(), 3);
    QTest::keyClicks(grid, "a2 ");
    EXPECT_EQ(grid->currentColumn(), 3);
    EXPECT_EQ(DigitRow(grid), Digits("101", 29));
    // The column numbers never take the entry.
    grid->setCurrentCell(0, 5);
    EXPECT_EQ(grid->currentRow(), 1);
    EXPECT_EQ(grid->currentColumn(), 5);
    grid->setCurrentCell(1, 30);
    QTest::keyClicks(grid, "111");
    EXPECT_EQ(grid->currentColumn(), 1);
    EXPECT_EQ(DigitRow(grid), Digits("101", 27) + "11");
    // Backspace empties the current cell and stays there.
    grid->setCurrentCell(1, 2);
    QTest::keyClick(grid, Qt::Key_Backspace);
    EXPECT_EQ(grid->currentColumn(), 2);
    EXPECT_EQ(DigitRow(grid).substr(0, 4), "10_0");
    EXPECT_TRUE(Messages.Texts.empty());
}

// "Применить" stores kind, variant, text and word and closes; an emptied cell keeps the others
// in place. Nothing reaches the board.
TEST_P(DescrmblWindow, ApplyStoresThePolynomial) {
    TDescrmblWindow& w = Open(2, Zeros(32));
    w.rgV35Buttons->button(0)->setChecked(true);
    QTableWidget* grid = w.sgPolynom;
    grid->setFocus();
    grid->setCurrentCell(1, 0);
    QTest::keyClicks(grid, "1111");
    grid->setCurrentCell(1, 1);
    QTest::keyClick(grid, Qt::Key_Backspace); // cells "1", "", "1", "1"
    QTest::mouseClick(w.bApply, Qt::LeftButton);
    const Instance& in = GetParam();
    EXPECT_EQ(in.kind(), 2);
    EXPECT_EQ(in.v35().Kind, 0);
    EXPECT_EQ(in.polynom().PolynomC, Digits("1011", 28));
    EXPECT_EQ(in.polynom().Polynom, 13u);
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(SimBoardControl::Writes().empty());
    // Shown again, every cell is where it was.
    w.show();
    EXPECT_EQ(DigitRow(grid), Digits("1011", 28));
}

// Closing the window refreshes the main window's chain summary with the kind ticked in it.
TEST_P(DescrmblWindow, CloseRefreshesTheChainSummary) {
    TDescrmblWindow& w = Open(0, Zeros(32));
    GetParam().on() = true;
    ClickCheck(w.clbMScrmbl, 1);
    w.close();
    const int row = GetParam().control == 520 ? 2 : 6;
    EXPECT_EQ(fmMain->sgMDecInfo->item(row, 0)->text(), "  3.20C");
}

// The window's loader writes its own registers from the record and the chain flags.
TEST_P(DescrmblWindow, LoadDescrmblWritesItsRegisters) {
    TDescrmblWindow& w = Open(2, Digits("1011", 28));
    w.hide();
    const Instance& in = GetParam();
    in.on() = true;
    in.polynom().Polynom = 13;
    in.diff() = 1;
    in.invertor() = 0;
    w.LoadDescrmbl();
    std::vector<std::pair<std::uint32_t, std::uint32_t>> writes;
    for (const auto& wr : SimBoardControl::Writes())
        writes.emplace_back(wr.index, wr.value);
    const std::vector<std::pair<std::uint32_t, std::uint32_t>> expected = {
        {in.index, 0}, {in.data, 13}, {in.index, 1}, {in.data, 0},    {in.index, 2},
        {in.data, 0},  {in.index, 3}, {in.data, 0},  {in.control, 14}};
    EXPECT_EQ(writes, expected);
    SimBoardControl::ClearLogs();
    in.on() = false;
    in.invertor() = 1;
    w.LoadDescrmbl();
    writes.clear();
    for (const auto& wr : SimBoardControl::Writes())
        writes.emplace_back(wr.index, wr.value);
    EXPECT_EQ(writes, (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{in.control, 3}}));
}

// Renders the three pages for a look (VIRELM_RENDER_DIR names the folder; skipped without it).
TEST_P(DescrmblWindow, RenderPages) {
    const char* dir = std::getenv("VIRELM_RENDER_DIR");
    if (dir == nullptr)
        GTEST_SKIP() << "VIRELM_RENDER_DIR not set";
    TDescrmblWindow& w = Open(2, Digits("1011001", 25));
    const std::string scale = std::getenv("QT_SCALE_FACTOR") ? std::getenv("QT_SCALE_FACTOR") : "1";
    for (int page = 0; page < 3; ++page) {
        w.clbMScrmbl->setCurrentRow(page);
        QTest::qWait(20);
        const std::string file = std::string(dir) + "/descrmbl-" + GetParam().name + "-" +
                                 std::to_string(page) + "-" + scale + ".png";
        EXPECT_TRUE(w.grab().save(QString::fromStdString(file)));
    }
}

INSTANTIATE_TEST_SUITE_P(Instances, DescrmblWindow, ::testing::Values(AfterDecoder, AfterRS),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
