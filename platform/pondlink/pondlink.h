// C interface of the shared-memory export library (libpondlink.so).
//
// One POSIX shared-memory segment per channel: a small header and a ring of blocks
// that another process maps and reads (layout in README.md).
#ifndef PONDLINK_H
#define PONDLINK_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define PONDLINK_API __attribute__((visibility("default")))

// Handle of one channel's connection; 0 is never a valid handle.
typedef uintptr_t PondHandle;

// Connects channel 0..15 with blocks of blockBytes; fills *handle. 0 = connected.
PONDLINK_API int32_t Connect2SharedMem(int32_t reserved, int32_t channel, uint32_t blockBytes,
                                       PondHandle* handle);
// Writes one block of the length given at connection. 0 = taken.
PONDLINK_API int32_t WriteToMem(PondHandle handle, const void* data);
// Disconnects channel 0..15. 0 = disconnected.
PONDLINK_API int32_t DisconnectSharedMem(int32_t reserved, int32_t channel);

#ifdef __cplusplus
}
#endif

#endif
