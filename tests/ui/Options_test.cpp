// The options window on the simulated board: its pages, the gain limit, the input mode, the
// FPGA temperatures, the paths and the close semantics.
#include "MainGlobals.h"
#include "StartupFixture.h"
#include "board/VirelHWClass.h"
#include "fmMain.h"
#include "fmOptions.h"
#include "fmPanorama.h"
#include "frmDevParam.h"
#include "platform/FixedDecimalSeparator.h"
#include "platform/ScriptedDialogService.h"
#include "platform/Services.h"
#include "widgets/Timer.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>
#include <QWheelEvent>
#include <QtTest/qtestspontaneevent.h>

#include <cstdlib>
#include <fstream>
#include <map>

namespace fs = std::filesystem;
using platform::ScriptedDialogService;
using virelm::sim::SimBoardControl;
using virelm::sim::SimConfig;

namespace {

// Warning expected once for each refused key in the gain limit box. In GainLimitRefusesOtherKeys
// the keys "a", "-", ",", " " and a Cyrillic letter are refused, so five copies are expected,
// while the digits pass.
const std::string NumericOnly = "В данном поле должны вводится только числовые значения!";
// Warning expected when Enter finds an empty field or text that is no whole number fitting in 32
// bits. In each of those GainLimit cases the limit still ends at 4032, not at the 777 set before
// typing.
const std::string BadValue = "В поле ничего не введено или введено недопустимое значение!";

// Writes of carrier words ($090 + ch) and second-gain limits ($110 + ch).
int CarrierOrLimitWrites() {
    int n = 0;
    // Counts over the whole write log since the last ClearLogs. Both index ranges are half-open:
    // 0x090 to 0x09F for the carriers and 0x110 to 0x11F for the limits, sixteen registers each.
    for (const auto& w : SimBoardControl::Writes())
        if ((w.index >= 0x090 && w.index < 0x0A0) || (w.index >= 0x110 && w.index < 0x120))
            ++n;
    return n;
}

// A typed character as the keyboard delivers it (any alphabet).
void TypeChar(QWidget* target, const QString& character) {
    // Key code 0 with only the text set: the widget gets a character with no Qt key, as a layout
    // outside QTest's key table delivers it. sendEvent delivers press and release synchronously,
    // so the effect is visible on return.
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, character);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, character);
    QApplication::sendEvent(target, &release);
}

// Last value written to each register since the logs were cleared.
std::map<std::uint32_t, std::uint32_t> LastWrites() {
    std::map<std::uint32_t, std::uint32_t> last;
    // The log is walked in the order Writes() returns, and later entries overwrite earlier ones,
    // so a register written twice reports its final value.
    for (const auto& w : SimBoardControl::Writes())
        last[w.index] = w.value;
    return last;
}

// Fixture for every options test. It fixes the decimal separator to a comma and routes every
// folder and file chooser to a scripted service for the test's lifetime.
class Options : public TStartup {
  protected:
    void SetUp() override {
        TStartup::SetUp();
        // The comma is what makes the demodulator temperature read "45,3 °C" in
        // TemperaturesOnlyWhenAllowed.
        UseSeparator(U',');
        // The previous service is kept so TearDown can reinstall it. Until then, choosers take
        // their answers from Dialogs' queue and record each request.
        OldDialogs = platform::SetDialogService(&Dialogs);
    }
    void TearDown() override {
        TStartup::TearDown();
        // The previous service comes back only after the base tear-down has finished.
        platform::SetDialogService(OldDialogs);
    }

    // Starts the program on the simulated board and shows the options window.
    void Open(std::uint8_t dev = 0, const SimConfig& config = SimConfig::Defaults()) {
        Start(dev, config);
        ASSERT_NE(BoardObj, nullptr);
        // The messages and the simulator's logs are cleared after show. Each test then sees only
        // what its own actions cause, not the start-up's or the window fill's writes and calls.
        fmOptions->show();
        Messages.Texts.clear();
        SimBoardControl::ClearLogs();
    }

    // A choice made in the popup list, as the operator makes it.
    static void ChooseFromPopup(QComboBox* box, int index) {
        // Goes through the open popup and Return, so the combo box's activation path runs as for a
        // real pick. A bare setCurrentIndex runs no change action, as
        // ShowFillsEveryPageFromTheFields checks.
        box->showPopup();
        QAbstractItemView* view = box->view();
        view->setCurrentIndex(box->model()->index(index, 0));
        QTest::keyClick(view, Qt::Key_Return);
    }

    static void TypeAndEnter(QLineEdit* box, const QString& text) {
        // The field is cleared first so the typed text replaces the old value. An empty text sends
        // only Return, which is the "empty" limit case.
        box->clear();
        QTest::keyClicks(box, text);
        QTest::keyClick(box, Qt::Key_Return);
    }

    // Tests queue answers here before clicking a chooser button and read back the requests it
    // recorded.
    ScriptedDialogService Dialogs;

  private:
    platform::DialogService* OldDialogs = nullptr;
};

