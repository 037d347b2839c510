// Board object: converter centre, carrier and clock oscillators, decimation, receive filter,
// mode word, thresholds, lock state and measurements of the demodulator channels.
#include <array>

#include "DemodMath.h"
#include "DemodRegisters.h"
#include "FilterFile.h"
#include "VirelHWClass.h"
#include "VirelHWLock.h"

using namespace demodreg;

namespace {

// Indexed by MCFilter. LoadFilter_M returns before indexing when MCFilter is 10 or more, and the
// key's Range(0, 9) covers the ten names.
const std::array<const char*, 10> FilterFiles = {"ibsd_4.dat",  "n20d_4.dat", "n25d_4.dat", "n30d_4.dat",
                                                 "n40d_4.dat",  "n50d_4.dat", "n60d_4.dat", "nf40d_4.dat",
                                                 "nf60d_4.dat", "wded_4.dat"};

// Mode-word modulation code and thresholds by MCModKind.
constexpr std::uint32_t ModulationCode[6] = {0, 1, 1, 2, 3, 4};
// Rows are indexed by MCModKind 0..5, matching the key's Range(0, 5). GetTshold_M copies a row,
// and SetPLL_M writes column 1 into bits 16–23 of the mode word.
constexpr std::uint8_t Thresholds[6][3] = {{158, 8, 6}, {158, 8, 4},  {146, 8, 4},
                                           {158, 8, 3}, {160, 14, 3}, {81, 204, 3}};

} // namespace

void TVirelHWClass::SetCentralFreq_M() {
    TLock lock(*this);
    if (Offline())
        return;
    SetCarrierFreq(CentralFreq);
}

// Takes the lock, then does nothing when offline or when the channel is out of range.
void TVirelHWClass::SetCarrierFreq_M(std::uint8_t ch) {
    TLock lock(*this);
    if (Offline() || ch >= ChannelCount)
        return;
    // The word depends on both the channel's carrier and CentralFreq, so changing the centre needs
    // the carrier rewritten.
    lock.Guard([&] { WritePort(RegCarrier + ch, demod::CarrierWord(MCCarrFreq[ch], CentralFreq)); });
}

// Runs without the Offline check, so the coefficients are kept current even without a board. Kvps
// is fixed at 4 before the clock path is computed.
void TVirelHWClass::GetCoeff_M(std::uint8_t ch) {
    TLock lock(*this);
    if (ch >= ChannelCount)
        return;
    Kvps[ch] = 4;
    const demod::TClockPath path = demod::ClockPath(MCClockFreq[ch], Kvps[ch]);
    Diap[ch] = path.Diap;
    Kdec[ch] = path.Kdec;
    KShift[ch] = path.KShift;
}

// GetCoeff_M runs first so that Diap, Kdec, KShift and Kvps match the current clock. For example,
// KShift 2 and Kdec 10 give the decimation word (2 << 16) + 9 = 131081. The filter is reloaded
// last because its length depends on Kvps.
void TVirelHWClass::SetClockFreq_M(std::uint8_t ch) {
    TLock lock(*this);
    if (Offline() || ch >= ChannelCount)
        return;
    lock.Guard([&] {
        GetCoeff_M(ch);
        const demod::TClockPath path = demod::ClockPath(MCClockFreq[ch], Kvps[ch]);
        WritePort(RegDiap + ch, Diap[ch]);
        WritePort(RegClock + ch, path.Word);
        WritePort(RegDecim + ch, (std::uint32_t{KShift[ch]} << 16) + Kdec[ch] - 1);
        LoadFilter_M(ch);
    });
}

// Reads Kvps × 8 values, which is 32 with Kvps 4. Each value is written to the channel's filter
// register together with its index.
void TVirelHWClass::LoadFilter_M(std::uint8_t ch) {
    TLock lock(*this);
    if (Offline() || ch >= ChannelCount || MCFilter[ch] >= FilterFiles.size())
        return;
    lock.Guard([&] {
        const std::string path = ExePath() + FilterFolder + FilterFiles[MCFilter[ch]];
        TFilterFile file;
        // A missing file is reported and nothing is written to the filter.
        if (!file.Open(path)) {
            Report("Файл " + path +
                   " не найден! Для корректной работы программы необходимо наличие данного файла!");
            return;
        }
        const std::vector<double> values = file.Read(std::size_t{Kvps[ch]} * 8);
        for (std::size_t i = 0; i < values.size(); ++i)
            WritePort(RegFilter + ch, demod::FilterWord(static_cast<std::uint32_t>(i), values[i]));
        // Reported after the values read so far have already been written.
        if (file.Malformed())
            Report("Invalid numeric input");
    });
}

