/* Layout of a channel's shared-memory segment (libpondlink.so). All fields little-endian.
 *
 *  offset  width  field
 *       0      4  magic         POND_MAGIC ("PNDL")
 *       4      4  version       POND_VERSION
 *       8      4  channel       0..15
 *      12      4  block_bytes   bytes per block
 *      16      4  ring_blocks   blocks in the ring (POND_RING_BLOCKS)
 *      20      4  data_offset   offset of block slot 0 (POND_DATA_OFFSET)
 *      24      4  connected     1 while the writer is connected, 0 after it disconnected
 *      28      4  writer_pid    process id of the writer
 *      32      8  started       blocks whose copy has begun (atomic)
 *      40      8  written       blocks completely written (atomic, published with release)
 *      48     16  reserved      0
 *  data_offset    ring_blocks slots of block_bytes each; block n (n = 0, 1, ...) lives in
 *                 slot n mod ring_blocks.
 *
 * Writer, per block n: started := n + 1; release fence; copy the block into its slot;
 * written := n + 1 with release.
 * Reader of block n: w := written (acquire); n must be below w and w - n at most ring_blocks;
 * copy the slot; acquire fence; s := started; the copy is good when s - n <= ring_blocks,
 * otherwise the writer overwrote the slot meanwhile (the block is lost to this reader). */
#ifndef PONDLINK_LAYOUT_H
#define PONDLINK_LAYOUT_H

#include <stdint.h>

#define POND_MAGIC 0x4C444E50u /* "PNDL" */
#define POND_VERSION 1u
#define POND_RING_BLOCKS 16u
#define POND_DATA_OFFSET 4096u
#define POND_CHANNELS 16
#define POND_NAME_PREFIX "/virelm_pond_ch"

typedef struct PondHeader {
    uint32_t magic;
    uint32_t version;
    uint32_t channel;
    uint32_t block_bytes;
    uint32_t ring_blocks;
    uint32_t data_offset;
    uint32_t connected;
    uint32_t writer_pid;
    uint64_t started;
    uint64_t written;
    uint64_t reserved[2];
} PondHeader;

#endif
