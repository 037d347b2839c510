// Working streams of one punctured-code detector: received bits, presence flags and branch metrics.
#pragma once

#include "Arrangement.h"
#include "PuncturedLayout.h"

#include <cstddef>
#include <cstdint>
#include <memory>

class TViterbiStreams {
  public:
    // Allocates the eight streams of the layout's size, zero-filled; Ok() is false when memory ran out.
    explicit TViterbiStreams(const TPuncturedLayout& layout);

    bool Ok() const { return Ok_; }

    // Fills the streams group by group from trellis step 0, the first group taking symbol `first` of the
    // arrangement. The caller makes sure that the symbols up to first + SymbolsPerGroup * groups exist.
    void Fill(const TArrangement& arrangement, const uint8_t* A, const uint8_t* B, std::size_t first);

    // Least path metric of the streams as filled.
    int32_t MinMetric();

  private:
    const TPuncturedLayout& Layout;
    std::unique_ptr<uint8_t[]> Stream[8]; // X, Y, MX, MY, then the four branch-metric streams
    bool Ok_ = true;
};
