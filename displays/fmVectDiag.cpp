#include "fmVectDiag.h"

TfmVectDiag* fmVectDiag = nullptr;

// The plot and its processing come with the constellation window itself.
TfmVectDiag::TfmVectDiag() : TForm("fmVectDiag", "Векторная диаграмма") {}

// The constellation is drawn by the constellation window itself; nothing to show yet.
void TfmVectDiag::DrawVector(const void*, std::uint32_t) {}
