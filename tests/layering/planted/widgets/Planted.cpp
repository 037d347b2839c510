#include "Planted.h"

#include "ui/fmMain.h"
#include "decoder/fmDEC.h"
#include "ScopePlanted.h"
#include "board/Defines.h"
#include "platform/Services.h"
