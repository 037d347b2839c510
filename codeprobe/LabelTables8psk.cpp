/*
 * Builds sixteen 4096-entry label tables once. Each cell of two 6-bit decisions goes to its PSK
 * sector. Table r labels sector k from the Gray or conventional Gray order, rotated by r.
 */
#include "LabelTables8psk.h"

#include "PskSector.h"

#include <array>

namespace {

// Labels of sectors 0..7; neighbouring sectors differ in one bit.
constexpr uint8_t Gray[8] = {3, 2, 6, 7, 5, 4, 0, 1};
constexpr uint8_t ConventionalGray[8] = {6, 2, 3, 7, 5, 1, 0, 4};

using TTables = std::array<std::array<uint8_t, LabelTable8pskSize>, LabelTables8psk>;

TTables Build() {
    TTables t{};
    for (uint32_t h = 0; h < 64; ++h)
        for (uint32_t l = 0; l < 64; ++l) {
            // The doubled centres are odd, so no cell sits on an axis.
            const int k = PskSector(CellCentre2(l, 6), CellCentre2(h, 6));
            for (int r = 0; r < 8; ++r) {
                t[r][h << 6 | l] = Gray[(k + r) % 8];
                t[8 + r][h << 6 | l] = ConventionalGray[(k + r) % 8];
            }
        }
    return t;
}

} // namespace

const uint8_t* LabelTable8psk(int r) {
    static const TTables tables = Build();
    // Reducing r modulo 16 keeps any index in range. A negative r becomes a large size_t, so -1
    // selects table 15.
    return tables[static_cast<std::size_t>(r) % LabelTables8psk].data();
}
