#include "DisplayWindow.h"
#include "MainGlobals.h"
