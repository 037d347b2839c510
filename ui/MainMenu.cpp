// The main window's menu bar.
#include "fmMain.h"

void TfmMain::BuildMenu() {}
