// Program-wide objects of the windows. All of them are used on the main thread only.
#pragma once

class TVirelHWClass;
class TBitClass;

// The board object: created by the main window's first show, freed at its close.
extern TVirelHWClass* BoardObj;
// The windows' shared bit-field object: created at start in board mode, otherwise by the first
// show of the options window; freed at the main window's close.
extern TBitClass* BitClassObj;
// First character of the locale's decimal separator, read when the main window is created;
// the only non-digit character that the main window's numeric boxes admit.
extern char32_t DecSeparator;
