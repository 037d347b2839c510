// The main window's gain-control group on the simulated board: manual switches, stepping of both
// gain controls (checked in the register words written), the second control's mode and its user
// fields.
#include "MainGlobals.h"
#include "StartupFixture.h"
#include "board/VirelHWClass.h"
#include "fmMain.h"
#include "platform/FixedDecimalSeparator.h"
#include "platform/Services.h"
#include "widgets/SpinButton.h"
#include "widgets/Timer.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <cmath>
#include <optional>

using virelm::sim::SimBoardControl;
using virelm::sim::SimConfig;

namespace {

// The warning text expected when a field's text does not parse. Tests compare Messages.Texts with
// a vector holding only this string, so any second message fails them.
const std::string BadNumber = "В поле ничего не введено или введено недопустимое значение!";
// Register index that the tests read the first control's words from.
constexpr std::uint32_t RegARU1 = 0x080;
// Threshold register of a channel: the tests write to RegARU2Threshold + channel, for example
// 0x117 for channel 7.
constexpr std::uint32_t RegARU2Threshold = 0x110;
// Gain and mode register of a channel, addressed as RegARU2Gain + channel. It holds the level in
// bits 0-14, the manual flag in bit 15 and the two time constants in bits 24-26 and 28-30.
constexpr std::uint32_t RegARU2Gain = 0x120;

// Returns bits from..to inclusive, shifted down to bit 0. For example, Bits(w, 16, 20) shifts w
// right by 16 and masks with (1 << 5) - 1 = 31. The width to - from + 1 must stay below 32,
// because 1u << 32 is undefined. The widths used here run from 1 to 15.
std::uint32_t Bits(std::uint32_t word, int from, int to) {
    return (word >> from) & ((1u << (to - from + 1)) - 1);
}

// Words written to one register since the last ClearLogs, oldest first.
std::vector<std::uint32_t> WritesTo(std::uint32_t index) {
    // Keeps the log's order, so words[0] is the first write after the last ClearLogs.
    std::vector<std::uint32_t> words;
    for (const auto& write : SimBoardControl::Writes())
        if (write.index == index)
            words.push_back(write.value);
    return words;
}

// Counts writes to RegARU1 and to every index from RegARU2Threshold up to RegARU2Gain + 15, which
// covers both per-channel register ranges. Tests use a count of 0 to show that a refresh or a
// refused entry sent nothing gain-related.
size_t GainWrites() {
    size_t n = 0;
    for (const auto& write : SimBoardControl::Writes())
        if (write.index == RegARU1 || (write.index >= RegARU2Threshold && write.index < RegARU2Gain + 16))
            ++n;
    return n;
}

// The read-outs mark the chosen attenuator by bold text, and in manual mode also by red text.
bool Bold(const QLineEdit* box) {
    return box->font().bold();
}

// Reads the Active group, so the result does not depend on whether the window has focus.
QColor TextColour(const QLineEdit* box) {
    return box->palette().color(QPalette::Active, QPalette::Text);
}

// The main window started on the simulated board with a converter type and a decimal separator;
// the polling timers are stopped so that the read-backs stay as a test sets them.
class MainGain : public TStartup {
  protected:
    // The separator is set before Start so the window is built with it. ASSERT macros here only
    // leave Begin itself, so every caller wraps it in ASSERT_NO_FATAL_FAILURE. Polling is stopped
    // before the logs and messages are cleared, so a test sees only what its own actions caused.
    void Begin(std::uint8_t lcType, char32_t separator = U'.') {
        UseSeparator(separator);
        SimConfig config = SimConfig::Defaults();
        config.lcType = lcType;
        Start(0, config);
        ASSERT_NE(BoardObj, nullptr);
        ASSERT_FALSE(Exits.exitCode());
        ASSERT_EQ(BoardObj->LCType, lcType);
        StopPolling();
        Messages.Texts.clear();
        SimBoardControl::ClearLogs();
    }
    // The current channel becomes ch, as the channel list does it.
    void Select(std::uint8_t ch) {
        // UpdateNotebooks re-sends the new channel's second control, as
        // RefreshSendsOnlySecondControlAgain shows. The logs are cleared afterwards so those
        // writes do not count in the test.
        BoardObj->CurrentChannel = ch;
        fmMain->UpdateNotebooks();
        fmMain->UpdateMChannel();
        SimBoardControl::ClearLogs();
    }
    // setCurrentIndex alone does not emit activated, which Qt emits only on user choice. The
    // signal is emitted by hand so the window's handler runs and sends the mode.
    void ChooseKind(int kind) {
        fmMain->cbRegARU2->setCurrentIndex(kind);
        emit fmMain->cbRegARU2->activated(kind);
    }
    // The refused entry left the current channel's record as it was and sent nothing.
    static void ExpectNothingTaken(const TRegARU2& before) {
        // Reads the current channel's record, so the caller must not change the channel between
        // taking the copy and this check.
        const TRegARU2& after = BoardObj->RegARU2Arr[BoardObj->CurrentChannel];
        EXPECT_EQ(after.T_hi, before.T_hi);
        EXPECT_EQ(after.T_lo, before.T_lo);
        EXPECT_EQ(after.ARUCoef, before.ARUCoef);
        EXPECT_EQ(GainWrites(), 0u);
    }
    // Clearing first makes the box hold only the typed text. With an empty text nothing is typed,
    // and Return is pressed on an empty box. Return is what triggers the field's entry handler.
    static void Type(QLineEdit* box, const char* text) {
        box->clear();
        QTest::keyClicks(box, QString::fromUtf8(text));
        QTest::keyClick(box, Qt::Key_Return);
    }
};

// Each control of the group must carry its tool tip, a non-empty accessible name, and sit inside
// gbAru.
TEST_F(MainGain, GroupControlsNamesAndHints) {
    ASSERT_NO_FATAL_FAILURE(Begin(0));
    const std::pair<QWidget*, const char*> hints[] = {
        {fmMain->chbRru1, "Включение первой ручной регулировки усиления."},
        {fmMain->edAru1Hard, "Первая схема регулировки усиления. Дискретный аттенюатор."},
        {fmMain->edAru1Soft, "Первая схема регулировки усиления. Плавный аттенюатор."},
        {fmMain->sbRRU1, "Увеличение/Уменьшения уровня."},
        {fmMain->chbRru2, "Включение второй ручной регулировки усиления."},
        {fmMain->edAru2, "Вторая схема регулировки усиления."},
        {fmMain->sbRRU2, "Увеличение/Уменьшения уровня."},
    };
    // SCOPED_TRACE adds the widget's object name to any failure inside the loop.
    for (const auto& [widget, hint] : hints) {
        ASSERT_NE(widget, nullptr);
        SCOPED_TRACE(widget->objectName().toStdString());
        EXPECT_EQ(widget->toolTip(), QString::fromUtf8(hint));
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
        ASSERT_NE(accessible, nullptr);
        EXPECT_FALSE(accessible->text(QAccessible::Name).isEmpty());
        EXPECT_TRUE(fmMain->gbAru->isAncestorOf(widget));
    }
    // The three read-outs are not typed into: they are read-only, show a pointing cursor and have
    // a grey base, and they are chosen by click or key.
    for (QLineEdit* box : {fmMain->edAru1Hard, fmMain->edAru1Soft, fmMain->edAru2}) {
        EXPECT_TRUE(box->isReadOnly());
        EXPECT_EQ(box->cursor().shape(), Qt::PointingHandCursor);
        EXPECT_EQ(box->palette().color(QPalette::Active, QPalette::Base), QColor(227, 227, 227));
    }
    EXPECT_EQ(fmMain->chbRru1->text(), QString::fromUtf8("РРУ1"));
    EXPECT_EQ(fmMain->chbRru2->text(), QString::fromUtf8("РРУ2"));
    EXPECT_EQ(fmMain->gbAru->title(), QString::fromUtf8("Режимы АРУ 1 канала"));
    EXPECT_TRUE(fmMain->edAru1Soft->isEnabled()); // converter type 0

    // The five modes in index order; ChooseKind(4) in later tests is the user mode, whose fields
    // sit in GroupBox1.
    QStringList items;
    for (int i = 0; i < fmMain->cbRegARU2->count(); ++i)
        items << fmMain->cbRegARU2->itemText(i);
    EXPECT_EQ(items, QStringList({"Медленный", "Нормальный", "Быстрый", "Импульсный", "Пользовательский"}));
    EXPECT_EQ(fmMain->cbRegARU2->accessibleName(), QString::fromUtf8("Режим АРУ 2"));
    EXPECT_EQ(fmMain->GroupBox1->title(), QString::fromUtf8("Пользовательский"));
    EXPECT_EQ(fmMain->Edit2->accessibleName(), QString::fromUtf8("Пост. вр. 1"));
    EXPECT_EQ(fmMain->Edit3->accessibleName(), QString::fromUtf8("Пост. вр. 2"));
    EXPECT_EQ(fmMain->Edit1->accessibleName(), QString::fromUtf8("Коэфф. АРУ2"));
    EXPECT_EQ(fmMain->Button1->text(), QString::fromUtf8("Загрузить"));
    for (QLineEdit* box : {fmMain->Edit1, fmMain->Edit2, fmMain->Edit3})
        EXPECT_TRUE(fmMain->GroupBox1->isAncestorOf(box));
}

TEST_F(MainGain, SmoothBoxDisabledForConverterTypeOne) {
    ASSERT_NO_FATAL_FAILURE(Begin(1));
    EXPECT_FALSE(fmMain->edAru1Soft->isEnabled());
}

// The refresh enables the smooth box for type 0, disables it for type 1 and leaves it as it is for
// any other type.
TEST_F(MainGain, SmoothBoxKeptForOtherConverterTypes) {
    // Begin(1) starts with the smooth box disabled. Each step's expectation depends on the state
    // the previous step left: 2 keeps it disabled, 0 enables it, 7 keeps it enabled, 1 disables it
    // and 255 keeps it disabled.
    ASSERT_NO_FATAL_FAILURE(Begin(1));
    const std::pair<std::uint8_t, bool> steps[] = {
        {2, false}, {0, true}, {7, true}, {1, false}, {255, false}};
    for (const auto& [type, enabled] : steps) {
        SCOPED_TRACE(int(type));
        BoardObj->LCType = type;
        fmMain->UpdateMChannel();
        EXPECT_EQ(fmMain->edAru1Soft->isEnabled(), enabled);
    }
}

// Ticking "РРУ1" starts the manual setting from the levels read back; clearing it goes back to
// automatic.
TEST_F(MainGain, FirstControlManualStartsFromReadBack) {
    ASSERT_NO_FATAL_FAILURE(Begin(0));
    // The spin button stays hidden until manual mode is on.
    EXPECT_FALSE(fmMain->sbRRU1->isVisible());
    // The read-backs are set before the tick because the manual word is built from them, not from
    // earlier sent values.
    BoardObj->MCARU1Hard = 10;
    BoardObj->MCARU1Soft = 7;
    fmMain->chbRru1->click();
    EXPECT_EQ(BoardObj->MCRRU1, 1);
    EXPECT_TRUE(fmMain->sbRRU1->isVisible());
    EXPECT_TRUE(Bold(fmMain->edAru1Hard));
    EXPECT_EQ(TextColour(fmMain->edAru1Hard), QColor(Qt::red));
    auto words = WritesTo(RegARU1);
    ASSERT_EQ(words.size(), 1u);
    // Worked values: 10 dB read back gives 10 / 2 = 5 in bits 16-20, and smooth step 7 gives 7 x
    // 128 = 896 in bits 0-11.
    EXPECT_EQ(Bits(words[0], 15, 15), 1u);  // manual
    EXPECT_EQ(Bits(words[0], 16, 20), 5u);  // 10 dB as a 2-dB code
    EXPECT_EQ(Bits(words[0], 0, 11), 896u); // step 7 x 128

    // Cleared so that only the word sent by the second click, the return to automatic, is checked.
    SimBoardControl::ClearLogs();
    fmMain->chbRru1->click();
    EXPECT_EQ(BoardObj->MCRRU1, 0);
    EXPECT_FALSE(fmMain->sbRRU1->isVisible());
    EXPECT_FALSE(Bold(fmMain->edAru1Hard));
    EXPECT_FALSE(Bold(fmMain->edAru1Soft));
    EXPECT_EQ(TextColour(fmMain->edAru1Hard), QColor(Qt::black));
    words = WritesTo(RegARU1);
    ASSERT_EQ(words.size(), 1u);
    EXPECT_EQ(Bits(words[0], 15, 15), 0u);
}

TEST_F(MainGain, AttenuatorChosenByMouseReleaseOnlyInManual) {
    ASSERT_NO_FATAL_FAILURE(Begin(0));
    // Before manual mode is on, a release on a read-out changes neither the choice nor the
    // marking.
    QTest::mouseRelease(fmMain->edAru1Soft, Qt::LeftButton);
    EXPECT_EQ(fmMain->HardSoft, 0);
    EXPECT_FALSE(Bold(fmMain->edAru1Soft));
    EXPECT_FALSE(Bold(fmMain->edAru1Hard));

    fmMain->chbRru1->click();
    QTest::mouseRelease(fmMain->edAru1Soft, Qt::LeftButton);
    EXPECT_EQ(fmMain->HardSoft, 1);
    EXPECT_TRUE(Bold(fmMain->edAru1Soft));
    EXPECT_EQ(TextColour(fmMain->edAru1Soft), QColor(Qt::red));
    EXPECT_FALSE(Bold(fmMain->edAru1Hard));
    QTest::mouseRelease(fmMain->edAru1Hard, Qt::LeftButton);
    EXPECT_EQ(fmMain->HardSoft, 0);
    EXPECT_TRUE(Bold(fmMain->edAru1Hard));
    EXPECT_FALSE(Bold(fmMain->edAru1Soft));
    // Choosing an attenuator sends nothing by itself. The one write counted is the manual tick.
    EXPECT_EQ(GainWrites(), 1u); // only the tick itself sent
}

// From the keyboard: Tab reaches the read-outs and Space or Enter chooses, as the mouse release.
TEST_F(MainGain, AttenuatorChosenFromTheKeyboard) {
    ASSERT_NO_FATAL_FAILURE(Begin(0));
    // The window must be active for focus and Tab to reach its widgets. Otherwise focusWidget
    // stays null and the ASSERTs below stop the test.
    fmMain->activateWindow();
    QApplication::setActiveWindow(fmMain);
    ASSERT_TRUE(QTest::qWaitForWindowActive(fmMain));
    fmMain->chbRru1->click();
    ASSERT_EQ(fmMain->HardSoft, 0);
    fmMain->chbRru1->setFocus(Qt::TabFocusReason);
    // Tab order: chbRru1, then edAru1Hard, then edAru1Soft.
    QTest::keyClick(fmMain->chbRru1, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), fmMain->edAru1Hard);
    QTest::keyClick(fmMain->edAru1Hard, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), fmMain->edAru1Soft);
    QTest::keyClick(fmMain->edAru1Soft, Qt::Key_Space);
    EXPECT_EQ(fmMain->HardSoft, 1);
    EXPECT_TRUE(Bold(fmMain->edAru1Soft));
    // QTest::keyClick sends the key to the widget named, so Return goes to edAru1Hard even though
    // the focus is on edAru1Soft.
    QTest::keyClick(fmMain->edAru1Hard, Qt::Key_Return);
    EXPECT_EQ(fmMain->HardSoft, 0);
    EXPECT_TRUE(Bold(fmMain->edAru1Hard));
    QTest::keyClick(fmMain->edAru1Soft, Qt::Key_A); // other keys choose nothing
    EXPECT_EQ(fmMain->HardSoft, 0);
    EXPECT_EQ(GainWrites(), 1u);
}

