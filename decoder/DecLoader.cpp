/*
 * Turns decoder settings into a plan of steps, each either an FPGA image to load (non-empty Image)
 * or a register write, and runs that plan on the board. PlanDEC validates every setting and builds
 * the whole plan before the board is touched, so a refusal leaves the board unchanged. With a
 * board, it also checks that every image file exists. LoadDEC runs the steps in order and, only
 * when all succeed, stores the code rate, the block length and the loaded flag. ReadDECErrors
 * later reads the error counters and divides them by that block length or a fixed scale.
 * Sync_i_scr writes the descrambler sync flag in the same register file.
 */
#include "DecLoader.h"

#include <cmath>
#include <fstream>
#include <iterator>

#include "DecCodes.h"
#include "DecProductCode.h"
#include "LoaderSupport.h"
#include "board/BitClass.h"
#include "board/VirelHWClass.h"
#include "platform/ExePath.h"
#include "platform/Services.h"
#include "widgets/SlotGuard.h"

namespace {

// Decoder FPGA registers (word index).
constexpr std::uint32_t RegControl = 512;   // control word
// In the TPC-Hamming plan the divisor is the first write of the register group, ahead of the
// frame-sync and product-code files.
constexpr std::uint32_t RegRate = 513;      // rate divisor; table loader: 0 before, 255 after
constexpr std::uint32_t RegLow = 514;       // table bytes 0 and 2; block count; errors 0-7
constexpr std::uint32_t RegHigh = 515;      // table bytes 1 and 3; block count >> 8; errors 8-15
constexpr std::uint32_t RegSyncIndex = 516; // frame-sync file index; errors 16-23
constexpr std::uint32_t RegSyncData = 517;
// Each file is written as index/data pairs: the index to the first register, then the value to the
// second.
constexpr std::uint32_t RegScrIndex = 522; // scrambler file shared with the descrambler
constexpr std::uint32_t RegScrData = 523;
constexpr std::uint32_t RegTPCIndex = 524; // product-code file
constexpr std::uint32_t RegTPCData = 525;
// Written by AddNonStandard after the scrambler polynomial, and later by Sync_i_scr alone.
constexpr std::uint32_t ScrSyncIndex = 13;
// Read through the 524/525 file; only the low three bits are used, which gives an 11-bit error
// count.
constexpr std::uint32_t TPCErrorsHigh = 122; // bits 8-10 of the error count
constexpr std::uint32_t TPCErrorsLow = 123;
// Caps the divisor of the TPC-Hamming error ratio.
constexpr std::uint32_t LongestBlock = 100000;

// Appended to the full image path in the missing-file error.
const char* const ImageMissingTail =
    " не найден! Для корректной работы программы необходимо наличие данного файла!";

using Pairs = std::vector<std::pair<std::uint32_t, std::uint32_t>>;

// A later call overwrites an earlier refusal; every caller returns right after refusing, so one
// plan carries at most one refusal.
void Refuse(TDecPlan& plan, platform::MessageKind kind, std::string text) {
    plan.Refusal = TFieldMessage{kind, std::move(text)};
}

// A setting outside its table: refused, since no table entry belongs to it.
bool CheckIndex(TDecPlan& plan, const char* key, std::int64_t value, std::int64_t lo, std::int64_t hi) {
    // The bounds are inclusive. For example, DEC.NSK.Kind 3 against 0..2 is refused, and the key
    // and value appear in the message.
    if (value >= lo && value <= hi)
        return true;
    Refuse(plan, platform::MessageKind::Error,
           std::string("Недопустимое значение ") + key + " (" + std::to_string(value) +
               ") в настройках декодера!");
    return false;
}

bool CheckField(TDecPlan& plan, const char* key, const char* control, std::int64_t value) {
    // Settings from a file are held to the same bounds as typing into the window; an unknown
    // control name throws out_of_range.
    const TNumericField& f = NumericField(control);
    return CheckIndex(plan, key, value, f.Min, f.Max);
}

void AddWrite(TDecPlan& plan, std::uint32_t reg, std::uint32_t value) {
    // An empty image name marks the step as a plain register write.
    plan.Steps.push_back({{}, reg, value});
}

void AddPairs(TDecPlan& plan, std::uint32_t indexReg, std::uint32_t dataReg, const Pairs& pairs) {
    // The pairs keep their order, each giving two writes: the index, then the value.
    for (const auto& [index, value] : pairs) {
        AddWrite(plan, indexReg, index);
        AddWrite(plan, dataReg, value);
    }
}

// Modulation table under the table-loader image: 513 := 0, each 32-bit little-endian word as
// bytes 0 and 2 to 514 and bytes 1 and 3 to 515 (unmasked shifts), 513 := 255. A trailing
// fragment of fewer than 4 bytes is not sent.
bool AddModTable(TDecPlan& plan, const std::string& decFolder, const std::string& fileName) {
    // An empty name is refused too; this happens with a user table (MODCode 3) whose path is
    // empty.
    if (fileName.empty() || !platform::FileExists(fileName)) {
        Refuse(plan, platform::MessageKind::Error, "Файл " + fileName + " не найден!");
        return false;
    }
    std::ifstream in(fileName, std::ios::binary);
    std::string bytes;
    if (in)
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // Reading to the end sets eofbit and failbit together, so only a stream that failed without
    // reaching the end, or never opened, is refused.
    if (!in && !in.eof()) {
        Refuse(plan, platform::MessageKind::Error, "Не удалось прочитать файл " + fileName + "!");
        return false;
    }
    // The table loader image goes in first; the table's bytes are sent through its registers, not
    // through the decoder image.
    plan.Steps.push_back({decFolder + TableLoaderImage, 0, 0});
    AddWrite(plan, RegRate, 0);
    // Testing i + 4 <= size instead of i < size - 4 avoids unsigned underflow on files shorter
    // than 4 bytes and skips the trailing fragment.
    for (size_t i = 0; i + 4 <= bytes.size(); i += 4) {
        std::uint32_t w = 0;
        // Bytes 01 02 03 04 give w = 0x04030201. The writes are then 514 := 0x04030201, 515 :=
        // 0x040302, 514 := 0x0403 and 515 := 0x04, whose low bytes are 01, 02, 03 and 04.
        for (int b = 3; b >= 0; --b)
            w = (w << 8) | static_cast<unsigned char>(bytes[i + b]);
        AddWrite(plan, RegLow, w);
        AddWrite(plan, RegHigh, w >> 8);
        AddWrite(plan, RegLow, w >> 16);
        AddWrite(plan, RegHigh, w >> 24);
    }
    AddWrite(plan, RegRate, 255);
    return true;
}

// The non-standard TPC-Hamming code: checks, frame sync, product-code registers, scramblers.
bool AddNonStandard(TDecPlan& plan, const TTPCOptions& o, std::uint32_t rateCode) {
    // clang-format off
    if (!CheckField(plan, "DEC.TPCH.TPCOptions.nX", "edNX", o.nX) ||
        !CheckField(plan, "DEC.TPCH.TPCOptions.kX", "edKX", o.kX) ||
        !CheckField(plan, "DEC.TPCH.TPCOptions.nY", "edNY", o.nY) ||
        !CheckField(plan, "DEC.TPCH.TPCOptions.kY", "edKY", o.kY) ||
        !CheckField(plan, "DEC.TPCH.TPCOptions.nZ", "edNZ", o.nZ) ||
        !CheckField(plan, "DEC.TPCH.TPCOptions.kZ", "edKZ", o.kZ) ||
        !CheckField(plan, "DEC.TPCH.TPCOptions.Reduce1", "edReduce1", o.Reduce1) ||
        !CheckField(plan, "DEC.TPCH.TPCOptions.Reduce2", "edReduce2", o.Reduce2) ||
        !CheckField(plan, "DEC.TPCH.TPCOptions.NumBlocks", "edNumBlocks", o.NumBlocks) ||
        !CheckField(plan, "DEC.TPCH.TPCOptions.UWLen", "edUWLen", o.UWLen) ||
        !CheckField(plan, "DEC.TPCH.TPCOptions.SyncGain", "edSyncFindGain", o.SyncGain) ||
        !CheckField(plan, "DEC.TPCH.TPCOptions.FindGain", "edSyncCheckGain", o.FindGain) ||
        !CheckField(plan, "DEC.TPCH.TPCOptions.DelLastBit", "edDelLastBit", o.DelLastBit) ||
        !CheckIndex(plan, "DEC.TPCH.TPCOptions.UWDel", o.UWDel, 0, 1) ||
        !CheckIndex(plan, "DEC.TPCH.TPCOptions.DPRMG", o.DPRMG, 0, 1) ||
        !CheckIndex(plan, "DEC.TPCH.TPCOptions.AddSCRON", o.AddSCRON, 0, 1) ||
        !CheckIndex(plan, "DEC.TPCH.TPCOptions.AddScrSync", o.AddScrSync, 0, 1) ||
        !CheckIndex(plan, "DEC.TPCH.TPCOptions.DopOs", o.DopOs, 0, 1))
        return false;
    // clang-format on
    const auto refuse = [&](const std::string& why) {
        Refuse(plan, platform::MessageKind::Error,
               "Нестандартный код TPC-Hamming не может быть загружен: " + why + "!");
        return false;
    };
    // A component code whose information length exceeds its length is refused before any length is
    // computed.
    if (o.kX > o.nX || o.kY > o.nY || o.kZ > o.nZ)
        return refuse("информационная длина компонентного кода больше его длины");
    if ((o.nZ == 0) != (o.kZ == 0))
        return refuse("nZ и kZ должны быть оба равны 0 или оба больше 0");
    // The products are formed in 64 bits. With the largest field values, 128·128·16 = 262144,
    // which is then checked against 16 bits.
    const std::int64_t nX = o.nX, kX = o.kX, nY = o.nY, kY = o.kY, nZ = o.nZ, kZ = o.kZ;
    // With the defaults (64, 57) × (46, 39), no Z axis and no shortening, L = 64·46 = 2944 and I =
    // 57·39 = 2223.
    const std::int64_t L =
        nZ != 0 ? nX * nY * nZ - o.Reduce1 - std::int64_t(o.Reduce2) * nY : nX * nY - o.Reduce1;
    const std::int64_t I = kZ != 0 ? kX * kY * kZ - o.Reduce1 - std::int64_t(o.Reduce2) * kY - o.DelLastBit
                                   : kX * kY - o.Reduce1 - o.DelLastBit;
    if (L < 1 || L > 0xFFFF)
        return refuse("длина кодового блока " + std::to_string(L) + " вне диапазона от 1 до 65535");
    if (I < 1 || I > L)
        return refuse("длина информационного блока " + std::to_string(I) + " вне диапазона от 1 до " +
                      std::to_string(L));
    // Exactly one place gets the scrambler. When AddSCRON is 0 the polynomial goes into the
    // product-code registers and the 522/523 file is written with zeros; otherwise it is the other
    // way round.
    const bool scrAfter = o.AddSCRON == 0; // removed after the decoder: in the decoder's registers
    TTPCRegisterParams p;
    p.nX = o.nX;
    p.kX = o.kX;
    p.nY = o.nY;
    p.kY = o.kY;
    p.nZ = o.nZ;
    p.kZ = o.kZ;
    p.Reduce1 = o.Reduce1;
    p.Reduce2 = o.Reduce2;
    p.DopOs = o.DopOs;
    p.ScrPol = scrAfter ? o.AddSCRPol : 0;
    p.ScrSet = scrAfter ? o.AddSCRSet : 0;
    p.DPRMG = o.DPRMG;
    p.RateCode = rateCode;
    // The register builder's reason, when it returns one, becomes the refusal text.
    if (auto why = TPCRegisterMisfit(p))
        return refuse(*why);
    const double N = o.NumBlocks;
    const double U = o.UWLen & 0xFF;
    // One block of L 2944 and I 2223 with a 20-bit word gives 2223/2964 = 0.75 when UWDel is 0.
    // When UWDel is 1 it gives (2223 − 20)/2944 ≈ 0.748.
    const double rate =
        o.UWDel == 0 ? N * double(I) / (N * double(L) + U) : (N * double(I) - U) / (N * double(L));
    // Written as !(rate > 0) so that a zero, negative or NaN rate all refuse.
    if (!(rate > 0))
        return refuse("уникальное слово не короче информации кадра");

    TFrameSync f{};
    f.UW[0] = static_cast<std::uint32_t>(TBitClass::MyHexToDec(o.UW0_31));
    f.UW[1] = static_cast<std::uint32_t>(TBitClass::MyHexToDec(o.UW32_63));
    f.UW[2] = static_cast<std::uint32_t>(TBitClass::MyHexToDec(o.UW64_95));
    // Masked to 8 bits, the same as U in the rate above.
    f.UWLen = o.UWLen & 0xFF;
    f.UWDel = o.UWDel;
    f.L = static_cast<std::uint32_t>(L);
    f.I = static_cast<std::uint32_t>(I);
    f.Blocks = o.NumBlocks;
    f.Search = o.SyncGain;
    f.Check = o.FindGain;
    // The order of the files is frame sync, product code, scrambler, then the sync flag at index
    // 13.
    AddPairs(plan, RegSyncIndex, RegSyncData, FrameSyncWrites(f));
    AddPairs(plan, RegTPCIndex, RegTPCData, TPCRegisterWrites(p));
    AddPairs(plan, RegScrIndex, RegScrData,
             scrAfter ? AddScramblerWrites(0, 0) : AddScramblerWrites(o.AddSCRPol, o.AddSCRSet));
    AddPairs(plan, RegScrIndex, RegScrData, {{ScrSyncIndex, o.AddScrSync}});
    // The non-standard code takes its rate from the frame formula above. LenBlk is set only here,
    // and ReadDECErrors uses it for kind 11.
    plan.Cod1 = static_cast<float>(rate);
    plan.LenBlk = static_cast<std::uint32_t>(L);
    return true;
}

// Standard codes are never refused. Reduce2, DopOs and DPRMG are not set, and LenBlk stays empty
// because the block length comes from the table.
void AddStandard(TDecPlan& plan, const TTPCHCode& c, std::uint32_t rateCode) {
    TFrameSync f{{c.UW[0], c.UW[1], c.UW[2]}, c.UWLen, c.UWDel, c.L, c.I, c.Blocks, c.Search, c.Check};
    AddPairs(plan, RegSyncIndex, RegSyncData, FrameSyncWrites(f));
    TTPCRegisterParams p;
    p.nX = c.X.n;
    p.kX = c.X.k;
    p.nY = c.Y.n;
    p.kY = c.Y.k;
    p.nZ = c.Z.n;
    p.kZ = c.Z.k;
    p.Reduce1 = c.Reduce1;
    // DecPol and DecSet go into the product-code registers and ScrPol and ScrSet into the 522/523
    // file; table rows set at most one of the pairs.
    p.ScrPol = c.DecPol;
    p.ScrSet = c.DecSet;
    p.RateCode = rateCode;
    AddPairs(plan, RegTPCIndex, RegTPCData, TPCRegisterWrites(p));
    AddPairs(plan, RegScrIndex, RegScrData, AddScramblerWrites(c.ScrPol, c.ScrSet));
    plan.Cod1 = c.Cod1;
}

void PlanTPCH(TDecPlan& plan, const TDecSettings& s, std::uint8_t ModKind, double ClockFreq,
              const std::string& decFolder, const std::string& image, bool WithBoard) {
    const TTPCH& t = s.DEC.TPCH;
    // 0..10 are table rows and 11 is the non-standard code.
    if (!CheckIndex(plan, "DEC.TPCH.Kind", t.Kind, 0, TPCHNonStandard))
        return;
    // A NaN clock fails > 0, and an infinite one fails isfinite, so both divisions below get a
    // positive finite clock.
    if (!(ClockFreq > 0) || !std::isfinite(ClockFreq)) {
        Refuse(plan, platform::MessageKind::Error,
               "Для загрузки декодера TPC-Hamming тактовая частота должна быть больше 0!");
        return;
    }
    // The result always has a value: PlanDEC returns before this for any modulation without a
    // TPC-Hamming image, and those images exist only for BPSK through 16QAM.
    const unsigned m = *BitsPerSymbol(ModKind);
    const std::uint32_t divisor = RateDivisor(m, ClockFreq);
    const std::uint32_t rateCode = TPCRateCode(m, ClockFreq);

    // The registers first (they may refuse the code), then the files in board order.
    TDecPlan regs;
    AddWrite(regs, RegRate, divisor);
    if (t.Kind == TPCHNonStandard) {
        if (!AddNonStandard(regs, t.TPCOptions, rateCode)) {
            plan.Refusal = regs.Refusal;
            return;
        }
    } else {
        AddStandard(regs, *StandardTPCHCode(t.Kind), rateCode);
    }

    // Without a board no table is loaded, so none is read.
    if (ModKind == Mod8PSK) {
        // Without a board the table is neither read nor checked, so a missing table file only
        // matters when loading for real.
        if (WithBoard && !AddModTable(plan, decFolder, decFolder + TPCH8PSKTable))
            return;
    } else if (ModKind == Mod16QAM) {
        const std::uint8_t code = t.TPCOptions.MODCode;
        // 0..2 select a built-in table and 3 selects the user's file in ModeCodeFile.
        if (!CheckIndex(plan, "DEC.TPCH.TPCOptions.MODCode", code, 0, 3))
            return;
        const std::string table =
            code == 3 ? t.TPCOptions.ModeCodeFile : decFolder + ModulationTableFile(code);
        if (WithBoard && !AddModTable(plan, decFolder, table))
            return;
    }
    plan.Steps.push_back({image, 0, 0});
    AddWrite(plan, RegControl, ControlWord(DecTPCH, s, ModKind));
    plan.Steps.insert(plan.Steps.end(), regs.Steps.begin(), regs.Steps.end());
    // AddStandard and AddNonStandard store Cod1 and LenBlk in the register plan, so they are
    // copied over with its steps.
    plan.Cod1 = regs.Cod1;
    plan.LenBlk = regs.LenBlk;
}

} // namespace

