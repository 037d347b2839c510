// The main window's 38 lamps and its polling timers SyncTimer5, SyncTimer6 and SyncTimer7 on the
// simulated board: placement and painting, read-out texts of scripted registers, lock lamps of
// locked and unlocked channels, failing register reads, and the timers at the close.
#include "MainGlobals.h"
#include "MyLedRect.h"
#include "StartupFixture.h"
#include "board/VirelHWClass.h"
#include "fmMain.h"
#include "platform/FixedDecimalSeparator.h"
#include "platform/Services.h"
#include "widgets/PaintBox.h"
#include "widgets/Timer.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>

namespace fs = std::filesystem;
using virelm::sim::FaultSpec;
using virelm::sim::SimBoardControl;
using virelm::sim::SimConfig;

namespace {

constexpr std::uint32_t RegClockMeas = 0x0A0;
constexpr std::uint32_t RegGainLevel = 0x0E0;
constexpr std::uint32_t RegStatus = 0x100;
constexpr std::uint32_t RegCarrierMeas = 0x130;
constexpr double AdcMHz = 186.666667; // the board's ADC sampling rate
const QRgb Lime = qRgb(0, 255, 0);
const QRgb Red = qRgb(255, 0, 0);

QImage Painted(TPaintBox* box) {
    return box->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Carrier measurement word for a carrier of `mhz` with the converter at `centralKHz`: the
// measurement is (central + 140 MHz) - (1 - word / 2^32) x ADC rate.
std::uint32_t CarrierWord(double mhz, double centralKHz) {
    return static_cast<std::uint32_t>(
        std::llround((mhz - centralKHz / 1000 - 140 + AdcMHz) / AdcMHz * 4294967296.0));
}

// Clock measurement word for a clock of `mhz` at 4 samples per symbol, decimation 1: the
// measurement is word x ADC rate / 2^26 / 32 / 4.
std::uint32_t ClockWord(double mhz) {
    return static_cast<std::uint32_t>(std::llround(mhz * 67108864.0 * 32 * 4 / AdcMHz));
}

// Main window started on the simulated board; the polling timers are stopped unless a test
// lets them run, so that each handler runs exactly when the test calls it.
class MainLamps : public TStartup {
  protected:
    void Begin(const SimConfig& config = SimConfig::Defaults(), bool keepTimers = false) {
        Start(0, config);
        ASSERT_NE(BoardObj, nullptr);
        ASSERT_FALSE(Exits.exitCode());
        if (!keepTimers)
            StopPolling();
        Messages.Texts.clear();
        SimBoardControl::ClearLogs();
    }
    static std::vector<TTimer*> Timers() {
        return {fmMain->SyncTimer5, fmMain->SyncTimer6, fmMain->SyncTimer7};
    }
    static void Tick(TTimer* timer) {
        ASSERT_TRUE(timer->OnTimer);
        timer->OnTimer();
    }

    // Every register read fails.
    static FaultSpec ReadFault() {
        FaultSpec fault;
        fault.call = "_devinp";
        fault.text = "Ошибка чтения регистра";
        return fault;
    }
};

TEST_F(MainLamps, LampsSitAtTheirPlaces) {
    ASSERT_NO_FATAL_FAILURE(Begin());
    const int rows[16] = {3, 23, 42, 60, 80, 99, 118, 137, 156, 175, 194, 213, 232, 251, 270, 289};
    for (int n = 0; n < 16; ++n) {
        SCOPED_TRACE(n + 1);
        EXPECT_EQ(fmMain->pbiLedMDems[n]->objectName(), QString("pbiLedMDem%1").arg(n + 1));
        EXPECT_EQ(fmMain->pbiLedMDems[n]->parentWidget(), fmMain->iLedMPanel);
        EXPECT_EQ(fmMain->pbiLedMDems[n]->geometry(), QRect(4, rows[n], 17, 17));
        EXPECT_EQ(fmMain->pbiLedMDecs[n]->objectName(), QString("pbiLedMDec%1").arg(n + 1));
        EXPECT_EQ(fmMain->pbiLedMDecs[n]->parentWidget(), fmMain->iLedMPanel);
        EXPECT_EQ(fmMain->pbiLedMDecs[n]->geometry(), QRect(27, rows[n], 17, 17));
    }
    EXPECT_EQ(fmMain->iLedMPanel->toolTip(), QString::fromUtf8("Индикаторы интегральной синхронизации"));
    const std::pair<TPaintBox*, int> syncLamps[] = {{fmMain->pbiLedMVN, 176},
                                                    {fmMain->pbiLedMTH, 213},
                                                    {fmMain->pbiLedMDec, 276},
                                                    {fmMain->pbiLedMDRs, 345},
                                                    {fmMain->pbiLedMPrmg, 383}};
    for (const auto& [box, x] : syncLamps) {
        SCOPED_TRACE(box->objectName().toStdString());
        EXPECT_EQ(box->parentWidget(), fmMain->gbMSync);
        EXPECT_EQ(box->geometry(), QRect(x, 35, 20, 20));
    }
    const std::pair<const char*, int> labels[] = {{"ВН", 179}, {"ТЧ", 216}, {"ДЕК", 275}, {"ДРС", 362}};
    for (const auto& [text, x] : labels) {
        SCOPED_TRACE(text);
        const QString caption = QString::fromUtf8(text);
        const auto found = fmMain->gbMSync->findChildren<QLabel*>();
        const auto it =
            std::find_if(found.begin(), found.end(), [&](QLabel* label) { return label->text() == caption; });
        ASSERT_NE(it, found.end());
        EXPECT_EQ((*it)->pos(), QPoint(x, 16));
    }
    EXPECT_EQ(fmMain->pbiLedRectangle1->size(), QSize(14, 14));
    EXPECT_TRUE(fmMain->gbAru->isAncestorOf(fmMain->pbiLedRectangle1));
    // Left of "РРУ1".
    const QPoint lamp = fmMain->pbiLedRectangle1->mapTo(fmMain, QPoint(13, 0));
    const QPoint box = fmMain->chbRru1->mapTo(fmMain, QPoint(0, 0));
    EXPECT_LT(lamp.x(), box.x());
    EXPECT_EQ(fmMain->gbMSync->title(), QString::fromUtf8("Синхронизация 1 канала"));
}

// Every lamp is painted on its own box, sunken, in its state's colour.
TEST_F(MainLamps, EachBoxPaintsItsLamp) {
    ASSERT_NO_FATAL_FAILURE(Begin());
    std::vector<std::pair<TPaintBox*, TMyLedRect*>> lamps;
    for (int n = 0; n < 16; ++n) {
        lamps.push_back({fmMain->pbiLedMDems[n], fmMain->iLedMDems[n].get()});
        lamps.push_back({fmMain->pbiLedMDecs[n], fmMain->iLedMDecs[n].get()});
    }
    lamps.push_back({fmMain->pbiLedMVN, fmMain->iLedMVN.get()});
    lamps.push_back({fmMain->pbiLedMTH, fmMain->iLedMTH.get()});
    lamps.push_back({fmMain->pbiLedMDec, fmMain->iLedMDec.get()});
    lamps.push_back({fmMain->pbiLedMDRs, fmMain->iLedMDRs.get()});
    lamps.push_back({fmMain->pbiLedMPrmg, fmMain->iLedMPrmg.get()});
    lamps.push_back({fmMain->pbiLedRectangle1, fmMain->iLedRectangle1.get()});
    ASSERT_EQ(lamps.size(), 38u);
    for (size_t i = 0; i < lamps.size(); ++i)
        lamps[i].second->SetActive(i % 3 == 1);
    for (size_t i = 0; i < lamps.size(); ++i) {
        const auto& [box, lamp] = lamps[i];
        SCOPED_TRACE(box->objectName().toStdString());
        const QImage image = Painted(box);
        const int w = image.width(), h = image.height();
        // Inactive: red, or the dark green of the Reed-Solomon lamps while that decoder is off.
        const TColor inactive = lamp->InactiveColor();
        const QRgb off = qRgb(inactive & 0xFF, (inactive >> 8) & 0xFF, (inactive >> 16) & 0xFF);
        EXPECT_EQ(image.pixel(w / 2, h / 2), i % 3 == 1 ? Lime : off);
        EXPECT_EQ(image.pixel(0, 0), qRgb(180, 180, 180));
        EXPECT_EQ(image.pixel(1, 1), qRgb(135, 135, 135));
        EXPECT_EQ(image.pixel(w - 2, h - 2), qRgb(226, 226, 226));
        EXPECT_EQ(image.pixel(w - 1, 0), qRgb(255, 255, 255));
        EXPECT_EQ(image.pixel(0, h - 1), qRgb(255, 255, 255));
        EXPECT_EQ(image.pixel(3, 3), qRgb(255, 255, 255));
        EXPECT_EQ(image.pixel(4, 3), qRgb(255, 255, 255));
    }
}

struct ReadOutCase {
    const char* name;
    std::uint8_t lcType;
    std::uint32_t carrier; // $130: carrier measurement word
    std::uint32_t clock;   // $0A0: clock measurement word
    std::uint32_t status;  // $100: ADC level in bits 8-15, first gain code in bits 0-6
    std::uint32_t gains;   // $0E0: second gain level in bits 0-11; smooth step 23-27 or level 16-27
    bool adcGreen;
    const char* carrierText;
    const char* clockText;
    const char* aru1Text;
    const char* softText; // type 1: the box keeps "-"
    const char* aru2Text;
};

void PrintTo(const ReadOutCase& c, std::ostream* os) {
    *os << c.name;
}

class ReadOuts : public MainLamps, public ::testing::WithParamInterface<ReadOutCase> {};

// The half-second timer under a locale whose separator is ",": the measured read-outs keep ".".
TEST_P(ReadOuts, ShowScriptedRegisters) {
    const ReadOutCase& c = GetParam();
    UseSeparator(U',');
    SimConfig config = SimConfig::Defaults();
    config.lcType = c.lcType;
    ASSERT_NO_FATAL_FAILURE(Begin(config));
    BoardObj->CentralFreq = 0;
    BoardObj->Kvps[0] = 4;
    BoardObj->Kdec[0] = 1;
    fmMain->edAru1Soft->setText("-");
    SimBoardControl::SetReadValue(RegCarrierMeas, c.carrier);
    SimBoardControl::SetReadValue(RegClockMeas, c.clock);
    SimBoardControl::SetReadValue(RegStatus, c.status);
    SimBoardControl::SetReadValue(RegGainLevel, c.gains);
    ASSERT_NO_FATAL_FAILURE(Tick(fmMain->SyncTimer6));
    EXPECT_TRUE(Messages.Texts.empty()) << testing::PrintToString(Messages.Texts);
    EXPECT_EQ(fmMain->iLedRectangle1->Active(), c.adcGreen);
    EXPECT_EQ(Painted(fmMain->pbiLedRectangle1).pixel(7, 7), c.adcGreen ? Lime : Red);
    EXPECT_EQ(fmMain->edMCarrFreqMon->text().toStdString(), c.carrierText);
    EXPECT_EQ(fmMain->edMClockFreqMon->text().toStdString(), c.clockText);
    EXPECT_EQ(fmMain->edAru1Hard->text().toStdString(), c.aru1Text);
    EXPECT_EQ(fmMain->edAru1Soft->text().toStdString(), c.softText);
    EXPECT_EQ(fmMain->edAru2->text().toStdString(), c.aru2Text);
}

// Second gain level 989 is -20 log10(989 / 4096) = 12.34 dB. Type 1: code 107 with level 240 is
// 0.5 x (127 - 107) = 10 dB.
INSTANTIATE_TEST_SUITE_P(
    Table, ReadOuts,
    ::testing::Values(ReadOutCase{"Type0AdcOverload", 0, CarrierWord(70.0001234, 0), ClockWord(0.012345),
                                  (255u << 8) | 3, (12u << 23) | 989, false, "70000.1234", "  12.3450",
                                  "АРУ1 =    6 дБ", "  12", "АРУ2 = 12.3 дБ"},
                      ReadOutCase{"Type0Adc254", 0, CarrierWord(1.5, 0), ClockWord(1.5), (254u << 8) | 31,
                                  (31u << 23) | 4095, true, "1500.0000", "1500.0000", "АРУ1 =   62 дБ",
                                  "  31", "АРУ2 =  0.0 дБ"},
                      ReadOutCase{"Type1KeepsSmoothBox", 1, CarrierWord(1.5, 0), ClockWord(0.012345),
                                  (112u << 8) | 107, (240u << 16) | 989, true, "1500.0000", "  12.3450",
                                  "АРУ1 = 10.0 дБ", "-", "АРУ2 = 12.3 дБ"}),
    [](const auto& info) { return std::string(info.param.name); });

// Carrier locked, clock not: the channel's integral lamp is red; for the current channel the
// carrier lamp is green and the clock lamp red.
TEST_F(MainLamps, CarrierLockedClockUnlocked) {
    SimConfig config = SimConfig::Defaults();
    config.clockUnlocked = 1u << 2;
    ASSERT_NO_FATAL_FAILURE(Begin(config));
    BoardObj->CurrentChannel = 2;
    Tick(fmMain->SyncTimer5);
    Tick(fmMain->SyncTimer7);
    EXPECT_TRUE(Messages.Texts.empty()) << testing::PrintToString(Messages.Texts);
    EXPECT_TRUE(fmMain->iLedMVN->Active());
    EXPECT_FALSE(fmMain->iLedMTH->Active());
    EXPECT_FALSE(fmMain->iLedMDems[2]->Active());
    EXPECT_TRUE(fmMain->iLedMDems[1]->Active());
    EXPECT_EQ(Painted(fmMain->pbiLedMVN).pixel(10, 10), Lime);
    EXPECT_EQ(Painted(fmMain->pbiLedMTH).pixel(10, 10), Red);
    EXPECT_EQ(Painted(fmMain->pbiLedMDems[2]).pixel(8, 8), Red);
}

// The running timers: lamps of channels the board leaves unlocked stay red, the others turn green.
TEST_F(MainLamps, RunningTimersShowLockedChannels) {
    SimConfig config = SimConfig::Defaults();
    config.carrierUnlocked = (1u << 0) | (1u << 9);
    config.clockUnlocked = (1u << 5) | (1u << 15);
    // No decoder chain at the start: the decoder lamps stay off.
    std::ofstream(Folder / "Config.ini", std::ios::binary) << "[Demodulator]\r\nLoadDecOnStart=0\r\n";
    ASSERT_NO_FATAL_FAILURE(Begin(config, true));
    auto locked = [&](int ch) { return !((config.carrierUnlocked | config.clockUnlocked) >> ch & 1); };
    const bool settled = QTest::qWaitFor(
        [&] {
            for (int ch = 0; ch < 16; ++ch)
                if (locked(ch) && !fmMain->iLedMDems[ch]->Active())
                    return false;
            return true;
        },
        10000);
    ASSERT_TRUE(settled);
    // Channel 0 is current: its carrier never locks, its clock does.
    ASSERT_TRUE(QTest::qWaitFor([] { return fmMain->iLedMTH->Active(); }, 10000));
    for (int ch = 0; ch < 16; ++ch) {
        SCOPED_TRACE(ch + 1);
        EXPECT_EQ(fmMain->iLedMDems[ch]->Active(), locked(ch));
        EXPECT_EQ(Painted(fmMain->pbiLedMDems[ch]).pixel(8, 8), locked(ch) ? Lime : Red);
        EXPECT_FALSE(fmMain->iLedMDecs[ch]->Active());
    }
    EXPECT_FALSE(fmMain->iLedMVN->Active());
    EXPECT_TRUE(Messages.Texts.empty()) << testing::PrintToString(Messages.Texts);
}

// Register reads that keep failing: one error box in all, however many reads fail and however
// many handlers meet it; once the reads work again, a new failure is shown again.
TEST_F(MainLamps, FailingReadShownOnce) {
    ASSERT_NO_FATAL_FAILURE(Begin());
    const FaultSpec fault = ReadFault();
    SimBoardControl::InjectFault(fault);
    for (int i = 0; i < 3; ++i)
        for (TTimer* timer : Timers())
            Tick(timer);
    EXPECT_EQ(Messages.Texts, std::vector<std::string>{fault.text});
    EXPECT_GE(SimBoardControl::CallCount("_devinp"), 3u * 16);

    SimBoardControl::ClearFaults();
    for (TTimer* timer : Timers())
        Tick(timer);
    EXPECT_EQ(Messages.Texts.size(), 1u);
    SimBoardControl::InjectFault(fault);
    Tick(fmMain->SyncTimer7);
    Tick(fmMain->SyncTimer7);
    EXPECT_EQ(Messages.Texts, std::vector<std::string>(2, fault.text));

    // Other boxes are not held back.
    SimBoardControl::ClearFaults();
    platform::Messages().error(fault.text);
    EXPECT_EQ(Messages.Texts.size(), 3u);
}

// While a handler's error box is open the timers go on firing: every handler, the one that raised
// the box included, keeps polling behind it and adds no box of the same failure.
TEST_F(MainLamps, HandlersPollInsideTheBoxWithoutAddingBoxes) {
    ASSERT_NO_FATAL_FAILURE(Begin());
    const FaultSpec fault = ReadFault();
    SimBoardControl::InjectFault(fault);
    size_t boxes = 0, ownCalls = 99, otherCalls = 0;
    Messages.Probe = [&](const std::string&) {
        if (++boxes > 1)
            return;
        size_t before = SimBoardControl::CallCount("_devinp");
        fmMain->SyncTimer7->OnTimer();
        ownCalls = SimBoardControl::CallCount("_devinp") - before;
        before = SimBoardControl::CallCount("_devinp");
        fmMain->SyncTimer6->OnTimer();
        otherCalls = SimBoardControl::CallCount("_devinp") - before;
    };
    Tick(fmMain->SyncTimer7);
    EXPECT_EQ(boxes, 1u);
    EXPECT_EQ(ownCalls, 16u);
    EXPECT_GT(otherCalls, 0u);
    const size_t before = SimBoardControl::CallCount("_devinp");
    Tick(fmMain->SyncTimer7);
    EXPECT_EQ(SimBoardControl::CallCount("_devinp") - before, 16u);
    EXPECT_EQ(boxes, 1u);
}

// A box during the close ("Config.ini" cannot be written) runs while the bit-field object is
// already freed: by then no timer may fire.
TEST_F(MainLamps, CloseStopsTimersFirst) {
    ASSERT_NO_FATAL_FAILURE(Begin(SimConfig::Defaults(), true));
    for (TTimer* timer : Timers())
        ASSERT_TRUE(timer->Enabled());
    fs::create_directory(Folder / "Config.ini");
    std::vector<std::string> running;
    bool probed = false;
    Messages.Probe = [&](const std::string&) {
        probed = true;
        for (QTimer* timer : fmMain->findChildren<QTimer*>())
            if (timer->isActive())
                running.push_back(timer->objectName().toStdString());
    };
    Close();
    EXPECT_TRUE(probed);
    EXPECT_TRUE(running.empty()) << testing::PrintToString(running);
    EXPECT_EQ(BoardObj, nullptr);
}

TEST_F(MainLamps, TimersRunAtTheirPeriodsOnceTheBoardIsUp) {
    ASSERT_NO_FATAL_FAILURE(Begin(SimConfig::Defaults(), true));
    const std::pair<TTimer*, int> periods[] = {
        {fmMain->SyncTimer5, 200}, {fmMain->SyncTimer6, 500}, {fmMain->SyncTimer7, 200}};
    for (const auto& [timer, ms] : periods) {
        SCOPED_TRACE(timer->objectName().toStdString());
        EXPECT_EQ(timer->interval(), ms);
        EXPECT_TRUE(timer->Enabled());
    }
}

TEST_F(MainLamps, WithoutBoardTimersStayOff) {
    Start(255);
    ASSERT_NE(BoardObj, nullptr);
    for (TTimer* timer : Timers())
        EXPECT_FALSE(timer->isActive());
    for (int ch = 0; ch < 16; ++ch)
        EXPECT_FALSE(fmMain->iLedMDems[ch]->Active());
    EXPECT_TRUE(fmMain->edAru2->text().isEmpty());
}

} // namespace