// One stepping case for the first control. readDb is the read-back the step starts from, and sent
// is the value expected in the board object and in the word.
struct StepCase {
    const char* name;
    std::uint8_t lcType;
    bool smooth;          // the smooth attenuator chosen (converter type 0)
    std::uint32_t readDb; // MCARU1Hard (type 0, discrete), MCARU1Soft (smooth) or AR1Newye (type 1)
    bool up;
    std::uint32_t sent; // HARU1 (discrete code or type-1 code) or SARU1 (smooth)
};

// Lets gtest print the case name rather than the raw bytes of the struct.
void PrintTo(const StepCase& c, std::ostream* os) {
    *os << c.name;
}

class FirstControlStep : public MainGain, public ::testing::WithParamInterface<StepCase> {};

// One press steps once from the read-back; a second press before the next read-back sends the
// same value again.
TEST_P(FirstControlStep, SendsStepFromReadBack) {
    // The smooth attenuator is chosen after the tick, because a release does nothing outside
    // manual mode. The read-back is set after the tick and the choice, so the step starts from the
    // test's value.
    const StepCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(Begin(c.lcType));
    fmMain->chbRru1->click();
    if (c.smooth)
        QTest::mouseRelease(fmMain->edAru1Soft, Qt::LeftButton);
    if (c.lcType == 1)
        BoardObj->AR1Newye = c.readDb;
    else if (c.smooth)
        BoardObj->MCARU1Soft = c.readDb;
    else
        BoardObj->MCARU1Hard = c.readDb;
    SimBoardControl::ClearLogs();
    QToolButton* button = c.up ? fmMain->sbRRU1->UpButton() : fmMain->sbRRU1->DownButton();
    // Both presses start from the same read-back, because nothing updates it between them, so both
    // words sent must be equal.
    button->click();
    button->click();

    EXPECT_EQ(c.smooth ? BoardObj->SARU1 : BoardObj->HARU1, c.sent);
    const auto words = WritesTo(RegARU1);
    ASSERT_EQ(words.size(), 2u);
    EXPECT_EQ(words[0], words[1]);
    EXPECT_EQ(Bits(words[0], 15, 15), 1u);
    // Type 0: discrete code in bits 16-20, smooth level in bits 0-11; type 1: code in bits 16-22.
    if (c.lcType == 1) {
        EXPECT_EQ(Bits(words[0], 16, 22), c.sent);
    } else if (c.smooth) {
        EXPECT_EQ(Bits(words[0], 0, 11), c.sent);
    } else {
        EXPECT_EQ(Bits(words[0], 16, 20), c.sent);
    }
}