TEST_F(Options, PagesControlsAndCaptions) {
    Open();
    EXPECT_EQ(fmOptions->windowTitle(), "Настройки");
    EXPECT_TRUE(fmOptions->windowFlags().testFlag(Qt::Tool));
    // The window has a fixed size: minimum equals maximum, so 463 x 375 can't be changed by
    // dragging.
    EXPECT_EQ(fmOptions->size(), QSize(463, 375));
    EXPECT_EQ(fmOptions->minimumSize(), fmOptions->maximumSize());

    QTabWidget* pages = fmOptions->OptNotebook;
    // Tab text and group-box title for each page, in tab order. Each page must hold exactly one
    // group box, with a bold title.
    const std::pair<const char*, const char*> groups[] = {{"Вид", "Настройки внешнего вида"},
                                                          {"Демодулятор", "Настройки демодулятора"},
                                                          {"Плата", "Информация устройства"},
                                                          {"Разное", "Разные настройки"},
                                                          {"Пути", "Настройки путей"}};
    ASSERT_EQ(pages->count(), 5);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(pages->tabText(i), QString::fromUtf8(groups[i].first));
        const auto boxes = pages->widget(i)->findChildren<QGroupBox*>();
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_EQ(boxes[0]->title(), QString::fromUtf8(groups[i].second));
        EXPECT_TRUE(boxes[0]->font().bold());
    }

    // Control, page, caption (a check box's text or the label's text, also the accessible name).
    const std::tuple<const char*, int, const char*> controls[] = {
        {"cbIntSync", 0, "Датчики интегральной синхронизации"},
        {"cbChSync", 0, "Датчики синхронизации по каналу"},
        {"edMaxARU2", 1, "Ограничение макс. усиления АРУ2"},
        {"cbDemMode", 1, "Режим работы"},
        {"frmDevParam1", 2, nullptr},
        {"edDemTemp", 2, "Температура ПЛИС DEM"},
        {"edDecTemp", 2, "Температура ПЛИС DEC"},
        {"edRsTemp", 2, "Температура ПЛИС RS"},
        {"edHWSN", 2, "Серийный номер устройства"},
        {"edMSN", 2, "Версия модуля"},
        {"cbLoadDecoder", 3, "Загружать декодер при старте программы"},
        {"cbSNRKind", 3, "Способ отбражения ОСШ"},
        {"edPath", 4, "Путь к программе просмотра сигнала :"},
        {"bPath", 4, nullptr},
        {"edPath2", 4, "Путь к программе просмотра битового потока :"},
        {"bPath2", 4, nullptr},
        {"edSavePath", 4, "Папка сохранения записанного сигнала :"},
        {"bPath3", 4, nullptr},
    };
    // A check box must carry its caption as its own text. Any other control needs exactly one
    // label whose buddy it is, with the same text as the control's accessible name. Entries with a
    // null caption get only the page and non-bold checks.
    for (const auto& [name, page, caption] : controls) {
        SCOPED_TRACE(name);
        auto* control = fmOptions->findChild<QWidget*>(name);
        ASSERT_NE(control, nullptr);
        EXPECT_TRUE(pages->widget(page)->isAncestorOf(control));
        EXPECT_FALSE(control->font().bold());
        if (caption == nullptr)
            continue;
        if (auto* check = qobject_cast<QCheckBox*>(control)) {
            EXPECT_EQ(check->text(), QString::fromUtf8(caption));
            continue;
        }
        EXPECT_EQ(control->accessibleName(), QString::fromUtf8(caption));
        int labels = 0;
        for (QLabel* label : fmOptions->findChildren<QLabel*>()) {
            if (label->buddy() == control) {
                EXPECT_EQ(label->text(), QString::fromUtf8(caption));
                ++labels;
            }
        }
        EXPECT_EQ(labels, 1);
    }
    // The three browse buttons have no label, so an accessible name is their only caption.
    for (QPushButton* button : {fmOptions->bPath, fmOptions->bPath2, fmOptions->bPath3})
        EXPECT_FALSE(button->accessibleName().isEmpty()) << button->objectName().toStdString();
    // Read-only boxes; the serial and the module version are never visible, nor their labels.
    for (QLineEdit* box : {fmOptions->edDemTemp, fmOptions->edDecTemp, fmOptions->edRsTemp, fmOptions->edHWSN,
                           fmOptions->edMSN})
        EXPECT_TRUE(box->isReadOnly()) << box->objectName().toStdString();
    // Page 2 is made current first because widgets on hidden tab pages never report visible. There
    // the temperature box shows, while the serial and version boxes and their labels stay hidden.
    pages->setCurrentIndex(2);
    EXPECT_TRUE(fmOptions->edDemTemp->isVisible());
    for (QLineEdit* box : {fmOptions->edHWSN, fmOptions->edMSN}) {
        EXPECT_FALSE(box->isVisible());
        for (QLabel* label : fmOptions->findChildren<QLabel*>()) {
            if (label->buddy() == box) {
                EXPECT_FALSE(label->isVisible());
            }
        }
    }
    EXPECT_EQ(fmOptions->cbLoadDecoder->layoutDirection(), Qt::RightToLeft); // text left of the box

    const auto items = [](QComboBox* box) {
        QStringList list;
        for (int i = 0; i < box->count(); ++i)
            list << box->itemText(i);
        return list;
    };
    // Item order matters: InputModeResetsEveryCarrier maps index 0 to 1000000 kHz, 1 to 140000 kHz
    // and 2 to 70000 kHz.
    EXPECT_EQ(items(fmOptions->cbDemMode), QStringList({"L-конвертор", "ПЧ-140", "ПЧ-70"}));
    EXPECT_EQ(items(fmOptions->cbSNRKind), QStringList({"Ps/Pn", "Eb/No"}));
    EXPECT_FALSE(fmOptions->cbDemMode->isEditable());
    EXPECT_EQ(fmOptions->BitBtn1->text(), "Закрыть");
    // Both Esc tests below depend on this shortcut being on the close button.
    EXPECT_EQ(fmOptions->BitBtn1->shortcut(), QKeySequence(Qt::Key_Escape));
    EXPECT_EQ(fmOptions->TempTimer->objectName(), "TempTimer");
    // A one-second poll; the temperature tests wait up to five seconds for the first text.
    EXPECT_EQ(fmOptions->TempTimer->interval(), 1000);
}

