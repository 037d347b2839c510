// The main window's demodulator page on the simulated board: its controls, the numeric boxes
// (key filter, limits, messages) under both decimal separators, the spin buttons, the combo boxes,
// the channel list with its popup and the refresh, judged by the board's register-write log.
#include "AppWindows.h"
#include "MainGlobals.h"
#include "StartupFixture.h"
#include "board/DemodMath.h"
#include "board/RWThread_IQ.h"
#include "board/VirelHWClass.h"
#include "fmMain.h"
#include "platform/MessageRecorder.h"
#include "platform/NumberText.h"
#include "platform/Services.h"
#include "widgets/SpinButton.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <cstdlib>
#include <functional>

using platform::MessageKind;
using platform::MessageRecorder;
using virelm::sim::RegisterWrite;
using virelm::sim::SimBoardControl;

namespace {

// Full text of the warning a numeric box raises when its text does not parse. Tests compare whole
// strings, so any change to the page's wording must be copied here.
const std::string BadNumber = "В поле ничего не введено или введено недопустимое значение!";
// Warning raised when a typed carrier, in input mode 0, lies more than 36000 kHz from the central
// frequency. The carrier cases below show the box is then reset to the central frequency.
const std::string Off36 =
    "Несущая частота канала должна находится в пределах +/- 36 МГц от центральной частоты!";
// Information message the key filter raises once for each refused character. The character itself
// is left out of the box.
const std::string OnlyDigits = "В данном поле должны вводится только числовые значения!";

// Register word indices of the demodulator block (base + channel).
constexpr std::uint32_t Carrier = 0x090, Diap = 0x0B0, Clock = 0x0C0, Filter = 0x0D0, Decim = 0x0F0,
                        Aru2Threshold = 0x110, Aru2Gain = 0x120, Mode = 0x130, IqControl = 0x160;
// Coefficients a filter load writes: 8 per sample of a symbol, 4 samples.
constexpr int FilterWords = 32;

// Text with every '#' replaced by the separator.
QString WithSep(const std::string& text, char32_t sep) {
    // One case table serves both separators: "1245#5" becomes "1245,5" under a comma and "1245.5"
    // under a point.
    QString s = QString::fromStdString(text);
    // Text with no '#' comes back unchanged, so digit-only expectations such as "1230" hold for
    // both separators.
    s.replace('#', QChar(static_cast<char16_t>(sep)));
    return s;
}

std::string SepName(char32_t sep) {
    // Any separator other than a comma is named "point". The result ends gtest case names such as
    // "t1234_comma", so it must stay a valid identifier.
    return sep == U',' ? "comma" : "point";
}

// Keeps only the word indices, in log order. Tests that check which registers were written, and in
// what order, then ignore the values.
std::vector<std::uint32_t> Indices(const std::vector<RegisterWrite>& writes) {
    std::vector<std::uint32_t> out;
    for (const RegisterWrite& w : writes)
        out.push_back(w.index);
    return out;
}

// Indices that SetKindOFModulation_M, SetClockFreq_M and LoadFilter_M write for a channel.
std::vector<std::uint32_t> ModeWrites(std::uint32_t ch) {
    // The mode word is written twice, then the two gain-panel words. Tests compare these vectors
    // with ==, so both order and repeats count. For channel 9 the list is 0x139, 0x139, 0x119,
    // 0x129.
    return {Mode + ch, Mode + ch, Aru2Threshold + ch, Aru2Gain + ch};
}
std::vector<std::uint32_t> FilterWrites(std::uint32_t ch) {
    // A filter load sends every coefficient to the same word, so only the count and the address
    // are checked, not the values.
    return std::vector<std::uint32_t>(FilterWords, Filter + ch);
}
std::vector<std::uint32_t> ClockWrites(std::uint32_t ch) {
    // A clock change writes the range, clock and decimation words, then reloads the whole filter.
    // That makes 35 indices: for channel 11 they are 0x0BB, 0x0CB, 0x0FB, then 32 times 0x0DB.
    std::vector<std::uint32_t> out = {Diap + ch, Clock + ch, Decim + ch};
    const auto filter = FilterWrites(ch);
    out.insert(out.end(), filter.begin(), filter.end());
    return out;
}

// The page's own registers (the gain controls' $110/$120 belong to the gain panel).
bool PageRegister(std::uint32_t index) {
    // Each block spans 16 words, one per channel, so 0x0D5 counts and 0x0E0 does not. The IQ
    // control word is a single word. The gain words $110/$120 are left out, so gain writes made by
    // a refresh don't count against the page.
    return (index >= Carrier && index < Carrier + 16) || (index >= Diap && index < Diap + 16) ||
           (index >= Clock && index < Clock + 16) || (index >= Filter && index < Filter + 16) ||
           (index >= Decim && index < Decim + 16) || (index >= Mode && index < Mode + 16) ||
           index == IqControl;
}

// Fixture for every test here. It switches the global decimal separator per test and restores it
// afterwards. It also sends message boxes to the recorder, so no dialog blocks and each box can be
// counted.
class TDemodPage : public TStartup {
  protected:
    void SetUp() override {
        TStartup::SetUp();
        // Saved before any test body can change it, so TearDown puts back the value start-up left.
        OldSeparator = DecSeparator;
        platform::SetMessageService(&Boxes); // TStartup restores the original
    }
    void TearDown() override {
        // Restored before the base teardown, so no later test inherits a comma separator.
        DecSeparator = OldSeparator;
        TStartup::TearDown();
    }

    // Board mode; the current channel `ch`, the page refreshed, logs and boxes cleared.
    void StartOnChannel(std::uint8_t ch, char32_t sep = U'.') {
        // Runs the application start-up. A nonzero exit code or a missing board object leaves
        // nothing to test on this page.
        Start(0);
        ASSERT_FALSE(Exits.exitCode());
        ASSERT_NE(BoardObj, nullptr);
        // Set before the refresh, so the boxes already show their values with this separator when
        // the test begins.
        DecSeparator = sep;
        BoardObj->CurrentChannel = ch;
        // Refresh first, then clear the logs. Writes and calls made by start-up and by this
        // refresh must not reach the test's expectations.
        Refresh();
        SimBoardControl::ClearLogs();
        Boxes.clear();
    }
    static void Refresh() {
        // Both refresh steps run in this order. RefreshShowsCurrentChannelAndSendsNothing checks
        // that together they write none of the page's registers.
        fmMain->UpdateNotebooks();
        fmMain->UpdateMChannel();
    }

    template <class T> static T* Find(const char* name) {
        // findChild searches the whole widget tree by object name. A missing widget is reported
        // under its name and null comes back.
        T* w = fmMain->findChild<T*>(name);
        EXPECT_NE(w, nullptr) << name;
        return w;
    }

    // Types `text` key by key into an emptied box, then Enter.
    static void Enter(QLineEdit* box, const QString& text) {
        // Emptied first, so the typed text replaces whatever the box showed before.
        box->clear();
        // Each character goes in as its own key event with Key_unknown and the character as text.
        // It therefore passes the box's key filter exactly as typing would. Return then commits
        // the value.
        for (QChar c : text)
            QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(c), Qt::NoModifier);
        QTest::keyClick(box, Qt::Key_Return);
    }

