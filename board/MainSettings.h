// Persisted fields of the main window (TfmMain); plain data the window embeds.
#pragma once

#include <string>

struct TMainSettings {
    std::string RecFName; // recording file mask; every "*" becomes "_CH" + channel number 1..16
};
