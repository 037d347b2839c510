#include "Planted.h"

#include "platform/Cp1251.h"
#include "board/Defines.h"
#include "widgets/Form.h"
#include "ui/fmMain.h"
#include "decoder/DecLoader.h"
#include "displays/FftPlanner.h"
#include "Arrangement.h"
