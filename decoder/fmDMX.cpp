#include "fmDMX.h"

TfmDMX* fmDMX = nullptr;

// The window's controls and its loader come with the demultiplexer window itself.
TfmDMX::TfmDMX() : TForm("fmDMX", "Демультиплексор") {}
