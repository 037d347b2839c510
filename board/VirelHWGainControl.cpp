// Board object: the first (board) and second (per-channel) automatic gain controls.
#include <algorithm>
#include <cmath>

#include "DemodMath.h"
#include "DemodRegisters.h"
#include "VirelHWClass.h"
#include "VirelHWLock.h"

using namespace demodreg;

// Only converter types 0 and 1 have a first control; when offline or for another type the call
// returns before any ARU1 field or DEM_0 changes.
void TVirelHWClass::SetARU1_M() {
    TLock lock(*this);
    if (Offline() || LCType > 1)
        return;
    lock.Guard([&] {
        // The word starts at zero, so a field a branch leaves unset goes out as 0: with LCType 1
        // in manual mode bits 0..11 are never set, and SARU1 does not reach the register.
        DEM_0 = 0;
        const bool manual = MCRRU1 == 1;
        if (LCType == 0) {
            ARU1.Manual = manual ? 1 : 0;
            ARU1.Gain = manual ? static_cast<std::uint16_t>(SARU1) : 0;
            // In automatic mode gain is 0 and attenuation 1. Type 0 puts attenuation in five bits,
            // 16..20, while type 1 below uses seven, 16..22.
            ARU1.Att = manual ? static_cast<std::uint8_t>(HARU1) : 1;
            ARU1.Threshold = 120;
            BitObject.SetBits(0, 11, DEM_0, ARU1.Gain);
            BitObject.SetBits(15, 15, DEM_0, ARU1.Manual);
            BitObject.SetBits(16, 20, DEM_0, ARU1.Att);
            BitObject.SetBits(24, 31, DEM_0, ARU1.Threshold);
        } else {
            // Two passes, LHSwitch 0 and 1, into one word: the register gets the second.
            ARU1.Level = 209;
            for (std::uint8_t i = 0; i < 2; ++i) {
                ARU1.LHSwitch = i;
                ARU1.Converter = LCType;
                ARU1.Threshold = 240;
                ARU1.Manual = manual ? 1 : 0;
                ARU1.Att = manual ? static_cast<std::uint8_t>(HARU1) : 1;
                if (!manual)
                    BitObject.SetBits(0, 11, DEM_0, ARU1.Level);
                BitObject.SetBits(12, 12, DEM_0, ARU1.LHSwitch);
                BitObject.SetBits(13, 13, DEM_0, ARU1.Converter);
                BitObject.SetBits(15, 15, DEM_0, ARU1.Manual);
                BitObject.SetBits(16, 22, DEM_0, ARU1.Att);
                BitObject.SetBits(24, 31, DEM_0, ARU1.Threshold);
                // In automatic mode the first pass carries level 209 with LHSwitch 0 and the
                // second pass carries level 276 with LHSwitch 1.
                if (!manual)
                    ARU1.Level = 276;
            }
        }
        WritePort(RegARU1, DEM_0);
    });
}

void TVirelHWClass::SetARU2_M(std::uint8_t ch) {
    TLock lock(*this);
    if (Offline() || ch >= ChannelCount)
        return;
    lock.Guard([&] {
        // Rows give (TimeHigh, TimeLow) for kinds 0..3. Kind 4 takes both times and the
        // coefficient k from the channel's mode. A kind above 4 uses row 1, times 2 and 2.
        static constexpr std::uint8_t Times[4][2] = {{4, 4}, {2, 2}, {0, 0}, {0, 5}};
        const TRegARU2& mode = RegARU2Arr[ch];
        double k = 1.0;
        if (mode.Kind == 4) {
            ARU2M.TimeHigh = mode.T_hi;
            ARU2M.TimeLow = mode.T_lo;
            k = mode.ARUCoef;
        } else {
            const int kind = mode.Kind < 4 ? mode.Kind : 1; // an unknown kind runs as "normal"
            ARU2M.TimeHigh = Times[kind][0];
            ARU2M.TimeLow = Times[kind][1];
        }
        DEM_90 = 0;
        DEM_A0 = 0;
        GetTshold_M(ch);
        const std::uint8_t t = Treshold_M[ch][0];
        if (MCRRU2[ch] == 1) {
            // Manual gain is HARU2 times 8 kept to 15 bits, the width of bits 0..14; HARU2 = 5
            // gives 40.
            ARU2M.Gain = static_cast<std::uint16_t>((static_cast<std::uint16_t>(HARU2) * 8u) & 0x7FFFu);
            ARU2M.Manual = 1;
            ARU2M.Threshold = t;
        } else {
            ARU2M.Gain = 0;
            ARU2M.Manual = 0;
            // In automatic mode ARU2Spectr halves the threshold before scaling: t = 200 gives 100,
            // and with kind 4 and ARUCoef 1.5 the value given to RoundLow32 is 150.
            ARU2M.Threshold = ARU2Spectr ? static_cast<std::uint8_t>(t >> 1) : t;
        }
        ARU2M.Limit = static_cast<std::uint16_t>(MaxARU2);
        ARU2M.Threshold =
            static_cast<std::uint8_t>(demod::RoundLow32(ARU2M.Threshold * static_cast<long double>(k)));

        BitObject.SetBits(0, 7, DEM_90, ARU2M.Threshold);
        BitObject.SetBits(16, 27, DEM_90, ARU2M.Limit);
        // Threshold and limit go to the channel's threshold register first; gain, manual flag and
        // times follow in its gain register.
        WritePort(RegARU2Threshold + ch, DEM_90);
        BitObject.SetBits(0, 14, DEM_A0, ARU2M.Gain);
        BitObject.SetBits(15, 15, DEM_A0, ARU2M.Manual);
        BitObject.SetBits(24, 26, DEM_A0, ARU2M.TimeHigh);
        BitObject.SetBits(28, 30, DEM_A0, ARU2M.TimeLow);
        WritePort(RegARU2Gain + ch, DEM_A0);
    });
}

bool TVirelHWClass::ReadARU_M(std::uint8_t ch) {
    TLock lock(*this);
    // When there is nothing to read, the call returns true. False comes only when ReadRegisterPair
    // fails or throws, since read is set right after it succeeds.
    if (Offline() || ch >= ChannelCount || LCType > 1)
        return true;
    bool read = false;
    lock.Guard([&] {
        std::uint32_t e = 0, s = 0;
        if (!ReadRegisterPair(RegGainLevel + ch, e, RegStatus + ch, s))
            return;
        read = true;
        if (LCType == 0) {
            MCARU1Hard = (s & 31u) * 2u;
            MCARU1Soft = (e >> 23) & 31u;
        } else {
            const std::uint32_t d = s & 127u;
            AR1Newye = d;
            std::uint32_t g = (e >> 16) & 0xFFFu;
            // A zero gain code becomes 1 so the logarithm stays finite. With d = 27 and g = 24 the
            // attenuation is 0.5*100 + 10 = 60, and a negative result is stored as 0.
            if (g == 0)
                g = 1;
            const double att = 0.5 * (127.0 - d) - 10.0 * std::log10(g / 240.0);
            MCARU1HardNew = att < 0 ? 0 : att;
        }
        ARU2ye[ch] = e & 0xFFFu;
        // Second-control gain in dB below full scale, from the low 12 bits of e: 1024 gives about
        // 12.04, and 0 is taken as 1, about 72.2.
        MCARU2[ch] = -20.0 * std::log10(std::max<std::uint32_t>(ARU2ye[ch], 1) / 4096.0);
    });
    return read;
}
