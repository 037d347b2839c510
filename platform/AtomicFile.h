// Whole small files written in one step.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace platform {

// Replaces Path with Data: a temporary file in the same folder, flushed to disk, then renamed
// over Path (a symbolic link there is replaced, not followed), so that a reader sees the old or
// the new content, never a part. Mode: the new file's permissions (nullopt: 0666 less the
// umask). False when it cannot, with the system's error number in *Error when given; Path is
// then as it was and no temporary file is left. Any thread; blocks for the write and the flush.
bool WriteFileAtomically(const std::string& Path, std::string_view Data,
                         std::optional<mode_t> Mode = std::nullopt, int* Error = nullptr) noexcept;

} // namespace platform