    // Kinds of the recorded messages in order of arrival. Used to check that every box raised by a
    // carrier entry is a warning.
    std::vector<MessageKind> Kinds() const {
        std::vector<MessageKind> out;
        for (const auto& m : Boxes.messages())
            out.push_back(m.kind);
        return out;
    }

    // Collects each message box the page raises, as kind and text, in order.
    MessageRecorder Boxes;
    char32_t OldSeparator = U'.';
};

// Controls -------------------------------------------------------------------------------------

struct ControlCase {
    // Object name, looked up inside the demodulator page group box.
    const char* name;
    // The caption must match exactly, both as the accessible name and as the text of a label whose
    // buddy is this widget.
    const char* caption; // label text and accessible name
    const char* hint;
    // Checked only when the widget turns out to be a QComboBox. The line edits leave it empty.
    std::vector<const char*> items; // combo boxes
};

// Checks each control's caption, tooltip, label and items. It also covers the measurement boxes,
// the 16-row channel list and the order of the apply-for-all popup.
TEST_F(TDemodPage, ControlsCarryTheirCaptionsHintsAndItems) {
    StartOnChannel(0);
    const std::vector<ControlCase> controls = {
        {"cbMModKind",
         "Вид модуляции",
         "Текущий вид модуляции",
         {"ФМ2", "ФМ4", "ФМ4С", "ФМ8", "КАМ16", "КАМ8"}},
        {"edMCarrFreq", "Несущая, кГц", "Частота несущей", {}},
        {"edMClockFreq", "Тактовая, кГц", "Тактовая частота", {}},
        {"cbMFilter",
         "Фильтр",
         "Вид цифрового фильтра",
         {"IBS", "Nyq - 0.2", "Nyq - 0.25", "Nyq - 0.3", "Nyq - 0.4", "Nyq - 0.5", "Nyq - 0.6",
          "Nyq - 0.4 н.ф.", "Nyq - 0.6 н.ф.", "Широкий"}},
        {"cbMFapch", "Полоса ФАПЧ", "Полоса ФАПЧ", {"1/50", "1/100", "1/200", "1/400"}},
        {"edMPerStep", "Шаг перестройки, кГц", "Шаг инкремента/декремнта частоты", {}},
        {"cbMClockFreqMon",
         "Слежение за тактовой",
         "Включение/выключение слежения за тактовой частотой",
         {"Вкл.", "Выкл."}},
        {"cbMCarrFreqMon",
         "Слежение за несущей",
         "Включение/выключение слежения за несущей частотой",
         {"Вкл.", "Выкл."}},
        {"cbMAPCH", "АПЧ", "Включение/Выключение автоматической подстройки частоты", {"Выкл.", "Вкл."}},
        {"edCFreq", "Центральная частота, мГц", "Центральная частота", {}},
    };
    // The search is limited to gbDem, so a control that moved out of the page fails here even
    // though it still exists in the window.
    QGroupBox* page = fmMain->gbDem;
    for (const ControlCase& c : controls) {
        SCOPED_TRACE(c.name);
        QWidget* w = page->findChild<QWidget*>(c.name);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->accessibleName(), QString(c.caption));
        EXPECT_EQ(w->toolTip(), QString(c.hint));
        bool labelled = false;
        // A label only counts when its buddy is this very widget and its text equals the caption.
        // A label with the right text but a different buddy doesn't count.
        for (QLabel* label : page->findChildren<QLabel*>())
            labelled |= label->buddy() == w && label->text() == c.caption;
        EXPECT_TRUE(labelled);
        if (auto* combo = qobject_cast<QComboBox*>(w)) {
            QStringList items;
            for (int i = 0; i < combo->count(); ++i)
                items << combo->itemText(i);
            QStringList expected;
            for (const char* item : c.items)
                expected << item;
            EXPECT_EQ(items, expected);
            // Not editable, so the operator can only pick one of the listed items.
            EXPECT_FALSE(combo->isEditable());
        }
    }
    // Auto-repeat on the up button is what lets HeldSpinButtonRepeats step more than once while
    // the button is held.
    for (const char* name : {"sbMCarrFreq", "sbMClockFreq"}) {
        auto* spin = page->findChild<TSpinButton*>(name);
        ASSERT_NE(spin, nullptr) << name;
        EXPECT_TRUE(spin->UpButton()->autoRepeat()) << name;
        EXPECT_FALSE(spin->UpButton()->accessibleName().isEmpty()) << name;
    }
    const std::pair<const char*, const char*> measured[] = {
        {"edMCarrFreqMon", "Измеренное значение несущей частоты"},
        {"edMClockFreqMon", "Измеренное значение тактовой частоты"}};
    // Found from fmMain rather than from the page, because these boxes live in the measurement
    // group below the pages. Their parent must be that group.
    for (const auto& [name, hint] : measured) {
        // In the measurement panel below the pages.
        auto* box = fmMain->findChild<QLineEdit*>(name);
        ASSERT_NE(box, nullptr) << name;
        EXPECT_TRUE(box->isReadOnly()) << name;
        EXPECT_EQ(box->toolTip(), QString(hint));
        EXPECT_EQ(box->accessibleName(), QString(hint));
        auto* group = qobject_cast<QGroupBox*>(box->parentWidget());
        ASSERT_NE(group, nullptr) << name;
        EXPECT_EQ(group->title(), QString("Измерение"));
    }
    QListWidget* list = fmMain->lbNumChannel;
    // One row per channel, 16 in all, matching the 16-entry per-channel arrays.
    ASSERT_EQ(list->count(), 16);
    EXPECT_EQ(list->item(0)->text(), QString("   1"));
    // Row texts are compared exactly, padding included. Row 9 carries a trailing blank that rows 1
    // and 16 don't.
    EXPECT_EQ(list->item(8)->text(), QString("   9 "));
    EXPECT_EQ(list->item(15)->text(), QString("  16"));
    // Titles count channels from 1: channel 0 shows "1 Канал".
    EXPECT_EQ(page->findChild<QGroupBox*>("gbNumChannel")->title(), QString("1 Канал"));

    const std::vector<std::pair<const char*, const char*>> items = {{"pmModKind", "Вид модуляции"},
                                                                    {"pmCarrFreq", "Несущая частота"},
                                                                    {"pmClockFreq", "Тактовая частота"},
                                                                    {"pmFilter", "Фильтр"},
                                                                    {"pmFapch", "Полоса ФАПЧ"},
                                                                    {"pmPerStep", "Шаг перестройки"},
                                                                    {"pmClockMon", "Слежение за тактовой"},
                                                                    {"pmCarrMon", "Слежение за несущей"},
                                                                    {"pmAPCH", "АПЧ"}};
    const QList<QAction*> actions = fmMain->pmApplForAll->actions();
    // Compared by position, so the popup must hold exactly these nine actions in this order.
    ASSERT_EQ(actions.size(), static_cast<int>(items.size()));
    for (size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(actions[int(i)]->objectName(), QString(items[i].first));
        EXPECT_EQ(actions[int(i)]->text(), QString(items[i].second));
    }
}

// Key filter -------------------------------------------------------------------------------------

class KeyFilter : public TDemodPage, public ::testing::WithParamInterface<char32_t> {};

