// The windows of the program, created once at start-up in the system's order, then the help window.
#pragma once

// Main thread, after QApplication. Creates fmMain, fmOptions, fmDMX, fmInfo, fmVectDiag,
// fmPanorama, fmSpectr, fmHistogramm, fmDEC, fmDECMDescrmbl, fmRS, fmMRSDescrmbl, fmVerInf,
// fmPUInfo and fmHelp in this order and sets the global instances; each window's create step
// runs during its creation, fmMain's first.
void CreateWindows();
// Frees the windows in the reverse order and clears the global instances. Main thread.
void DestroyWindows();