TEST_F(Options, ShowFillsEveryPageFromTheFields) {
    // Start without Open: the fields are set before the first show, so show itself has to copy
    // every one of them into the controls.
    Start(0);
    ASSERT_NE(BoardObj, nullptr);
    fmOptions->IntSyncConf = true;
    fmOptions->ChSyncConf = false;
    fmOptions->SignalPath = "/opt/viewer/sig";
    fmOptions->BitFlowPath = "/opt/viewer/bits";
    fmOptions->SavePath = "/data/rec/";
    BoardObj->MaxARU2 = 1234;
    BoardObj->DemMode = 2;
    BoardObj->SNRKind = 1;
    BoardObj->LoadDecOnStart = true;
    // The page and a check box are disturbed before show. This proves show resets the current page
    // to 0 and rewrites cbChSync from ChSyncConf.
    fmOptions->OptNotebook->setCurrentIndex(3);
    fmOptions->cbChSync->setChecked(true);
    // Cleared so the checks below count only the writes and calls made by show.
    SimBoardControl::ClearLogs();

    fmOptions->show();
    EXPECT_EQ(fmOptions->OptNotebook->currentIndex(), 0);
    EXPECT_TRUE(fmOptions->cbIntSync->isChecked());
    EXPECT_FALSE(fmOptions->cbChSync->isChecked());
    const SimConfig sim = SimConfig::Defaults();
    EXPECT_EQ(fmOptions->edHWSN->text(), QString::fromStdString(sim.serial));
    EXPECT_EQ(fmOptions->edMSN->text(), QString::fromStdString(sim.moduleVersion));
    EXPECT_EQ(fmOptions->edPath->text(), "/opt/viewer/sig");
    EXPECT_EQ(fmOptions->edPath2->text(), "/opt/viewer/bits");
    EXPECT_EQ(fmOptions->edMaxARU2->text(), "1234");
    EXPECT_EQ(fmOptions->cbDemMode->currentIndex(), 2);
    EXPECT_EQ(fmOptions->cbSNRKind->currentIndex(), 1);
    EXPECT_EQ(fmOptions->edSavePath->text(), "/data/rec/");
    EXPECT_TRUE(fmOptions->cbLoadDecoder->isChecked());
    EXPECT_TRUE(fmOptions->TempTimer->Enabled());
    EXPECT_EQ(fmOptions->frmDevParam1->lblDevNum->text(), "Номер устройства в системе");
    EXPECT_EQ(fmOptions->frmDevParam1->edDevSerial->text(), QString::fromStdString(sim.serial));
    // Selecting from code runs no change action: nothing reaches the board.
    EXPECT_EQ(CarrierOrLimitWrites(), 0);
    EXPECT_EQ(SimBoardControl::CallCount("SetCarrierMulti"), 0u);
    // The serial is asked for before the module version.
    std::vector<std::string> order;
    // Only the relative order of the first two matching calls is checked; calls of any other name
    // are skipped.
    for (const auto& call : SimBoardControl::Calls())
        if (call.name == "GetModuleSerialNumber" || call.name == "GetModuleVersion")
            order.push_back(call.name);
    ASSERT_GE(order.size(), 2u);
    EXPECT_EQ(order[0], "GetModuleSerialNumber");
    EXPECT_EQ(order[1], "GetModuleVersion");

    // Centred on the main window.
    const QPoint offset = fmOptions->frameGeometry().center() - fmMain->frameGeometry().center();
    // A tolerance of 2 pixels, summed over x and y, absorbs rounding when centres of odd-sized
    // frames are halved.
    EXPECT_LE(offset.manhattanLength(), 2);
}

// typed is the text entered before Enter, limit is the expected MaxARU2 afterwards, and warned
// tells whether exactly one BadValue message is expected.
struct LimitCase {
    const char* name;
    const char* typed;
    std::uint32_t limit;
    bool warned;
};

void PrintTo(const LimitCase& c, std::ostream* os) {
    *os << c.name;
}

class GainLimit : public Options, public ::testing::WithParamInterface<LimitCase> {};