// Runs once per separator. Checks every numeric box of the page: what the key filter admits, what
// it refuses with a box, and which editing keys it lets through.
TEST_P(KeyFilter, AdmitsDigitsSeparatorBackspaceRefusesOthersPassesEditingKeys) {
    const char32_t sep = GetParam();
    StartOnChannel(0, sep);
    // The separator that isn't current counts as a refused character.
    const QChar other = sep == U',' ? '.' : ',';
    for (const char* name : {"edCFreq", "edMCarrFreq", "edMClockFreq", "edMPerStep"}) {
        SCOPED_TRACE(name);
        auto* box = Find<QLineEdit>(name);
        box->clear();
        // All ten digits plus the current separator, each admitted in turn and appended in typing
        // order.
        const QString admitted = WithSep("0123456789#", sep);
        for (QChar c : admitted)
            QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(c), Qt::NoModifier);
        EXPECT_EQ(box->text(), admitted);
        EXPECT_EQ(Boxes.count(), 0u);

        // Refused: the other separator, signs, letters, blank, a Cyrillic letter, a Latin-1 sign.
        const QString refused = QString(other) + "-+aE е½";
        for (QChar c : refused) {
            // Cleared for each character, so the size check of 1 applies to that character alone.
            Boxes.clear();
            QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(c), Qt::NoModifier);
            EXPECT_EQ(box->text(), admitted) << QString(c).toStdString();
            ASSERT_EQ(Boxes.messages().size(), 1u) << QString(c).toStdString();
            EXPECT_EQ(Boxes.messages()[0], (MessageRecorder::Message{MessageKind::Information, OnlyDigits}));
        }

        // Editing keys reach the box untouched; Backspace is admitted.
        Boxes.clear();
        // setText skips the key filter and just seeds the text for the editing-key checks.
        box->setText("1234");
        box->setCursorPosition(4);
        // From "1234" with the cursor at 4: Left moves to 3 and Delete removes the '4', giving
        // "123". Then Home and Right put the cursor at 1, and Backspace removes the '1', giving
        // "23".
        QTest::keyClick(box, Qt::Key_Left);
        QTest::keyClick(box, Qt::Key_Delete);
        EXPECT_EQ(box->text(), QString("123"));
        QTest::keyClick(box, Qt::Key_Home);
        QTest::keyClick(box, Qt::Key_Right);
        QTest::keyClick(box, Qt::Key_Backspace);
        EXPECT_EQ(box->text(), QString("23"));
        EXPECT_EQ(Boxes.count(), 0u);
    }
    // Nothing was taken before Enter: no register write, no converter tuning.
    EXPECT_TRUE(SimBoardControl::Writes().empty());
    EXPECT_EQ(SimBoardControl::CallCount("SetCarrierMulti"), 0u);
}

// Each test name ends in "comma" or "point", via SepName.
INSTANTIATE_TEST_SUITE_P(Separators, KeyFilter, ::testing::Values(U',', U'.'),
                         [](const ::testing::TestParamInfo<char32_t>& info) { return SepName(info.param); });

// Central frequency ---------------------------------------------------------------------------

struct CentralCase {
    const char* name;
    // Each '#' is turned into the current separator by WithSep before typing.
    const char* typed; // '#' stands for the separator
    double mhz;        // resulting central frequency
    // True when the text doesn't parse. The box then shows BadNumber and the frequency falls back
    // to 1000 MHz.
    bool warned;       // unparsable text
};

// gtest prints the case by its name instead of dumping the struct's bytes.
void PrintTo(const CentralCase& c, std::ostream* os) {
    *os << c.name;
}

class CentralFreq : public TDemodPage,
                    public ::testing::WithParamInterface<std::tuple<CentralCase, char32_t>> {};

// Channel 3 is arbitrary: the central frequency is one value for the whole board. It starts at
// 1500000 kHz, so the 1000 MHz that unparsable text gives can't be the old value left in place.
TEST_P(CentralFreq, LimitsRoundsToTenMHzHalfEvenAndTunesConverter) {
    const auto& [c, sep] = GetParam();
    StartOnChannel(3, sep);
    BoardObj->CentralFreq = 1500000;
    Enter(fmMain->edCFreq, WithSep(c.typed, sep));
    // The board keeps the value in kHz and the box shows MHz. A typed 1234 stores 1230000.
    EXPECT_DOUBLE_EQ(BoardObj->CentralFreq, c.mhz * 1000);
    // The box is rewritten as a whole number of MHz, so "1234#9" shows "1230".
    EXPECT_EQ(fmMain->edCFreq->text(), WithSep(std::to_string(int(c.mhz)), sep));
    // The converter is tuned in Hz: 1230 MHz gives 1.23e9.
    EXPECT_DOUBLE_EQ(SimBoardControl::Firmware(0).converterHz, c.mhz * 1e6);
    EXPECT_EQ(SimBoardControl::CallCount("SetCarrierMulti"), 1u);
    // A central frequency change reaches the board only through the one converter call, not
    // through any demodulator register.
    EXPECT_TRUE(SimBoardControl::Writes().empty());
    if (c.warned) {
        EXPECT_EQ(Boxes.messages(),
                  (std::vector<MessageRecorder::Message>{{MessageKind::Warning, BadNumber}}));
    } else {
        EXPECT_EQ(Boxes.count(), 0u);
    }
}

// Values go to the nearest 10 MHz. An exact half goes to the even ten: 955 and 965 both give 960,
// and 975 gives 980. "1245#5" lies above the half and gives 1250. Results are then clamped to
// 950..2150, so 900 gives 950 and 2200 gives 2150. Empty text, a lone separator and two separators
// all fall back to 1000 with one warning.
INSTANTIATE_TEST_SUITE_P(
    Cases, CentralFreq,
    ::testing::Combine(::testing::Values(CentralCase{"t1234", "1234", 1230, false},
                                         CentralCase{"t955_half_up_to_even", "955", 960, false},
                                         CentralCase{"t965_half_down_to_even", "965", 960, false},
                                         CentralCase{"t975_half_up_to_even", "975", 980, false},
                                         CentralCase{"t1245_half_down_to_even", "1245", 1240, false},
                                         CentralCase{"t1245_5_above_half", "1245#5", 1250, false},
                                         CentralCase{"t1234_9", "1234#9", 1230, false},
                                         CentralCase{"t900_low_bound", "900", 950, false},
                                         CentralCase{"t950", "950", 950, false},
                                         CentralCase{"t2150", "2150", 2150, false},
                                         CentralCase{"t2200_high_bound", "2200", 2150, false},
                                         CentralCase{"empty_default", "", 1000, true},
                                         CentralCase{"separator_only_default", "#", 1000, true},
                                         CentralCase{"two_separators_default", "1#2#3", 1000, true}),
                       ::testing::Values(U',', U'.')),
    [](const auto& info) {
        // Names such as "t955_half_up_to_even_point" keep every case and separator pair apart.
        return std::string(std::get<0>(info.param).name) + "_" + SepName(std::get<1>(info.param));
    });

// Carrier -------------------------------------------------------------------------------------

struct CarrierCase {
    const char* name;
    // Input mode. It sets the range a typed carrier is clamped to, and whether the 36 MHz rule
    // applies.
    std::uint8_t demMode;
    // Central frequency in kHz. CarrierWord also needs it for the register value.
    double central; // kHz
    const char* typed;
    double carrier;    // kHz
    const char* shown; // box text afterwards
    // Expected message texts, in order. Every one must be a warning.
    std::vector<std::string> warnings;
};

