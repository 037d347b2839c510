// The windows' persisted records as the settings store sees them.
#pragma once

#include "board/StoreBinding.h"

// Pointers into the global window instances (fmMain, fmOptions, fmPanorama and the five
// decoder-chain windows); a window not created leaves its pointers unset. Main thread.
TStoreBinding WindowStoreBinding();
