#include "fmMRSDescrmbl.h"

TfmMRSDescrmbl* fmMRSDescrmbl = nullptr;

// The window's controls and its loader come with the descrambler window itself.
TfmMRSDescrmbl::TfmMRSDescrmbl() : TForm("fmMRSDescrmbl", "Мультипликативный дескремблер") {}
