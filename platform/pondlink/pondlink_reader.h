/* Reading a channel's export from another process (or a test): open the channel's segment,
 * read blocks by number, close. A reader never blocks the writer. */
#ifndef PONDLINK_READER_H
#define PONDLINK_READER_H

#include <stdint.h>

#include "pondlink.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct PondReader PondReader;

/* Result codes of PondReadBlock. */
#define POND_READ_OK 0
#define POND_READ_NOT_YET 1     /* the block has not been written yet */
#define POND_READ_OVERWRITTEN 2 /* the ring has moved past the block: it is lost to this reader */
#define POND_READ_ERROR 3       /* bad arguments */

/* Maps channel 0..15 read-only. NULL when the segment does not exist or is not a valid export. */
PONDLINK_API PondReader* PondOpenChannel(int32_t channel);
PONDLINK_API void PondCloseChannel(PondReader* reader);

PONDLINK_API uint32_t PondBlockBytes(const PondReader* reader);
PONDLINK_API uint32_t PondRingBlocks(const PondReader* reader);
/* Blocks completely written so far (the number of the next block to be written). */
PONDLINK_API uint64_t PondBlocksWritten(const PondReader* reader);
/* 1 while the writer is connected; 0 after it disconnected (reopen to follow a new connection). */
PONDLINK_API int32_t PondWriterConnected(const PondReader* reader);

/* Copies block `block` (numbered from 0 since the connection) into dest (PondBlockBytes bytes). */
PONDLINK_API int32_t PondReadBlock(const PondReader* reader, uint64_t block, void* dest);

#ifdef __cplusplus
}
#endif

#endif
