/*
 * Builds the hard-decision input of one Viterbi pass from two symbol sources. The constructor
 * allocates eight zeroed streams of StreamSize bytes. Fill maps each group's symbols through the
 * layout and arrangement into bits and presence flags in the first four streams. MinMetric hands
 * all eight streams to ViterbiMinMetric, which writes branch metrics into the last four. Fill and
 * MinMetric need Ok() to be true.
 */
#include "ViterbiStreams.h"

#include "ViterbiMinMetric.h"

#include <new>

TViterbiStreams::TViterbiStreams(const TPuncturedLayout& layout) : Layout(layout) {
    for (auto& s : Stream) {
        // The nothrow form yields nullptr instead of throwing, and the () zero-fills the stream.
        s.reset(new (std::nothrow) uint8_t[layout.StreamSize]());
        Ok_ = Ok_ && s != nullptr;
    }
}

void TViterbiStreams::Fill(const TArrangement& arrangement, const uint8_t* A, const uint8_t* B,
                           std::size_t first) {
    uint8_t* const X = Stream[0].get();
    uint8_t* const Y = Stream[1].get();
    uint8_t* const MX = Stream[2].get();
    uint8_t* const MY = Stream[3].get();
    // A punctured bit reads no symbol and is written as 0; its presence flag of 0 tells the pass
    // to ignore it.
    const auto bit = [&](const TPuncturedBit& b, std::size_t j) -> uint8_t {
        if (!b.Present())
            return 0;
        const auto& source = b.From == 'P' ? arrangement.P : arrangement.Q;
        return source.At(A, B, j + b.Offset);
    };
    const std::size_t groups = Layout.Groups(ViterbiSteps);
    std::size_t pos = 0;
    for (std::size_t g = 0; g < groups; ++g) {
        const std::size_t j = first + g * static_cast<std::size_t>(Layout.SymbolsPerGroup);
        for (int t = 0; t < Layout.StepsPerGroup; ++t, ++pos) {
            const TPuncturedStep& step = Layout.Steps[t];
            X[pos] = bit(step.X, j);
            Y[pos] = bit(step.Y, j);
            MX[pos] = step.X.Present() ? 1 : 0;
            MY[pos] = step.Y.Present() ? 1 : 0;
        }
    }
}

int32_t TViterbiStreams::MinMetric() {
    return ViterbiMinMetric(Stream[0].get(), Stream[1].get(), Stream[2].get(), Stream[3].get(),
                            Stream[4].get(), Stream[5].get(), Stream[6].get(), Stream[7].get());
}
