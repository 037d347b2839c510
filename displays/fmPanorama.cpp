#include "fmPanorama.h"

TfmPanorama* fmPanorama = nullptr;

// The plots and their processing come with the panorama window itself.
TfmPanorama::TfmPanorama() : TForm("fmPanorama", "Панорама") {}

// Drawn by the panorama window itself; nothing to show yet.
void TfmPanorama::FFT(const void*, std::uint32_t) {}

// Drawn by the panorama window itself; nothing to show yet.
void TfmPanorama::FFT_T(const void*, std::uint32_t, float) {}
