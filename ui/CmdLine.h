// The command line of VIRELMM: one optional integer, the board's position among the matching
// devices (0..10), or -1 for running without a board.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct TCmdLine {
    bool Valid = true;          // false: Error holds the message, the program ends with code 0
    std::string Error;          // "Cmd line param must be numerical!" or "... in range 0 to 10!"
    std::uint8_t DeviceNum = 0; // the value as an unsigned byte: -1 gives 255 (no board)
};

// args: the program's arguments without the program name; only the first is looked at.
TCmdLine ParseCmdLine(const std::vector<std::string>& args);