// Enter takes the limit, cut to 4032, and programs the second gain control of all sixteen
// channels with it; the field keeps what was typed until the next show.
TEST_P(GainLimit, EnterProgramsEveryChannel) {
    const LimitCase& c = GetParam();
    Open();
    // 777 is none of the expected limits, so every case proves Enter overwrote MaxARU2.
    BoardObj->MaxARU2 = 777;
    TypeAndEnter(fmOptions->edMaxARU2, c.typed);
    EXPECT_EQ(BoardObj->MaxARU2, c.limit);
    EXPECT_EQ(Messages.Texts, c.warned ? std::vector<std::string>{BadValue} : std::vector<std::string>{});
    const auto last = LastWrites();
    // For each of the sixteen channels, register 0x110 + ch must hold the limit in bits 16 to 27.
    // The 0xFFF mask allows up to 4095, so 4032 fits. Register 0x120 + ch must also have been
    // written, but its value isn't checked.
    for (std::uint32_t ch = 0; ch < 16; ++ch) {
        SCOPED_TRACE(ch);
        ASSERT_TRUE(last.count(0x110 + ch));
        EXPECT_EQ((last.at(0x110 + ch) >> 16) & 0xFFF, c.limit); // limit in bits 16-27
        EXPECT_TRUE(last.count(0x120 + ch));
    }
    // The field keeps the raw text, for example "5000", while MaxARU2 is 4032. Only a close and
    // show puts "4032" back into it.
    EXPECT_EQ(fmOptions->edMaxARU2->text(), QString::fromUtf8(c.typed));
    fmOptions->close();
    fmOptions->show();
    EXPECT_EQ(fmOptions->edMaxARU2->text(), QString::number(c.limit));
}

// "5000" is cut to 4032. "12.5", the empty field and 99999999999 (above 4294967295) each warn and
// fall back to 4032. "0" is taken as zero without a warning.
INSTANTIATE_TEST_SUITE_P(Options, GainLimit,
                         ::testing::Values(LimitCase{"above_maximum", "5000", 4032, false},
                                           LimitCase{"maximum", "4032", 4032, false},
                                           LimitCase{"below_maximum", "1200", 1200, false},
                                           LimitCase{"zero", "0", 0, false},
                                           LimitCase{"point_makes_no_integer", "12.5", 4032, true},
                                           LimitCase{"empty", "", 4032, true},
                                           LimitCase{"beyond_32_bits", "99999999999", 4032, true}),
                         [](const ::testing::TestParamInfo<LimitCase>& info) { return info.param.name; });

TEST_F(Options, GainLimitRefusesOtherKeys) {
    Open();
    fmOptions->edMaxARU2->clear();
    // "1a-,2 " plus "Б" leaves "12": five refused keys, five NumericOnly messages.
    QTest::keyClicks(fmOptions->edMaxARU2, "1a-,2 ");
    TypeChar(fmOptions->edMaxARU2, "Б");
    EXPECT_EQ(fmOptions->edMaxARU2->text(), "12");
    EXPECT_EQ(Messages.Texts, std::vector<std::string>(5, NumericOnly));
    // Backspace and the point pass; nothing is sent before Enter.
    QTest::keyClick(fmOptions->edMaxARU2, Qt::Key_Backspace);
    // Backspace drops the "2", leaving "1", and the point is let through, giving "1.". Nothing is
    // written because Enter never came.
    QTest::keyClicks(fmOptions->edMaxARU2, ".");
    EXPECT_EQ(fmOptions->edMaxARU2->text(), "1.");
    EXPECT_EQ(CarrierOrLimitWrites(), 0);
}

// Every channel's carrier and the central frequency follow the chosen input mode; every carrier
// register is written, with the L-band word computed from the new central frequency.
TEST_F(Options, InputModeResetsEveryCarrier) {
    Open();
    // Distinct presets, 1100000 + 1000 × ch kHz, make every channel's reset to the mode frequency
    // visible.
    for (int ch = 0; ch < 16; ++ch)
        BoardObj->MCCarrFreq[ch] = 1100000 + 1000 * ch;
    // Cleared so that each mode change must set the panorama's update flag again.
    fmPanorama->NeedUpdate = false;

    // Words from the carrier formula: 2^32 × 70 / FsM and 2^32 × (FsM − 1000 − 140 + 1000) / FsM
    // with FsM = 186.666667 MHz.
    const struct {
        int index;
        double kHz;
        std::uint32_t word;
    } modes[] = {{2, 70000, 1610612733u}, {1, 140000, 3221225466u}, {0, 1000000, 1073741830u}};
    for (const auto& mode : modes) {
        SCOPED_TRACE(mode.index);
        // Cleared per mode so each pass counts only its own carrier writes.
        SimBoardControl::ClearLogs();
        ChooseFromPopup(fmOptions->cbDemMode, mode.index);
        EXPECT_EQ(BoardObj->DemMode, mode.index);
        EXPECT_EQ(BoardObj->CentralFreq, mode.kHz);
        // The firmware side takes the converter frequency in Hz, the board object in kHz: 70000
        // kHz becomes 70000000 Hz.
        EXPECT_EQ(SimBoardControl::Firmware(0).converterHz, mode.kHz * 1000);
        std::vector<int> written(16, 0);
        for (const auto& w : SimBoardControl::Writes()) {
            if (w.index >= 0x090 && w.index < 0x0A0) {
                ++written[w.index - 0x090];
                EXPECT_EQ(w.value, mode.word) << "channel " << w.index - 0x090;
            }
        }
        for (int ch = 0; ch < 16; ++ch) {
            EXPECT_EQ(BoardObj->MCCarrFreq[ch], mode.kHz) << ch;
            // Exactly one write per carrier register for each mode change, never a repeat or a
            // skip.
            EXPECT_EQ(written[ch], 1) << ch;
        }
        EXPECT_TRUE(fmPanorama->NeedUpdate);
        fmPanorama->NeedUpdate = false;
    }
    EXPECT_TRUE(Messages.Texts.empty()) << testing::PrintToString(Messages.Texts);
}

