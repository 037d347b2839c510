// Small helpers shared by the decoder-chain loaders.
#pragma once

#include <string>

#include "platform/FileExists.h"
#include "platform/Services.h"

namespace decoder_support {

using platform::FileExists;

// An error box; a failing message service does not stop the loader.
inline void Report(const std::string& Text) noexcept {
    try {
        platform::Messages().error(Text);
    } catch (...) {
    }
}

} // namespace decoder_support
