#include "Planted.h"

#include "board/VirelHWClass.h"
#include "BoardPlanted.h"
#include "widgets/Form.h"
#include "ui/fmMain.h"
#include "decoder/fmDEC.h"
#include "displays/fmSpectr.h"
#include "virelm/virelm.h"
