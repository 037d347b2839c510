/*
 * Writes the demultiplexer settings to the board as index and value pairs through two ports, and
 * streams the mask and frame table files after checking them. LoadDMX calls the level writers in a
 * fixed order and turns any exception into a report. LoadNS removes the old report and table, runs
 * the frame tool under a watchdog thread, and streams the table only after a clean exit. Each
 * failure is reported and makes the result false.
 */
#include "DMXLoader.h"

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <stop_token>
#include <system_error>
#include <thread>
#include <vector>

#include "LoaderSupport.h"
#include "board/VirelHWClass.h"
#include "platform/FailureText.h"
#include "platform/ReadFileAtMost.h"
#include "platform/Services.h"

namespace {

// These flags are XORed into a control value. For the kinds CheckDMXRanges allows, Kind + 1 is at
// most 5 and uses only bits 0 to 2, so each XOR sets its own bit and leaves the kind intact.
constexpr std::uint32_t InvertedBit = 1u << 7;
constexpr std::uint32_t DescramblerBit = 1u << 6;
constexpr std::uint32_t SuperframeBit = 1u << 4;

enum TDopKind : std::uint8_t { IBS, IDR, EDMAC, K2944, K128 };

// The value goes to the parameter whose index was written last. StreamTable and LoadDemux rely on
// this: they write the index once, then many values.
void Put(TVirelHWClass& Board, std::uint32_t Index, std::uint32_t Value) {
    Board.WritePort(DMXIndexRegister, Index);
    Board.WritePort(DMXDataRegister, Value);
}

// Control value of a level: its kind + 1, bit 7 when inverted.
std::uint32_t Control(std::uint8_t Kind, std::uint8_t Inversion) {
    // Example: Kind 2, inverted, gives 3 ^ 0x80 = 0x83, and Kind 0, not inverted, gives 1. An
    // enabled level therefore never writes the 0 that means off.
    return (static_cast<std::uint32_t>(Kind) + 1) ^ (Inversion != 0 ? InvertedBit : 0u);
}

// A period's field value: period - 1, whole.
std::uint32_t LessOne(std::uint16_t Value) {
    // Example: 1000 gives 999. A value of 0 would give 0xFFFFFFFF; CheckDMXRanges keeps the three
    // values passed here at 8 or more.
    return static_cast<std::uint32_t>(static_cast<int>(Value) - 1);
}

using decoder_support::FileExists;
using decoder_support::Report;

// At most DMXFileLimit bytes are read into memory: a larger file (the operator may pick any file
// as a mask) is refused before anything of it is streamed.
platform::FileRead ReadAll(const std::string& Path, std::string& Bytes) {
    return platform::ReadFileAtMost(Path, DMXFileLimit, Bytes);
}

std::string TooLargeText(const std::string& What, const std::string& Path) {
    return What + " " + Path + " больше " + std::to_string(DMXFileLimit) + " байт!";
}

// Runs the frame tool, stopping it when it has not ended within Timeout. The watchdog thread
// sleeps on a condition variable until the deadline or until the run is over.
platform::LaunchResult RunWithTimeout(const std::string& Program, const std::vector<std::string>& Args,
                                      std::chrono::milliseconds Timeout) {
    std::stop_source stopRun;
    std::mutex mutex;
    std::condition_variable_any wake;
    // The watchdog is declared after everything its lambda refers to, so the jthread is joined on
    // return before those locals are destroyed.
    std::jthread watchdog([&](std::stop_token runOver) {
        try {
            std::unique_lock lock(mutex);
            // The predicate is never true, so the wait ends only at the deadline or when runOver
            // is requested. An exception is swallowed, since one leaving a thread's function ends
            // the program.
            wake.wait_for(lock, runOver, Timeout, [] { return false; });
        } catch (...) {
        }
        // If a stop was requested, the run is over and nothing is stopped. Otherwise the deadline
        // passed, or the wait threw, and the tool is stopped.
        if (!runOver.stop_requested())
            stopRun.request_stop();
    });
    platform::LaunchResult result = platform::Launcher().runAndWait(Program, Args, stopRun.get_token());
    watchdog.request_stop();
    return result;
}

// Streams the frame table: (0, 0), index 1, then every byte to the data register.
bool StreamTable(TVirelHWClass& Board, const std::string& Table) {
    std::string bytes;
    switch (ReadAll(Table, bytes)) {
    case platform::FileRead::Done:
        break;
    case platform::FileRead::Failed:
        Report("Не удалось открыть файл таблицы нестандартного кадра " + Table + "!");
        return false;
    case platform::FileRead::TooLarge:
        Report(TooLargeText("Таблица нестандартного кадра", Table) + " Таблица не загружена.");
        return false;
    }
    Put(Board, DMXTableStart, 0);
    Board.WritePort(DMXIndexRegister, DMXTableData);
    // Each byte passes through unsigned char, so bytes 0x80 to 0xFF go out as 128 to 255, not as
    // sign-extended values.
    for (const char c : bytes)
        Board.WritePort(DMXDataRegister, static_cast<unsigned char>(c));
    return true;
}

} // namespace

