// Small helpers shared by the decoder-chain loaders.
#pragma once

#include <filesystem>
#include <string>
#include <system_error>

#include "platform/Services.h"

namespace decoder_support {

// True for an existing regular file; never throws.
inline bool FileExists(const std::string& Path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(Path, ec);
}

// An error box; a failing message service does not stop the loader.
inline void Report(const std::string& Text) noexcept {
    try {
        platform::Messages().error(Text);
    } catch (...) {
    }
}

} // namespace decoder_support
