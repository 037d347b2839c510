// Name of a channel's segment: POND_NAME_PREFIX + channel, or, when the environment variable
// VIRELM_POND_PREFIX is set (tests, a second program copy), its text + channel.
#pragma once

#include <cstdlib>
#include <string>

#include "pondlink_layout.h"

inline std::string PondSegmentName(int channel) {
    const char* prefix = std::getenv("VIRELM_POND_PREFIX");
    return std::string(prefix && *prefix ? prefix : POND_NAME_PREFIX) + std::to_string(channel);
}