void LoadDopLevel(TVirelHWClass& Board, const TDopLevel& DopLevel) {
    if (!DopLevel.ON_OFF) {
        Put(Board, DMXDopControl, 0);
        return;
    }
    const std::uint32_t control = Control(DopLevel.Kind, DopLevel.Inversion);
    switch (DopLevel.Kind) {
    case IBS: {
        // The period minus one goes whole to DMXDopParam1, and its upper bits go to
        // DMXDopParam1High. For example, period 1000 writes 999 and 3.
        const std::uint32_t period = LessOne(DopLevel.IBSPeriod);
        Put(Board, DMXDopParam1, period);
        Put(Board, DMXDopParam1High, period >> 8);
        Put(Board, DMXDopParam2, LessOne(DopLevel.IBSKadr));
        Put(Board, DMXDopControl, control ^ (DopLevel.IBSDecrmb != 0 ? DescramblerBit : 0u));
        break;
    }
    case IDR:
        Put(Board, DMXDopControl, control);
        Put(Board, DMXDopParam1, DopLevel.IDRSpeed);
        break;
    case EDMAC: {
        const std::uint32_t period = LessOne(DopLevel.EDMACPeriod);
        Put(Board, DMXDopControl, control);
        Put(Board, DMXDopParam1, period);
        Put(Board, DMXDopParam1High, period >> 8);
        break;
    }
    case K2944:
        Put(Board, DMXDopControl, control);
        Put(Board, DMXDopParam1, DopLevel.K2944SKadr);
        Put(Board, DMXDopParam2, DopLevel.K2944Kadr);
        break;
    case K128:
        Put(Board, DMXDopControl, control);
        break;
    default:
        break; // an unknown kind writes nothing
    }
}

void LoadSecondLevel(TVirelHWClass& Board, const TSecondLevel& SecondLevel) {
    if (!SecondLevel.ON_OFF) {
        Put(Board, DMXSecondControl, 0);
        return;
    }
    Put(Board, DMXSecondControl, Control(SecondLevel.Kind, SecondLevel.Inversion));
    Put(Board, DMXSecondThread, SecondLevel.NumThread);
}

void LoadFirstLevel(TVirelHWClass& Board, const TFirstLevel& FirstLevel) {
    Put(Board, DMXFirstControl, FirstLevel.ON_OFF ? Control(FirstLevel.Kind, FirstLevel.Inversion) : 0u);
}

bool LoadDemux(TVirelHWClass& Board, const TDemux& Demux) {
    if (!Demux.ON_OFF) {
        Put(Board, DMXDemuxControl, 0);
        return true;
    }
    const std::uint32_t where = static_cast<std::uint32_t>(Demux.WhereOn) + 1;
    Put(Board, DMXDemuxControl, where);
    // Superframe sync writes the control a second time with bit 4 added. For example, WhereOn 1
    // gives 2 and then 0x12.
    if (Demux.Sync == 1)
        Put(Board, DMXDemuxControl, where ^ SuperframeBit);
    // The mask start and data index are written before the file is checked. A missing or
    // unreadable mask therefore leaves index 13 selected with no value streamed.
    Put(Board, DMXMaskStart, 0);
    Board.WritePort(DMXIndexRegister, DMXMaskData);
    if (!FileExists(Demux.Mask)) {
        Report("Имя файла, указанное в параметре \"Маска\" установок демультиплексора неверно или файл не "
               "существует!");
        return false;
    }
    std::string mask;
    switch (ReadAll(Demux.Mask, mask)) {
    case platform::FileRead::Done:
        break;
    case platform::FileRead::Failed:
        Report("Неудалось открыть файл маски демультиплексора!");
        return false;
    case platform::FileRead::TooLarge:
        Report(TooLargeText("Файл маски демультиплексора", Demux.Mask) + " Маска не загружена.");
        return false;
    }
    // Only '.' and '#' produce values, so line breaks are skipped. For example, ".#." followed by
    // a line break streams 0, 1, 0.
    for (const char c : mask) {
        if (c == '.')
            Board.WritePort(DMXDataRegister, 0);
        else if (c == '#')
            Board.WritePort(DMXDataRegister, 1);
    }
    return true;
}

