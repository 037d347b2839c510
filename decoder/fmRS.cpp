#include "fmRS.h"

TfmRS* fmRS = nullptr;

// The window's controls and its loader come with the Reed-Solomon window itself.
TfmRS::TfmRS() : TForm("fmRS", "Декодер Рида-Соломона") {}