// Worked cases for type 0 discrete: 10 dB read back is code 5, so up gives 6 and down gives 4. 62
// dB is code 31, so down gives 30 and up is limited to 25. Smooth levels step by 1 in units of 128
// and stay within 0-31. For type 1, down raises the code and up lowers it, kept within 0-127.
INSTANTIATE_TEST_SUITE_P(Table, FirstControlStep,
                         ::testing::Values(StepCase{"Type0Discrete10dBUp", 0, false, 10, true, 6},
                                           StepCase{"Type0Discrete10dBDown", 0, false, 10, false, 4},
                                           StepCase{"Type0Discrete50dBUpStaysAt25", 0, false, 50, true, 25},
                                           StepCase{"Type0Discrete0dBDownStaysAt0", 0, false, 0, false, 0},
                                           StepCase{"Type0Discrete62dBDownIs30", 0, false, 62, false, 30},
                                           StepCase{"Type0Discrete62dBUpIs25", 0, false, 62, true, 25},
                                           StepCase{"Type0Smooth31UpStaysAt31", 0, true, 31, true, 31 * 128},
                                           StepCase{"Type0Smooth0DownStaysAt0", 0, true, 0, false, 0},
                                           StepCase{"Type0Smooth5Down", 0, true, 5, false, 4 * 128},
                                           StepCase{"Type1Code127DownStaysAt127", 1, false, 127, false, 127},
                                           StepCase{"Type1Code0UpStaysAt0", 1, false, 0, true, 0},
                                           StepCase{"Type1Code40Down", 1, false, 40, false, 41},
                                           StepCase{"Type1Code40Up", 1, false, 40, true, 39}),
                         [](const auto& info) { return std::string(info.param.name); });

