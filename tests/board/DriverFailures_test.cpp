// Failures of the board object's driver calls on the simulated board: one box per outage of a
// driver function, none while its box is open, and reads that failed never taken as the board's
// state.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

#include "BoardRig.h"

namespace board_test {
namespace {

const std::string WriteText = "запись не прошла";
const std::string ReadText = "чтение не прошло";
const std::string TempText = "датчик не отвечает";

virelm::sim::FaultSpec Fault(const char* Call, const std::string& Text) {
    virelm::sim::FaultSpec f;
    f.call = Call;
    f.text = Text;
    return f;
}

// What a step of a case does: a fault comes or goes, or the board object is used.
enum class Step {
    FailWrites,       // every register write fails from now on
    FailReads,        // every register read fails
    FailTemperature,  // the temperature query fails
    Heal,             // every fault gone
    Write,            // one register write
    Read,             // one register read
    Temperature,      // one temperature query
    ProgramTheClock,  // clock, decimation and filter of channel 0: 35 writes
    PollTheLockLamps, // lock state of all sixteen channels: 16 reads
};

struct OutageCase {
    const char* Name;
    std::vector<Step> Steps;
    std::vector<std::string> Boxes;
};

void PrintTo(const OutageCase& c, std::ostream* os) {
    *os << c.Name;
}

class Outages : public BoardRig, public ::testing::WithParamInterface<OutageCase> {};

TEST_P(Outages, OneBoxPerOutageOfADriverFunction) {
    TVirelHWClass b(0);
    b.MCClockFreq[0] = 1000;
    for (Step step : GetParam().Steps) {
        switch (step) {
        case Step::FailWrites:
            SimBoardControl::InjectFault(Fault("_devoutp", WriteText));
            break;
        case Step::FailReads:
            SimBoardControl::InjectFault(Fault("_devinp", ReadText));
            break;
        case Step::FailTemperature:
            SimBoardControl::InjectFault(Fault("GetFPGATemperature", TempText));
            break;
        case Step::Heal:
            SimBoardControl::ClearFaults();
            break;
        case Step::Write:
            b.WritePort(0x170, 0);
            break;
        case Step::Read:
            b.ReadPort(0x100);
            break;
        case Step::Temperature:
            b.GetFPGATemp();
            break;
        case Step::ProgramTheClock:
            b.SetClockFreq_M(0);
            break;
        case Step::PollTheLockLamps:
            for (std::uint8_t ch = 0; ch < ChannelCount; ++ch)
                b.GetSyncStatus_M(ch);
            break;
        }
    }
    EXPECT_EQ(Messages.texts(), GetParam().Boxes);
}

using S = Step;
INSTANTIATE_TEST_SUITE_P(
    Board, Outages,
    ::testing::Values(
        OutageCase{"NothingFailsNoBox", {S::ProgramTheClock, S::PollTheLockLamps, S::Temperature}, {}},
        OutageCase{"ManyFailedWritesOneBox",
                   {S::FailWrites, S::ProgramTheClock, S::ProgramTheClock, S::Write},
                   {WriteText}},
        OutageCase{"ManyFailedReadsOneBox",
                   {S::FailReads, S::PollTheLockLamps, S::PollTheLockLamps, S::Read},
                   {ReadText}},
        OutageCase{"WriteFailureSuccessFailureTwoBoxes",
                   {S::FailWrites, S::Write, S::Heal, S::Write, S::FailWrites, S::Write, S::Write},
                   {WriteText, WriteText}},
        OutageCase{"ReadFailureSuccessFailureTwoBoxes",
                   {S::FailReads, S::Read, S::Heal, S::Read, S::FailReads, S::Read},
                   {ReadText, ReadText}},
        OutageCase{"TemperatureFailureSuccessFailureTwoBoxes",
                   {S::FailTemperature, S::Temperature, S::Temperature, S::Heal, S::Temperature,
                    S::FailTemperature, S::Temperature},
                   {TempText, TempText}},
        OutageCase{"ReadsGoingOnDoNotEndAWriteOutage",
                   {S::FailWrites, S::Write, S::Read, S::PollTheLockLamps, S::Write},
                   {WriteText}},
        OutageCase{"WritesGoingOnDoNotEndAReadOutage",
                   {S::FailReads, S::Read, S::ProgramTheClock, S::Read},
                   {ReadText}},
        OutageCase{"EachFailingFunctionItsOwnBox",
                   {S::FailWrites, S::FailReads, S::FailTemperature, S::ProgramTheClock, S::PollTheLockLamps,
                    S::Temperature, S::Write, S::Read, S::Temperature},
                   {WriteText, ReadText, TempText}},
        OutageCase{"ASuccessOfAnotherFunctionDoesNotCount",
                   {S::FailReads, S::Read, S::Temperature, S::Write, S::Read},
                   {ReadText}}),
    [](const auto& info) { return std::string(info.param.Name); });

// Every failed write is still made and the caller goes on; RetValue's code ends nothing.
TEST_F(Outages, EveryFailedWriteIsMadeAndTheCallerGoesOn) {
    TVirelHWClass b(0);
    b.MCClockFreq[0] = 1000;
    virelm::sim::FaultSpec f = Fault("_devoutp", WriteText);
    f.times = 2;
    SimBoardControl::InjectFault(f);
    SimBoardControl::ClearLogs();
    b.SetClockFreq_M(0);
    EXPECT_EQ(Messages.texts(), std::vector<std::string>{WriteText});
    // $0B0 and $0C0 failed; $0F0 and the 32 filter words reached the board.
    EXPECT_EQ(SimBoardControl::CallCount("_devoutp"), 35u);
    EXPECT_EQ(Writes().size(), 33u);
    EXPECT_FALSE(Exits.exitCode());
    EXPECT_FALSE(Exits.quitCode());
    EXPECT_TRUE(b.WritePort(0x170, 0));
    SimBoardControl::InjectFault(Fault("_devoutp", WriteText));
    EXPECT_FALSE(b.WritePort(0x170, 0));
}

// A message service that runs Inside while the first box is open, as a modal box's own event
// loop runs timers.
class InsideTheBox : public platform::MessageService {
  public:
    std::function<void()> Inside;
    std::vector<std::string> Texts;
    int Depth = 0, Deepest = 0;
    void show(platform::MessageKind, const std::string& text) override {
        Texts.push_back(text);
        ++Depth;
        Deepest = std::max(Deepest, Depth);
        if (Texts.size() == 1 && Inside)
            Inside();
        --Depth;
    }
};

// While the box of an outage is open, the function succeeding and failing again adds no box: a
// board that fails now and then piles no boxes on the open one. After the box is closed, a
// success and a failure give the next box.
TEST_F(Outages, ASuccessWhileTheBoxIsOpenDoesNotEndTheOutage) {
    TVirelHWClass b(0);
    InsideTheBox boxes;
    platform::SetMessageService(&boxes);
    boxes.Inside = [&] {
        for (int i = 0; i < 3; ++i) {
            SimBoardControl::ClearFaults();
            EXPECT_TRUE(b.WritePort(0x170, 0));
            SimBoardControl::InjectFault(Fault("_devoutp", WriteText));
            EXPECT_FALSE(b.WritePort(0x170, 0));
        }
    };
    SimBoardControl::InjectFault(Fault("_devoutp", WriteText));
    b.WritePort(0x170, 0);
    EXPECT_EQ(boxes.Texts.size(), 1u);
    b.WritePort(0x170, 0); // the outage goes on
    EXPECT_EQ(boxes.Texts.size(), 1u);
    SimBoardControl::ClearFaults();
    b.WritePort(0x170, 0);
    SimBoardControl::InjectFault(Fault("_devoutp", WriteText));
    b.WritePort(0x170, 0);
    EXPECT_EQ(boxes.Texts, std::vector<std::string>(2, WriteText));
    EXPECT_EQ(boxes.Deepest, 1);
    platform::SetMessageService(&Messages);
}

// The main window may be closed and the board object freed while a box of one of its calls is
// open; the box still closes its outage without touching the freed object.
TEST_F(Outages, TheBoardFreedWhileItsBoxIsOpen) {
    auto b = std::make_unique<TVirelHWClass>(0);
    InsideTheBox boxes;
    boxes.Inside = [&] { b.reset(); };
    platform::SetMessageService(&boxes);
    SimBoardControl::InjectFault(Fault("_devinp", ReadText));
    EXPECT_FALSE(b->TryReadPort(0x100));
    platform::SetMessageService(&Messages);
    EXPECT_EQ(b, nullptr);
    EXPECT_EQ(boxes.Texts, std::vector<std::string>{ReadText});
}

// A reading method whose register read fails returns false and leaves its fields as they were;
// the same read succeeding changes them (so the case would see a failed read taken as data).
struct ReadCase {
    const char* Name;
    const char* FailingCall;
    std::function<void(TVirelHWClass&)> Mark;   // puts marks into the fields
    std::function<bool(TVirelHWClass&)> Read;   // the method under test
    std::function<bool(TVirelHWClass&)> Marked; // the fields still hold the marks
};

void PrintTo(const ReadCase& c, std::ostream* os) {
    *os << c.Name;
}

class FailedReads : public BoardRig, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(FailedReads, AreNotTakenAsTheBoardsState) {
    const ReadCase& c = GetParam();
    TVirelHWClass b(0);
    b.Kvps[3] = 4;
    b.Kdec[3] = 1;
    c.Mark(b);
    SimBoardControl::InjectFault(Fault(c.FailingCall, ReadText));
    EXPECT_FALSE(c.Read(b));
    EXPECT_TRUE(c.Marked(b));
    EXPECT_EQ(Messages.texts(), std::vector<std::string>{ReadText});