// Typed characters and the wheel never choose an input mode; the arrow keys move the choice as
// in every drop-down list, and F4 opens the list. The display kind ignores the wheel too.
TEST_F(Options, InputModeFromTheListAndArrowsNeverFromTypingOrWheel) {
    Open();
    BoardObj->DemMode = 0;
    // Close and show refill the box from DemMode 0 before any key is tried.
    fmOptions->close();
    fmOptions->show();
    fmOptions->OptNotebook->setCurrentIndex(1);
    QComboBox* box = fmOptions->cbDemMode;
    // One wheel notch downward (angle delta −120), sent at a point inside the widget.
    const auto wheel = [](QWidget* target) {
        QWheelEvent event(QPointF(5, 5), target->mapToGlobal(QPoint(5, 5)), QPoint(0, 0), QPoint(0, -120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &event);
    };
    SimBoardControl::ClearLogs();
    TypeChar(box, "П"); // keyboard search would find "ПЧ-140"
    TypeChar(box, "p");
    TypeChar(box, " ");
    wheel(box);
    EXPECT_EQ(box->currentIndex(), 0);
    EXPECT_EQ(BoardObj->DemMode, 0);
    EXPECT_EQ(CarrierOrLimitWrites(), 0);
    EXPECT_EQ(SimBoardControl::CallCount("SetCarrierMulti"), 0u);
    EXPECT_TRUE(Messages.Texts.empty());

    // Arrow keys move the choice and apply it at once: Down goes from index 0 to 1, and Up goes
    // back to 0.
    QTest::keyClick(box, Qt::Key_Down);
    EXPECT_EQ(BoardObj->DemMode, 1);
    QTest::keyClick(box, Qt::Key_Up);
    EXPECT_EQ(BoardObj->DemMode, 0);
    // F4 only opens the list. Escape closes it without taking a new mode.
    QTest::keyClick(box, Qt::Key_F4);
    EXPECT_TRUE(box->view()->isVisible());
    QTest::keyClick(box->view(), Qt::Key_Escape);
    EXPECT_FALSE(box->view()->isVisible());
    EXPECT_EQ(BoardObj->DemMode, 0);

    // Alt+Down opens the list; a choice there is taken.
    QTest::keyClick(box, Qt::Key_Down, Qt::AltModifier);
    EXPECT_TRUE(box->view()->isVisible());
    box->view()->setCurrentIndex(box->model()->index(1, 0));
    QTest::keyClick(box->view(), Qt::Key_Return);
    EXPECT_EQ(BoardObj->DemMode, 1);

    fmOptions->OptNotebook->setCurrentIndex(3);
    QComboBox* kind = fmOptions->cbSNRKind;
    BoardObj->SNRKind = 0;
    // Both the field and the box start at 0 so a wheel step would show as index 1.
    kind->setCurrentIndex(0);
    wheel(kind);
    EXPECT_EQ(kind->currentIndex(), 0);
    EXPECT_EQ(BoardObj->SNRKind, 0);
    ChooseFromPopup(kind, 1);
    EXPECT_EQ(BoardObj->SNRKind, 1);
    QTest::keyClick(kind, Qt::Key_Up);
    EXPECT_EQ(BoardObj->SNRKind, 0);
}

TEST_F(Options, ClicksSetTheirFields) {
    Open();
    const auto click = [](QCheckBox* box) { box->click(); };
    fmOptions->OptNotebook->setCurrentIndex(0);
    // Expectations are relative to the current values, so the test holds whatever the start-up
    // configuration set.
    const bool intSync = fmOptions->IntSyncConf, chSync = fmOptions->ChSyncConf;
    click(fmOptions->cbIntSync);
    click(fmOptions->cbChSync);
    EXPECT_EQ(fmOptions->IntSyncConf, !intSync);
    EXPECT_EQ(fmOptions->ChSyncConf, !chSync);
    fmOptions->OptNotebook->setCurrentIndex(3);
    const bool load = BoardObj->LoadDecOnStart;
    fmOptions->cbLoadDecoder->click();
    EXPECT_EQ(BoardObj->LoadDecOnStart, !load);
    // A second click restores the field, so the box toggles it and doesn't just set it.
    fmOptions->cbLoadDecoder->click();
    EXPECT_EQ(BoardObj->LoadDecOnStart, load);
}

// The demodulator temperature from the start, the decoder's and Reed-Solomon's only once the
// decoder chain has been loaded; the low 8 bits of their registers.
TEST_F(Options, TemperaturesOnlyWhenAllowed) {
    SimConfig config = SimConfig::Defaults();
    config.fpgaTemperature = 45.3f;
    // The decoder chain is loaded later, by "Применить", not at the start.
    std::ofstream(Folder / "Config.ini", std::ios::binary) << "[Demodulator]\r\nLoadDecOnStart=0\r\n";
    Open(0, config);
    // The low bytes are 0x40 = 64 and 0x31 = 49, the decoder and Reed-Solomon read-outs below. The
    // 0xABCD01 above the low byte must be ignored.
    SimBoardControl::SetReadValue(526, 0xABCD0140u);
    SimBoardControl::SetReadValue(654, 0x00000131u);
    ASSERT_FALSE(BoardObj->DECLoaded);
    ASSERT_TRUE(QTest::qWaitFor([] { return !fmOptions->edDemTemp->text().isEmpty(); }, 5000));
    // The comma comes from the fixture's separator, and one decimal comes from the configured
    // 45.3.
    EXPECT_EQ(fmOptions->edDemTemp->text(), "45,3 °C");
    EXPECT_EQ(fmOptions->edDecTemp->text(), "");
    EXPECT_EQ(fmOptions->edRsTemp->text(), "");

    // Setting the flag directly lets the next timer tick read the two decoder registers.
    BoardObj->DECLoaded = true;
    ASSERT_TRUE(QTest::qWaitFor([] { return !fmOptions->edDecTemp->text().isEmpty(); }, 5000));
    EXPECT_EQ(fmOptions->edDecTemp->text(), "64 °C");
    EXPECT_EQ(fmOptions->edRsTemp->text(), "49 °C");
    EXPECT_TRUE(Messages.Texts.empty()) << testing::PrintToString(Messages.Texts);

    // Polling stops with the window: closed, or only hidden.
    fmOptions->close();
    // Closing, showing and hiding each switch the poll timer, so no tick reads the board while the
    // window is away.
    EXPECT_FALSE(fmOptions->TempTimer->Enabled());
    fmOptions->show();
    EXPECT_TRUE(fmOptions->TempTimer->Enabled());
    fmOptions->hide();
    EXPECT_FALSE(fmOptions->TempTimer->Enabled());
}

// Iconified by the window system and restored: the polling pauses and resumes.
TEST_F(Options, TemperaturesResumeWhenTheWindowIsRestored) {
    Open();
    ASSERT_TRUE(fmOptions->TempTimer->Enabled());
    // A spontaneous hide is what the window system sends when iconifying. The timer must stop on
    // it as on an explicit hide, and restart on the spontaneous show.
    QHideEvent hide;
    QSpontaneKeyEvent::setSpontaneous(&hide);
    qApp->notify(fmOptions, &hide); // sendEvent would clear the spontaneous flag
    EXPECT_FALSE(fmOptions->TempTimer->Enabled());
    QShowEvent show;
    QSpontaneKeyEvent::setSpontaneous(&show);
    qApp->notify(fmOptions, &show);
    EXPECT_TRUE(fmOptions->TempTimer->Enabled());
}

TEST_F(Options, WithoutBoardTemperaturesShowZero) {
    // Device 255 still yields a board object, since Open asserts it, but every temperature reads
    // as 0.
    Open(255);
    ASSERT_TRUE(QTest::qWaitFor([] { return !fmOptions->edDemTemp->text().isEmpty(); }, 5000));
    EXPECT_EQ(fmOptions->edDemTemp->text(), "0 °C");
    EXPECT_EQ(fmOptions->edDecTemp->text(), "");
    BoardObj->DECLoaded = true;
    ASSERT_TRUE(QTest::qWaitFor([] { return !fmOptions->edDecTemp->text().isEmpty(); }, 5000));
    EXPECT_EQ(fmOptions->edDecTemp->text(), "0 °C");
    EXPECT_EQ(fmOptions->edRsTemp->text(), "0 °C");
    EXPECT_TRUE(Messages.Texts.empty()) << testing::PrintToString(Messages.Texts);
}

// The main window's close frees the board object; the temperature polling is off by then.
TEST_F(Options, ShutdownStopsTemperaturePolling) {
    Open();
    ASSERT_TRUE(fmOptions->TempTimer->Enabled());
    // Closing the main window must switch the timer off before the board object goes, so no tick
    // reads a freed board.
    Close();
    EXPECT_EQ(BoardObj, nullptr);
    EXPECT_FALSE(fmOptions->TempTimer->Enabled());
    fmOptions->StopTimers(); // idempotent
    EXPECT_FALSE(fmOptions->TempTimer->Enabled());
}

struct CloseCase {
    const char* name;
    // withButton picks the close button or the window's close box. signal, bits and folder are
    // typed into the three path fields, and savedFolder is the SavePath expected afterwards.
    bool withButton; // "Закрыть"; otherwise the close box
    const char* signal;
    const char* bits;
    const char* folder;
    const char* savedFolder; // SavePath afterwards
};

void PrintTo(const CloseCase& c, std::ostream* os) {
    *os << c.name;
}

class CloseSemantics : public Options, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(CloseSemantics, PathsTaken) {
    const CloseCase& c = GetParam();
    // Start without Open: the old paths are set before the first show, so show fills the fields
    // with them.
    Start(0);
    fmOptions->SignalPath = "/old/sig";
    fmOptions->BitFlowPath = "/old/bits";
    fmOptions->SavePath = "/old/rec/";
    fmOptions->show();
    fmOptions->edPath->setText(c.signal);
    fmOptions->edPath2->setText(c.bits);
    fmOptions->edSavePath->setText(c.folder);
    if (c.withButton)
        QTest::mouseClick(fmOptions->BitBtn1, Qt::LeftButton);
    else
        fmOptions->close();
    // Either way the window hides, and both viewer paths are taken from their fields.
    EXPECT_FALSE(fmOptions->isVisible());
    EXPECT_EQ(fmOptions->SignalPath, c.signal);
    EXPECT_EQ(fmOptions->BitFlowPath, c.bits);
    EXPECT_EQ(fmOptions->SavePath, c.savedFolder);
    // The next show refills the fields.
    fmOptions->show();
    EXPECT_EQ(fmOptions->edSavePath->text(), QString::fromUtf8(c.savedFolder));
}

// The close box takes the viewer paths but never the folder. The button takes the folder too, adds
// a trailing "/" and keeps the old folder when the field is empty. Cleared viewer paths are stored
// as empty.
INSTANTIATE_TEST_SUITE_P(
    Options, CloseSemantics,
    ::testing::Values(
        CloseCase{"close_box_keeps_viewers_not_folder", false, "/new/sig", "/new/bits", "/new/rec/",
                  "/old/rec/"},
        CloseCase{"button_keeps_both", true, "/new/sig", "/new/bits", "/new/rec/", "/new/rec/"},
        CloseCase{"button_adds_trailing_separator", true, "/new/sig", "/new/bits", "/new/rec", "/new/rec/"},
        CloseCase{"button_keeps_folder_when_field_empty", true, "/new/sig", "/new/bits", "", "/old/rec/"},
        CloseCase{"cleared_paths_clear", false, "", "", "/new/rec/", "/old/rec/"},
        CloseCase{"cleared_paths_clear_with_button", true, "", "", "/x/", "/x/"}),
    [](const ::testing::TestParamInfo<CloseCase>& info) { return info.param.name; });

// Esc in the gain limit, with the text X11 delivers: the window closes, without a box.
TEST_F(Options, EscInTheGainLimitClosesWithoutABox) {
    Open();
    fmOptions->activateWindow();
    // The shortcut only fires once the options window holds keyboard focus, so the test waits for
    // the window system to grant it.
    ASSERT_TRUE(
        QTest::qWaitFor([] { return QGuiApplication::focusWindow() == fmOptions->windowHandle(); }, 5000));
    fmOptions->OptNotebook->setCurrentIndex(1);
    fmOptions->edMaxARU2->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([] { return fmOptions->edMaxARU2->hasFocus(); }, 5000));
    // The Esc press carries the text "\x1b", which must not reach the digit filter as a refused
    // character. Otherwise a NumericOnly box would appear, which the last check rules out.
    QTest::sendKeyEvent(QTest::Click, fmOptions->edMaxARU2, Qt::Key_Escape, QString("\x1b"), Qt::NoModifier);
    ASSERT_TRUE(QTest::qWaitFor([] { return !fmOptions->isVisible(); }, 5000));
    EXPECT_TRUE(Messages.Texts.empty());
}