// "РРУ2" of the current channel (not channel 0): manual from the level read back, and back.
TEST_F(MainGain, SecondControlManualFromReadBack) {
    // Channel 5 is shown as the sixth, since the group title counts channels from 1.
    ASSERT_NO_FATAL_FAILURE(Begin(1));
    Select(5);
    EXPECT_EQ(fmMain->gbAru->title(), QString::fromUtf8("Режимы АРУ 6 канала"));
    // Worked value: read-back 1000 becomes HARU2 = 1000, sent as 1000 x 8 = 8000 in bits 0-14 with
    // bit 15 set.
    BoardObj->ARU2ye[5] = 1000;
    fmMain->chbRru2->click();
    EXPECT_EQ(BoardObj->MCRRU2[5], 1);
    EXPECT_EQ(BoardObj->HARU2, 1000u);
    EXPECT_TRUE(fmMain->sbRRU2->isVisible());
    EXPECT_TRUE(Bold(fmMain->edAru2));
    auto words = WritesTo(RegARU2Gain + 5);
    ASSERT_EQ(words.size(), 1u);
    EXPECT_EQ(Bits(words[0], 0, 14), 8000u);
    EXPECT_EQ(Bits(words[0], 15, 15), 1u);

    SimBoardControl::ClearLogs();
    fmMain->chbRru2->click();
    EXPECT_EQ(BoardObj->MCRRU2[5], 0);
    EXPECT_FALSE(fmMain->sbRRU2->isVisible());
    EXPECT_FALSE(Bold(fmMain->edAru2));
    words = WritesTo(RegARU2Gain + 5);
    ASSERT_EQ(words.size(), 1u);
    EXPECT_EQ(Bits(words[0], 15, 15), 0u);
    // Only the current channel's manual flag changes, so channel 0's flag stays 0.
    EXPECT_EQ(BoardObj->MCRRU2[0], 0); // other channels untouched
}

