// The demultiplexer window on the simulated board: the record shown on every show, the levels
// enabled by their ticks, the kind pages, the digits-only fields, "Применить", the file buttons
// and the stage's loader with the information window.
#include "CheckListClick.h"
#include "MainGlobals.h"
#include "ScopedEnv.h"
#include "StartupFixture.h"
#include "board/VirelHWClass.h"
#include "fmDMX.h"
#include "fmInfo.h"
#include "fmMain.h"
#include "fmRS.h"
#include "platform/ProcessLauncherRecorder.h"
#include "platform/ScriptedDialogService.h"
#include "platform/Services.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTest>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>

namespace fs = std::filesystem;
using virelm::sim::SimBoardControl;
using Pairs = std::vector<std::pair<std::uint32_t, std::uint32_t>>;

namespace {

// NumericOnly is the box for each character a numeric field refuses as it is typed; NotANumber is
// the box raised when Enter or "Применить" meets a field holding text that is not a number, such
// as a pasted "12ab".
const std::string NumericOnly = "В данном поле должны вводится только числовые значения!";
const std::string NotANumber = "В поле ничего не введено или введено недопустимое значение!";
// Captions of clbDMX in row order; the same index picks the level's page (DopLevel, SecondLevel,
// FirstLevel, Demux, NS) in TickEnablesTheLevelsControls.
const char* const Levels[] = {"Доп. уровень", "2-й уровень", "1-й уровень", "Демультиплексор", "Нестандарт"};

// A record with every field inside its range and away from the defaults.
TDMX SampleRecord() {
    // The braces follow each sub-record's field order, which ShowsTheRecord reads back: DopLevel
    // {on, Kind 3 = K2944, inversion 1, IBS period 1000, IBS frame 200, descrambler 1, IDR speed
    // index 2 = 6144, EDMAC period 2000, K2944 superframe 16, K2944 frame 32}, SecondLevel {off,
    // Kind 2 = G.745, stream 3 shown as 4, inversion 1}, FirstLevel {on, Kind 1 = G.732-0,
    // inversion 1}. The ON_OFF flags give the ticked rows 0, 2 and 4.
    TDMX d;
    d.DMXON = true;
    d.DopLevel = {true, 3, 1, 1000, 200, 1, 2, 2000, 16, 32};
    d.SecondLevel = {false, 2, 3, 1};
    d.FirstLevel = {true, 1, 1};
    d.Demux = {false, 1, 1, "/masks/a.msk"};
    d.NS = {true, 1, 0, "/frames/b.txt"};
    return d;
}

// Opened in binary mode so the given bytes, the mask's "\r\n" included, reach the file as written.
void WriteFile(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// Flattens the simulated board's write log to (index, value) pairs so a whole write sequence is
// compared, and printed on failure, by one EXPECT_EQ.
Pairs WrittenPairs() {
    Pairs writes;
    for (const auto& w : SimBoardControl::Writes())
        writes.emplace_back(w.index, w.value);
    return writes;
}

// A typed character as the keyboard delivers it (any alphabet).
void TypeChar(QWidget* target, const QString& character) {
    // The event carries Qt::Key_unknown and the character only as its text, so a handler can judge
    // it by the text alone, as with a Cyrillic letter.
    QTest::sendKeyEvent(QTest::Click, target, Qt::Key_unknown, character, Qt::NoModifier);
}

class DMXWindow : public TStartup {
  protected:
    // Swaps in the scripted dialog service and the recording launcher before each test, so browse
    // and edit buttons and the loader neither open dialogs nor start programs unless a test asks;
    // the previous services are kept for TearDown.
    void SetUp() override {
        TStartup::SetUp();
        OldDialogs = platform::SetDialogService(&Dialogs);
        OldLauncher = platform::SetLauncher(&Launcher);
    }
    void TearDown() override {
        // Hides the tool windows a test left shown, each only if it exists, before the services
        // are put back in the reverse order of SetUp.
        if (fmDMX != nullptr)
            fmDMX->hide();
        if (fmInfo != nullptr)
            fmInfo->hide();
        platform::SetLauncher(OldLauncher);
        platform::SetDialogService(OldDialogs);
        TStartup::TearDown();
    }

    // Starts the program, fills the record and shows the window.
    TfmDMX& Open(const TDMX& record = SampleRecord()) {
        // Device position 0; polling is stopped before the logs are cleared so the writes a test
        // compares come from what it does.
        Start(0);
        EXPECT_NE(BoardObj, nullptr);
        StopPolling();
        // The record is set before show because every show fills the window from it; the boxes and
        // writes that showing causes are then cleared so each test starts with empty logs.
        fmDMX->DMX = record;
        fmDMX->show();
        QApplication::processEvents();
        Messages.Texts.clear();
        SimBoardControl::ClearLogs();
        return *fmDMX;
    }

    // Selects another level and the first one again, as the operator does: the controls follow
    // the ticks (a show leaves their enabled state as it was).
    static void ClickLevels(TfmDMX& w) {
        // Moving the current row away and back runs the row-change handling that sets each level's
        // controls from the ticks, and leaves row 0, the additional level's page, current.
        w.clbDMX->setCurrentRow(1);
        w.clbDMX->setCurrentRow(0);
    }

    // The program folder's firmware as a folder of its own (the shared firmware linked into it)
    // with an empty "DMX" folder, so that a test can put the frame tool and its files there.
    fs::path PrivateDMXFolder() {
        // Firmware must be a symbolic link here, or read_symlink throws. It is replaced by a real
        // folder holding a link to each shared entry, so files a test writes into the new DMX
        // folder land in this program folder only.
        const fs::path firmware = Folder / "Firmware";
        const fs::path shared = fs::read_symlink(firmware);
        fs::remove(firmware);
        fs::create_directory(firmware);
        for (const auto& entry : fs::directory_iterator(shared))
            fs::create_directory_symlink(entry.path(), firmware / entry.path().filename());
        fs::create_directory(firmware / "DMX");
        return firmware / "DMX";
    }

    // Dialogs answers browse requests from queueAnswer and records each request; Launcher records
    // every launch and returns results queued with queueResult.
    platform::ScriptedDialogService Dialogs;
    platform::ProcessLauncherRecorder Launcher;

  private:
    // The services in place before SetUp, put back by TearDown.
    platform::DialogService* OldDialogs = nullptr;
    platform::ProcessLauncher* OldLauncher = nullptr;
};

// Before the first show: the first level and kind are shown, nothing is ticked and no level's
// controls can be used.
TEST_F(DMXWindow, CreatedWithTheFirstPageAndNoLevelEnabled) {
    // Start only: the record is not set and the window not shown, so this sees the window as
    // constructed.
    Start(0);
    TfmDMX& w = *fmDMX;
    EXPECT_EQ(w.windowTitle(), "Демультиплексор");
    EXPECT_TRUE(w.windowFlags().testFlag(Qt::Tool));
    EXPECT_EQ(w.clbDMX->currentRow(), 0);
    EXPECT_TRUE(Ticked(w.clbDMX).empty());
    EXPECT_EQ(w.DMXNotebook->currentWidget()->objectName(), "DopLevel");
    EXPECT_EQ(w.DopLevNotebook->currentWidget()->objectName(), "IBS");
    // One or more controls of each of the five levels; all are disabled while nothing is ticked.
    for (QWidget* control :
         std::initializer_list<QWidget*>{w.rgDopLev, w.edIBSPeriod, w.rg2Level, w.ps2LevThread, w.rg1Lev,
                                         w.cb1LevInv, w.cbDMXON, w.bMaskEdit, w.cbNSON, w.bNSPath}) {
        SCOPED_TRACE(control->objectName().toStdString());
        EXPECT_FALSE(control->isEnabled());
    }
}

TEST_F(DMXWindow, ShowsTheRecord) {
    TfmDMX& w = Open();
    ASSERT_EQ(w.clbDMX->count(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(w.clbDMX->item(i)->text(), QString::fromUtf8(Levels[i]));
    // Rows 0, 2 and 4 are the levels whose ON_OFF is true in SampleRecord.
    EXPECT_EQ(Ticked(w.clbDMX), (std::vector<int>{0, 2, 4}));
    EXPECT_EQ(w.gbDMX->title(), "Настройки");
    EXPECT_EQ(w.gbDopParams->title(), "Дополнительные параметры");
    EXPECT_EQ(w.gb1LevParams->title(), "Дополнительные настройки");
    EXPECT_EQ(w.bApply->text(), "Применить");

    // Radio groups and lists: their items and the stored choices.
    const auto texts = [](QButtonGroup* group) {
        QStringList list;
        for (QAbstractButton* b : group->buttons())
            list << b->text();
        return list;
    };
    EXPECT_EQ(texts(w.rgDopLevButtons), (QStringList{"IBS", "IDR", "EDMAC", "K2944", "K128"}));
    EXPECT_EQ(texts(w.rg2LevelButtons), (QStringList{"G.742", "G.743", "G.745", "G.747", "G.747B"}));
    EXPECT_EQ(texts(w.rg1LevButtons), (QStringList{"G.732-16", "G.732-0", "G.733-12", "G.733-24"}));
    // Kind indices 3, 2 and 1 of the three levels pick these buttons, and the additional level's
    // kind also picks its parameter page.
    EXPECT_EQ(w.rgDopLevButtons->checkedButton()->text(), "K2944");
    EXPECT_EQ(w.DopLevNotebook->currentWidget()->objectName(), "K2944");
    EXPECT_EQ(w.rg2LevelButtons->checkedButton()->text(), "G.745");
    EXPECT_EQ(w.rg1LevButtons->checkedButton()->text(), "G.732-0");
    struct ComboCase {
        QComboBox* box;
        QStringList items;
        QString shown;
    };
    const QStringList onOff{"Откл.", "Вкл."};
    const QStringList where{"Доп. уровень", "1-й уровень"};
    // Each shown item is the stored index: IDRSpeed 2 shows "6144", WhereOn 1 shows "1-й уровень",
    // Sync 1 shows "Суперкадр", NS inversion 0 shows "Откл.".
    const ComboCase combos[] = {{w.cbDopLevInv, onOff, "Вкл."},
                                {w.cbIBSDecr, onOff, "Вкл."},
                                {w.cbIDRSpeed, {"1544", "2048", "6144", "8448"}, "6144"},
                                {w.cb2LevInv, onOff, "Вкл."},
                                {w.cb1LevInv, onOff, "Вкл."},
                                {w.cbDMXON, where, "1-й уровень"},
                                {w.cbDMXSync, {"Кадр", "Суперкадр"}, "Суперкадр"},
                                {w.cbNSON, where, "1-й уровень"},
                                {w.cbNSInv, onOff, "Откл."}};
    for (const ComboCase& c : combos) {
        SCOPED_TRACE(c.box->objectName().toStdString());
        QStringList items;
        for (int i = 0; i < c.box->count(); ++i)
            items << c.box->itemText(i);
        EXPECT_EQ(items, c.items);
        EXPECT_EQ(c.box->currentText(), c.shown);
        EXPECT_FALSE(c.box->isEditable());
    }
    EXPECT_EQ(w.edIBSPeriod->text(), "1000");
    EXPECT_EQ(w.edIBSKadr->text(), "200");
    EXPECT_EQ(w.edEDMACPeriod->text(), "2000");
    EXPECT_EQ(w.edK2944SKadr->text(), "16");
    EXPECT_EQ(w.edK2944Kadr->text(), "32");
    // NumThread is stored from zero and shown from one, inside the spin box's range 1 to 4.
    EXPECT_EQ(w.ps2LevThread->value(), 4); // NumThread 3
    EXPECT_EQ(w.ps2LevThread->minimum(), 1);
    EXPECT_EQ(w.ps2LevThread->maximum(), 4);
    EXPECT_EQ(w.edDMXMask->text(), "/masks/a.msk");
    EXPECT_EQ(w.edNSPath->text(), "/frames/b.txt");

    // Every input carries its caption.
    const std::pair<QWidget*, const char*> named[] = {
        {w.edIBSPeriod, "Период"},      {w.edIBSKadr, "Кадр"},       {w.cbIBSDecr, "Дескремблер"},
        {w.cbIDRSpeed, "Скорость"},     {w.edEDMACPeriod, "Период"}, {w.edK2944SKadr, "Суперкадр"},
        {w.edK2944Kadr, "Кадр"},        {w.cbDopLevInv, "Инверсия"}, {w.ps2LevThread, "Поток"},
        {w.cb2LevInv, "Инверсия"},      {w.cb1LevInv, "Инверсия"},   {w.cbDMXON, "Включение"},
        {w.cbDMXSync, "Синхронизация"}, {w.edDMXMask, "Маска"},      {w.cbNSON, "Включение"},
        {w.cbNSInv, "Инверсия"},        {w.edNSPath, "Описание"}};
    // Each input's accessible name is its caption's text; for the lists and radio groups only a
    // non-empty name is required.
    for (const auto& [control, text] : named) {
        SCOPED_TRACE(control->objectName().toStdString());
        EXPECT_EQ(control->accessibleName(), QString::fromUtf8(text));
    }
    for (QWidget* control : std::initializer_list<QWidget*>{w.clbDMX, w.rgDopLev, w.rg2Level, w.rg1Lev}) {
        SCOPED_TRACE(control->objectName().toStdString());
        EXPECT_FALSE(control->accessibleName().isEmpty());
    }
    // The four file buttons must have both a text and a tooltip.
    for (QPushButton* button : {w.bMaskPath, w.bMaskEdit, w.bNSPath, w.bNSEdit}) {
        SCOPED_TRACE(button->objectName().toStdString());
        EXPECT_FALSE(button->text().isEmpty());
        EXPECT_FALSE(button->toolTip().isEmpty());
    }
    EXPECT_TRUE(Messages.Texts.empty());
    // Showing the window writes nothing to the board.
    EXPECT_TRUE(SimBoardControl::Writes().empty());
}

// Every show fills the window from the record again; stored values outside their ranges are
// shown and kept as their defaults.
TEST_F(DMXWindow, EveryShowResetsValuesOutOfRange) {
    // The tick on row 1 and the typed "777" are made only in the widgets and must be gone after
    // the next show.
    TfmDMX& w = Open();
    ClickCheck(w.clbDMX, 1);
    w.edIBSPeriod->setText("777");
    w.hide();
    TDMX bad = SampleRecord();
    // Every value lies outside its range: Kind 5 of five kinds, inversion and descrambler 2, IDR
    // speed 4 of four speeds, IBS period 47 below 48, IBS frame 257 above 256, EDMAC period 127
    // below 128, K2944 superframe 257 above 256, K2944 frame 7 below 8.
    bad.DopLevel = {false, 5, 2, 47, 257, 2, 4, 127, 257, 7};
    bad.SecondLevel = {true, 5, 4, 2};
    bad.FirstLevel = {false, 4, 2};
    bad.Demux = {true, 2, 2, "m"};
    // The paths have no range and are shown as given.
    bad.NS = {false, 2, 2, "n"};
    w.DMX = bad;
    w.show();
    // Ticks come from the new record alone: SecondLevel and Demux are on, rows 1 and 3.
    EXPECT_EQ(Ticked(w.clbDMX), (std::vector<int>{1, 3}));
    const TDMX& d = w.DMX;
    // The defaults are written back into the record itself, not only into the widgets.
    EXPECT_EQ(d.DopLevel.Kind, 0);
    EXPECT_EQ(d.DopLevel.Inversion, 0);
    EXPECT_EQ(d.DopLevel.IBSPeriod, 512);
    EXPECT_EQ(d.DopLevel.IBSKadr, 256);
    EXPECT_EQ(d.DopLevel.IBSDecrmb, 0);
    EXPECT_EQ(d.DopLevel.IDRSpeed, 0);
    EXPECT_EQ(d.DopLevel.EDMACPeriod, 1008);
    EXPECT_EQ(d.DopLevel.K2944SKadr, 2);
    EXPECT_EQ(d.DopLevel.K2944Kadr, 64);
    EXPECT_EQ(d.SecondLevel.Kind, 0);
    EXPECT_EQ(d.SecondLevel.NumThread, 0);
    EXPECT_EQ(d.SecondLevel.Inversion, 0);
    EXPECT_EQ(d.FirstLevel.Kind, 0);
    EXPECT_EQ(d.FirstLevel.Inversion, 0);
    EXPECT_EQ(d.Demux.WhereOn, 0);
    EXPECT_EQ(d.Demux.Sync, 0);
    EXPECT_EQ(d.NS.WhereOn, 0);
    EXPECT_EQ(d.NS.Inversion, 0);
    EXPECT_EQ(w.edIBSPeriod->text(), "512");
    EXPECT_EQ(w.edIBSKadr->text(), "256");
    EXPECT_EQ(w.edEDMACPeriod->text(), "1008");
    EXPECT_EQ(w.edK2944SKadr->text(), "2");
    EXPECT_EQ(w.edK2944Kadr->text(), "64");
    EXPECT_EQ(w.rgDopLevButtons->checkedId(), 0);
    EXPECT_EQ(w.DopLevNotebook->currentWidget()->objectName(), "IBS");
    EXPECT_EQ(w.rg2LevelButtons->checkedId(), 0);
    EXPECT_EQ(w.rg1LevButtons->checkedId(), 0);
    EXPECT_EQ(w.ps2LevThread->value(), 1);
    for (QComboBox* box : {w.cbDopLevInv, w.cbIBSDecr, w.cbIDRSpeed, w.cb2LevInv, w.cb1LevInv, w.cbDMXON,
                           w.cbDMXSync, w.cbNSON, w.cbNSInv}) {
        SCOPED_TRACE(box->objectName().toStdString());
        EXPECT_EQ(box->currentIndex(), 0);
    }
    EXPECT_EQ(w.edDMXMask->text(), "m");
    EXPECT_EQ(w.edNSPath->text(), "n");
    // The corrections at show raise no box.
    EXPECT_TRUE(Messages.Texts.empty());
}

// A level's controls follow its tick; the selected level chooses the page.
TEST_F(DMXWindow, TickEnablesTheLevelsControls) {
    // All levels off, so each click in the loop below adds exactly one tick.
    TDMX none = SampleRecord();
    none.DopLevel.ON_OFF = none.SecondLevel.ON_OFF = none.FirstLevel.ON_OFF = none.Demux.ON_OFF =
        none.NS.ON_OFF = false;
    TfmDMX& w = Open(none);
    struct LevelCase {
        const char* page;
        std::vector<QWidget*> controls;
    };
    const LevelCase levels[] = {
        {"DopLevel",
         {w.rgDopLev, w.gbDopParams, w.cbDopLevInv, w.cbIBSDecr, w.edIBSKadr, w.edIBSPeriod, w.cbIDRSpeed,
          w.edEDMACPeriod, w.edK2944SKadr, w.edK2944Kadr}},
        {"SecondLevel", {w.rg2Level, w.ps2LevThread, w.cb2LevInv}},
        {"FirstLevel", {w.rg1Lev, w.cb1LevInv}},
        {"Demux", {w.cbDMXON, w.cbDMXSync, w.edDMXMask, w.bMaskPath, w.bMaskEdit}},
        {"NS", {w.cbNSON, w.cbNSInv, w.edNSPath, w.bNSPath, w.bNSEdit}}};
    // Every control of every level must be enabled exactly when that level's row is in ticked.
    const auto expectEnabled = [&](const std::vector<int>& ticked) {
        for (int level = 0; level < 5; ++level) {
            const bool on = std::find(ticked.begin(), ticked.end(), level) != ticked.end();
            for (QWidget* control : levels[level].controls) {
                SCOPED_TRACE(control->objectName().toStdString());
                EXPECT_EQ(control->isEnabled(), on);
            }
        }
    };
    std::vector<int> ticked;
    // A click on a check box both ticks the row and makes it current, so the page follows the
    // level just clicked.
    for (int level = 0; level < 5; ++level) {
        SCOPED_TRACE(Levels[level]);
        ClickCheck(w.clbDMX, level);
        ticked.push_back(level);
        EXPECT_EQ(Ticked(w.clbDMX), ticked);
        EXPECT_EQ(w.DMXNotebook->currentWidget()->objectName(), levels[level].page);
        expectEnabled(ticked);
    }
    // Unticking turns only that level off; selecting another item shows its page.
    ClickCheck(w.clbDMX, 2);
    ticked = {0, 1, 3, 4};
    expectEnabled(ticked);
    // Changing the current row changes the page but not the ticks.
    w.clbDMX->setCurrentRow(4);
    EXPECT_EQ(w.DMXNotebook->currentWidget()->objectName(), "NS");
    // The record changes only on "Применить".
    EXPECT_FALSE(w.DMX.DopLevel.ON_OFF);
    EXPECT_TRUE(Messages.Texts.empty());
}

TEST_F(DMXWindow, KindChoosesTheParameterPage) {
    TfmDMX& w = Open();
    // The additional level is ticked in SampleRecord, and ClickLevels enables its radio buttons.
    ClickLevels(w);
    const char* pages[] = {"IBS", "IDR", "EDMAC", "K2944", "K128"};
    // Each kind is visited once and the loop ends on 3, the kind stored in SampleRecord, so the
    // record check below holds either way.
    for (int kind : {1, 4, 0, 2, 3}) {
        SCOPED_TRACE(pages[kind]);
        QTest::mouseClick(w.rgDopLevButtons->button(kind), Qt::LeftButton);
        EXPECT_EQ(w.DopLevNotebook->currentWidget()->objectName(), pages[kind]);
    }
    EXPECT_EQ(w.DMX.DopLevel.Kind, 3);
}

// The five numeric fields: digits, Backspace and Enter pass; Enter corrects the field only.
struct FieldCase {
    const char* name;
    // A pointer to member, so each case names its field before the window exists and the test
    // reads it from the window Open returns.
    QLineEdit* TfmDMX::*edit;
    const char* tooHigh; // above the upper bound
    const char* tooLow;  // below the lower bound
    // The value Enter puts back after a refused entry, the same defaults a show applies to an
    // out-of-range record.
    const char* shownDefault;
    const char* range; // the range message
    const char* empty; // the empty-field message
};

void PrintTo(const FieldCase& c, std::ostream* os) {
    *os << c.name;
}

// Each message is compared verbatim with the box the window raises.
const FieldCase Fields[] = {
    {"IBSPeriod", &TfmDMX::edIBSPeriod, "65583", "47", "512",
     "Диапазон вводимых значений в поле IBS период от 48 до 65536!", "В поле IBS период ничего не введено!"},
    {"IBSKadr", &TfmDMX::edIBSKadr, "257", "7", "256",
     "Диапазон вводимых значений в поле IBS кадр от 8 до 256!", "В поле IBS кадр ничего не введено!"},
    {"EDMACPeriod", &TfmDMX::edEDMACPeriod, "65536", "127", "1008",
     "Диапазон вводимых значений в поле EDMAC период от 128 до 65536!",
     "В поле EDMAC период ничего не введено!"},
    {"K2944SKadr", &TfmDMX::edK2944SKadr, "257", "1", "2",
     "Диапазон вводимых значений в поле K2944 суперкадр период от 2 до 256!",
     "В поле K2944 суперкадр ничего не введено!"},
    {"K2944Kadr", &TfmDMX::edK2944Kadr, "65600", "7", "64",
     "Диапазон вводимых значений в поле K2944 кадр период от 8 до 256!",
     "В поле K2944 кадр ничего не введено!"}};

class DMXField : public DMXWindow, public ::testing::WithParamInterface<FieldCase> {};

TEST_P(DMXField, KeysAndEnterCheck) {
    const FieldCase& c = GetParam();
    TfmDMX& w = Open();
    const TDMX before = w.DMX;
    // Compares only the five numeric fields: Enter corrects the field and must leave the record as
    // it was.
    const auto sameRecord = [&] {
        const TDopLevel& a = before.DopLevel;
        const TDopLevel& b = w.DMX.DopLevel;
        return a.IBSPeriod == b.IBSPeriod && a.IBSKadr == b.IBSKadr && a.EDMACPeriod == b.EDMACPeriod &&
               a.K2944SKadr == b.K2944SKadr && a.K2944Kadr == b.K2944Kadr;
    };
    QLineEdit* edit = w.*c.edit;
    ClickLevels(w);
    // The field sits on its kind's page, which is made current; its enabled state needs the tick
    // that ClickLevels applied.
    w.DopLevNotebook->setCurrentWidget(edit->parentWidget());
    ASSERT_TRUE(edit->isEnabled());
    edit->clear();
    // "x" and "ф" are each refused with one box while the digits pass, leaving "12".
    QTest::keyClicks(edit, "1x2");
    TypeChar(edit, "ф");
    EXPECT_EQ(edit->text(), "12");
    EXPECT_EQ(Messages.Texts, (std::vector<std::string>{NumericOnly, NumericOnly}));
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(edit->text(), "1");

    struct EnterCase {
        const char* typed;
        const char* shown;
        std::string message;
    };
    // setText bypasses the key filter as pasting does. An out-of-range or empty entry is replaced
    // by the default with the range or empty message, a non-number stays as typed with NotANumber,
    // and a valid 200 is kept without a box.
    const EnterCase enters[] = {{c.tooHigh, c.shownDefault, c.range},
                                {c.tooLow, c.shownDefault, c.range},
                                {"", c.shownDefault, c.empty},
                                {"12ab", "12ab", NotANumber}, // pasted: the field keeps it
                                {"200", "200", ""}};
    for (const EnterCase& e : enters) {
        SCOPED_TRACE(e.typed);
        Messages.Texts.clear();
        edit->setText(e.typed);
        QTest::keyClick(edit, Qt::Key_Return);
        EXPECT_EQ(edit->text(), e.shown);
        EXPECT_EQ(Messages.Texts, e.message.empty() ? std::vector<std::string>{} : std::vector{e.message});
        EXPECT_TRUE(sameRecord());
    }
    // Enter checks the field only; it neither applies nor closes the window.
    EXPECT_TRUE(w.isVisible());
}

INSTANTIATE_TEST_SUITE_P(Fields, DMXField, ::testing::ValuesIn(Fields),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DMXWindow, ListsTakeNoTypedKeys) {
    TfmDMX& w = Open();
    // None of the lists is editable. The keys include first characters of items such as "Откл.",
    // "1544", "8448" and "Суперкадр", where keyboard search in a combo box would move the
    // selection, and the index must stay put.
    for (QComboBox* box : {w.cbDopLevInv, w.cbIBSDecr, w.cbIDRSpeed, w.cb2LevInv, w.cb1LevInv, w.cbDMXON,
                           w.cbDMXSync, w.cbNSON, w.cbNSInv}) {
        SCOPED_TRACE(box->objectName().toStdString());
        const int before = box->currentIndex();
        for (const QString& key : {QString("О"), QString("в"), QString("1"), QString("8"), QString("С")})
            TypeChar(box, key);
        EXPECT_EQ(box->currentIndex(), before);
    }
    EXPECT_TRUE(Messages.Texts.empty());
}

// "Применить" takes the ticks and every page into the record, closes the window and refreshes
// the main window's chain summary. Nothing reaches the board.
TEST_F(DMXWindow, ApplyReadsEveryPage) {
    // DMXON is turned on by "Применить" when a tick remains.
    TDMX record = SampleRecord();
    record.DMXON = false; // a tick switches the stage on
    TfmDMX& w = Open(record);
    // A known decoder record, so the refreshed chain summary in row 4 has an exact expected text.
    fmRS->RS.Kind = 0;
    fmRS->RS.RSON = true;
    fmRS->RS.RS_IESS.BlockLen = 225;
    fmRS->RS.RS_IESS.InfSymb = 205;
    // Starting from ticks 0, 2 and 4 these clicks leave rows 1 to 4 ticked and row 0 not.
    ClickCheck(w.clbDMX, 0); // untick
    ClickCheck(w.clbDMX, 1); // tick
    ClickCheck(w.clbDMX, 3); // tick
    w.rgDopLevButtons->button(0)->setChecked(true);
    w.cbDopLevInv->setCurrentIndex(0);
    w.edIBSPeriod->setText("65535");
    // Refused at "Применить": one box with the range message, the field shows 256 and the record
    // takes 256, and applying goes on to the later pages.
    w.edIBSKadr->setText("257"); // refused: its default is taken
    w.cbIBSDecr->setCurrentIndex(0);
    w.cbIDRSpeed->setCurrentIndex(3);
    w.edEDMACPeriod->setText("128");
    w.edK2944SKadr->setText("256");
    w.edK2944Kadr->setText("8");
    w.rg2LevelButtons->button(4)->setChecked(true);
    // Stored from zero: 2 becomes NumThread 1.
    w.ps2LevThread->setValue(2);
    w.cb2LevInv->setCurrentIndex(0);
    w.rg1LevButtons->button(3)->setChecked(true);
    w.cb1LevInv->setCurrentIndex(0);
    w.cbDMXON->setCurrentIndex(0);
    w.cbDMXSync->setCurrentIndex(0);
    w.edDMXMask->setText("/x/new.msk");
    w.cbNSON->setCurrentIndex(0);
    w.cbNSInv->setCurrentIndex(1);
    w.edNSPath->setText("/x/new.txt");
    QTest::mouseClick(w.bApply, Qt::LeftButton);

    EXPECT_EQ(Messages.Texts,
              std::vector<std::string>{"Диапазон вводимых значений в поле IBS кадр от 8 до 256!"});
    EXPECT_EQ(w.edIBSKadr->text(), "256");
    const TDMX& d = w.DMX;
    EXPECT_TRUE(d.DMXON);
    EXPECT_FALSE(d.DopLevel.ON_OFF);
    EXPECT_TRUE(d.SecondLevel.ON_OFF);
    EXPECT_TRUE(d.FirstLevel.ON_OFF);
    EXPECT_TRUE(d.Demux.ON_OFF);
    EXPECT_TRUE(d.NS.ON_OFF);
    EXPECT_EQ(d.DopLevel.Kind, 0);
    EXPECT_EQ(d.DopLevel.Inversion, 0);
    EXPECT_EQ(d.DopLevel.IBSPeriod, 65535);
    EXPECT_EQ(d.DopLevel.IBSKadr, 256);
    EXPECT_EQ(d.DopLevel.IBSDecrmb, 0);
    EXPECT_EQ(d.DopLevel.IDRSpeed, 3);
    EXPECT_EQ(d.DopLevel.EDMACPeriod, 128);
    EXPECT_EQ(d.DopLevel.K2944SKadr, 256);
    EXPECT_EQ(d.DopLevel.K2944Kadr, 8);
    EXPECT_EQ(d.SecondLevel.Kind, 4);
    EXPECT_EQ(d.SecondLevel.NumThread, 1);
    EXPECT_EQ(d.SecondLevel.Inversion, 0);
    EXPECT_EQ(d.FirstLevel.Kind, 3);
    EXPECT_EQ(d.FirstLevel.Inversion, 0);
    EXPECT_EQ(d.Demux.WhereOn, 0);
    EXPECT_EQ(d.Demux.Sync, 0);
    EXPECT_EQ(d.Demux.Mask, "/x/new.msk");
    EXPECT_EQ(d.NS.WhereOn, 0);
    EXPECT_EQ(d.NS.Inversion, 1);
    EXPECT_EQ(d.NS.Descript, "/x/new.txt");
    EXPECT_FALSE(w.isVisible());
    // Row 4 is rebuilt from the decoder record set above.
    EXPECT_EQ(fmMain->sgMDecInfo->item(4, 0)->text(), "  RS-IESS  (225,205)");
    // Applying only fills the record; writing to the board is left to LoadDMX.
    EXPECT_TRUE(SimBoardControl::Writes().empty());
}

// With no tick left, "Применить" switches the stage off and the loader writes nothing.
TEST_F(DMXWindow, ApplyWithoutTicksSwitchesTheStageOff) {
    // Clicks every ticked row, unticking all of them.
    TfmDMX& w = Open();
    for (int level : Ticked(w.clbDMX))
        ClickCheck(w.clbDMX, level);
    ASSERT_TRUE(Ticked(w.clbDMX).empty());
    QTest::mouseClick(w.bApply, Qt::LeftButton);
    EXPECT_FALSE(w.DMX.DMXON);
    EXPECT_FALSE(w.DMX.DopLevel.ON_OFF || w.DMX.SecondLevel.ON_OFF || w.DMX.FirstLevel.ON_OFF ||
                 w.DMX.Demux.ON_OFF || w.DMX.NS.ON_OFF);
    // Called directly: with DMXON off it writes nothing, runs no program and raises no box.
    w.LoadDMX();
    EXPECT_TRUE(SimBoardControl::Writes().empty());
    EXPECT_TRUE(Launcher.calls().empty());
    EXPECT_TRUE(Messages.Texts.empty());
}

// A non-number pasted into a field stops "Применить" at that field: the ticks and the fields
// before it are taken, the later pages are not, the window stays open.
TEST_F(DMXWindow, PastedTextStopsApply) {
    // The summary is refreshed once first and BlockLen then changed, so any later refresh would
    // change the text and the last check would catch it.
    TfmDMX& w = Open();
    fmRS->RS.Kind = 0;
    fmRS->RS.RSON = true;
    fmMain->UpdateDecoder();
    const QString summary = fmMain->sgMDecInfo->item(4, 0)->text();
    fmRS->RS.RS_IESS.BlockLen = 99;
    ClickCheck(w.clbDMX, 1);
    w.edIBSPeriod->setText("4000");
    // "123a" stops applying at the EDMAC field: the ticks and the IBS period before it are taken
    // (4000), EDMAC keeps 2000, and the second level's kind and the description path after it keep
    // their stored values.
    w.edEDMACPeriod->setText("123a");
    w.rg2LevelButtons->button(4)->setChecked(true);
    w.edNSPath->setText("/other");
    QTest::mouseClick(w.bApply, Qt::LeftButton);
    EXPECT_EQ(Messages.Texts, std::vector<std::string>{NotANumber});
    EXPECT_EQ(w.edEDMACPeriod->text(), "123a");
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(w.DMX.SecondLevel.ON_OFF);
    EXPECT_EQ(w.DMX.DopLevel.IBSPeriod, 4000);
    EXPECT_EQ(w.DMX.DopLevel.EDMACPeriod, 2000);
    EXPECT_EQ(w.DMX.SecondLevel.Kind, 2);
    EXPECT_EQ(w.DMX.NS.Descript, "/frames/b.txt");
    EXPECT_EQ(fmMain->sgMDecInfo->item(4, 0)->text(), summary); // no refresh
}

// Browsing starts in the demultiplexer's firmware folder; a choice goes to the field and the
// record, a cancel keeps both.
TEST_F(DMXWindow, BrowseForMaskAndDescription) {
    TDMX record = SampleRecord();
    // The demultiplexer is on, so after ClickLevels its browse button is enabled.
    record.Demux.ON_OFF = true;
    TfmDMX& w = Open(record);
    ClickLevels(w);
    ASSERT_TRUE(w.bMaskPath->isEnabled());
    // std::nullopt answers as a cancel: field and record keep the old mask.
    Dialogs.queueAnswer(std::nullopt);
    QTest::mouseClick(w.bMaskPath, Qt::LeftButton);
    EXPECT_EQ(w.edDMXMask->text(), "/masks/a.msk");
    EXPECT_EQ(w.DMX.Demux.Mask, "/masks/a.msk");
    const std::string chosen = (Folder / "Firmware/DMX/m1.msk").string();
    Dialogs.queueAnswer(chosen);
    QTest::mouseClick(w.bMaskPath, Qt::LeftButton);
    EXPECT_EQ(w.edDMXMask->text().toStdString(), chosen);
    EXPECT_EQ(w.DMX.Demux.Mask, chosen);

    ASSERT_TRUE(w.bNSPath->isEnabled());
    Dialogs.queueAnswer(std::nullopt);
    QTest::mouseClick(w.bNSPath, Qt::LeftButton);
    EXPECT_EQ(w.edNSPath->text(), "/frames/b.txt");
    Dialogs.queueAnswer("/frames/c.txt");
    QTest::mouseClick(w.bNSPath, Qt::LeftButton);
    EXPECT_EQ(w.edNSPath->text(), "/frames/c.txt");
    EXPECT_EQ(w.DMX.NS.Descript, "/frames/c.txt");

    // Four requests: mask cancel, mask choice, description cancel, description choice; each is an
    // open-file dialog starting in Firmware/DMX/, compared as paths.
    const auto requests = Dialogs.requests();
    ASSERT_EQ(requests.size(), 4u);
    for (const auto& r : requests) {
        EXPECT_EQ(r.kind, platform::ScriptedDialogService::Kind::OpenFile);
        EXPECT_EQ(fs::path(r.options.startFolder), Folder / "Firmware/DMX/");
    }
    // The dialog offers the last file chosen in it.
    EXPECT_EQ(requests[2].options.fileName, chosen);
    EXPECT_TRUE(Messages.Texts.empty());
}

// The edit buttons open the field's file with the system text editor; a failure shows the
// system's text.
TEST_F(DMXWindow, EditButtonsOpenTheFile) {
    TfmDMX& w = Open();
    ClickLevels(w);
    ASSERT_TRUE(w.bNSEdit->isEnabled());
    // No result is queued for this first call, and it raises no box.
    QTest::mouseClick(w.bNSEdit, Qt::LeftButton);
    platform::LaunchResult failed;
    failed.errorText = "Нет приложения для этого файла";
    Launcher.queueResult(failed);
    // The demultiplexer is not ticked in SampleRecord, so its edit button is enabled by hand.
    w.bMaskEdit->setEnabled(true);
    QTest::mouseClick(w.bMaskEdit, Qt::LeftButton);
    const auto calls = Launcher.calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].kind, platform::ProcessLauncherRecorder::CallKind::OpenDocument);
    EXPECT_EQ(calls[0].program, "/frames/b.txt");
    EXPECT_EQ(calls[1].kind, platform::ProcessLauncherRecorder::CallKind::OpenDocument);
    EXPECT_EQ(calls[1].program, "/masks/a.msk");
    // What failed and the file, then the system's text.
    EXPECT_EQ(Messages.Texts, std::vector<std::string>{
                                  "Не удалось открыть файл /masks/a.msk: Нет приложения для этого файла"});
    EXPECT_TRUE(w.isVisible());
}

// The window's loader on the board: every level of one configuration, the mask streamed, the
// frame tool run with its argument vector, its table streamed and its report shown.
TEST_F(DMXWindow, LoadDMXWritesTheLevelsAndShowsTheReport) {
    const fs::path dmx = PrivateDMXFolder();
    WriteFile(dmx / "framewalk", "");
    WriteFile(dmx / "mask.msk", ".#.#\r\n##..");
    WriteFile(dmx / "frame.txt", "frame");
    TDMX record;
    record.DMXON = true;
    // IBS kind with inversion and descrambler on; the first level is off, so no writes for it
    // appear between the second level and the demultiplexer.
    record.DopLevel = {true, 0, 1, 1000, 200, 1, 0, 1008, 2, 64}; // IBS, inverted, descrambler on
    record.SecondLevel = {true, 4, 2, 1};                         // G.747B, stream 3, inverted
    record.FirstLevel = {false, 2, 0};
    record.Demux = {true, 1, 1, (dmx / "mask.msk").string()}; // after the first level, superframe
    record.NS = {true, 0, 1, (dmx / "frame.txt").string()};   // after the additional level, inverted
    TfmDMX& w = Open(record);
    w.hide();
    Launcher.setOnRun([&](const platform::ProcessLauncherRecorder::Call&) {
        WriteFile(dmx / "Thread.bit", std::string("\x05\xA0\xFF", 3));
        WriteFile(dmx / "Rep.txt", "Кадр: 3 байта\n");
    });
    w.LoadDMX();

    // Index 652 is written before each value written to 653. The IBS period and frame go out one
    // less than stored: 1000 as 999 and 200 as 199. WhereOn goes out one more than stored: the
    // demultiplexer's 1 as 2 and the non-standard level's 0 as 1. In the mask each "." gives 0 and
    // each "#" gives 1, and "\r\n" gives no write, so eight values follow. Each byte of Thread.bit
    // then goes out as one write after index 1.
    const Pairs expected = {// additional level: IBS parameters first, then 1 ^ 128 ^ 64
                            {652, 4},
                            {653, 999},
                            {652, 5},
                            {653, 3},
                            {652, 6},
                            {653, 199},
                            {652, 2},
                            {653, 193},
                            // second level: 5 ^ 128, stream index
                            {652, 8},
                            {653, 133},
                            {652, 9},
                            {653, 2},
                            // demultiplexer: 2, then 2 ^ 16; the mask . # . # # # . .
                            {652, 14},
                            {653, 2},
                            {652, 14},
                            {653, 18},
                            {652, 12},
                            {653, 0},
                            {652, 13},
                            {653, 0},
                            {653, 1},
                            {653, 0},
                            {653, 1},
                            {653, 1},
                            {653, 1},
                            {653, 0},
                            {653, 0},
                            // non-standard: 1 ^ 128, then the tool's table
                            {652, 15},
                            {653, 129},
                            {652, 0},
                            {653, 0},
                            {652, 1},
                            {653, 5},
                            {653, 160},
                            {653, 255}};
    EXPECT_EQ(WrittenPairs(), expected);
    const auto calls = Launcher.calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].kind, platform::ProcessLauncherRecorder::CallKind::RunAndWait);
    // The tool gets three arguments: the description file, the bit file and the report file, the
    // last two in the DMX folder.
    EXPECT_EQ(fs::path(calls[0].program), dmx / "framewalk");
    ASSERT_EQ(calls[0].args.size(), 3u);
    EXPECT_EQ(calls[0].args[0], (dmx / "frame.txt").string());
    EXPECT_EQ(fs::path(calls[0].args[1]), dmx / "Thread.bit");
    EXPECT_EQ(fs::path(calls[0].args[2]), dmx / "Rep.txt");
    // The report file's text is shown in the information window.
    EXPECT_TRUE(fmInfo->isVisible());
    EXPECT_TRUE(fmInfo->Memo->toPlainText().contains("Кадр: 3 байта"));
    EXPECT_TRUE(Messages.Texts.empty()) << testing::PrintToString(Messages.Texts);
}