// Esc presses "Закрыть", which also refreshes the main window's lamp groups.
TEST_F(Options, EscClosesAndAppliesLampOptions) {
    Open();
    fmOptions->IntSyncConf = true;
    fmOptions->ChSyncConf = true;
    fmMain->UpdateNotebooks();
    // With both lamp options on, the lamp panel shows before the change.
    ASSERT_TRUE(fmMain->iLedMPanel->isVisibleTo(fmMain));
    fmOptions->close();
    fmOptions->show();
    fmOptions->activateWindow();
    ASSERT_TRUE(
        QTest::qWaitFor([] { return QGuiApplication::focusWindow() == fmOptions->windowHandle(); }, 5000));
    // Integral synchronisation is turned off, and Esc must carry that change to the main window.
    fmOptions->cbIntSync->click();
    ASSERT_FALSE(fmOptions->IntSyncConf);
    fmOptions->OptNotebook->setCurrentIndex(4);
    fmOptions->edSavePath->setText("/esc/rec");
    fmOptions->edSavePath->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([] { return fmOptions->edSavePath->hasFocus(); }, 5000));
    QTest::keyClick(fmOptions->edSavePath, Qt::Key_Escape);
    // The button's shortcut presses it visibly: the click follows a moment later.
    ASSERT_TRUE(QTest::qWaitFor([] { return !fmOptions->isVisible(); }, 5000));
    // The folder is taken through the button's path, including the added trailing separator.
    EXPECT_EQ(fmOptions->SavePath, "/esc/rec/");
    EXPECT_FALSE(fmMain->iLedMPanel->isVisibleTo(fmMain));
    EXPECT_TRUE(fmMain->SyncNotebook->isVisibleTo(fmMain));
}