std::uint32_t RateDivisor(unsigned m, double ClockFreq) {
    // With ClockFreq 10000 and m 2, R = 20.1 and 60/20.1 ≈ 2.985, which truncates to 2 and, less
    // one, gives 1.
    const double R = ClockFreq * m / 1000.0 + 0.1;
    double v = std::trunc(60.0 / R);
    if (!(v < 256)) // also a clock so low that the quotient has no integer value
        return 255;
    // A quotient of 0 stays 0 instead of becoming −1; a negative quotient gives 0.
    if (v > 0)
        v -= 1;
    return v < 0 ? 0 : static_cast<std::uint32_t>(v);
}

std::uint32_t TPCRateCode(unsigned m, double ClockFreq) {
    // Equals trunc(25000/(ClockFreq·m)). For example, ClockFreq 1000 and m 2 give 200/16 = 12.5,
    // so 12. The result is kept in 1..255.
    const double v = std::trunc(200.0 / (ClockFreq * m * 8.0 / 1000.0));
    if (!(v < 255))
        return 255;
    return v < 1 ? 1 : static_cast<std::uint32_t>(v);
}

std::uint32_t ControlWord(std::uint8_t DECKind, const TDecSettings& s, std::uint8_t ModKind) {
    // Bit 0 is the channel order. Bit 1 is the spectrum bit, whose condition differs by kind. Bits
    // 2-3 are the NSK rate, and bit 7 marks OQPSK.
    std::uint32_t w = s.DECChOrder == 1 ? 1u : 0u;
    const bool offset = ModKind == ModOQPSK;
    const auto bit = [&w](int n, bool on) {
        if (on)
            w |= 1u << n;
    };
    switch (DECKind) {
    case DecNSK7:
    case DecNSK8: {
        // NSK sets bit 1 only with OQPSK and DECSpectrInv 0, Trellis when it is 0, and TPC-Hamming
        // and TPC when it is 1.
        bit(1, offset && s.DECSpectrInv == 0);
        std::uint32_t rate = 0;
        // NSK8 always takes the first branch and ignores NSK.Kind. For example, NSK7 with Kind 0,
        // BPSK and order 1 gives 1 | 3 << 2 = 13.
        if (DECKind == DecNSK8 || s.DEC.NSK.Kind == 0)
            rate = ModKind == ModBPSK ? 3 : 0;
        else if (s.DEC.NSK.Kind == 1)
            rate = 1;
        else if (s.DEC.NSK.Kind == 2)
            rate = 2;
        w |= rate << 2;
        bit(7, offset);
        break;
    }
    case DecTrellis:
        bit(1, s.DECSpectrInv == 0);
        break;
    case DecTPCH:
        bit(1, s.DECSpectrInv == 1);
        bit(7, offset);
        break;
    case DecTPC:
        bit(1, s.DECSpectrInv == 1);
        break;
    default:
        break;
    }
    return w;
}