// The real frame tool's stand-in started by the program's launcher: its table is streamed and
// its report fills the information window.
TEST_F(DMXWindow, LoadDMXRunsTheFrameTool) {
    const fs::path dmx = PrivateDMXFolder();
    // The stub is found next to the test binary through /proc/self/exe and copied in under the
    // name the loader runs; the description's name has a space and Cyrillic letters and must still
    // arrive as a single argument.
    const fs::path stub = fs::read_symlink("/proc/self/exe").parent_path() / "stub_framewalk";
    ASSERT_TRUE(fs::exists(stub)) << stub;
    fs::copy_file(stub, dmx / "framewalk");
    const fs::path descript = dmx / "кадр 1.txt";
    WriteFile(descript, "frame");
    // TScopedEnv sets each variable for this test's scope; the writes after index 1 below, 10 and
    // 11, are the table's bytes.
    TScopedEnv mode("STUB_FRAMEWALK_MODE", "ok");
    TScopedEnv table("STUB_FRAMEWALK_TABLE", "0a0b");
    // With no launcher set the program uses its own, so the stub really runs; TearDown puts the
    // recorder's predecessor back.
    platform::SetLauncher(nullptr); // the program's own launcher
    TDMX record;
    record.DMXON = true;
    record.NS = {true, 1, 1, descript.string()};
    TfmDMX& w = Open(record);
    w.hide();
    w.LoadDMX();
    // NS WhereOn 1 with inversion goes out as 2 ^ 128 = 130.
    EXPECT_EQ(WrittenPairs(),
              (Pairs{{652, 15}, {653, 130}, {652, 0}, {653, 0}, {652, 1}, {653, 10}, {653, 11}}));
    EXPECT_TRUE(fmInfo->isVisible());
    EXPECT_TRUE(fmInfo->Memo->toPlainText().contains(QString::fromStdString(descript.string())));
    EXPECT_TRUE(Messages.Texts.empty()) << testing::PrintToString(Messages.Texts);
}

