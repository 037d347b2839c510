// Reading a whole file that must not exceed a size.
#pragma once

#include <cstddef>
#include <string>

namespace platform {

enum class FileRead { Done, Failed, TooLarge };

// Reads the whole file into Bytes, but never more than Limit + 1 bytes into memory: a longer
// file is TooLarge (Bytes then holds its first Limit + 1 bytes). Failed when it cannot be opened
// or read, or is not a regular file (a FIFO is never waited on). Error, when given, receives the
// system's error number of a failure (ENOENT for a missing file, EISDIR for a folder; 0 for any
// other file that is not a regular one) and 0 otherwise. Blocks while the file is read; any thread.
FileRead ReadFileAtMost(const std::string& Path, std::size_t Limit, std::string& Bytes, int* Error = nullptr);

} // namespace platform
