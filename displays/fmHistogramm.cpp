#include "fmHistogramm.h"

TfmHistogramm* fmHistogramm = nullptr;

// The plots come with the histogram window itself.
TfmHistogramm::TfmHistogramm() : TForm("fmHistogramm", "Гистограмма") {}

// Drawn by the histogram window itself; nothing to show yet.
void TfmHistogramm::DrawHistogram(const void*, std::uint32_t) {}
