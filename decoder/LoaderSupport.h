// Small helpers shared by the decoder-chain loaders.
#pragma once

#include <cstdint>
#include <string>

#include "platform/FileExists.h"
#include "platform/Services.h"

namespace decoder_support {

using platform::FileExists;

// Device number of a run without a board: nothing is loaded, so no image or table is looked for.
inline constexpr std::uint8_t NoBoard = 255;

// An error box; a failing message service does not stop the loader.
inline void Report(const std::string& Text) noexcept {
    try {
        platform::Messages().error(Text);
    } catch (...) {
    }
}

} // namespace decoder_support
