// Writer side of the shared-memory export: one segment per channel, a header and a ring of
// blocks (layout in pondlink_layout.h).
#include "pondlink.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "pondlink_layout.h"
#include "pondlink_name.h"

namespace {

std::string SegmentName(int channel) {
    return PondSegmentName(channel);
}

struct Channel {
    std::mutex mutex;
    PondHeader* header = nullptr; // the mapping; null while disconnected
    size_t mapBytes = 0;
    uint8_t* slots = nullptr;
    uint32_t blockBytes = 0;
    uint64_t generation = 0; // of the current connection; 0 while disconnected
};

// Disconnects every channel still connected when the library is unloaded.
struct Channels {
    Channel items[POND_CHANNELS];
    ~Channels();
};

Channels& AllChannels() {
    static Channels channels;
    return channels;
}

uint64_t NextGeneration() {
    static std::atomic<uint64_t> generation{0};
    return ++generation;
}

// A handle holds the generation above the channel number.
PondHandle MakeHandle(int channel, uint64_t generation) {
    return static_cast<PondHandle>((generation << 4) | static_cast<uint64_t>(channel));
}

// Unmaps and unlinks; caller holds the channel's mutex.
void Release(Channel& c, int channel) {
    if (!c.header)
        return;
    __atomic_store_n(&c.header->connected, 0u, __ATOMIC_RELEASE);
    munmap(c.header, c.mapBytes);
    shm_unlink(SegmentName(channel).c_str());
    c.header = nullptr;
    c.slots = nullptr;
    c.mapBytes = 0;
    c.blockBytes = 0;
    c.generation = 0;
}

Channels::~Channels() {
    for (int i = 0; i < POND_CHANNELS; ++i) {
        std::lock_guard lock(items[i].mutex);
        Release(items[i], i);
    }
}

// True when an existing segment of that name belongs to another live writer.
bool HeldByLiveWriter(int fd) {
    struct stat st {};
    if (fstat(fd, &st) != 0 || static_cast<size_t>(st.st_size) < sizeof(PondHeader))
        return false;
    void* p = mmap(nullptr, sizeof(PondHeader), PROT_READ, MAP_SHARED, fd, 0);
    if (p == MAP_FAILED)
        return false;
    const auto* h = static_cast<const PondHeader*>(p);
    bool live = false;
    if (__atomic_load_n(&h->magic, __ATOMIC_ACQUIRE) == POND_MAGIC &&
        __atomic_load_n(&h->connected, __ATOMIC_ACQUIRE) == 1u) {
        auto pid = static_cast<pid_t>(h->writer_pid);
        live = pid > 0 && pid != getpid() && (kill(pid, 0) == 0 || errno == EPERM);
    }
    munmap(p, sizeof(PondHeader));
    return live;
}

// Creates the channel's segment exclusively; a stale one (its writer gone) is replaced.
int CreateSegment(int channel, int* fdOut) {
    const std::string name = SegmentName(channel);
    for (int attempt = 0; attempt < 3; ++attempt) {
        int fd = shm_open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            *fdOut = fd;
            return POND_OK;
        }
        if (errno != EEXIST)
            return POND_E_SYSTEM;
        int old = shm_open(name.c_str(), O_RDONLY | O_CLOEXEC, 0);
        if (old >= 0) {
            bool live = HeldByLiveWriter(old);
            close(old);
            if (live)
                return POND_E_BUSY;
        }
        shm_unlink(name.c_str());
    }
    return POND_E_SYSTEM;
}

} // namespace

extern "C" {

int32_t Connect2SharedMem(int32_t /*reserved*/, int32_t channel, uint32_t blockBytes, PondHandle* handle) {
    if (!handle)
        return POND_E_ARGUMENT;
    *handle = 0;
    if (channel < 0 || channel >= POND_CHANNELS || blockBytes == 0 || blockBytes > POND_MAX_BLOCK_BYTES)
        return POND_E_ARGUMENT;
    Channel& c = AllChannels().items[channel];
    std::lock_guard lock(c.mutex);
    Release(c, channel);

    int fd = -1;
    if (int result = CreateSegment(channel, &fd))
        return result;
    const size_t bytes = POND_DATA_OFFSET + static_cast<size_t>(POND_RING_BLOCKS) * blockBytes;
    void* p = MAP_FAILED;
    if (ftruncate(fd, static_cast<off_t>(bytes)) == 0)
        p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    close(fd);
    if (p == MAP_FAILED) {
        shm_unlink(SegmentName(channel).c_str());
        return POND_E_SYSTEM;
    }
    auto* h = static_cast<PondHeader*>(p);
    h->version = POND_VERSION;
    h->channel = static_cast<uint32_t>(channel);
    h->block_bytes = blockBytes;
    h->ring_blocks = POND_RING_BLOCKS;
    h->data_offset = POND_DATA_OFFSET;
    h->connected = 1;
    h->writer_pid = static_cast<uint32_t>(getpid());
    h->started = 0;
    h->written = 0;
    // The magic last: a reader that sees it sees a complete header.
    __atomic_store_n(&h->magic, POND_MAGIC, __ATOMIC_RELEASE);

    c.header = h;
    c.mapBytes = bytes;
    c.slots = static_cast<uint8_t*>(p) + POND_DATA_OFFSET;
    c.blockBytes = blockBytes;
    c.generation = NextGeneration();
    *handle = MakeHandle(channel, c.generation);
    return POND_OK;
}

int32_t WriteToMem(PondHandle handle, const void* data) {
    if (handle == 0 || !data)
        return handle == 0 ? POND_E_HANDLE : POND_E_ARGUMENT;
    const int channel = static_cast<int>(handle & 15u);
    const uint64_t generation = static_cast<uint64_t>(handle) >> 4;
    Channel& c = AllChannels().items[channel];
    std::lock_guard lock(c.mutex);
    if (!c.header || c.generation != generation)
        return POND_E_HANDLE;
    PondHeader* h = c.header;
    const uint64_t n = h->written; // only this writer changes it
    // Announce the overwrite of the slot before touching it.
    __atomic_store_n(&h->started, n + 1, __ATOMIC_RELAXED);
    __atomic_thread_fence(__ATOMIC_RELEASE);
    std::memcpy(c.slots + (n % POND_RING_BLOCKS) * c.blockBytes, data, c.blockBytes);
    __atomic_store_n(&h->written, n + 1, __ATOMIC_RELEASE);
    return POND_OK;
}

int32_t DisconnectSharedMem(int32_t /*reserved*/, int32_t channel) {
    if (channel < 0 || channel >= POND_CHANNELS)
        return POND_E_ARGUMENT;
    Channel& c = AllChannels().items[channel];
    std::lock_guard lock(c.mutex);
    if (!c.header)
        return POND_E_NOT_CONNECTED;
    Release(c, channel);
    return POND_OK;
}

} // extern "C"