// One half-decibel step of the second control, starting from the current channel's read-back
// MCARU2.
struct Step2Case {
    const char* name;
    double readDb; // MCARU2 of the current channel
    bool up;
    std::uint32_t sent; // HARU2
};

void PrintTo(const Step2Case& c, std::ostream* os) {
    *os << c.name;
}

class SecondControlStep : public MainGain, public ::testing::WithParamInterface<Step2Case> {};

// Channel 3 is used so that a step on channel 0 or a wrong register index would be seen.
TEST_P(SecondControlStep, SendsHalfDecibelStep) {
    const Step2Case& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(Begin(1));
    Select(3);
    fmMain->chbRru2->click();
    BoardObj->MCARU2[3] = c.readDb;
    SimBoardControl::ClearLogs();
    (c.up ? fmMain->sbRRU2->UpButton() : fmMain->sbRRU2->DownButton())->click();
    EXPECT_EQ(BoardObj->HARU2, c.sent);
    // The step changes only the sent level; the read-back is left for the board to update.
    EXPECT_EQ(BoardObj->MCARU2[3], c.readDb); // left to the next read-back
    const auto words = WritesTo(RegARU2Gain + 3);
    ASSERT_EQ(words.size(), 1u);
    // The level is sent as HARU2 x 8 in the 15 low bits, so the mask keeps only those bits.
    EXPECT_EQ(Bits(words[0], 0, 14), (c.sent * 8) & 0x7FFF);
    EXPECT_EQ(Bits(words[0], 15, 15), 1u);
}

// Hand-computed: ceil(4096 x 10^(-x / 20)) with x the stepped level limited to 1..50 dB.
INSTANTIATE_TEST_SUITE_P(Table, SecondControlStep,
                         ::testing::Values(Step2Case{"At0_5dBDownLimitedTo1dB", 0.5, false, 3651},
                                           Step2Case{"At0_5dBUpIs1dB", 0.5, true, 3651},
                                           Step2Case{"At50_2dBUpLimitedTo50dB", 50.2, true, 13},
                                           Step2Case{"At50dBDownIs49_5dB", 50.0, false, 14},
                                           Step2Case{"At6dBUpIs6_5dB", 6.0, true, 1939},
                                           Step2Case{"At10dBUpIs10_5dB", 10.0, true, 1223}),
                         [](const auto& info) { return std::string(info.param.name); });

