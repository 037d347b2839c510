#include "fmDEC.h"

TfmDEC* fmDEC = nullptr;

// The window's controls and its loader come with the decoder window itself.
TfmDEC::TfmDEC() : TForm("fmDEC", "Декодер") {}
