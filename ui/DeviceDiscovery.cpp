#include "DeviceDiscovery.h"

#include "platform/virelm/virelm.h"

#include <algorithm>
#include <cstring>

bool DeviceNameMatches(const char* name) {
    return name != nullptr && std::strstr(name, "bbbb") != nullptr && std::strstr(name, "0016") != nullptr;
}

std::optional<std::uint8_t> OpenWantedDevice(std::uint8_t wanted, std::int32_t count) {
    // Driver indices are bytes, and 255 stands for "no board".
    const int last = std::min<std::int32_t>(count, 255);
    int matched = 0;
    for (int i = 0; i < last; ++i) {
        std::uint8_t index = static_cast<std::uint8_t>(i);
        if (!DeviceNameMatches(GetFullDeviceName(&index)))
            continue;
        if (matched != wanted) {
            ++matched;
            continue;
        }
        std::uint8_t dev = static_cast<std::uint8_t>(i);
        bool opened = false;
        try {
            opened = CreateDeviceInstance(&dev) == 0;
        } catch (...) {
        }
        if (opened)
            return static_cast<std::uint8_t>(i);
        // Passed over without counting: the next matching device takes the wanted position.
    }
    return std::nullopt;
}
