#include "fmDECMDescrmbl.h"

TfmDECMDescrmbl* fmDECMDescrmbl = nullptr;

// The window's controls and its loader come with the descrambler window itself.
TfmDECMDescrmbl::TfmDECMDescrmbl() : TForm("fmDECMDescrmbl", "Мультипликативный дескремблер") {}
