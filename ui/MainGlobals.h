// Program-wide objects of the windows, each declared in the layer that owns it: the board and
// bit-field objects (board/Defines.h), the decimal separator (widgets/DecSeparator.h).
#pragma once

#include "board/Defines.h"
#include "widgets/DecSeparator.h"
