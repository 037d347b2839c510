// What a recording must hold: files read whole, and runs of blocks of a simulated stream.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "platform/virelm/SimBoardControl.h"

// Every byte of the file (empty when it cannot be read).
std::vector<std::uint8_t> ReadAll(const std::filesystem::path& path);

// Blocks [first, last) of a stream with these settings as the simulated board makes them, each
// of `size` bytes, one after the other.
std::vector<std::uint8_t> ExpectedBlocks(const virelm::sim::StreamSettings& settings, std::uint64_t first,
                                         std::uint64_t last, std::uint32_t size);
