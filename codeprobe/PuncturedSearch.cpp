/*
 * Reuses one set of Viterbi streams for every trial. The result is the first arrangement whose
 * least path metric falls below the code's threshold.
 */
#include "PuncturedSearch.h"

#include "ArrangementNotation.h"
#include "ViterbiMinMetric.h"
#include "ViterbiStreams.h"

int32_t SearchPunctured(const TPuncturedCode& code,
                        std::initializer_list<std::span<const TArrangement>> rounds, const uint8_t* A,
                        const uint8_t* B, std::size_t N) {
    TViterbiStreams streams(code.Layout);
    if (!streams.Ok())
        return 0;
    // Symbols each trial reads are whole groups covering ViterbiSteps. With 3 steps and 2 symbols
    // per group, 100 steps need 34 groups, so 68 symbols.
    const std::size_t symbols =
        code.Layout.Groups(ViterbiSteps) * static_cast<std::size_t>(code.Layout.SymbolsPerGroup);
    for (const auto& round : rounds)
        for (int s = 0; s < code.Phases; ++s)
            for (const TArrangement& trial : round) {
                const std::size_t first = static_cast<std::size_t>(s) + FirstSymbolOf(trial);
                // Such a trial is skipped, since its window would read past N.
                if (first + symbols > N)
                    continue;
                streams.Fill(trial, A, B, first);
                if (streams.MinMetric() < code.Threshold)
                    return trial.Result;
            }
    return 0;
}
