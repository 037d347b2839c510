/* C interface of the shared-memory export library (libpondlink.so).
 *
 * One POSIX shared-memory segment per channel ("/virelm_pond_ch0" to "/virelm_pond_ch15"): a
 * small header and a ring of blocks that another process maps and reads (layout in
 * pondlink_layout.h and README.md; reader functions in pondlink_reader.h). The environment
 * variable VIRELM_POND_PREFIX, when set, replaces "/virelm_pond_ch" in the names (tests, a
 * second copy of the program on another board); writer and readers must agree on it.
 *
 * All functions are thread-safe and never block longer than one block copy; calls for
 * different channels do not wait for each other. */
#ifndef PONDLINK_H
#define PONDLINK_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define PONDLINK_API __attribute__((visibility("default")))

/* Handle of one channel's connection; 0 is never a valid handle. */
typedef uintptr_t PondHandle;

/* Result codes. */
#define POND_OK 0
#define POND_E_ARGUMENT                                                                                      \
    1                   /* channel outside 0..15, block size 0 or above POND_MAX_BLOCK_BYTES, null pointer */
#define POND_E_HANDLE 2 /* handle unknown or its channel disconnected */
#define POND_E_BUSY 3   /* another running process exports this channel */
#define POND_E_SYSTEM 4 /* the segment could not be created or mapped */
#define POND_E_NOT_CONNECTED 5

/* Largest block accepted by Connect2SharedMem. */
#define POND_MAX_BLOCK_BYTES (64u * 1024u * 1024u)

/* Connects channel 0..15 with blocks of blockBytes bytes: creates the channel's segment and
 * fills *handle. A channel already connected by this process is disconnected first (its old
 * handle becomes invalid). reserved is ignored (callers pass 0). POND_OK = connected; a failed
 * connection leaves *handle 0. */
PONDLINK_API int32_t Connect2SharedMem(int32_t reserved, int32_t channel, uint32_t blockBytes,
                                       PondHandle* handle);

/* Writes one block (the length given at connection) from data into the channel's ring.
 * POND_OK = taken; an invalid or disconnected handle is refused. */
PONDLINK_API int32_t WriteToMem(PondHandle handle, const void* data);

/* Disconnects channel 0..15: marks the segment as closed for its readers, unmaps it and removes
 * its name; the channel's handle becomes invalid. reserved is ignored. POND_OK = disconnected;
 * POND_E_NOT_CONNECTED when the channel was not connected. */
PONDLINK_API int32_t DisconnectSharedMem(int32_t reserved, int32_t channel);

#ifdef __cplusplus
}
#endif

#endif