TEST_F(Options, FolderBrowser) {
    Open();
    fmOptions->edSavePath->setText("/kept/");
    // A cancel leaves the field alone. An answer gains a trailing "/", but "/" isn't doubled.
    Dialogs.queueAnswer(std::nullopt); // cancel
    QTest::mouseClick(fmOptions->bPath3, Qt::LeftButton);
    EXPECT_EQ(fmOptions->edSavePath->text(), "/kept/");
    Dialogs.queueAnswer("/chosen/folder");
    QTest::mouseClick(fmOptions->bPath3, Qt::LeftButton);
    EXPECT_EQ(fmOptions->edSavePath->text(), "/chosen/folder/");
    Dialogs.queueAnswer("/");
    QTest::mouseClick(fmOptions->bPath3, Qt::LeftButton);
    EXPECT_EQ(fmOptions->edSavePath->text(), "/");
    const auto requests = Dialogs.requests();
    ASSERT_EQ(requests.size(), 3u);
    for (const auto& r : requests) {
        EXPECT_EQ(r.kind, ScriptedDialogService::Kind::BrowseFolder);
        EXPECT_EQ(r.options.title, "Выберите папку");
    }
    // The recording folder itself changes only with "Закрыть".
    EXPECT_NE(fmOptions->SavePath, "/");
}

