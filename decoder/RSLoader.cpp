/*
 * Turns the Reed-Solomon settings into a load plan, then carries that plan out on the board.
 * PlanRSLoad checks the settings and dispatches by kind to PlanIESS, PlanRSC or PlanDVB. Each of
 * these picks an FPGA image path, a code rate and an ordered list of register writes, or builds a
 * refusal text through Refused. LoadRSStage runs the plan: it reports a refusal, skips the load
 * when there is no board, checks that the image file exists, loads it, replays the writes in order
 * and only then sets Cod2 and RSLoaded.
 */
#include "RSLoader.h"

#include <filesystem>
#include <system_error>

#include "LoaderSupport.h"
#include "board/VirelHWClass.h"
#include "platform/ExePath.h"
#include "platform/Services.h"

namespace {

const char* const FolderM = "Firmware/RS/M/";
const char* const FolderS = "Firmware/RS/S/";
const char* const BypassImage = "RS_OFF_M.BIT";
const char* const RSCImage = "rs_c_m.BIT";
const char* const DVBImages[2] = {"RS_DVB_S.BIT", "RS160D_S.BIT"};
// Code rates of the two DVB codes: 188/204 and 146/160.
constexpr float DVBRates[2] = {188.0f / 204.0f, 146.0f / 160.0f};
constexpr int RSCCheckSymbols = 16;
// Bit 7 of the control register; PlanIESS writes it when AddScrOn is 1 and writes 0 otherwise.
constexpr std::uint32_t AddScrBit = 1u << 7;
// Index that closes the parameter file.
constexpr std::uint32_t ParamsEnd = 3;

const char* const NotLoaded = " Декодер Рида-Соломона не загружен!";
const char* const FileMissingTail =
    " не найден! Для корректной работы программы необходимо наличие данного файла!";

// Parameter file: index to 642, data to 643, in order, closed by index 3 alone.
void AddParams(TRSLoadPlan& Plan, std::uint32_t P0, std::uint32_t P1, std::uint32_t P2) {
    // For P0=255, P1=2, P2=5 the writes are (642,0), (643,255), (642,1), (643,2), (642,2),
    // (643,5), then (642,3): three index/data pairs and the closing index.
    const std::uint32_t values[3] = {P0, P1, P2};
    for (std::uint32_t i = 0; i < 3; ++i) {
        Plan.Writes.emplace_back(RSIndexRegister, i);
        Plan.Writes.emplace_back(RSDataRegister, values[i]);
    }
    Plan.Writes.emplace_back(RSIndexRegister, ParamsEnd);
}

TRSLoadPlan Refused(std::string Text) {
    TRSLoadPlan plan;
    // Every refusal ends with the same not-loaded sentence, so LoadRSStage can report the text
    // exactly as it is.
    plan.Refusal = std::move(Text) + NotLoaded;
    return plan;
}

TRSLoadPlan PlanIESS(const TRS_IESS& p) {
    // The code's name, such as "RS-IESS (204,188)", is built first so that each refusal can quote
    // it.
    const std::string code = "RS-IESS (" + std::to_string(p.BlockLen) + "," + std::to_string(p.InfSymb) + ")";
    if (p.BlockLen == 0)
        return Refused("Размер блока кода " + code + " равен 0!");
    if (p.InfSymb == 0)
        return Refused("Кол-во информационных символов кода " + code + " равно 0!");
    if (p.InfSymb >= p.BlockLen)
        return Refused("Кол-во информационных символов кода " + code + " должно быть меньше размера блока!");
    // This is positive because InfSymb < BlockLen was just checked. For example, (204,188) gives
    // 16 check symbols and the image rs_i16_m.BIT.
    const int checks = p.BlockLen - p.InfSymb;
    TRSLoadPlan plan;
    plan.Image = RSIESSImage(checks);
    if (plan.Image.empty())
        return Refused("Для кода " + code + " нет прошивки ПЛИС: число проверочных символов (" +
                       std::to_string(checks) + ") должно быть чётным от 8 до 20!");
    // The rate is computed in double and then narrowed; (204,188) gives about 0.9216.
    plan.Cod2 = static_cast<float>(static_cast<double>(p.InfSymb) / p.BlockLen);
    AddParams(plan, p.BlockLen, p.StrShift, p.StrCount);
    // The control register comes after the closing index, as the last write of the plan.
    plan.Writes.emplace_back(RSControlRegister, p.AddScrOn == 1 ? AddScrBit : 0u);
    return plan;
}

TRSLoadPlan PlanRSC(const TRS_C& p) {
    if (p.BlockLen <= RSCCheckSymbols)
        return Refused("Размер блока кода RS-C (" + std::to_string(p.BlockLen) +
                       ") должен быть больше числа проверочных символов (16)!");
    TRSLoadPlan plan;
    plan.Image = std::string(FolderM) + RSCImage;
    // RS-C always has 16 check symbols, so BlockLen 64 gives 48/64 = 0.75. The check above keeps
    // this rate above zero.
    plan.Cod2 = static_cast<float>(static_cast<double>(p.BlockLen - RSCCheckSymbols) / p.BlockLen);
    // Parameter 1 holds the string count minus one.
    AddParams(plan, p.BlockLen, static_cast<std::uint32_t>(p.StrCount) - 1, p.SyncRS);
    return plan;
}

TRSLoadPlan PlanDVB(const TRS_DVB& p) {
    // Kind indexes the two-entry image and rate tables, so any value above 1 is refused before it
    // is used. DVB plans carry no register writes.
    if (p.Kind > 1)
        return Refused("Неизвестный код RS-DVB (" + std::to_string(p.Kind) + ")!");
    TRSLoadPlan plan;
    plan.Image = std::string(FolderS) + DVBImages[p.Kind];
    plan.Cod2 = DVBRates[p.Kind];
    return plan;
}

using decoder_support::FileExists;
using decoder_support::NoBoard;
using decoder_support::Report;

} // namespace