// Without the frame tool the non-standard level reports it and shows no report.
TEST_F(DMXWindow, LoadDMXReportsAMissingFrameTool) {
    const fs::path dmx = PrivateDMXFolder();
    WriteFile(dmx / "frame.txt", "frame");
    TDMX record;
    record.DMXON = true;
    record.NS = {true, 1, 0, (dmx / "frame.txt").string()};
    TfmDMX& w = Open(record);
    w.hide();
    w.LoadDMX();
    // The level's control word is still written before the missing tool is reported, and no table
    // follows.
    EXPECT_EQ(WrittenPairs(), (Pairs{{652, 15}, {653, 2}}));
    EXPECT_EQ(Messages.Texts,
              std::vector<std::string>{"Файл " + (dmx / "framewalk").string() + "не найден!!!"});
    EXPECT_TRUE(Launcher.calls().empty());
    EXPECT_FALSE(fmInfo->isVisible());
}

// Renders every page and kind for a look (VIRELM_RENDER_DIR names the folder; skipped without it).
TEST_F(DMXWindow, RenderPages) {
    const char* dir = std::getenv("VIRELM_RENDER_DIR");
    if (dir == nullptr)
        GTEST_SKIP() << "VIRELM_RENDER_DIR not set";
    TfmDMX& w = Open();
    // The scale factor is part of each file's name, so renders made at different scales do not
    // overwrite one another.
    const std::string scale = std::getenv("QT_SCALE_FACTOR") ? std::getenv("QT_SCALE_FACTOR") : "1";
    const auto save = [&](const std::string& name) {
        QApplication::processEvents();
        const std::string file = std::string(dir) + "/dmx-" + name + "-" + scale + ".png";
        EXPECT_TRUE(w.grab().save(QString::fromStdString(file)));
    };
    ClickLevels(w);
    // The additional level's five kind pages first, then the pages of rows 1 to 4.
    for (int kind = 0; kind < 5; ++kind) {
        QTest::mouseClick(w.rgDopLevButtons->button(kind), Qt::LeftButton);
        save("0-" + std::to_string(kind));
    }
    for (int page = 1; page < 5; ++page) {
        w.clbDMX->setCurrentRow(page);
        save(std::to_string(page));
    }
}

} // namespace
