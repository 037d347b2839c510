#include "fmSpectr.h"

TfmSpectr* fmSpectr = nullptr;

// The plot and its processing come with the spectrum window itself.
TfmSpectr::TfmSpectr() : TForm("fmSpectr", "Спектр") {}

// Drawn by the spectrum window itself; nothing to show yet.
void TfmSpectr::FFT(const void*, std::uint32_t, float) {}
