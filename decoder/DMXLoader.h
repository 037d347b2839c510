// Loader of the demultiplexer stage: writes the enabled levels of TDMX into the register block of
// the board's Reed-Solomon FPGA through an index register and a data register, streams the mask
// and the non-standard frame table, and runs the frame tool that makes that table.
// Plain C++; main thread. Failures are shown through platform::Messages().
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "board/DMX.h"

class TVirelHWClass;

// Demultiplexer registers: the parameter index, then its value (written whole, not cut to 8 bits).
inline constexpr std::uint32_t DMXIndexRegister = 652;
inline constexpr std::uint32_t DMXDataRegister = 653;

// Parameter indices.
inline constexpr std::uint32_t DMXTableStart = 0;    // 0 before the non-standard table
inline constexpr std::uint32_t DMXTableData = 1;     // the table, byte after byte
inline constexpr std::uint32_t DMXDopControl = 2;    // additional level control, 0 = off
inline constexpr std::uint32_t DMXDopParam1 = 4;     // first parameter of the additional level
inline constexpr std::uint32_t DMXDopParam1High = 5; // (period - 1) >> 8 for IBS and EDMAC
inline constexpr std::uint32_t DMXDopParam2 = 6;     // second parameter of the additional level
inline constexpr std::uint32_t DMXSecondControl = 8; // second level control, 0 = off
inline constexpr std::uint32_t DMXSecondThread = 9;  // tributary stream of the second level
inline constexpr std::uint32_t DMXFirstControl = 10; // first level control, 0 = off
inline constexpr std::uint32_t DMXMaskStart = 12;    // 0 before the mask
inline constexpr std::uint32_t DMXMaskData = 13;     // the mask, one value per mask character
inline constexpr std::uint32_t DMXDemuxControl = 14; // demultiplexer control, 0 = off
inline constexpr std::uint32_t DMXNSControl = 15;    // non-standard control, 0 = off

// Below the program folder: the frame tool, the table it writes and its text report.
inline constexpr const char* FrameToolPath = "Firmware/DMX/framewalk";
inline constexpr const char* FrameTablePath = "Firmware/DMX/Thread.bit";
inline constexpr const char* FrameReportPath = "Firmware/DMX/Rep.txt";

// Largest mask file or frame table streamed, in bytes; a larger file is refused (streams nothing).
// Far above any frame the demultiplexer holds; it keeps a wrongly chosen file out of memory and
// off the board.
inline constexpr std::size_t DMXFileLimit = 1u << 20;

// How long the frame tool may run before it is stopped and the time-out is reported.
inline constexpr std::chrono::milliseconds FrameToolTimeout{30000};

// Shows the frame tool's report (the information window); receives the report's path, which
// may name a file that the tool did not write.
using TDMXReportSink = std::function<void(const std::string& ReportPath)>;

// Each writer, for a level whose ON_OFF is off, writes 0 to the level's control index and
// nothing else. Every pair goes out as (652 := index, 653 := value).

// IBS: parameters (4, 5, 6) before the control value; IDR, EDMAC, K2944, K128: control first.
void LoadDopLevel(TVirelHWClass& Board, const TDopLevel& DopLevel);
// (8, Kind + 1, bit 7 when inverted), (9, NumThread).
void LoadSecondLevel(TVirelHWClass& Board, const TSecondLevel& SecondLevel);
// (10, Kind + 1, bit 7 when inverted).
void LoadFirstLevel(TVirelHWClass& Board, const TFirstLevel& FirstLevel);
// (14, WhereOn + 1), for superframe sync again with bit 4; (12, 0); 652 := 13; then the mask file:
// '.' streams 0, '#' streams 1, any other byte is skipped. A missing or unreadable mask file is
// reported and streams nothing, as does one larger than DMXFileLimit; returns false then.
bool LoadDemux(TVirelHWClass& Board, const TDemux& Demux);
// (15, WhereOn + 1, bit 7 when inverted); then runs the frame tool
// ExePath + FrameToolPath with the arguments (Descript, ExePath + FrameTablePath,
// ExePath + FrameReportPath), waiting at most Timeout, and hands the report to ShowReport.
// The table is streamed ((0, 0), 652 := 1, every byte to 653) only when the tool ran in this call,
// ended by itself with exit code 0 and wrote it, at most DMXFileLimit bytes long; a table of an
// earlier run is removed first. A missing description or tool, a failed start, a time-out, a
// failed run and a table too large are reported.
// Returns false when something was reported.
bool LoadNS(TVirelHWClass& Board, const TNS& NS, const std::string& ExePath, const TDMXReportSink& ShowReport,
            std::chrono::milliseconds Timeout = FrameToolTimeout);

// When DMX.DMXON is on, writes the levels whose ON_OFF is on, in the order additional, second,
// first, demultiplexer, non-standard; otherwise writes nothing. ExePath: the program folder with
// its trailing '/'. Returns false when a failure was reported (the other levels are written all
// the same); true otherwise, also when the stage is off. Never throws.
bool LoadDMX(TVirelHWClass& Board, const TDMX& DMX, const std::string& ExePath,
             const TDMXReportSink& ShowReport, std::chrono::milliseconds Timeout = FrameToolTimeout) noexcept;