// No Offline check, so the thresholds follow MCModKind even without a board.
void TVirelHWClass::GetTshold_M(std::uint8_t ch) {
    TLock lock(*this);
    if (ch >= ChannelCount || MCModKind[ch] > 5)
        return;
    for (int i = 0; i < 3; ++i)
        Treshold_M[ch][i] = Thresholds[MCModKind[ch]][i];
}

// Changes only its own bits of DEM_B0, so bits set by a caller survive into the written word.
void TVirelHWClass::SetPLL_M(std::uint8_t ch) {
    TLock lock(*this);
    if (Offline() || ch >= ChannelCount)
        return;
    lock.Guard([&] {
        BitObject.SetBits(0, 1, DEM_B0, MCFapch[ch]);
        BitObject.SetBits(6, 6, DEM_B0, MCClockFreqMon[ch]);
        BitObject.SetBits(7, 7, DEM_B0, MCCarrMon[ch]);
        BitObject.SetBits(8, 8, DEM_B0, MCAPCH[ch]);
        BitObject.SetBits(16, 23, DEM_B0, Treshold_M[ch][1]);
        WritePort(RegMode + ch, DEM_B0);
    });
}

// DEM_B0 is cleared, bits 2–4 take the modulation code and bit 5 is set only for kind 2; kind 3,
// for example, gives code 2 with bit 5 clear. SetPLL_M adds its fields and writes the word, and
// the word is then written once more here.
void TVirelHWClass::SetKindOFModulation_M(std::uint8_t ch) {
    TLock lock(*this);
    if (Offline() || ch >= ChannelCount)
        return;
    lock.Guard([&] {
        const std::uint8_t kind = MCModKind[ch];
        DEM_B0 = 0;
        BitObject.SetBits(2, 4, DEM_B0, kind <= 5 ? ModulationCode[kind] : 0);
        BitObject.SetBits(5, 5, DEM_B0, kind == 2 ? 1 : 0);
        SetPLL_M(ch);
        WritePort(RegMode + ch, DEM_B0);
        GetTshold_M(ch);
        SetARU2_M(ch);
    });
}

// Returns true when offline or for a bad channel, just as for a successful read; false means only
// that the register read failed. A clear bit 31 or bit 23 sets the matching sync flag.
bool TVirelHWClass::GetSyncStatus_M(std::uint8_t ch) {
    TLock lock(*this);
    if (Offline() || ch >= ChannelCount)
        return true;
    bool read = false;
    lock.Guard([&] {
        std::uint32_t s = 0;
        if (!ReadRegister(RegStatus + ch, s))
            return;
        DEM_80 = s;
        SyncCarrFreq_M[ch] = !BitObject.GetBits(31, s);
        SyncClockFreq_M[ch] = !BitObject.GetBits(23, s);
        read = true;
    });
    return read;
}

// The clock measurement uses Kvps and Kdec from the last GetCoeff_M, and the carrier measurement
// uses the current CentralFreq.
bool TVirelHWClass::GetMeasure_M(std::uint8_t ch) {
    TLock lock(*this);
    if (Offline() || ch >= ChannelCount)
        return true;
    bool read = false;
    lock.Guard([&] {
        std::uint32_t m = 0, r = 0;
        if (!ReadRegisterPair(RegClockMeas + ch, m, RegMode + ch, r))
            return;
        DEM_20 = m;
        DEM_B0 = r;
        MCCarrFreqMeas[ch] = demod::MeasuredCarrierMHz(r, CentralFreq);
        MCClockFreqMeas[ch] = demod::MeasuredClockMHz(m, Kvps[ch], Kdec[ch]);
        read = true;
    });
    return read;
}
