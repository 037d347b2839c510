#include "fmPlanted.h"

#include "ui/fmMain.h"
#include "board/DEC.h"
#include "widgets/Form.h"
#include "displays/ScopePlot.h"
