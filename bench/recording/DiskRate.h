// Sequential write rate of a disk, measured like dd bs=1M conv=fdatasync: the time to write
// a file in 1 MiB pieces and have it on the disk.
#pragma once

#include <cstdint>
#include <string>

// Writes Bytes bytes to a scratch file in Folder, syncs it, removes it; bytes per second, or
// a negative value when the file could not be written.
double SequentialWriteRate(const std::string& Folder, std::uint64_t Bytes);