std::vector<std::pair<std::uint32_t, std::uint32_t>> FrameSyncWrites(const TFrameSync& f) {
    Pairs w;
    // Indices 0-11 take the unique-word bytes low byte first. For example, byte 2 of word 1 goes
    // to index 6. The values are shifted but not masked.
    for (std::uint32_t word = 0; word < 3; ++word)
        for (std::uint32_t b = 0; b < 4; ++b)
            w.emplace_back(word * 4 + b, f.UW[word] >> (8 * b));
    w.emplace_back(18, f.L);
    w.emplace_back(19, f.L >> 8);
    w.emplace_back(20, f.I);
    w.emplace_back(21, f.I >> 8);
    w.emplace_back(22, f.Blocks);
    w.emplace_back(23, f.Blocks >> 8);
    w.emplace_back(24, f.Search);
    w.emplace_back(25, f.Check);
    // The word length and removal flag are written last, after the block fields.
    w.emplace_back(16, f.UWLen);
    w.emplace_back(17, f.UWDel);
    return w;
}

std::vector<std::pair<std::uint32_t, std::uint32_t>> AddScramblerWrites(std::uint32_t Pol,
                                                                        std::uint32_t Set) {
    // Each 24-bit value is split into bytes: the polynomial to 4, 5 and 20, and the setting to 6,
    // 7 and 22. All zeros are written when this file carries no scrambler.
    return {{4, Pol}, {5, Pol >> 8}, {20, Pol >> 16}, {6, Set}, {7, Set >> 8}, {22, Set >> 16}};
}

