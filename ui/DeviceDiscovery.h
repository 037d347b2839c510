// Finding and opening the board among the driver's devices.
#pragma once

#include <cstdint>
#include <optional>

// Main thread. Walks the driver indices 0 .. count - 1 in increasing order; a device matches
// when its full name contains both "bbbb" and "0016". The matching device at position `wanted`
// (counted from 0) is opened with CreateDeviceInstance; when opening fails, the next matching
// device takes that position and is tried in its place. Returns the driver index of the opened
// device, or nullopt when none opened. Index 255 (the no-board number) is never walked.
std::optional<std::uint8_t> OpenWantedDevice(std::uint8_t wanted, std::int32_t count);

// A device's full name matches the board: it contains "bbbb" and "0016" (case-sensitive).
bool DeviceNameMatches(const char* name);
