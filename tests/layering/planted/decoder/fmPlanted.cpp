#include "fmPlanted.h"

#include "ui/fmMain.h"