TDecPlan PlanDEC(const TDecSettings& s, std::uint8_t ModKind, double ClockFreq, const std::string& ExePath,
                 bool WithBoard) {
    TDecPlan plan;
    const std::uint8_t kind = s.DEC.DECKind;
    // These five kinds are the only ones with images. For the others Loads stays false and LoadDEC
    // shows nothing.
    if (kind != DecNSK7 && kind != DecTrellis && kind != DecTPCH && kind != DecTPC && kind != DecNSK8)
        return plan; // kinds without a loader do nothing at all
    plan.Loads = true;
    const std::optional<std::string> image = DecoderImage(kind, ModKind);
    if (!image) {
        // A modulation the kind does not take is a warning, unlike the error boxes of bad
        // settings.
        Refuse(plan, platform::MessageKind::Warning, ModulationRefusal(kind));
        return plan;
    }
    const std::string decFolder = ExePath + "Firmware/DEC/";
    const std::string imagePath = decFolder + "M/" + *image;
    switch (kind) {
    case DecNSK7: {
        if (!CheckIndex(plan, "DEC.NSK.Kind", s.DEC.NSK.Kind, 0, 2))
            return plan;
        // Indexed only after the check above has kept NSK.Kind in 0..2.
        static constexpr float Rates[3] = {0.5f, 0.75f, 0.875f};
        plan.Steps.push_back({imagePath, 0, 0});
        AddWrite(plan, RegControl, ControlWord(kind, s, ModKind));
        plan.Cod1 = Rates[s.DEC.NSK.Kind];
        break;
    }
    case DecTrellis:
        plan.Steps.push_back({imagePath, 0, 0});
        AddWrite(plan, RegControl, ControlWord(kind, s, ModKind));
        plan.Cod1 = 2.0f / 3.0f;
        break;
    case DecTPCH:
        PlanTPCH(plan, s, ModKind, ClockFreq, decFolder, imagePath, WithBoard);
        break;
    case DecTPC:
        // The count is held to 1..511 and sent as two bytes. For example, 243 gives 514 := 243 and
        // 515 := 0.
        if (!CheckField(plan, "DEC.TPC.NumBlocks", "edTPCNumBlocks", s.DEC.TPC.NumBlocks))
            return plan;
        plan.Steps.push_back({imagePath, 0, 0});
        AddWrite(plan, RegLow, s.DEC.TPC.NumBlocks);
        AddWrite(plan, RegHigh, s.DEC.TPC.NumBlocks >> 8u);
        AddWrite(plan, RegControl, ControlWord(kind, s, ModKind));
        plan.Cod1 = TPCCodeRate;
        break;
    case DecNSK8:
        plan.Steps.push_back({imagePath, 0, 0});
        AddWrite(plan, RegControl, ControlWord(kind, s, ModKind));
        plan.Cod1 = 0.5f;
        break;
    default:
        break;
    }
    // A refused plan and a plan made without a board skip the file checks; the latter still
    // carries Cod1 and LenBlk.
    if (plan.Refusal || !WithBoard)
        return plan;
    // Every image must be there before anything is loaded.
    for (const TDecStep& step : plan.Steps) {
        if (!step.Image.empty() && !platform::FileExists(step.Image)) {
            Refuse(plan, platform::MessageKind::Error, "Файл " + step.Image + ImageMissingTail);
            // The steps are cleared so no image or write of a half-checked plan remains.
            plan.Steps.clear();
            break;
        }
    }
    return plan;
}

