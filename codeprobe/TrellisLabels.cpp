#include "TrellisLabels.h"

#include "PskSector.h"

#include <array>

namespace {

// Label of sector k in table 1; table 2 takes the label of sector k + 1.
constexpr uint8_t SectorLabel[8] = {3, 2, 0, 1, 3, 2, 0, 1};

using TTable = std::array<uint8_t, TrellisLabelTableSize>;

TTable Build(int turn) {
    TTable t{};
    for (uint32_t h = 0; h < 128; ++h)
        for (uint32_t l = 0; l < 128; ++l)
            t[h << 7 | l] = SectorLabel[(PskSector(CellCentre2(l, 7), CellCentre2(h, 7)) + turn) % 8];
    return t;
}

} // namespace

const uint8_t* TrellisLabelTable(int table) {
    static const TTable tables[2] = {Build(0), Build(1)};
    return tables[table == 2 ? 1 : 0].data();
}