// Over the whole range the level sent is the smallest integer not below the linear level.
TEST_F(MainGain, SecondControlStepRoundsUpEverywhere) {
    // Manual is ticked once on channel 0. Each press then starts from the read-back the loop sets,
    // not from the previous press.
    ASSERT_NO_FATAL_FAILURE(Begin(1));
    fmMain->chbRru2->click();
    // tenth runs -10, -3, 4 and so on up to 557, so the levels run from -1.0 to 55.7 dB. This
    // covers both sides of the 1 dB and 50 dB limits.
    for (int tenth = -10; tenth <= 560; tenth += 7) {
        for (bool up : {false, true}) {
            const double db = tenth / 10.0;
            SCOPED_TRACE(testing::Message() << db << (up ? " up" : " down"));
            BoardObj->MCARU2[0] = db;
            (up ? fmMain->sbRRU2->UpButton() : fmMain->sbRRU2->DownButton())->click();
            // The step is limited to 1..50 dB before the conversion. For example, -1.0 dB down
            // gives 1 dB, and 55.7 dB up gives 50 dB.
            const double x = std::min(50.0, std::max(1.0, db + (up ? 0.5 : -0.5)));
            const double linear = 4096.0 / std::pow(10.0, x / 20.0);
            // Together the two checks require HARU2 = ceil(linear). For example, at 6.5 dB linear
            // is about 1938.0 and HARU2 must be 1939.
            EXPECT_GE(BoardObj->HARU2, linear);
            EXPECT_LT(BoardObj->HARU2, linear + 1);
        }
    }
}

TEST_F(MainGain, ModeChoiceShowsUserGroupAndSends) {
    ASSERT_NO_FATAL_FAILURE(Begin(1));
    Select(2);
    // A reference, so the checks below see what the mode handler wrote into channel 2's record.
    TRegARU2& mode = BoardObj->RegARU2Arr[2];
    mode.T_hi = 3;
    mode.T_lo = 1;
    mode.ARUCoef = 0.9;
    // Kind 4 shows the user fields filled from the record and sends T_hi in bits 24-26 and T_lo in
    // bits 28-30.
    ChooseKind(4);
    EXPECT_EQ(mode.Kind, 4);
    EXPECT_TRUE(fmMain->GroupBox1->isVisible());
    EXPECT_EQ(fmMain->Edit2->text(), "3");
    EXPECT_EQ(fmMain->Edit3->text(), "1");
    EXPECT_EQ(fmMain->Edit1->text(), "0.9");
    auto words = WritesTo(RegARU2Gain + 2);
    ASSERT_EQ(words.size(), 1u);
    EXPECT_EQ(Bits(words[0], 24, 26), 3u);
    EXPECT_EQ(Bits(words[0], 28, 30), 1u);

    SimBoardControl::ClearLogs();
    // Choosing kind 3 hides the user fields and sends the pulse time constants, 0 and 5, instead
    // of the record's values.
    ChooseKind(3); // pulse: time constants 0 and 5
    EXPECT_EQ(mode.Kind, 3);
    EXPECT_FALSE(fmMain->GroupBox1->isVisible());
    words = WritesTo(RegARU2Gain + 2);
    ASSERT_EQ(words.size(), 1u);
    EXPECT_EQ(Bits(words[0], 24, 26), 0u);
    EXPECT_EQ(Bits(words[0], 28, 30), 5u);
}

// The refresh shows the mode without sending it; UpdateNotebooks re-sends only the current
// channel's second control.
TEST_F(MainGain, RefreshSendsOnlySecondControlAgain) {
    ASSERT_NO_FATAL_FAILURE(Begin(1));
    BoardObj->CurrentChannel = 7;
    // The fields in order are kind, T_hi, T_lo and coefficient, as the combo index and the three
    // boxes checked below show.
    BoardObj->RegARU2Arr[7] = TRegARU2{4, 2, 5, 1.25};
    fmMain->UpdateMChannel();
    // UpdateMChannel only shows the mode; it writes nothing to the board.
    EXPECT_EQ(GainWrites(), 0u);
    EXPECT_EQ(fmMain->cbRegARU2->currentIndex(), 4);
    EXPECT_TRUE(fmMain->GroupBox1->isVisible());
    EXPECT_EQ(fmMain->Edit2->text(), "2");
    EXPECT_EQ(fmMain->Edit3->text(), "5");
    EXPECT_EQ(fmMain->Edit1->text(), "1.25");

    BoardObj->MCRRU2[7] = 1;
    BoardObj->ARU2ye[7] = 321;
    // UpdateNotebooks sends exactly two words for channel 7, a threshold word and a gain word, and
    // the gain word carries the manual level 321 x 8.
    fmMain->UpdateNotebooks();
    EXPECT_TRUE(fmMain->chbRru2->isChecked());
    EXPECT_EQ(GainWrites(), 2u);
    EXPECT_EQ(SimBoardControl::Writes().size(), 2u); // nothing else reaches the board
    ASSERT_EQ(WritesTo(RegARU2Threshold + 7).size(), 1u);
    const auto words = WritesTo(RegARU2Gain + 7);
    ASSERT_EQ(words.size(), 1u);
    EXPECT_EQ(Bits(words[0], 0, 14), 321u * 8);
    EXPECT_EQ(Bits(words[0], 15, 15), 1u);

    // Any kind other than 4 hides the user fields on the next refresh.
    BoardObj->RegARU2Arr[7].Kind = 1;
    fmMain->UpdateMChannel();
    EXPECT_FALSE(fmMain->GroupBox1->isVisible());
}

