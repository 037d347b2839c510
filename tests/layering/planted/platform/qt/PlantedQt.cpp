#include "PlantedQt.h"
#include "board/Defines.h"
#include "platform/Services.h"
