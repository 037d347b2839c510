// Loader of the FEC decoder: chooses the decoder image for the decoder kind and modulation,
// programs the decoder FPGA's registers (control word 512, rate divisor 513, frame-sync file
// 516/517, product-code file 524/525, scrambler file 522/523, modulation tables through the
// table-loader image) and reads the error counters back. Main thread only; plain C++.
//
// A load is planned completely before the board is touched: a refused modulation, an invalid
// setting, a product code that does not fit the registers or a missing image or table file is
// reported and nothing is loaded. Without a board the settings are checked all the same, but no
// file is looked for.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "DecFields.h"
#include "board/DEC.h"

class TVirelHWClass;

// What the loader reads: the decoder record and the window's two chain flags.
struct TDecSettings {
    const TDEC& DEC;
    std::uint8_t DECChOrder;   // 0 "A -> B", 1 "B -> A"
    std::uint8_t DECSpectrInv; // 0 "Есть", 1 "Нет"
};

// One step of a load: an image for the decoder FPGA ("DEC"), or a register write.
struct TDecStep {
    std::string Image; // full path of an image; empty for a register write
    std::uint32_t Reg{};
    std::uint32_t Value{};
};

// A load worked out in full before any board access.
struct TDecPlan {
    bool Loads{};                         // the kind has a loader
    std::vector<TDecStep> Steps;          // in board order
    std::optional<float> Cod1;            // code rate left on the board object
    std::optional<std::uint32_t> LenBlk;  // block length of the non-standard TPC-Hamming code
    std::optional<TFieldMessage> Refusal; // shown instead of any step
};

// Bits of the frame-sync file: unique word, its length and removal place, coded and
// information block lengths, blocks per frame, sync thresholds.
struct TFrameSync {
    std::uint32_t UW[3];
    std::uint32_t UWLen;
    std::uint32_t UWDel;
    std::uint32_t L;
    std::uint32_t I;
    std::uint32_t Blocks;
    std::uint32_t Search;
    std::uint32_t Check;
};

// Register 513 of the TPC-Hamming decoder from the bit rate: trunc(60 / (clock·m/1000 + 0.1)),
// less one when positive, at most 255. ClockFreq in kHz, m bits per symbol.
std::uint32_t RateDivisor(unsigned m, double ClockFreq);
// TPC rate code: trunc(200 / (clock·m·8/1000)) limited to 1..255. ClockFreq in kHz (> 0).
std::uint32_t TPCRateCode(unsigned m, double ClockFreq);
// Decoder control word (register 512) of a kind.
std::uint32_t ControlWord(std::uint8_t DECKind, const TDecSettings& s, std::uint8_t ModKind);
// Index/data pairs of the frame-sync file in write order.
std::vector<std::pair<std::uint32_t, std::uint32_t>> FrameSyncWrites(const TFrameSync& f);
// Index/data pairs of the additive scrambler (file 522/523) in write order.
std::vector<std::pair<std::uint32_t, std::uint32_t>> AddScramblerWrites(std::uint32_t Pol, std::uint32_t Set);

// The load of the decoder chosen by s.DEC.DECKind for modulation ModKind (0 BPSK .. 5 8QAM) and
// symbol clock ClockFreq (kHz). Reads the table files it needs; ExePath ends in '/'. Without a
// board (WithBoard false) nothing is loaded, so no image or table file is looked for or read:
// the plan holds the images' steps and the registers' writes without the tables.
TDecPlan PlanDEC(const TDecSettings& s, std::uint8_t ModKind, double ClockFreq, const std::string& ExePath,
                 bool WithBoard = true);

class TDecLoader {
  public:
    // Plans and runs a load on Board, then leaves Cod1 and DECLoaded on it (DECLoaded only after
    // an image has loaded and every register is written). A refusal is shown through the message
    // service. Returns whether the decoder was loaded. Never throws.
    bool LoadDEC(TVirelHWClass& Board, const TDecSettings& s, std::uint8_t ModKind,
                 double ClockFreq) noexcept;

    // Error ratio of the decoder kind of DEC: counters 514-516 (always read first), for the
    // TPC-Hamming decoder the 11-bit count of file 524/525 over the code's block length.
    // nullopt when the kind gives no ratio (unknown kind, no block length yet) or an access
    // failed (nothing is accessed after it). Never throws.
    std::optional<double> ReadDECErrors(TVirelHWClass& Board, const TDEC& DEC) noexcept;

    // Scrambler synchronisation mode (index 13 of file 522/523): 0 by frame, 1 by superframe.
    static void Sync_i_scr(TVirelHWClass& Board, std::int32_t sync) noexcept;

    // Coded block length of the last non-standard TPC-Hamming load (0 before one).
    std::uint32_t len_blk() const { return LenBlk; }

  private:
    std::uint32_t LenBlk = 0;
};
