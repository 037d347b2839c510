// Board object: IQ capture stream control, channel output streams and pack tables.
#include <string>

#include "DemodRegisters.h"
#include "VirelHWClass.h"
#include "VirelHWLock.h"
#include "platform/ReadFileAtMost.h"

using namespace demodreg;

namespace {

// Block code of the IQ stream's control word from IQBufSize (generation 3 only).
std::uint32_t IQBlockCode(std::uint8_t Code) {
    return Code >= 2 && Code <= 8 ? Code - 1u : 0u;
}
// Block code of a channel's output control word from DMDBufSize (generation 3 only).
std::uint32_t DMDBlockCode(std::uint8_t Code) {
    return Code >= 9 && Code <= 13 ? Code - 8u : 0u;
}

struct TPackedFormat {
    std::uint8_t DataType;
    std::uint8_t Count;
    const char* PackTable;
};
// Record format 4 (demodulated, packed) by MCModKind.
constexpr TPackedFormat PackedFormats[6] = {{0, 32, "OPM_2.DAT"},  {2, 16, "OPM_4.DAT"},
                                            {2, 16, "OPM_4S.DAT"}, {3, 10, "OPM_8.DAT"},
                                            {4, 8, "OQAM_16.DAT"}, {3, 10, "OQAM_8.DAT"}};

} // namespace

void TVirelHWClass::SetIQChannel(std::uint8_t ch) {
    TLock lock(*this);
    if (Offline())
        return;
    lock.Guard([&] {
        DEM_E0 = 0;
        IQChannel.Reset = 1;
        IQChannel.ChNumber = ch;
        BitObject.SetBits(4, 4, DEM_E0, IQChannel.Master);
        BitObject.SetBits(5, 5, DEM_E0, IQChannel.StartStop);
        BitObject.SetBits(8, 8, DEM_E0, IQChannel.Reset);
        BitObject.SetBits(12, 14, DEM_E0, BoardKind == 3 ? IQBlockCode(IQBufSize) : 0);
        BitObject.SetBits(16, 19, DEM_E0, IQChannel.ChNumber);
        BitObject.SetBits(29, 30, DEM_E0, IQChannel.Format);
        WritePort(RegIQ, DEM_E0);
    });
}

void TVirelHWClass::SetDMDChannel(std::uint8_t ch) {
    TLock lock(*this);
    if (Offline() || ch >= ChannelCount)
        return;
    lock.Guard([&] {
        DEM_F0 = 0;
        TDMDChannel& out = DMDChannel[ch];
        switch (RecFormat[ch]) {
        case 3: // demodulated, 8 bit
            out.DataType = 7;
            out.Count = 2;
            break;
        case 4: // demodulated, packed by modulation
            if (MCModKind[ch] <= 5) {
                const TPackedFormat& f = PackedFormats[MCModKind[ch]];
                out.DataType = f.DataType;
                out.Count = f.Count;
                PackMode_M(ExePath() + PackFolder + f.PackTable);
            }
            break;
        case 5: // decoder output
            out.DataType = 8;
            out.Count = 32;
            break;
        case 6: // IQ 8 bit, 16 channels
            out.DataType = 10;
            out.Count = 1;
            break;
        default: // the IQ stream's formats leave type and count as they were
            break;
        }
        out.Reserved = 0;
        BitObject.SetBits(0, 3, DEM_F0, out.DataType);
        BitObject.SetBits(4, 4, DEM_F0, out.Enable);
        BitObject.SetBits(12, 14, DEM_F0, BoardKind == 3 ? DMDBlockCode(DMDBufSize[ch]) : 0);
        BitObject.SetBits(16, 20, DEM_F0, out.Count - 1u);
        BitObject.SetBits(31, 31, DEM_F0, out.Reserved);
        WritePort(RegOutput + ch, DEM_F0);
    });
}

void TVirelHWClass::PackMode_M(const std::string& FileName) {
    TLock lock(*this);
    if (Offline())
        return;
    lock.Guard([&] {
        // A table's words and a tail of up to three bytes, which is not written.
        std::string bytes;
        switch (platform::ReadFileAtMost(FileName, PackTableWords * 4 + 3, bytes)) {
        case platform::FileRead::Done:
            break;
        case platform::FileRead::Failed:
            Report("Файл " + FileName + " не найден!");
            return;
        case platform::FileRead::TooLarge:
            Report("Файл " + FileName + " длиннее таблицы упаковки (" + std::to_string(PackTableWords) +
                   " слов)! Таблица не загружена.");
            return;
        }
        for (std::size_t i = 0; i + 4 <= bytes.size(); i += 4) {
            const auto byte = [&](std::size_t k) {
                return std::uint32_t{static_cast<unsigned char>(bytes[i + k])};
            };
            WritePort(RegPack, byte(0) | byte(1) << 8 | byte(2) << 16 | byte(3) << 24);
        }
    });
}
