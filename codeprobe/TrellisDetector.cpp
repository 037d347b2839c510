// Rate-2/3 pragmatic trellis-coded 8PSK: the coded label pair of each symbol through a label table, then
// the rate-1/2 syndrome counter of the 171/133 code.
#include "Detectors.h"

#include "SyndromeCounters.h"
#include "TrellisLabels.h"

#include <memory>
#include <new>

namespace {

constexpr std::size_t TrellisSymbols = 16384;
constexpr int32_t TrellisThreshold = 80; // accepted at 81 or more

struct TTrellisTrial {
    bool HighIsA; // H = A, L = B; else H = B, L = A
    int Table;    // label table 1 or 2
    int32_t Result;
};

constexpr TTrellisTrial TrellisTrials[] = {{false, 1, 1}, {false, 2, 1}, {true, 1, 5}, {true, 2, 5}};

} // namespace

int32_t DetectTrellis23(const uint8_t* A, const uint8_t* B, std::size_t N) {
    if (N < TrellisSymbols)
        return 0;
    std::unique_ptr<uint8_t[]> X(new (std::nothrow) uint8_t[TrellisSymbols]());
    std::unique_ptr<uint8_t[]> Y(new (std::nothrow) uint8_t[TrellisSymbols]());
    if (!X || !Y)
        return 0;
    for (const TTrellisTrial& trial : TrellisTrials) {
        const uint8_t* H = trial.HighIsA ? A : B;
        const uint8_t* L = trial.HighIsA ? B : A;
        const uint8_t* table = TrellisLabelTable(trial.Table);
        for (std::size_t k = 0; k < TrellisSymbols; ++k) {
            const uint8_t label = table[(H[k] & 127u) << 7 | (L[k] & 127u)];
            X[k] = label & 1;
            Y[k] = label >> 1;
        }
        if (CountSyndromeK7(X.get(), Y.get(), TrellisSymbols) > TrellisThreshold)
            return trial.Result;
    }
    return 0;
}
