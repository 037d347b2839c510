/*
 * Tests for the shared-memory block channels. A writer connects a channel with a block size,
 * appends blocks and disconnects, and a reader opens the channel by number to read blocks by
 * index. The static_asserts pin the header layout that both sides map. Each test gets segment
 * names of its own through an environment prefix, and TearDown disconnects every channel. Readers
 * often run in forked children to prove the data crosses processes. The tests check the ring's
 * lost-block and not-yet answers, torn-block detection, handle invalidation on reconnect or
 * disconnect, stale-segment takeover, and concurrent writers.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <latch>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "pondlink.h"
#include "pondlink_layout.h"
#include "pondlink_reader.h"

namespace {

// The documented layout, field by field.
static_assert(offsetof(PondHeader, magic) == 0);
// The 32-bit fields come first; started and written sit at 8-byte offsets 32 and 40, and the whole
// header is exactly 64 bytes.
static_assert(offsetof(PondHeader, version) == 4);
static_assert(offsetof(PondHeader, channel) == 8);
static_assert(offsetof(PondHeader, block_bytes) == 12);
static_assert(offsetof(PondHeader, ring_blocks) == 16);
static_assert(offsetof(PondHeader, data_offset) == 20);
static_assert(offsetof(PondHeader, connected) == 24);
static_assert(offsetof(PondHeader, writer_pid) == 28);
static_assert(offsetof(PondHeader, started) == 32);
static_assert(offsetof(PondHeader, written) == 40);
static_assert(sizeof(PondHeader) == 64);

// Block n: every 64-bit word holds n.
std::vector<uint64_t> Block(uint64_t n, uint32_t bytes) {
    // Gives bytes / 8 words, each equal to n; a 64-byte block is eight words of n.
    return std::vector<uint64_t>(bytes / 8, n);
}

bool IsBlock(const std::vector<uint64_t>& data, uint64_t n) {
    for (uint64_t w : data)
        if (w != n)
            return false;
    return true;
}

// Runs fn in a forked process; returns its exit code.
template <typename Fn> int InChild(Fn fn) {
    // The child leaves through _exit with fn's result, so it never returns into the test runner's
    // code in the forked copy.
    pid_t pid = fork();
    if (pid == 0)
        _exit(fn());
    int status = 0;
    waitpid(pid, &status, 0);
    // A normal exit gives its status; a death by signal gives 100 plus the signal number, so
    // signal 11 gives 111.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

class PondlinkTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Segments of their own, apart from a running program and other test processes.
        setenv("VIRELM_POND_PREFIX", ("/virelm_test_" + std::to_string(getpid()) + "_ch").c_str(), 1);
    }
    void TearDown() override {
        // Disconnects every channel whether or not the test connected it; the refusals for
        // unconnected channels are ignored.
        for (int ch = 0; ch < POND_CHANNELS; ++ch)
            DisconnectSharedMem(0, ch);
    }
};

TEST_F(PondlinkTest, AnotherProcessReadsTheBlocks) {
    constexpr uint32_t bytes = 131072;
    PondHandle handle = 0;
    ASSERT_EQ(Connect2SharedMem(0, 3, bytes, &handle), POND_OK);
    EXPECT_NE(handle, 0u);
    for (uint64_t n = 0; n < 5; ++n)
        ASSERT_EQ(WriteToMem(handle, Block(n, bytes).data()), POND_OK);

    // Each failed check in the child returns its own code from 1 to 5, so a nonzero result tells
    // which check failed.
    int code = InChild([&] {
        PondReader* r = PondOpenChannel(3);
        if (!r)
            return 1;
        if (PondBlockBytes(r) != bytes || PondRingBlocks(r) != POND_RING_BLOCKS ||
            PondBlocksWritten(r) != 5 || PondWriterConnected(r) != 1)
            return 2;
        std::vector<uint64_t> buf(bytes / 8);
        for (uint64_t n = 0; n < 5; ++n)
            if (PondReadBlock(r, n, buf.data()) != POND_READ_OK || !IsBlock(buf, n))
                return 3;
        // Only blocks 0 to 4 were written, so block 5 is not available yet.
        if (PondReadBlock(r, 5, buf.data()) != POND_READ_NOT_YET)
            return 4;
        PondCloseChannel(r);
        // Channel 4 was never connected, so it cannot be opened.
        return PondOpenChannel(4) == nullptr ? 0 : 5; // a channel never connected
    });
    EXPECT_EQ(code, 0);
}

// A reader racing the writer accepts no block that was overwritten while it copied it.
TEST_F(PondlinkTest, ConcurrentReaderNeverAcceptsATornBlock) {
    constexpr uint32_t bytes = 65536;
    constexpr uint64_t total = 4000;
    PondHandle handle = 0;
    ASSERT_EQ(Connect2SharedMem(0, 7, bytes, &handle), POND_OK);
    // The child writes one byte after opening its reader, and the parent starts writing only after
    // reading it.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t pid = fork();
    if (pid == 0) {
        PondReader* r = PondOpenChannel(7);
        char c = 1;
        // The byte is sent even when opening failed, so the parent is not left blocked on the pipe
        // before the child exits with 1.
        if (write(ready[1], &c, 1) != 1 || !r)
            _exit(1);
        std::vector<uint64_t> buf(bytes / 8);
        uint64_t next = 0, good = 0;
        while (next < total) {
            const uint64_t written = PondBlocksWritten(r);
            // The reader has caught up; it waits 50 µs and retries, unless the writer is gone,
            // which could never produce more blocks (exit 4).
            if (next >= written) {
                if (!PondWriterConnected(r))
                    _exit(4);
                usleep(50);
                continue;
            }
            int result = PondReadBlock(r, next, buf.data());
            // An accepted block must hold its own index in every word; a copy mixing two blocks
            // would fail IsBlock.
            if (result == POND_READ_OK) {
                if (!IsBlock(buf, next))
                    _exit(2); // torn or misplaced block reported as good
                ++good;
                ++next;
            } else if (result == POND_READ_OVERWRITTEN) {
                ++next;
            } else {
                _exit(3);
            }
        }
        // At least one block must be read whole, or the test would pass without checking anything.
        _exit(good > 0 ? 0 : 5);
    }
    char c;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    for (uint64_t n = 0; n < total; ++n) {
        ASSERT_EQ(WriteToMem(handle, Block(n, bytes).data()), POND_OK);
        // Yields every 64 blocks to give the reader process a chance to keep up part of the time.
        if (n % 64 == 0)
            std::this_thread::yield();
    }
    int status = 0;
    waitpid(pid, &status, 0);
    close(ready[0]);
    close(ready[1]);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(PondlinkTest, BlocksOlderThanTheRingAreReportedLost) {
    constexpr uint32_t bytes = 64;
    PondHandle handle = 0;
    ASSERT_EQ(Connect2SharedMem(0, 0, bytes, &handle), POND_OK);
    // Four blocks more than the ring holds, so blocks 0 to 3 are reported overwritten and 4 onward
    // can still be read.
    const uint64_t total = POND_RING_BLOCKS + 4;
    for (uint64_t n = 0; n < total; ++n)
        ASSERT_EQ(WriteToMem(handle, Block(n, bytes).data()), POND_OK);
    PondReader* r = PondOpenChannel(0);
    ASSERT_NE(r, nullptr);
    std::vector<uint64_t> buf(bytes / 8);
    for (uint64_t n = 0; n < total; ++n) {
        int result = PondReadBlock(r, n, buf.data());
        if (n < 4) {
            EXPECT_EQ(result, POND_READ_OVERWRITTEN) << n;
        } else {
            EXPECT_EQ(result, POND_READ_OK) << n;
            EXPECT_TRUE(IsBlock(buf, n)) << n;
        }
    }
    EXPECT_EQ(PondReadBlock(r, total, buf.data()), POND_READ_NOT_YET);
    // A null reader is refused with an error rather than a read result.
    EXPECT_EQ(PondReadBlock(nullptr, 0, buf.data()), POND_READ_ERROR);
    PondCloseChannel(r);
}

TEST_F(PondlinkTest, InvalidHandlesAndArgumentsAreRefused) {
    std::vector<uint64_t> block(16, 0);
    PondHandle handle = 0;
    // Handle 0 and a made-up handle are refused for writing.
    EXPECT_NE(WriteToMem(0, block.data()), POND_OK);
    EXPECT_NE(WriteToMem(12345, block.data()), POND_OK);
    // Channels 16 and -1, block sizes 0 and POND_MAX_BLOCK_BYTES + 1 and a null out-pointer are
    // refused; a refused connect leaves the handle at 0.
    EXPECT_NE(Connect2SharedMem(0, 16, 128, &handle), POND_OK);
    EXPECT_EQ(handle, 0u);
    EXPECT_NE(Connect2SharedMem(0, -1, 128, &handle), POND_OK);
    EXPECT_NE(Connect2SharedMem(0, 2, 0, &handle), POND_OK);
    EXPECT_NE(Connect2SharedMem(0, 2, POND_MAX_BLOCK_BYTES + 1, &handle), POND_OK);
    EXPECT_NE(Connect2SharedMem(0, 2, 128, nullptr), POND_OK);
    // Disconnecting a channel that is not connected, or one out of range, is refused.
    EXPECT_NE(DisconnectSharedMem(0, 2), POND_OK); // not connected
    EXPECT_NE(DisconnectSharedMem(0, 99), POND_OK);

    ASSERT_EQ(Connect2SharedMem(0, 2, 128, &handle), POND_OK);
    EXPECT_NE(WriteToMem(handle, nullptr), POND_OK);
    EXPECT_NE(WriteToMem(handle ^ 1, block.data()), POND_OK); // same generation, other channel
    EXPECT_EQ(WriteToMem(handle, block.data()), POND_OK);

    PondHandle again = 0; // reconnecting invalidates the old handle
    // Reconnecting with a different block size gives a new handle; only the new one writes.
    ASSERT_EQ(Connect2SharedMem(0, 2, 64, &again), POND_OK);
    EXPECT_NE(again, handle);
    EXPECT_NE(WriteToMem(handle, block.data()), POND_OK);
    EXPECT_EQ(WriteToMem(again, block.data()), POND_OK);

    EXPECT_EQ(DisconnectSharedMem(0, 2), POND_OK);
    // After disconnection the last handle is refused too, and a second disconnect fails.
    EXPECT_NE(WriteToMem(again, block.data()), POND_OK);
    EXPECT_NE(DisconnectSharedMem(0, 2), POND_OK);
}

TEST_F(PondlinkTest, DisconnectionIsVisibleToAReaderAndRemovesTheName) {
    PondHandle handle = 0;
    ASSERT_EQ(Connect2SharedMem(0, 9, 256, &handle), POND_OK);
    PondReader* r = PondOpenChannel(9);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(PondWriterConnected(r), 1);
    ASSERT_EQ(DisconnectSharedMem(0, 9), POND_OK);
    // The mapped reader sees the connected flag drop, and the name is gone, so a fresh open fails.
    EXPECT_EQ(PondWriterConnected(r), 0);
    EXPECT_EQ(PondOpenChannel(9), nullptr);
    PondCloseChannel(r);
}

TEST_F(PondlinkTest, LiveWriterInAnotherProcessMakesTheChannelBusyUntilItIsGone) {
    // The child reports its connect result on toParent, then waits on toChild so its writer is
    // alive while the parent tries to connect.
    int toChild[2], toParent[2];
    ASSERT_EQ(pipe(toChild), 0);
    ASSERT_EQ(pipe(toParent), 0);
    pid_t pid = fork();
    if (pid == 0) {
        PondHandle h = 0;
        char c = Connect2SharedMem(0, 5, 128, &h) == POND_OK ? 'y' : 'n';
        if (write(toParent[1], &c, 1) != 1 || read(toChild[0], &c, 1) != 1)
            _exit(1);
        _exit(0); // ends without disconnecting: the segment stays behind
    }
    char c = 0;
    ASSERT_EQ(read(toParent[0], &c, 1), 1);
    ASSERT_EQ(c, 'y');
    PondHandle handle = 0;
    // While the child's writer process lives, the same channel is busy for this process.
    EXPECT_EQ(Connect2SharedMem(0, 5, 128, &handle), POND_E_BUSY);
    ASSERT_EQ(write(toChild[1], &c, 1), 1);
    int status = 0;
    waitpid(pid, &status, 0);
    // Once the child is reaped its writer is dead, so connecting takes the channel over with a
    // new, empty segment.
    EXPECT_EQ(Connect2SharedMem(0, 5, 128, &handle), POND_OK); // the stale segment is replaced
    PondReader* r = PondOpenChannel(5);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(PondBlocksWritten(r), 0u);
    PondCloseChannel(r);
    for (int fd : {toChild[0], toChild[1], toParent[0], toParent[1]})
        close(fd);
}

// Sixteen reader threads export at once while the main thread disconnects and reconnects.
TEST_F(PondlinkTest, ChannelsAreIndependentAndThreadSafe) {
    constexpr uint32_t bytes = 4096;
    std::vector<PondHandle> handles(POND_CHANNELS);
    for (int ch = 0; ch < POND_CHANNELS; ++ch)
        ASSERT_EQ(Connect2SharedMem(0, ch, bytes, &handles[ch]), POND_OK);
    // The latch releases all writer threads at once, so they run alongside the reconnect loop
    // below.
    std::latch go(1);
    std::vector<int> taken(POND_CHANNELS, 0);
    std::vector<std::thread> writers;
    for (int ch = 0; ch < POND_CHANNELS; ++ch)
        writers.emplace_back([&, ch] {
            auto block = Block(static_cast<uint64_t>(ch), bytes);
            go.wait();
            for (int i = 0; i < 500; ++i)
                taken[ch] += WriteToMem(handles[ch], block.data()) == POND_OK;
        });
    go.count_down();
    // Channel 15 is torn down and rebuilt 20 times; after the first disconnect the thread's old
    // handle is refused, so taken[15] can be below 500.
    for (int i = 0; i < 20; ++i) {
        PondHandle ignored = 0;
        DisconnectSharedMem(0, 15);
        Connect2SharedMem(0, 15, bytes, &ignored); // the writer's handle stays refused
    }
    for (auto& w : writers)
        w.join();
    // Channels 0 to 14 were left alone: all 500 writes were taken, and the last block still holds
    // the channel number.
    for (int ch = 0; ch < 15; ++ch) {
        EXPECT_EQ(taken[ch], 500) << ch;
        PondReader* r = PondOpenChannel(ch);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(PondBlocksWritten(r), 500u);
        std::vector<uint64_t> buf(bytes / 8);
        EXPECT_EQ(PondReadBlock(r, 499, buf.data()), POND_READ_OK);
        EXPECT_TRUE(IsBlock(buf, static_cast<uint64_t>(ch)));
        PondCloseChannel(r);
    }
    EXPECT_LE(taken[15], 500);
}

} // namespace