// One typed entry. field picks the box, stored is the value expected in the record after limiting,
// and shown is the box text afterwards. The refused table leaves stored and shown unused.
struct EntryCase {
    const char* name;
    char32_t separator;
    int field; // 0 Edit2 (T_hi), 1 Edit3 (T_lo), 2 Edit1 (ARUCoef)
    const char* typed;
    double stored;
    const char* shown;
};

void PrintTo(const EntryCase& c, std::ostream* os) {
    *os << c.name;
}

class GainEntry : public MainGain, public ::testing::WithParamInterface<EntryCase> {
  protected:
    // Maps the field number to its box: 0 is Edit2, 1 is Edit3 and any other value is Edit1.
    QLineEdit* Box(int field) const {
        return field == 0 ? fmMain->Edit2 : field == 1 ? fmMain->Edit3 : fmMain->Edit1;
    }
    // Reads the current channel's record, so it follows Select.
    double Stored(int field) const {
        const TRegARU2& mode = BoardObj->RegARU2Arr[BoardObj->CurrentChannel];
        return field == 0 ? mode.T_hi : field == 1 ? mode.T_lo : mode.ARUCoef;
    }
};

// Enter stores the limited value, shows it and sends the second control.
TEST_P(GainEntry, EnterStoresLimitedValue) {
    const EntryCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(Begin(1, c.separator));
    // Kind 4 is chosen after Select so that the user fields belong to channel 4 and the word goes
    // to RegARU2Gain + 4.
    Select(4);
    ChooseKind(4);
    SimBoardControl::ClearLogs();
    Type(Box(c.field), c.typed);
    EXPECT_TRUE(Messages.Texts.empty()) << testing::PrintToString(Messages.Texts);
    EXPECT_DOUBLE_EQ(Stored(c.field), c.stored);
    EXPECT_EQ(Box(c.field)->text(), QString::fromUtf8(c.shown));
    const auto words = WritesTo(RegARU2Gain + 4);
    ASSERT_EQ(words.size(), 1u);
    // The coefficient is not checked in the word, because only the two time constants have bit
    // fields checked here.
    if (c.field < 2) { // the time constants sent in kind 4
        EXPECT_EQ(Bits(words[0], c.field == 0 ? 24 : 28, c.field == 0 ? 26 : 30), c.stored);
    }
}