void PrintTo(const CarrierCase& c, std::ostream* os) {
    *os << c.name;
}

class CarrierEntry : public TDemodPage,
                     public ::testing::WithParamInterface<std::tuple<CarrierCase, char32_t>> {};

// Channel 5. Every other channel is preset to 1234 kHz, so a value stored to the wrong channel
// shows up in the loop that follows.
TEST_P(CarrierEntry, RangeByInputModeThen36MHzRuleThenSetter) {
    const auto& [c, sep] = GetParam();
    const std::uint8_t ch = 5;
    StartOnChannel(ch, sep);
    BoardObj->DemMode = c.demMode;
    BoardObj->CentralFreq = c.central;
    for (std::uint8_t other = 0; other < 16; ++other)
        BoardObj->MCCarrFreq[other] = 1234;
    // Clamping first, then the 36 MHz rule. In mode 0, "500000" is clamped to 950000. That lies
    // 50000 from the central 1000000, so the box is reset to 1000000 with Off36. With a central of
    // 950000 the same text lands on the centre, and no box appears.
    Enter(fmMain->edMCarrFreq, WithSep(c.typed, sep));
    EXPECT_DOUBLE_EQ(BoardObj->MCCarrFreq[ch], c.carrier);
    EXPECT_EQ(fmMain->edMCarrFreq->text(), WithSep(c.shown, sep));
    for (std::uint8_t other = 0; other < 16; ++other) {
        if (other != ch) {
            EXPECT_EQ(BoardObj->MCCarrFreq[other], 1234) << int(other);
        }
    }
    // Order matters: an empty box in mode 0 gives BadNumber first, then Off36.
    EXPECT_EQ(Boxes.texts(), c.warnings);
    for (MessageKind kind : Kinds())
        EXPECT_EQ(kind, MessageKind::Warning);
    // Even when the value was clamped or reset, the setter runs once and writes the channel's
    // carrier word exactly once.
    const auto writes = SimBoardControl::Writes();
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].index, Carrier + ch);
    // The expected word is computed from the stored carrier and the central frequency, so the test
    // only checks that the page passes both along.
    EXPECT_EQ(writes[0].value, demod::CarrierWord(c.carrier, c.central));
}

// Mode 0 allows 950000..2150000 kHz, then at most ±36000 from the central frequency; exactly 36000
// is still inside. Mode 1 clamps to 104000..176000, and mode 2 to 47000..93000. In modes 1 and 2
// no Off36 is ever raised, and empty text leaves 104000 or 70000. Mode 3 keeps any value.
INSTANTIATE_TEST_SUITE_P(
    Cases, CarrierEntry,
    ::testing::Combine(
        ::testing::Values(
            CarrierCase{"conv_exactly_36MHz_above", 0, 1000000, "1036000", 1036000, "1036000", {}},
            CarrierCase{"conv_exactly_36MHz_below", 0, 1000000, "964000", 964000, "964000", {}},
            CarrierCase{"conv_fraction_inside", 0, 1000000, "1012345#125", 1012345.125, "1012345#125", {}},
            CarrierCase{"conv_1kHz_beyond", 0, 1000000, "1036001", 1000000, "1000000", {Off36}},
            CarrierCase{"conv_half_kHz_beyond", 0, 1000000, "963999#5", 1000000, "1000000", {Off36}},
            CarrierCase{"conv_in_range_far_away", 0, 1000000, "2000000", 1000000, "1000000", {Off36}},
            CarrierCase{"conv_below_range_then_far", 0, 1000000, "500000", 1000000, "1000000", {Off36}},
            CarrierCase{"conv_below_range_at_centre", 0, 950000, "500000", 950000, "950000", {}},
            CarrierCase{"conv_above_range_at_centre", 0, 2150000, "3000000", 2150000, "2150000", {}},
            CarrierCase{"conv_empty_two_warnings", 0, 1000000, "", 1000000, "1000000", {BadNumber, Off36}},
            CarrierCase{"if140_below_range_36MHz_away", 1, 140000, "100000", 104000, "104000", {}},
            CarrierCase{"if140_above_range", 1, 140000, "190000", 176000, "176000", {}},
            CarrierCase{"if140_empty", 1, 140000, "", 104000, "104000", {BadNumber}},
            CarrierCase{"if70_empty_default", 2, 70000, "", 70000, "70000", {BadNumber}},
            CarrierCase{"if70_below_range", 2, 70000, "40000", 47000, "47000", {}},
            CarrierCase{"if70_above_range", 2, 70000, "95000", 93000, "93000", {}},
            CarrierCase{"if70_fraction", 2, 70000, "70012#25", 70012.25, "70012#25", {}},
            CarrierCase{"other_mode_unlimited", 3, 1000000, "5000", 5000, "5000", {}}),
        ::testing::Values(U',', U'.')),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).name) + "_" + SepName(std::get<1>(info.param));
    });

// Clock and step --------------------------------------------------------------------------------

struct TypedCase {
    const char* name;
    const char* typed;
    double value;      // kHz
    const char* shown; // box text afterwards
    bool warned;
};

void PrintTo(const TypedCase& c, std::ostream* os) {
    *os << c.name;
}

class ClockEntry : public TDemodPage,
                   public ::testing::WithParamInterface<std::tuple<TypedCase, char32_t>> {};

// Channel 11. Typed clock values are clamped to 0.178..1457 kHz, and empty text falls back to 1000
// with a warning. Each case ends in the full clock write sequence for that channel.
TEST_P(ClockEntry, TypedLimitsThenSetter) {
    const auto& [c, sep] = GetParam();
    const std::uint8_t ch = 11;
    StartOnChannel(ch, sep);
    Enter(fmMain->edMClockFreq, WithSep(c.typed, sep));
    EXPECT_DOUBLE_EQ(BoardObj->MCClockFreq[ch], c.value);
    // A value inside the range keeps the typed text, so "12#50" still shows its trailing zero. A
    // clamped or defaulted value is reformatted, so "0" shows "0#178".
    EXPECT_EQ(fmMain->edMClockFreq->text(), WithSep(c.shown, sep));
    if (c.warned) {
        EXPECT_EQ(Boxes.messages(),
                  (std::vector<MessageRecorder::Message>{{MessageKind::Warning, BadNumber}}));
    } else {
        EXPECT_EQ(Boxes.count(), 0u);
    }
    // The clock setter runs even after clamping or a parse failure. ClockWrites lists its 35
    // writes for channel 11.
    EXPECT_EQ(Indices(SimBoardControl::Writes()), ClockWrites(ch));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ClockEntry,
    ::testing::Combine(::testing::Values(TypedCase{"below_min", "0#1", 0.178, "0#178", false},
                                         TypedCase{"zero", "0", 0.178, "0#178", false},
                                         TypedCase{"at_min", "0#178", 0.178, "0#178", false},
                                         TypedCase{"above_max", "2000", 1457, "1457", false},
                                         TypedCase{"just_above_max", "1457#0001", 1457, "1457", false},
                                         TypedCase{"at_max", "1457", 1457, "1457", false},
                                         TypedCase{"inside_keeps_typed_text", "12#50", 12.5, "12#50", false},
                                         TypedCase{"empty_default", "", 1000, "1000", true}),
                       ::testing::Values(U',', U'.')),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).name) + "_" + SepName(std::get<1>(info.param));
    });

