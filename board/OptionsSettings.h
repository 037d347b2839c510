// Persisted fields of the options window (TfmOptions); plain data the window embeds.
#pragma once

#include <string>

struct TOptionsSettings {
    std::string SavePath;    // recording folder, with a trailing separator when browsed
    std::string BitFlowPath; // program that shows a recorded bit stream
    std::string SignalPath;  // program that shows a recorded signal
    bool IntSyncConf{};      // show the main window's integral sync lamp panel
    bool ChSyncConf{};       // show the main window's per-channel sync lamps
};