bool TDecLoader::LoadDEC(TVirelHWClass& Board, const TDecSettings& s, std::uint8_t ModKind,
                         double ClockFreq) noexcept {
    bool loaded = false;
    RunGuarded([&] {
        const TDecPlan plan =
            PlanDEC(s, ModKind, ClockFreq, platform::ExePath(), Board.DeviceNum != decoder_support::NoBoard);
        if (!plan.Loads)
            return;
        if (plan.Refusal) {
            platform::Messages().show(plan.Refusal->Kind, plan.Refusal->Text);
            return;
        }
        // Steps run in plan order. A failed image load stops the run, leaving Cod1, LenBlk and
        // DECLoaded as they were.
        for (const TDecStep& step : plan.Steps) {
            if (step.Image.empty())
                Board.WritePort(step.Reg, step.Value);
            else if (!Board.FPGALoading("DEC", step.Image))
                return; // reported by the board object
        }
        // These are stored only after every step has run, so a partial load never changes the rate
        // or block length.
        if (plan.Cod1)
            Board.Cod1 = *plan.Cod1;
        if (plan.LenBlk)
            LenBlk = *plan.LenBlk;
        Board.DECLoaded = true;
        loaded = true;
    });
    return loaded;
}

std::optional<double> TDecLoader::ReadDECErrors(TVirelHWClass& Board, const TDEC& DEC) noexcept {
    try {
        // Three reads in this order. The first access that fails ends the reading with no ratio:
        // the board object shows its box inside the call, and may be freed while it is open.
        std::uint32_t c = 0;
        // Bytes 0, 1 and 2 of the counter come from 514, 515 and 516, low byte first. They are
        // read for every kind, including those whose ratio is 0.
        const std::uint32_t counters[] = {RegLow, RegHigh, RegSyncIndex};
        for (unsigned i = 0; i < 3; ++i) {
            const std::optional<std::uint32_t> r = Board.TryReadPort(counters[i]);
            if (!r)
                return std::nullopt;
            c |= (*r & 0xFF) << (8 * i);
        }
        switch (DEC.DECKind) {
        case DecNSK7:
        case DecDVB:
        case DecTrellis:
        case DecTPC:
        case DecNSK8:
            // For example, c = 655 gives about 0.01.
            return c / 65536.0;
        case DecSSK:
            return c / 131072.0;
        case DecRVK:
        case DecLDPC:
            return 0.0;
        case DecTPCH: {
            std::uint32_t length = 0;
            if (DEC.TPCH.Kind == TPCHNonStandard)
                length = LenBlk;
            else if (auto standard = StandardTPCHBlockLength(DEC.TPCH.Kind))
                length = *standard;
            // Zero also covers a non-standard code whose LenBlk was never set by a successful
            // load.
            if (length == 0)
                return std::nullopt; // no block length known: no ratio
            if (length > LongestBlock)
                length = LongestBlock;
            // One register of the file: index to 524, a read of 525 that is dropped, then 524;
            // none at the first access that failed.
            const auto read = [&Board](std::uint32_t index) -> std::optional<std::uint32_t> {
                if (!Board.WritePort(RegTPCIndex, index) || !Board.TryReadPort(RegTPCData))
                    return std::nullopt;
                const std::optional<std::uint32_t> value = Board.TryReadPort(RegTPCIndex);
                if (!value)
                    return std::nullopt;
                return *value & 0xFF;
            };
            const std::optional<std::uint32_t> high = read(TPCErrorsHigh);
            if (!high)
                return std::nullopt;
            const std::optional<std::uint32_t> low = read(TPCErrorsLow);
            if (!low)
                return std::nullopt;
            // For example, high 1 and low 0x20 give e = 288, and for code 0 (length 2944) the
            // ratio is about 0.098.
            const std::uint32_t e = (*high & 7) << 8 | *low;
            return double(e) / double(length);
        }
        default:
            return std::nullopt;
        }
    } catch (...) {
        return std::nullopt;
    }
}

void TDecLoader::Sync_i_scr(TVirelHWClass& Board, std::int32_t sync) noexcept {
    // The same index-13 write AddNonStandard makes, done alone. A negative sync wraps to a large
    // unsigned value, and the write results are not checked.
    Board.WritePort(RegScrIndex, ScrSyncIndex);
    Board.WritePort(RegScrData, static_cast<std::uint32_t>(sync));
}