class StepEntry : public TDemodPage, public ::testing::WithParamInterface<std::tuple<TypedCase, char32_t>> {};

// Channel 2. The step is only stored for the spin buttons' use; no register is written for it.
TEST_P(StepEntry, LimitsAndNoRegister) {
    const auto& [c, sep] = GetParam();
    const std::uint8_t ch = 2;
    StartOnChannel(ch, sep);
    Enter(fmMain->edMPerStep, WithSep(c.typed, sep));
    EXPECT_DOUBLE_EQ(BoardObj->MCPerStep[ch], c.value);
    EXPECT_EQ(fmMain->edMPerStep->text(), WithSep(c.shown, sep));
    if (c.warned) {
        EXPECT_EQ(Boxes.messages(),
                  (std::vector<MessageRecorder::Message>{{MessageKind::Warning, BadNumber}}));
    } else {
        EXPECT_EQ(Boxes.count(), 0u);
    }
    EXPECT_TRUE(SimBoardControl::Writes().empty());
    // What the box shows can be typed again through its key filter.
    const QString shown = fmMain->edMPerStep->text();
    Boxes.clear();
    Enter(fmMain->edMPerStep, shown);
    EXPECT_EQ(fmMain->edMPerStep->text(), shown);
    EXPECT_EQ(Boxes.count(), 0u);
}

// The step is clamped to 0.00001..999 kHz, and empty text falls back to 0.1. Small values keep all
// their digits, so 0.000012 shows "0#000012".
INSTANTIATE_TEST_SUITE_P(
    Cases, StepEntry,
    ::testing::Combine(::testing::Values(TypedCase{"zero_to_min", "0", 0.00001, "0#00001", false},
                                         TypedCase{"below_min", "0#000001", 0.00001, "0#00001", false},
                                         TypedCase{"five_e_minus_5", "0#00005", 0.00005, "0#00005", false},
                                         TypedCase{"small_step", "0#000012", 0.000012, "0#000012", false},
                                         TypedCase{"above_max", "1000", 999, "999", false},
                                         TypedCase{"at_max", "999", 999, "999", false},
                                         TypedCase{"inside", "12#5", 12.5, "12#5", false},
                                         TypedCase{"empty_default", "", 0.1, "0#1", true}),
                       ::testing::Values(U',', U'.')),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).name) + "_" + SepName(std::get<1>(info.param));
    });

// Spin buttons ---------------------------------------------------------------------------------

struct SpinCase {
    const char* name;
    // True steps the clock frequency. False steps the carrier frequency.
    bool clock; // else carrier
    bool up;
    std::uint8_t demMode;
    // Starting value, per-channel step and expected result, all in kHz.
    double start, step, expected; // kHz
};

void PrintTo(const SpinCase& c, std::ostream* os) {
    *os << c.name;
}

class SpinButtons : public TDemodPage, public ::testing::WithParamInterface<SpinCase> {};

// Channel 7 with a comma separator, so the box text is parsed back with ','. The central frequency
// is set to 1000000 kHz for the carrier word.
TEST_P(SpinButtons, OneStepLimitedThenSetter) {
    const SpinCase& c = GetParam();
    const std::uint8_t ch = 7;
    StartOnChannel(ch, U',');
    BoardObj->DemMode = c.demMode;
    BoardObj->CentralFreq = 1000000;
    // A reference to the stepped field itself, so the expectation reads whatever value the click
    // left there.
    double& value = c.clock ? BoardObj->MCClockFreq[ch] : BoardObj->MCCarrFreq[ch];
    value = c.start;
    BoardObj->MCPerStep[ch] = c.step;
    TSpinButton* spin = c.clock ? fmMain->sbMClockFreq : fmMain->sbMCarrFreq;
    QTest::mouseClick(c.up ? spin->UpButton() : spin->DownButton(), Qt::LeftButton);
    EXPECT_DOUBLE_EQ(value, c.expected);
    QLineEdit* box = c.clock ? fmMain->edMClockFreq : fmMain->edMCarrFreq;
    // value_or(-1) makes text that won't parse fail the comparison instead of passing silently.
    EXPECT_DOUBLE_EQ(platform::ParseFloat(box->text().toStdString(), U',').value_or(-1), c.expected);
    EXPECT_EQ(Boxes.count(), 0u);
    const auto writes = SimBoardControl::Writes();
    if (c.clock) {
        EXPECT_EQ(Indices(writes), ClockWrites(ch));
    } else {
        // A carrier step writes only the carrier word. A clock step writes the full ClockWrites
        // sequence.
        ASSERT_EQ(writes.size(), 1u);
        EXPECT_EQ(writes[0].index, Carrier + ch);
        EXPECT_EQ(writes[0].value, demod::CarrierWord(c.expected, 1000000));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SpinButtons,
    ::testing::Values(SpinCase{"carrier_up", false, true, 0, 1000000, 0.5, 1000000.5},
                      SpinCase{"carrier_down", false, false, 0, 1000000, 12.25, 999987.75},
                      SpinCase{"carrier_no_36MHz_rule", false, true, 0, 1100000, 10, 1100010},
                      SpinCase{"carrier_conv_high_bound", false, true, 0, 2149999.5, 1, 2150000},
                      SpinCase{"carrier_conv_low_bound", false, false, 0, 950000.5, 1, 950000},
                      SpinCase{"carrier_if140_high_bound", false, true, 1, 176000, 5, 176000},
                      SpinCase{"carrier_if70_low_bound", false, false, 2, 47000, 5, 47000},
                      SpinCase{"clock_up_below_spin_min", true, true, 0, 1.0, 0.1, 2.9},
                      SpinCase{"clock_down_below_spin_min", true, false, 0, 1.0, 0.1, 2.9},
                      SpinCase{"clock_up_past_typed_max", true, true, 0, 1457.5, 0.1, 1457.6},
                      SpinCase{"clock_up_to_spin_max", true, true, 0, 1457.95, 0.1, 1458},
                      SpinCase{"clock_down", true, false, 0, 100, 0.5, 99.5},
                      SpinCase{"clock_down_to_spin_min", true, false, 0, 3, 0.5, 2.9}),
    [](const auto& info) { return std::string(info.param.name); });

// Holding the up button must step at least twice, 100 to 102 with a step of 1, within 10 s. That
// only happens through auto-repeat, since a single press gives one step.
TEST_F(TDemodPage, HeldSpinButtonRepeats) {
    const std::uint8_t ch = 1;
    StartOnChannel(ch);
    BoardObj->MCClockFreq[ch] = 100;
    BoardObj->MCPerStep[ch] = 1;
    QToolButton* up = fmMain->sbMClockFreq->UpButton();
    QTest::mousePress(up, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return BoardObj->MCClockFreq[ch] >= 102; }, 10000));
    QTest::mouseRelease(up, Qt::LeftButton);
}

// Combo boxes --------------------------------------------------------------------------------------

struct ComboCase {
    const char* name;
    // Pointer to one of the board's 16-entry per-channel byte arrays. It is read and written
    // through BoardObj->*field.
    std::uint8_t (TVirelHWClass::*field)[16];
    bool filter;            // LoadFilter_M, else SetKindOFModulation_M
    // Zero for the filter, which writes no mode word.
    std::uint32_t modeBits; // mode-word bits that item 1 sets
};

