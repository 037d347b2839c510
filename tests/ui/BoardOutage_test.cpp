// A board that stops answering, on the simulated board's fault injection: the start-up and the
// polling timers (lamps, read-outs, decoder page, options window's temperatures) give one box per
// failing driver function and outage, and a read that failed shows nothing: no lock, level,
// gain, measurement or overheating.
#include "MainGlobals.h"
#include "MyLedRect.h"
#include "StartupFixture.h"
#include "board/VirelHWClass.h"
#include "fmMain.h"
#include "fmOptions.h"
#include "widgets/Timer.h"

#include <QLineEdit>

#include <functional>

using virelm::sim::FaultSpec;
using virelm::sim::SimBoardControl;
using virelm::sim::SimConfig;

namespace {

constexpr std::uint32_t RegStatus = 0x100; // channel 0's status: lock bits 31 and 23, ADC level 8-15
constexpr std::uint32_t DecStatus = 513, RsStatus = 641;
const std::string WriteText = "Ошибка записи регистра";
const std::string ReadText = "Ошибка чтения регистра";
const std::string TempText = "Датчик температуры не отвечает";
const std::string Hot = "перегрета";

FaultSpec Fault(const char* call, const std::string& text) {
    FaultSpec fault;
    fault.call = call;
    fault.text = text;
    return fault;
}

SimConfig Failing(const char* call, const std::string& text) {
    SimConfig config = SimConfig::Defaults();
    config.faults.push_back(Fault(call, text));
    return config;
}

// Every timer that reads or writes the board: the main window's five and the options window's.
std::vector<TTimer*> BoardTimers() {
    return {fmMain->SyncTimer3, fmMain->SyncTimer4, fmMain->SyncTimer5,
            fmMain->SyncTimer6, fmMain->SyncTimer7, fmOptions->TempTimer};
}

class BoardOutage : public TStartup {
  protected:
    // Starts the program (the decoder chain is loaded at the start), stops its timers so that
    // each handler runs exactly when the test calls it, and opens the options window.
    void Begin(const SimConfig& config = SimConfig::Defaults()) {
        Start(0, config);
        ASSERT_NE(BoardObj, nullptr);
        ASSERT_FALSE(Exits.exitCode());
        ASSERT_TRUE(fmMain->SyncTimer4->Enabled()); // "Применить" ran at the start
        fmOptions->show();
        for (TTimer* timer : BoardTimers())
            timer->SetEnabled(false);
        BoardObj->DECLoaded = true;
        BoardObj->RSLoaded = true;
    }
    // Ticks every timer `rounds` times, as the running program would.
    static void TickAll(int rounds) {
        for (int i = 0; i < rounds; ++i)
            for (TTimer* timer : BoardTimers())
                timer->OnTimer();
    }
    static int Count(const std::vector<std::string>& texts, const std::string& part) {
        int n = 0;
        for (const std::string& text : texts)
            n += text.find(part) != std::string::npos;
        return n;
    }
    // Lamps that a read turns on, by name, when they are on.
    static std::vector<std::string> LampsOn() {
        std::vector<std::pair<std::string, TMyLedRect*>> lamps = {
            {"ВН", fmMain->iLedMVN.get()},     {"ТЧ", fmMain->iLedMTH.get()},
            {"ДЕК", fmMain->iLedMDec.get()},   {"ДРС 1", fmMain->iLedMPrmg.get()},
            {"ДРС 2", fmMain->iLedMDRs.get()}, {"АЦП", fmMain->iLedRectangle1.get()}};
        for (int n = 0; n < 16; ++n) {
            lamps.push_back({"Дем" + std::to_string(n + 1), fmMain->iLedMDems[n].get()});
            lamps.push_back({"Дек" + std::to_string(n + 1), fmMain->iLedMDecs[n].get()});
        }
        std::vector<std::string> on;
        for (const auto& [name, lamp] : lamps)
            if (lamp->Active())
                on.push_back(name);
        return on;
    }
    // Read-outs that show a value, by name.
    static std::vector<std::string> ReadOutsShown() {
        const std::pair<const char*, QLineEdit*> boxes[] = {{"edMCarrFreqMon", fmMain->edMCarrFreqMon},
                                                            {"edMClockFreqMon", fmMain->edMClockFreqMon},
                                                            {"edAru1Hard", fmMain->edAru1Hard},
                                                            {"edAru1Soft", fmMain->edAru1Soft},
                                                            {"edAru2", fmMain->edAru2},
                                                            {"edDecErrors", fmMain->edDecErrors},
                                                            {"edDemTemp", fmOptions->edDemTemp},
                                                            {"edDecTemp", fmOptions->edDecTemp},
                                                            {"edRsTemp", fmOptions->edRsTemp}};
        std::vector<std::string> shown;
        for (const auto& [name, box] : boxes)
            if (!box->text().isEmpty())
                shown.push_back(name);
        return shown;
    }
    // Every channel locked with a quiet ADC, both decoders in sync and cool.
    static void ScriptAGoodBoard() {
        for (std::uint32_t ch = 0; ch < 16; ++ch)
            SimBoardControl::SetReadValue(RegStatus + ch, 100u << 8);
        SimBoardControl::SetReadValue(DecStatus, 0x81);
        SimBoardControl::SetReadValue(RsStatus, 0x83);
    }
};

// Every register write fails from the start: one box for the start-up's thousands of failed
// writes, none from the timers afterwards, though they go on writing.
TEST_F(BoardOutage, WritesFailingFromTheStart) {
    ASSERT_NO_FATAL_FAILURE(Begin(Failing("_devoutp", WriteText)));
    EXPECT_EQ(Messages.Texts, std::vector<std::string>{WriteText});
    EXPECT_GT(SimBoardControl::CallCount("_devoutp"), 1000u);

    // The decoder's status words say "in sync", but they follow a channel select that failed.
    ScriptAGoodBoard();
    SimBoardControl::ClearLogs();
    TickAll(10);
    EXPECT_GE(SimBoardControl::CallCount("_devoutp"), 10u * 10); // SyncTimer4: 10 writes a tick
    EXPECT_EQ(Messages.Texts, std::vector<std::string>{WriteText});
    for (int n = 0; n < 8; ++n)
        EXPECT_FALSE(fmMain->iLedMDecs[n]->Active()) << n + 1;
    EXPECT_FALSE(fmMain->iLedMDec->Active());
    EXPECT_FALSE(fmMain->iLedMPrmg->Active());
    EXPECT_FALSE(fmMain->iLedMDRs->Active());
    // The reads work: the demodulator lamps follow them.
    EXPECT_TRUE(fmMain->iLedMDems[0]->Active());
}

// Every register read fails from the start: one box; no lamp on, no read-out, and no FPGA is
// reported overheated from a temperature bit that was never read.
TEST_F(BoardOutage, ReadsFailingFromTheStart) {
    ASSERT_NO_FATAL_FAILURE(Begin(Failing("_devinp", ReadText)));
    EXPECT_EQ(Messages.Texts, std::vector<std::string>{ReadText});
    SimBoardControl::ClearLogs();
    fmMain->SyncTimer3->SetEnabled(true); // the watch switches itself off when it reports
    TickAll(10);
    EXPECT_GE(SimBoardControl::CallCount("_devinp"), 10u * 16);
    EXPECT_EQ(Messages.Texts, std::vector<std::string>{ReadText});
    EXPECT_EQ(Count(Messages.Texts, Hot), 0);
    EXPECT_TRUE(fmMain->SyncTimer3->Enabled()); // the watch was not stopped by a false alarm
    EXPECT_EQ(LampsOn(), std::vector<std::string>{});
    // The demodulator's temperature has its own query, which works.
    EXPECT_EQ(ReadOutsShown(), std::vector<std::string>{"edDemTemp"});
}

// A board that answered and then stops: what it said before is not shown as its state now.
TEST_F(BoardOutage, AFailedReadTurnsTheLampsOffAndEmptiesTheReadOuts) {
    SimConfig config = SimConfig::Defaults();
    config.lcType = 0; // both first-gain read-outs in use
    ASSERT_NO_FATAL_FAILURE(Begin(config));
    ScriptAGoodBoard();
    TickAll(1);
    const std::vector<std::string> on = LampsOn();
    EXPECT_NE(std::find(on.begin(), on.end(), "ВН"), on.end());
    EXPECT_NE(std::find(on.begin(), on.end(), "Дек1"), on.end());
    EXPECT_NE(std::find(on.begin(), on.end(), "АЦП"), on.end());
    EXPECT_EQ(ReadOutsShown().size(), 9u) << testing::PrintToString(ReadOutsShown());
    EXPECT_TRUE(Messages.Texts.empty()) << testing::PrintToString(Messages.Texts);

    SimBoardControl::InjectFault(Fault("_devinp", ReadText));
    SimBoardControl::InjectFault(Fault("GetFPGATemperature", TempText));
    fmMain->SyncTimer3->SetEnabled(true);
    TickAll(3);
    EXPECT_EQ(LampsOn(), std::vector<std::string>{});
    EXPECT_EQ(ReadOutsShown(), std::vector<std::string>{});
    EXPECT_EQ(Messages.Texts, (std::vector<std::string>{ReadText, TempText}));
    EXPECT_TRUE(fmMain->SyncTimer3->Enabled());
}

// A failure, a success of the same call, the same failure again: two boxes, whichever timer
// meets it.
struct AgainCase {
    const char* name;
    const char* call;
    std::function<TTimer*()> timer;
};

void PrintTo(const AgainCase& c, std::ostream* os) {
    *os << c.name;
}

class FailsAgain : public BoardOutage, public ::testing::WithParamInterface<AgainCase> {};

TEST_P(FailsAgain, TwoBoxes) {
    const AgainCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(Begin());
    TTimer* timer = c.timer();
    const std::string text = std::string("Сбой ") + c.call;
    SimBoardControl::InjectFault(Fault(c.call, text));
    timer->OnTimer();
    timer->OnTimer();
    EXPECT_EQ(Messages.Texts, std::vector<std::string>{text});
    SimBoardControl::ClearFaults();
    timer->OnTimer();
    EXPECT_EQ(Messages.Texts.size(), 1u);
    SimBoardControl::InjectFault(Fault(c.call, text));
    timer->OnTimer();
    timer->OnTimer();
    EXPECT_EQ(Messages.Texts, std::vector<std::string>(2, text));
}

INSTANTIATE_TEST_SUITE_P(
    Timers, FailsAgain,
    ::testing::Values(
        AgainCase{"ReadsOfTheLockLamps", "_devinp", [] { return fmMain->SyncTimer7; }},
        AgainCase{"ReadsOfTheCurrentChannelsLamps", "_devinp", [] { return fmMain->SyncTimer5; }},
        AgainCase{"ReadsOfTheReadOuts", "_devinp", [] { return fmMain->SyncTimer6; }},
        AgainCase{"ReadsOfTheDecoderLamps", "_devinp", [] { return fmMain->SyncTimer4; }},
        AgainCase{"WritesOfTheDecoderLamps", "_devoutp", [] { return fmMain->SyncTimer4; }},
        AgainCase{"ReadsOfTheOverheatingWatch", "_devinp", [] { return fmMain->SyncTimer3; }},
        AgainCase{"TheDemodulatorsTemperature", "GetFPGATemperature", [] { return fmOptions->TempTimer; }},
        AgainCase{"ReadsOfTheDecoderTemperatures", "_devinp", [] { return fmOptions->TempTimer; }}),
    [](const auto& info) { return std::string(info.param.name); });

// While the box is open its event loop runs the timers: they add no box, and a success
// meanwhile does not end the outage either.
TEST_F(BoardOutage, TimersInsideTheOpenBoxAddNoBox) {
    ASSERT_NO_FATAL_FAILURE(Begin());
    SimBoardControl::InjectFault(Fault("_devinp", ReadText));
    bool open = false;
    int nested = 0;
    Messages.Probe = [&](const std::string&) {
        if (open) {
            ++nested;
            return;
        }
        open = true;
        TickAll(2);
        SimBoardControl::ClearFaults();
        TickAll(1);
        SimBoardControl::InjectFault(Fault("_devinp", ReadText));
        TickAll(2);
        open = false;
    };
    fmMain->SyncTimer7->OnTimer();
    Messages.Probe = nullptr;
    EXPECT_EQ(nested, 0);
    EXPECT_EQ(Messages.Texts, std::vector<std::string>{ReadText});
    TickAll(2);
    EXPECT_EQ(Messages.Texts.size(), 1u);
}

} // namespace