bool LoadNS(TVirelHWClass& Board, const TNS& NS, const std::string& ExePath, const TDMXReportSink& ShowReport,
            std::chrono::milliseconds Timeout) {
    if (!NS.ON_OFF) {
        Put(Board, DMXNSControl, 0);
        return true;
    }
    // Control receives NS.WhereOn as its kind, so WhereOn 1, inverted, writes 0x82. The write
    // happens before any check, so it stays on the board when a later step fails.
    Put(Board, DMXNSControl, Control(NS.WhereOn, NS.Inversion));
    if (!FileExists(NS.Descript)) {
        Report("Имя файла, указанное в параметре \"Описание\" установок демультиплексора неверно или файл не "
               "существует!");
        return false;
    }
    const std::string tool = ExePath + FrameToolPath;
    if (!FileExists(tool)) {
        Report("Файл " + tool + "не найден!!!");
        return false;
    }
    const std::string table = ExePath + FrameTablePath;
    const std::string report = ExePath + FrameReportPath;
    // Nothing of an earlier run may pass for this run's output.
    std::error_code ec;
    // The error_code overloads keep a missing file from throwing. Only the table's removal is
    // checked, since the table is what gets streamed.
    std::filesystem::remove(report, ec);
    std::filesystem::remove(table, ec);
    if (std::filesystem::exists(table, ec)) {
        Report("Не удалось удалить прежнюю таблицу нестандартного кадра " + table + "!");
        return false;
    }
    const platform::LaunchResult run = RunWithTimeout(tool, {NS.Descript, table, report}, Timeout);
    if (!run.started) {
        Report(platform::FailureText("Не удалось запустить", tool, run.errorText));
        return false;
    }
    if (run.stopped) {
        Report("Программа " + tool +
               " не завершила работу за отведённое время и остановлена! Таблица нестандартного кадра не "
               "загружена.");
        return false;
    }
    // The report is shown before the exit code is judged, so it is also seen for a failed run.
    if (ShowReport)
        ShowReport(report);
    if (run.exitCode != 0) {
        Report("Программа " + tool + " завершилась с ошибкой (код " + std::to_string(run.exitCode) +
               ")! Таблица нестандартного кадра не загружена.");
        return false;
    }
    if (!FileExists(table)) {
        Report("Программа " + tool + " не создала файл " + table +
               "! Таблица нестандартного кадра не загружена.");
        return false;
    }
    return StreamTable(Board, table);
}

bool LoadDMX(TVirelHWClass& Board, const TDMX& DMX, const std::string& ExePath,
             const TDMXReportSink& ShowReport, std::chrono::milliseconds Timeout) noexcept {
    if (!DMX.DMXON)
        return true;
    try {
        // Each writer is called only for an enabled level. A disabled level therefore gets no
        // write at all here, not even the 0 the writers send for ON_OFF off.
        if (DMX.DopLevel.ON_OFF)
            LoadDopLevel(Board, DMX.DopLevel);
        if (DMX.SecondLevel.ON_OFF)
            LoadSecondLevel(Board, DMX.SecondLevel);
        if (DMX.FirstLevel.ON_OFF)
            LoadFirstLevel(Board, DMX.FirstLevel);
        bool done = true;
        if (DMX.Demux.ON_OFF)
            done = LoadDemux(Board, DMX.Demux) && done;
        if (DMX.NS.ON_OFF)
            done = LoadNS(Board, DMX.NS, ExePath, ShowReport, Timeout) && done;
        return done;
    } catch (...) {
        Report("Внутрення ошибка!");
        return false;
    }
}