    SimBoardControl::ClearFaults();
    EXPECT_TRUE(c.Read(b));
    EXPECT_FALSE(c.Marked(b));
    EXPECT_EQ(Messages.count(), 1u);
}

// Marks differ from what the board answers and from what a read of 0 would give.
INSTANTIATE_TEST_SUITE_P(Board, FailedReads,
                         ::testing::Values(ReadCase{"LockState", "_devinp",
                                                    [](TVirelHWClass& b) {
                                                        b.SyncCarrFreq_M[3] = false;
                                                        b.SyncClockFreq_M[3] = false;
                                                        b.DEM_80 = 0xFFFFFFFF;
                                                    },
                                                    [](TVirelHWClass& b) { return b.GetSyncStatus_M(3); },
                                                    [](TVirelHWClass& b) {
                                                        return !b.SyncCarrFreq_M[3] &&
                                                               !b.SyncClockFreq_M[3] &&
                                                               b.DEM_80 == 0xFFFFFFFF;
                                                    }},
                                           ReadCase{"Measurement", "_devinp",
                                                    [](TVirelHWClass& b) {
                                                        b.MCCarrFreqMeas[3] = -1.25;
                                                        b.MCClockFreqMeas[3] = -2.5;
                                                    },
                                                    [](TVirelHWClass& b) { return b.GetMeasure_M(3); },
                                                    [](TVirelHWClass& b) {
                                                        return b.MCCarrFreqMeas[3] == -1.25 &&
                                                               b.MCClockFreqMeas[3] == -2.5;
                                                    }},
                                           ReadCase{"Gains", "_devinp",
                                                    [](TVirelHWClass& b) {
                                                        b.MCARU1Hard = 999; // converter type 0
                                                        b.MCARU1Soft = 999;
                                                        b.ARU2ye[3] = 5000;
                                                        b.MCARU2[3] = -7;
                                                    },
                                                    [](TVirelHWClass& b) { return b.ReadARU_M(3); },
                                                    [](TVirelHWClass& b) {
                                                        return b.MCARU1Hard == 999 && b.MCARU1Soft == 999 &&
                                                               b.ARU2ye[3] == 5000 && b.MCARU2[3] == -7;
                                                    }},
                                           ReadCase{"Temperature", "GetFPGATemperature",
                                                    [](TVirelHWClass& b) { b.FPGATemp = -99; },
                                                    [](TVirelHWClass& b) { return b.GetFPGATemp(); },
                                                    [](TVirelHWClass& b) { return b.FPGATemp == -99; }}),
                         [](const auto& info) { return std::string(info.param.Name); });

// The register's value word is what ReadPort gives, also after a failure; TryReadPort tells the
// failure apart. Without a board both give 0 and nothing fails.
TEST_F(FailedReads, ReadPortKeepsItsValueTryReadPortTellsTheFailure) {
    TVirelHWClass b(0);
    SimBoardControl::SetReadValue(0x100, 0x12345678u);
    EXPECT_EQ(b.ReadPort(0x100), 0x12345678u);
    EXPECT_EQ(b.TryReadPort(0x100), std::optional<std::uint32_t>(0x12345678u));
    SimBoardControl::InjectFault(Fault("_devinp", ReadText));
    EXPECT_EQ(b.ReadPort(0x100), 0u);
    EXPECT_EQ(b.TryReadPort(0x100), std::nullopt);

    TVirelHWClass none(255);
    EXPECT_EQ(none.ReadPort(0x100), 0u);
    EXPECT_EQ(none.TryReadPort(0x100), std::optional<std::uint32_t>(0u));
    EXPECT_TRUE(none.GetSyncStatus_M(0));
    EXPECT_TRUE(none.WritePort(0x170, 0));
}

} // namespace
} // namespace board_test
