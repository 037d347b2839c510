/*
 * Builds a descrambler stage's control word from its settings and writes the stage to the board.
 * For the non-standard kind the polynomial goes through the index/data pair first, and the control
 * word is written after it.
 */
#include "DescrmblLoader.h"

#include "board/BitClass.h"
#include "board/VirelHWClass.h"

namespace {

constexpr std::uint32_t KindOff = 0;
constexpr std::uint32_t KindV35 = 1;
constexpr std::uint32_t Kind320C = 2;
constexpr std::uint32_t KindPolynom = 3;

// A stage that is off, or one whose kind is outside 0-2, reads as kind code 0.
std::uint32_t KindCode(const TDescrmblSettings& s) {
    if (!s.On)
        return KindOff;
    switch (s.Kind) {
    case 0:
        return KindV35;
    case 1:
        return Kind320C;
    case 2:
        return KindPolynom;
    default:
        return KindOff;
    }
}

} // namespace

std::uint32_t DescrmblControlWord(const TDescrmblSettings& Settings) {
    std::uint32_t word = 0;
    if (Settings.Invertor <= 1)
        TBitClass::SetBits(0, 0, word, Settings.Invertor);
    if (Settings.Diff <= 1)
        TBitClass::SetBits(1, 1, word, Settings.Diff);
    const std::uint32_t kind = KindCode(Settings);
    // Example: on, V.35 family, variant 1, differential on and inverter off give 2 + 4 + 128 =
    // 134.
    TBitClass::SetBits(2, 3, word, kind);
    if (kind == KindV35 && Settings.V35Kind <= 1)
        TBitClass::SetBits(7, 7, word, Settings.V35Kind);
    return word;
}

void LoadDescrmblStage(TVirelHWClass& Board, const TDescrmblRegisters& Registers,
                       const TDescrmblSettings& Settings) noexcept {
    try {
        const std::uint32_t word = DescrmblControlWord(Settings);
        if (KindCode(Settings) == KindPolynom)
            for (std::uint32_t k = 0; k < 4; ++k) {
                Board.WritePort(Registers.Index, k);
                Board.WritePort(Registers.Data, Settings.Polynom >> (8 * k));
            }
        Board.WritePort(Registers.Control, word);
    } catch (...) {
        // WritePort reports its own faults and lets nothing out; nothing else here throws.
    }
}