std::string RSIESSImage(int CheckSymbols) {
    if (CheckSymbols < 8 || CheckSymbols > 20 || CheckSymbols % 2 != 0)
        return {};
    // The two digits are built by hand: 8 gives "rs_i08_m.BIT" and 16 gives "rs_i16_m.BIT".
    const char tens = static_cast<char>('0' + CheckSymbols / 10);
    const char ones = static_cast<char>('0' + CheckSymbols % 10);
    return std::string(FolderM) + "rs_i" + tens + ones + "_m.BIT";
}

TRSLoadPlan PlanRSLoad(const TRS& RS) {
    // With the stage off, the plan is the bypass image with no writes and the default rate of 1.
    if (!RS.RSON) {
        TRSLoadPlan plan;
        plan.Image = std::string(FolderM) + BypassImage;
        return plan;
    }
    switch (RS.Kind) {
    case 0:
        return PlanIESS(RS.RS_IESS);
    case 1:
        return PlanRSC(RS.RS_C);
    case 2:
        return PlanDVB(RS.RS_DVB);
    default:
        return Refused("Неизвестный вид кода Рида-Соломона (" + std::to_string(RS.Kind) + ")!");
    }
}

bool LoadRSStage(TVirelHWClass& Board, const TRS& RS) noexcept {
    try {
        const TRSLoadPlan plan = PlanRSLoad(RS);
        if (!plan.Refusal.empty()) {
            Report(plan.Refusal);
            return false;
        }
        // The plan is checked before the board test, so bad settings are reported even without a
        // board.
        if (Board.DeviceNum == NoBoard) {
            // Nothing to load: the rate is the code's, but no FPGA holds a Reed-Solomon image.
            Board.Cod2 = plan.Cod2;
            return true;
        }
        const std::string path = platform::ExePath() + plan.Image;
        if (!FileExists(path)) {
            Report("Файл " + path + FileMissingTail);
            return false;
        }
        if (!Board.FPGALoading("RS", path))
            return false; // a driver failure: the board object has reported it and ends the program
        // The writes come after FPGALoading because they go to the registers of the image just
        // loaded.
        for (const auto& [reg, value] : plan.Writes)
            Board.WritePort(reg, value);
        Board.Cod2 = plan.Cod2;
        Board.RSLoaded = true;
        return true;
    } catch (...) {
        Report("Внутрення ошибка!");
        return false;
    }
}
