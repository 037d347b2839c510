#include "Planted.h"

#include "ui/fmMain.h"
#include "WidgetPlanted.h"
#include "decoder/DecoderRecords.h"
#include "displays/FftPlanner.h"
#include "platform/Services.h"
#include <vector>
