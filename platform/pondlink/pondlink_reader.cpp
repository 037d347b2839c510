// Reader side of the shared-memory export (layout in pondlink_layout.h).
#include "pondlink_reader.h"

#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "pondlink_layout.h"
#include "pondlink_name.h"

// Keeps the mapping with the block size and ring length copied from the header after
// PondOpenChannel checked them, so every read uses the checked values.
struct PondReader {
    const PondHeader* header;
    size_t mapBytes;
    const uint8_t* slots;
    uint32_t blockBytes;
    uint32_t ringBlocks;
};

extern "C" {

PondReader* PondOpenChannel(int32_t channel) {
    if (channel < 0 || channel >= POND_CHANNELS)
        return nullptr;
    const std::string name = PondSegmentName(channel);
    int fd = shm_open(name.c_str(), O_RDONLY | O_CLOEXEC, 0);
    if (fd < 0)
        return nullptr;
    struct stat st {};
    void* p = MAP_FAILED;
    size_t bytes = 0;
    // A segment shorter than the header, such as one not yet sized, is refused before any field is
    // read.
    if (fstat(fd, &st) == 0 && static_cast<size_t>(st.st_size) >= sizeof(PondHeader)) {
        bytes = static_cast<size_t>(st.st_size);
        p = mmap(nullptr, bytes, PROT_READ, MAP_SHARED, fd, 0);
    }
    close(fd);
    if (p == MAP_FAILED)
        return nullptr;
    const auto* h = static_cast<const PondHeader*>(p);
    // The acquire load of magic pairs with the writer's release store, so the fields read after it
    // are complete. The size check keeps every slot inside the mapping: 16 blocks of 1024 bytes at
    // offset 4096 need at least 20480 mapped bytes.
    const bool valid = __atomic_load_n(&h->magic, __ATOMIC_ACQUIRE) == POND_MAGIC &&
                       h->version == POND_VERSION && h->channel == static_cast<uint32_t>(channel) &&
                       h->block_bytes > 0 && h->ring_blocks > 0 && h->data_offset >= sizeof(PondHeader) &&
                       bytes >= h->data_offset + static_cast<size_t>(h->ring_blocks) * h->block_bytes;
    if (!valid) {
        munmap(p, bytes);
        return nullptr;
    }
    return new PondReader{h, bytes, static_cast<const uint8_t*>(p) + h->data_offset, h->block_bytes,
                          h->ring_blocks};
}

void PondCloseChannel(PondReader* reader) {
    if (!reader)
        return;
    munmap(const_cast<PondHeader*>(reader->header), reader->mapBytes);
    delete reader;
}

uint32_t PondBlockBytes(const PondReader* reader) {
    return reader ? reader->blockBytes : 0;
}

uint32_t PondRingBlocks(const PondReader* reader) {
    return reader ? reader->ringBlocks : 0;
}

uint64_t PondBlocksWritten(const PondReader* reader) {
    return reader ? __atomic_load_n(&reader->header->written, __ATOMIC_ACQUIRE) : 0;
}

int32_t PondWriterConnected(const PondReader* reader) {
    return reader && __atomic_load_n(&reader->header->connected, __ATOMIC_ACQUIRE) == 1u ? 1 : 0;
}

int32_t PondReadBlock(const PondReader* reader, uint64_t block, void* dest) {
    if (!reader || !dest)
        return POND_READ_ERROR;
    // The acquire on written makes the contents of every block below it visible before the copy.
    const uint64_t written = __atomic_load_n(&reader->header->written, __ATOMIC_ACQUIRE);
    if (block >= written)
        return POND_READ_NOT_YET;
    // With 16 slots and written 20, block 3 is refused because 20 - 3 = 17; block 4 (slot 4) is
    // copied.
    if (written - block > reader->ringBlocks)
        return POND_READ_OVERWRITTEN;
    std::memcpy(dest, reader->slots + (block % reader->ringBlocks) * reader->blockBytes, reader->blockBytes);
    // The fence orders the copy before the read of started. If the writer began block 20
    // meanwhile, started is 21, and 21 - 4 = 17 exceeds 16. The copy of slot 4 may then be mixed,
    // so it is reported lost.
    __atomic_thread_fence(__ATOMIC_ACQUIRE);
    const uint64_t started = __atomic_load_n(&reader->header->started, __ATOMIC_RELAXED);
    if (started - block > reader->ringBlocks)
        return POND_READ_OVERWRITTEN;
    return POND_OK;
}

} // extern "C"