// Limits traced by the table: T_hi is kept within 0-5 (9 and 300 both become 5), T_lo 7 becomes 5,
// and the coefficient is kept within 0.7-1.3. With the comma separator, "1,1" is read as 1.1 and
// shown back with a comma.
INSTANTIATE_TEST_SUITE_P(Table, GainEntry,
                         ::testing::Values(EntryCase{"TimeHigh9Is5", U'.', 0, "9", 5, "5"},
                                           EntryCase{"TimeHigh300Is5", U'.', 0, "300", 5, "5"},
                                           EntryCase{"TimeHigh0", U'.', 0, "0", 0, "0"},
                                           EntryCase{"TimeLow4", U',', 1, "4", 4, "4"},
                                           EntryCase{"TimeLow7Is5", U',', 1, "7", 5, "5"},
                                           EntryCase{"Coef1_5Is1_3", U'.', 2, "1.5", 1.3, "1.3"},
                                           EntryCase{"Coef0_5Is0_7", U'.', 2, "0.5", 0.7, "0.7"},
                                           EntryCase{"Coef1", U'.', 2, "1", 1, "1"},
                                           EntryCase{"CoefComma1_1", U',', 2, "1,1", 1.1, "1,1"},
                                           EntryCase{"CoefComma0_9", U',', 2, "0,9", 0.9, "0,9"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Reuses Box and Stored with the table of texts that must be refused.
class GainEntryRefused : public GainEntry {};

// Text that does not parse: the warning, nothing stored, nothing sent, the text left to correct.
TEST_P(GainEntryRefused, EnterWarnsAndStoresNothing) {
    const EntryCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(Begin(1, c.separator));
    // No Select, so channel 0 is current and its record is the one copied before typing.
    ChooseKind(4);
    const TRegARU2 before = BoardObj->RegARU2Arr[0];
    SimBoardControl::ClearLogs();
    Type(Box(c.field), c.typed);
    EXPECT_EQ(Messages.Texts, std::vector<std::string>{BadNumber});
    ExpectNothingTaken(before);
    // The box keeps the bad text so it can be corrected rather than retyped.
    EXPECT_EQ(Box(c.field)->text(), QString::fromUtf8(c.typed));
}

// The time constants take no separator at all, and empty text, a lone separator or two separators
// are refused.
INSTANTIATE_TEST_SUITE_P(Table, GainEntryRefused,
                         ::testing::Values(EntryCase{"TimeHighWithSeparator", U'.', 0, "1.5", 0, ""},
                                           EntryCase{"TimeHighWithComma", U',', 0, "1,5", 0, ""},
                                           EntryCase{"TimeLowEmpty", U',', 1, "", 0, ""},
                                           EntryCase{"CoefEmpty", U'.', 2, "", 0, ""},
                                           EntryCase{"CoefTwoSeparators", U'.', 2, "1.2.3", 0, ""},
                                           EntryCase{"CoefOnlyComma", U',', 2, ",", 0, ""},
                                           EntryCase{"CoefTwoCommas", U',', 2, "1,2,3", 0, ""}),
                         [](const auto& info) { return std::string(info.param.name); });

// With the comma separator, the key filter drops the '.' key. It shows a warning different from
// BadNumber, and the box keeps only "1".
TEST_F(MainGain, KeyFilterRefusesOtherKeys) {
    ASSERT_NO_FATAL_FAILURE(Begin(1, U','));
    ChooseKind(4);
    fmMain->Edit1->clear();
    QTest::keyClicks(fmMain->Edit1, "1.");
    EXPECT_EQ(fmMain->Edit1->text(), "1");
    EXPECT_EQ(Messages.Texts,
              std::vector<std::string>{"В данном поле должны вводится только числовые значения!"});
}

// "Загрузить" takes all three fields (limited) and keeps the boxes as typed.
TEST_F(MainGain, LoadTakesAllThree) {
    ASSERT_NO_FATAL_FAILURE(Begin(1, U','));
    Select(1);
    ChooseKind(4);
    // setText does not trigger the Return handler, so nothing is stored until the button is
    // clicked.
    fmMain->Edit2->setText("9");
    fmMain->Edit3->setText("2");
    fmMain->Edit1->setText("1,2");
    SimBoardControl::ClearLogs();
    // The button reads all three boxes at once. Worked case: "9" is stored as T_hi 5, T_lo stays 2
    // and "1,2" becomes 1.2, while the boxes keep their typed text.
    fmMain->Button1->click();
    EXPECT_TRUE(Messages.Texts.empty()) << testing::PrintToString(Messages.Texts);
    const TRegARU2& mode = BoardObj->RegARU2Arr[1];
    EXPECT_EQ(mode.T_hi, 5);
    EXPECT_EQ(mode.T_lo, 2);
    EXPECT_DOUBLE_EQ(mode.ARUCoef, 1.2);
    EXPECT_EQ(fmMain->Edit2->text(), "9");
    EXPECT_EQ(fmMain->Edit1->text(), "1,2");
    const auto words = WritesTo(RegARU2Gain + 1);
    ASSERT_EQ(words.size(), 1u);
    EXPECT_EQ(Bits(words[0], 24, 26), 5u);
    EXPECT_EQ(Bits(words[0], 28, 30), 2u);
}

// Texts for the three boxes in the order T_hi, T_lo, coefficient, with the separator in force.
struct LoadCase {
    const char* name;
    char32_t separator;
    const char* high;
    const char* low;
    const char* coef;
};

void PrintTo(const LoadCase& c, std::ostream* os) {
    *os << c.name;
}

class LoadRefused : public MainGain, public ::testing::WithParamInterface<LoadCase> {};

// One field that does not parse stores none of the three, under either separator.
TEST_P(LoadRefused, StoresNothing) {
    // One bad field refuses the whole load, so none of the three values is stored, even those that
    // parse.
    const LoadCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(Begin(1, c.separator));
    ChooseKind(4);
    const TRegARU2 before = BoardObj->RegARU2Arr[0];
    fmMain->Edit2->setText(QString::fromUtf8(c.high));
    fmMain->Edit3->setText(QString::fromUtf8(c.low));
    fmMain->Edit1->setText(QString::fromUtf8(c.coef));
    SimBoardControl::ClearLogs();
    fmMain->Button1->click();
    EXPECT_EQ(Messages.Texts, std::vector<std::string>{BadNumber});
    ExpectNothingTaken(before);
    EXPECT_EQ(fmMain->Edit2->text(), QString::fromUtf8(c.high));
}

// The bad field sits in a different box in each case: last, middle, first and last, so the result
// cannot depend on the order in which the fields are read.
INSTANTIATE_TEST_SUITE_P(Table, LoadRefused,
                         ::testing::Values(LoadCase{"CoefTwoCommasLast", U',', "3", "2", "1,2,3"},
                                           LoadCase{"TimeLowWithComma", U',', "3", "2,", "1"},
                                           LoadCase{"TimeHighEmptyFirst", U'.', "", "4", "1.1"},
                                           LoadCase{"CoefOnlySeparator", U'.', "4", "1", "."}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