void PrintTo(const ComboCase& c, std::ostream* os) {
    *os << c.name;
}

class Combos : public TDemodPage, public ::testing::WithParamInterface<ComboCase> {};

// Channel 9. The combo must start on item 0 so that one Down key moves it to item 1.
TEST_P(Combos, OperatorChoiceStoresAndSendsRefreshSendsNothing) {
    const ComboCase& c = GetParam();
    const std::uint8_t ch = 9;
    StartOnChannel(ch);
    auto* combo = Find<QComboBox>(c.name);
    ASSERT_EQ(combo->currentIndex(), 0);

    // A refresh that selects another item sends nothing.
    (BoardObj->*c.field)[ch] = 1;
    fmMain->UpdateMChannel();
    EXPECT_EQ(combo->currentIndex(), 1);
    EXPECT_TRUE(SimBoardControl::Writes().empty());
    (BoardObj->*c.field)[ch] = 0;
    fmMain->UpdateMChannel();

    // Down on a closed, non-editable combo selects the next item, just as an operator would.
    QTest::keyClick(combo, Qt::Key_Down);
    EXPECT_EQ((BoardObj->*c.field)[ch], 1);
    // Only the current channel is changed. All others stay at the 0 start-up left.
    for (std::uint8_t other = 0; other < 16; ++other) {
        if (other != ch) {
            EXPECT_EQ((BoardObj->*c.field)[other], 0) << int(other);
        }
    }
    const auto writes = SimBoardControl::Writes();
    // The filter combo loads 32 coefficients. Every other combo rewrites the mode word and the
    // gain words.
    EXPECT_EQ(Indices(writes), c.filter ? FilterWrites(ch) : ModeWrites(ch));
    if (!c.filter) {
        // Mode word: all switches 0 but the one chosen; threshold byte of ФМ2 (8) in bits 16-23,
        // modulation code 1 for ФМ4.
        ASSERT_GE(writes.size(), 2u);
        // writes[1] is the second mode-word write. For the modulation combo the expected value is
        // (8 << 16) | (1 << 2) = 0x80004. For the tracking-band combo it is 0x80001.
        EXPECT_EQ(writes[1].value, (8u << 16) | c.modeBits);
    }
    EXPECT_EQ(Boxes.count(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Combos,
    ::testing::Values(ComboCase{"cbMModKind", &TVirelHWClass::MCModKind, false, 1u << 2},
                      ComboCase{"cbMFilter", &TVirelHWClass::MCFilter, true, 0},
                      ComboCase{"cbMFapch", &TVirelHWClass::MCFapch, false, 1u},
                      ComboCase{"cbMClockFreqMon", &TVirelHWClass::MCClockFreqMon, false, 1u << 6},
                      ComboCase{"cbMCarrFreqMon", &TVirelHWClass::MCCarrMon, false, 1u << 7},
                      ComboCase{"cbMAPCH", &TVirelHWClass::MCAPCH, false, 1u << 8}),
    [](const auto& info) { return std::string(info.param.name); });

// Refresh -------------------------------------------------------------------------------------------

TEST_F(TDemodPage, RefreshShowsCurrentChannelAndSendsNothing) {
    // Channel 4 with a comma separator. Every per-channel value is set to a non-default item, so
    // each box and combo shows whether the refresh read channel 4.
    StartOnChannel(4, U',');
    TVirelHWClass& b = *BoardObj;
    b.CentralFreq = 1230000;
    b.MCModKind[4] = 4;
    b.MCFilter[4] = 9;
    b.MCFapch[4] = 3;
    b.MCClockFreqMon[4] = 1;
    b.MCCarrMon[4] = 1;
    b.MCAPCH[4] = 1;
    b.MCCarrFreq[4] = 1234567.5;
    b.MCClockFreq[4] = 0.25;
    b.MCPerStep[4] = 0.00001;
    b.CurrentChannel = 4;
    // Mode 0 comes last, so the text checks below run in mode 0. The central frequency box is
    // enabled only in mode 0.
    for (std::uint8_t mode : {std::uint8_t{1}, std::uint8_t{2}, std::uint8_t{0}}) {
        SCOPED_TRACE(int(mode));
        b.DemMode = mode;
        SimBoardControl::ClearLogs();
        fmMain->UpdateMChannel();
        // Not a single board call of any kind during UpdateMChannel, not even a read.
        EXPECT_TRUE(SimBoardControl::Calls().empty());
        EXPECT_EQ(fmMain->edCFreq->isEnabled(), mode == 0);
    }
    // 1230000 kHz is shown as 1230 MHz.
    EXPECT_EQ(fmMain->edCFreq->text(), QString("1230"));
    EXPECT_EQ(fmMain->cbMModKind->currentText(), QString("КАМ16"));
    EXPECT_EQ(fmMain->cbMFilter->currentText(), QString("Широкий"));
    EXPECT_EQ(fmMain->cbMFapch->currentText(), QString("1/400"));
    // Index 1 shows "Выкл." here but "Вкл." for cbMAPCH, because the two lists hold their items in
    // opposite order.
    EXPECT_EQ(fmMain->cbMClockFreqMon->currentText(), QString("Выкл."));
    EXPECT_EQ(fmMain->cbMCarrFreqMon->currentText(), QString("Выкл."));
    EXPECT_EQ(fmMain->cbMAPCH->currentText(), QString("Вкл."));
    EXPECT_EQ(fmMain->edMCarrFreq->text(), QString("1234567,5"));
    EXPECT_EQ(fmMain->edMClockFreq->text(), QString("0,25"));
    // Shown values round-trip through the parser.
    EXPECT_EQ(platform::ParseFloat(fmMain->edMPerStep->text().toStdString(), U','), 0.00001);

    // The full refresh: the page's registers and the converter stay untouched.
    b.CurrentChannel = 12;
    SimBoardControl::ClearLogs();
    Refresh();
    for (const RegisterWrite& w : SimBoardControl::Writes())
        EXPECT_FALSE(PageRegister(w.index)) << std::hex << w.index;
    EXPECT_EQ(SimBoardControl::CallCount("SetCarrierMulti"), 0u);
    // The list row and the group title follow the channel that was set in code, counted from 1 in
    // the title.
    EXPECT_EQ(fmMain->lbNumChannel->currentRow(), 12);
    EXPECT_EQ(fmMain->gbNumChannel->title(), QString("13 Канал"));
    EXPECT_EQ(b.CurrentChannel, 12);
}

// Channel list -------------------------------------------------------------------------------------

QPoint RowCentre(int row) {
    // Centre of the row in viewport coordinates. Mouse events go to the viewport, not to the list
    // widget.
    return fmMain->lbNumChannel->visualItemRect(fmMain->lbNumChannel->item(row)).center();
}

// A click on row 6 makes channel 6 current and refreshes the page with channel 6's values. Of the
// page's registers, it writes only the IQ control word.
TEST_F(TDemodPage, ChannelClickSelectsChannelMovesIqStreamAndRefreshes) {
    StartOnChannel(0);
    BoardObj->MCCarrFreq[6] = 1012000;
    BoardObj->MCModKind[6] = 3;
    QTest::mouseClick(fmMain->lbNumChannel->viewport(), Qt::LeftButton, {}, RowCentre(6));
    EXPECT_EQ(BoardObj->CurrentChannel, 6);
    EXPECT_EQ(fmMain->gbNumChannel->title(), QString("7 Канал"));
    EXPECT_EQ(fmMain->edMCarrFreq->text(), QString("1012000"));
    // MCModKind 3 is the fourth item.
    EXPECT_EQ(fmMain->cbMModKind->currentText(), QString("ФМ8"));
    std::vector<RegisterWrite> page;
    for (const RegisterWrite& w : SimBoardControl::Writes())
        if (PageRegister(w.index))
            page.push_back(w);
    ASSERT_EQ(page.size(), 1u);
    EXPECT_EQ(page[0].index, IqControl);
    // For channel 6 this field holds 6, so the word contains 0x60000. Bit 8 adds 0x100.
    EXPECT_EQ((page[0].value >> 16) & 0xF, 6u); // channel number, bits 16-19
    EXPECT_EQ((page[0].value >> 8) & 1, 1u);    // reset, bit 8

    // The keys move the row too.
    SimBoardControl::ClearLogs();
    // Down moves from row 6 to row 7. The channel change and the IQ word follow, just as for a
    // click.
    QTest::keyClick(fmMain->lbNumChannel, Qt::Key_Down);
    EXPECT_EQ(BoardObj->CurrentChannel, 7);
    EXPECT_EQ(fmMain->gbNumChannel->title(), QString("8 Канал"));
    // >> binds tighter than &, so this reads bits 16-19, the same as the explicit form above.
    EXPECT_EQ(SimBoardControl::WrittenRegister(0, IqControl) >> 16 & 0xF, 7u);
}

// A click on the row already selected runs the channel change again: the IQ stream is set once
// more and the refresh sends the channel's second gain control again. The refresh's own row
// selection runs nothing.
TEST_F(TDemodPage, ClickOnSelectedRowRunsChannelChangeAgain) {
    // The start-up refresh already selected row 4, so both clicks land on the row that is already
    // current.
    StartOnChannel(4);
    ASSERT_EQ(fmMain->lbNumChannel->currentRow(), 4);
    for (int click = 1; click <= 2; ++click) {
        SCOPED_TRACE(click);
        SimBoardControl::ClearLogs();
        QTest::mouseClick(fmMain->lbNumChannel->viewport(), Qt::LeftButton, {}, RowCentre(4));
        EXPECT_EQ(BoardObj->CurrentChannel, 4);
        std::vector<std::uint32_t> iq, gain;
        for (const RegisterWrite& w : SimBoardControl::Writes()) {
            if (w.index == IqControl)
                iq.push_back((w.value >> 16) & 0xF);
            if (w.index == Aru2Gain + 4)
                gain.push_back(w.value);
        }
        // Exactly one IQ write, and it carries channel 4, on each click. Neither a repeated click
        // nor the refresh it triggers adds a second one.
        EXPECT_EQ(iq, std::vector<std::uint32_t>{4});
        EXPECT_EQ(gain.size(), 1u);
    }

    // Selecting a row from code (as the refresh does) changes no channel and sends nothing.
    SimBoardControl::ClearLogs();
    // The row moves to 9 but the channel stays 4. Only operator input changes the channel.
    fmMain->lbNumChannel->setCurrentRow(9);
    EXPECT_EQ(BoardObj->CurrentChannel, 4);
    EXPECT_TRUE(SimBoardControl::Writes().empty());
    // A key that leaves the row where it is runs nothing either.
    fmMain->lbNumChannel->setCurrentRow(15);
    // Down on the last row leaves the row where it is, so no change runs.
    QTest::keyClick(fmMain->lbNumChannel, Qt::Key_Down);
    EXPECT_EQ(BoardObj->CurrentChannel, 4);
    EXPECT_TRUE(SimBoardControl::Writes().empty());
    // Home moves from row 15 to row 0. The channel becomes 0, even though the row selected from
    // code had never changed the channel from 4.
    QTest::keyClick(fmMain->lbNumChannel, Qt::Key_Home);
    EXPECT_EQ(BoardObj->CurrentChannel, 0);
}

// A held arrow repeats while the error box raised inside its handler is open: the repeat does not
// run the handler again, and the arrow works again once the box is closed.
TEST_F(TDemodPage, SpinHandlerNotReenteredFromItsBox) {
    // The message service is switched for this test, so a probe can act while a box is open.
    StartOnChannel(3);
    platform::SetMessageService(&Messages);
    BoardObj->CentralFreq = 1000000;
    BoardObj->MCCarrFreq[3] = 1000000;
    BoardObj->MCPerStep[3] = 1;
    // The next single "_devoutp" call fails with this text, so the first click's register write
    // raises one error box.
    virelm::sim::FaultSpec fault;
    fault.call = "_devoutp";
    fault.text = "Ошибка записи регистра";
    fault.times = 1;
    SimBoardControl::InjectFault(fault);
    QToolButton* up = fmMain->sbMCarrFreq->UpButton();
    int boxes = 0;
    // Runs while the box is open. The nested click stands for an auto-repeat that arrives inside
    // the box's event loop.
    Messages.Probe = [&](const std::string&) {
        ++boxes;
        up->click(); // the repeat inside the box
    };
    up->click();
    // One box: the nested click did not run the handler again.
    EXPECT_EQ(boxes, 1);
    EXPECT_EQ(Messages.Texts, std::vector<std::string>{fault.text});
    // 1000000 plus one step of 1. The value was stored once, even though its register write
    // failed.
    EXPECT_DOUBLE_EQ(BoardObj->MCCarrFreq[3], 1000001);
    Messages.Probe = nullptr;
    // Once the box is gone, the button steps again, to 1000002.
    up->click();
    EXPECT_DOUBLE_EQ(BoardObj->MCCarrFreq[3], 1000002);
}

TEST_F(TDemodPage, ChannelChangeDuringIqRecordingLeavesIqStreamAlone) {
    StartOnChannel(2);
    ASSERT_TRUE(fmMain->IQRWThreadObj);
    // Set only around the click. While Go is true the channel change must leave the IQ control
    // word unwritten, even though the channel and title still change.
    fmMain->IQRWThreadObj->Go = true;
    QTest::mouseClick(fmMain->lbNumChannel->viewport(), Qt::LeftButton, {}, RowCentre(9));
    fmMain->IQRWThreadObj->Go = false;
    EXPECT_EQ(BoardObj->CurrentChannel, 9);
    EXPECT_EQ(fmMain->gbNumChannel->title(), QString("10 Канал"));
    for (const RegisterWrite& w : SimBoardControl::Writes())
        EXPECT_NE(w.index, IqControl);
}

TEST_F(TDemodPage, RightClickPopsUpApplyForAllWithoutChangingChannel) {
    StartOnChannel(3);
    // Shown, so that popup visibility and screen position are real.
    fmMain->show();
    QWidget* viewport = fmMain->lbNumChannel->viewport();
    // Row 10 is made current first, so the right clicks can show the current row is not moved.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, RowCentre(10));
    ASSERT_EQ(BoardObj->CurrentChannel, 10);
    EXPECT_FALSE(fmMain->pmApplForAll->isVisible()); // the left button pops nothing up
    SimBoardControl::ClearLogs();

    // Rows above and below the current one; the popup opens at the pointer.
    for (int row : {2, 13}) {
        SCOPED_TRACE(row);
        QTest::mouseClick(viewport, Qt::RightButton, {}, RowCentre(row));
        EXPECT_TRUE(fmMain->pmApplForAll->isVisible());
        // Near the bottom of the screen the menu may be shifted to fit, so only row 2 checks the
        // exact pointer position.
        if (row == 2) { // far enough from the screen's bottom not to be moved
            EXPECT_EQ(fmMain->pmApplForAll->pos(), viewport->mapToGlobal(RowCentre(row)));
        }
        EXPECT_EQ(fmMain->lbNumChannel->currentRow(), 10);
        EXPECT_EQ(BoardObj->CurrentChannel, 10);
        EXPECT_EQ(fmMain->gbNumChannel->title(), QString("11 Канал"));
        // Hidden after each row, so the next isVisible check sees only the next right click.
        fmMain->pmApplForAll->hide();
    }
    EXPECT_TRUE(SimBoardControl::Writes().empty());
}

// Apply to all ------------------------------------------------------------------------------------

struct ApplyCase {
    const char* action;
    // Set for byte settings and null otherwise. Exactly one of the two field pointers is set in
    // each case.
    std::uint8_t (TVirelHWClass::*byteField)[16];
    double (TVirelHWClass::*realField)[16];
    // Register indices one channel's setter writes. The test concatenates them for channels 0 to
    // 15.
    std::function<std::vector<std::uint32_t>(std::uint32_t)> writes; // per channel
};

void PrintTo(const ApplyCase& c, std::ostream* os) {
    *os << c.action;
}

class ApplyForAll : public TDemodPage, public ::testing::WithParamInterface<ApplyCase> {};

// The current channel is 6. All others hold different values, so the copy shows on every channel.
TEST_P(ApplyForAll, CopiesCurrentValueAndRunsSetterForEveryChannelInOrder) {
    const ApplyCase& c = GetParam();
    const std::uint8_t cur = 6;
    StartOnChannel(cur);
    TVirelHWClass& b = *BoardObj;
    b.CentralFreq = 1000000;
    for (std::uint8_t ch = 0; ch < 16; ++ch) {
        if (c.byteField)
            (b.*c.byteField)[ch] = ch == cur ? 1 : 0;
        else
            (b.*c.realField)[ch] = ch == cur ? 1050000.5 : 100 + ch; // the carrier 50 MHz off centre
    }
    // Triggering the action runs it directly, as choosing it in the popup would.
    fmMain->findChild<QAction*>(c.action)->trigger();
    std::vector<std::uint32_t> expected;
    for (std::uint32_t ch = 0; ch < 16; ++ch) {
        if (c.byteField) {
            EXPECT_EQ((b.*c.byteField)[ch], 1) << ch;
        } else {
            EXPECT_EQ((b.*c.realField)[ch], 1050000.5) << ch;
        }
        const auto one = c.writes(ch);
        expected.insert(expected.end(), one.begin(), one.end());
    }
    const auto writes = SimBoardControl::Writes();
    // Setters run for channels 0 to 15 in order, including the current one. The expected list for
    // pmClockFreq therefore holds 16 × 35 indices.
    EXPECT_EQ(Indices(writes), expected);
    EXPECT_EQ(Boxes.count(), 0u);
    // Every channel now has the same carrier and central frequency, so every carrier word must be
    // the same.
    if (std::string(c.action) == "pmCarrFreq") {
        for (const RegisterWrite& w : writes)
            EXPECT_EQ(w.value, demod::CarrierWord(1050000.5, 1000000));
    }
}

// The step item copies values but writes nothing, so it expects an empty list.
INSTANTIATE_TEST_SUITE_P(
    Items, ApplyForAll,
    ::testing::Values(ApplyCase{"pmModKind", &TVirelHWClass::MCModKind, nullptr, ModeWrites},
                      ApplyCase{"pmCarrFreq", nullptr, &TVirelHWClass::MCCarrFreq,
                                [](std::uint32_t ch) { return std::vector<std::uint32_t>{Carrier + ch}; }},
                      ApplyCase{"pmClockFreq", nullptr, &TVirelHWClass::MCClockFreq, ClockWrites},
                      ApplyCase{"pmFilter", &TVirelHWClass::MCFilter, nullptr, FilterWrites},
                      ApplyCase{"pmFapch", &TVirelHWClass::MCFapch, nullptr, ModeWrites},
                      ApplyCase{"pmPerStep", nullptr, &TVirelHWClass::MCPerStep,
                                [](std::uint32_t) { return std::vector<std::uint32_t>{}; }},
                      ApplyCase{"pmClockMon", &TVirelHWClass::MCClockFreqMon, nullptr, ModeWrites},
                      ApplyCase{"pmCarrMon", &TVirelHWClass::MCCarrMon, nullptr, ModeWrites},
                      ApplyCase{"pmAPCH", &TVirelHWClass::MCAPCH, nullptr, ModeWrites}),
    [](const auto& info) { return std::string(info.param.action); });

// Looks ---------------------------------------------------------------------------------------------

// Nothing of the page is cut: every label, box and list gets at least its minimum size. With
// VIRELM_SHOT_DIR set, the page is also written there as a PNG for a look.
TEST_F(TDemodPage, PageLaysOutWithoutClipping) {
    // Channel 12 with a comma separator. The layout check then runs with values that give the
    // widest texts the tests set up.
    StartOnChannel(12, U',');
    BoardObj->RegARU2Arr[12] = TRegARU2{4, 2, 5, 1.25}; // the user group shown too
    fmMain->UpdateMChannel();
    // Tab 0 is selected and the window shown. The wait lasts until gbDem is really visible before
    // any size is read.
    fmMain->MainPageControl->setCurrentIndex(0);
    fmMain->show();
    ASSERT_TRUE(QTest::qWaitFor([] { return fmMain->gbDem->isVisible(); }, 5000));
    for (QWidget* w : fmMain->gbDem->findChildren<QWidget*>()) {
        // Hidden widgets have no layout to check. Names starting with "qt_" belong to Qt's own
        // inner parts.
        if (!w->isVisible() || w->objectName().startsWith("qt_"))
            continue;
        if (qobject_cast<QLabel*>(w) || qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w)) {
            SCOPED_TRACE(w->objectName().toStdString() + " " + w->accessibleName().toStdString());
            // Smaller than its minimum size hint would mean the text or frame of this widget is
            // cut.
            EXPECT_GE(w->width(), w->minimumSizeHint().width());
            EXPECT_GE(w->height(), w->minimumSizeHint().height());
            // Inside the page.
            const QRect r(w->mapTo(fmMain->gbDem, QPoint(0, 0)), w->size());
            EXPECT_TRUE(fmMain->gbDem->rect().contains(r));
        }
    }
    if (const char* dir = std::getenv("VIRELM_SHOT_DIR")) {
        // The file name carries the scale factor, so shots taken at different scales don't
        // overwrite each other. "1" is used when QT_SCALE_FACTOR is unset.
        const QString scale = qEnvironmentVariableIsSet("QT_SCALE_FACTOR")
                                  ? qEnvironmentVariable("QT_SCALE_FACTOR")
                                  : QString("1");
        fmMain->grab().save(QString("%1/fmMain-demod-%2.png").arg(dir, scale));
    }
}

} // namespace