// The viewer choosers take any executable file (no ".exe" on Linux) and refuse other files.
TEST_F(Options, ViewerChoosersTakeExecutables) {
    Open();
    const fs::path program = Folder / "viewer";
    const fs::path text = Folder / "notes.txt";
    std::ofstream(program) << "#!/bin/sh\n";
    std::ofstream(text) << "text\n";
    // owner_all includes the execute bit, so the script counts as a program while the text file
    // doesn't.
    fs::permissions(program, fs::perms::owner_all);
    fs::permissions(text, fs::perms::owner_read | fs::perms::owner_write);

    struct {
        QPushButton* button;
        QLineEdit* edit;
        std::string* path;
    } rows[] = {{fmOptions->bPath, fmOptions->edPath, &fmOptions->SignalPath},
                {fmOptions->bPath2, fmOptions->edPath2, &fmOptions->BitFlowPath}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.button->objectName().toStdString());
        *row.path = "/old";
        row.edit->setText("/old");
        Messages.Texts.clear();
        // Cleared per row so the queue and the three recorded requests belong to this button
        // alone.
        Dialogs.clear();
        Dialogs.queueAnswer(std::nullopt);
        Dialogs.queueAnswer(text.string());
        // The answers are taken in order by the three clicks below: cancel, the text file, then
        // the program.
        Dialogs.queueAnswer(program.string());
        QTest::mouseClick(row.button, Qt::LeftButton); // cancelled
        EXPECT_EQ(row.edit->text(), "/old");
        QTest::mouseClick(row.button, Qt::LeftButton); // no program
        EXPECT_EQ(row.edit->text(), "/old");
        EXPECT_EQ(*row.path, "/old");
        ASSERT_EQ(Messages.Texts.size(), 1u);
        // The refusal message names the chosen file.
        EXPECT_NE(Messages.Texts[0].find(text.string()), std::string::npos);
        QTest::mouseClick(row.button, Qt::LeftButton);
        EXPECT_EQ(row.edit->text(), QString::fromStdString(program.string()));
        EXPECT_EQ(*row.path, program.string());
        const auto requests = Dialogs.requests();
        ASSERT_EQ(requests.size(), 3u);
        EXPECT_EQ(requests[0].kind, ScriptedDialogService::Kind::OpenFile);
        EXPECT_EQ(requests[0].options.filter, "Executable|*");
    }
}

// Renders every page for a look (VIRELM_RENDER_DIR names the folder; skipped without it).
TEST_F(Options, RenderPages) {
    const char* dir = std::getenv("VIRELM_RENDER_DIR");
    if (dir == nullptr)
        GTEST_SKIP() << "VIRELM_RENDER_DIR not set";
    Open();
    // Closing copies the fields into the paths, so the values set next are what the following show
    // puts into the fields.
    fmOptions->close(); // takes the viewer paths from their fields
    fmOptions->SignalPath = "/opt/viewers/signal-viewer";
    fmOptions->SavePath = "/home/operator/recordings/";
    fmOptions->show();
    // Waits for the first temperature so the board page renders with a reading.
    ASSERT_TRUE(QTest::qWaitFor([] { return !fmOptions->edDemTemp->text().isEmpty(); }, 5000));
    const std::string scale = std::getenv("QT_SCALE_FACTOR") ? std::getenv("QT_SCALE_FACTOR") : "1";
    for (int page = 0; page < fmOptions->OptNotebook->count(); ++page) {
        fmOptions->OptNotebook->setCurrentIndex(page);
        // The short pause lets the newly current page lay out and paint before it is grabbed.
        QTest::qWait(20);
        const std::string file = std::string(dir) + "/options-" + std::to_string(page) + "-" + scale + ".png";
        EXPECT_TRUE(fmOptions->grab().save(QString::fromStdString(file)));
    }
}

} // namespace
