// Block counter of a reader thread (its field IRQCounter): the ring slot of the block in hand is
// the count mod 4.
//
// Only the reader advances the counter. Another thread that sets it (the routines that stop DMA
// and rewrite the block table set 0) leaves a request that the reader applies when it takes its
// next block, so a reset can never be overwritten by the reader's own increment.
#pragma once

#include <atomic>
#include <cstdint>

class TBlockCounter {
  public:
    TBlockCounter() = default;
    TBlockCounter(const TBlockCounter&) = delete;
    TBlockCounter& operator=(const TBlockCounter&) = delete;

    // Any thread: the count of the next block is `value`. Never blocks.
    TBlockCounter& operator=(uint32_t value) noexcept {
        request_.store(kPending | value, std::memory_order_release);
        return *this;
    }

    // Any thread: the count that the next block will get.
    operator uint32_t() const noexcept {
        const uint64_t request = request_.load(std::memory_order_acquire);
        if (request & kPending)
            return static_cast<uint32_t>(request);
        return count_.load(std::memory_order_relaxed);
    }

    // Reader thread only: applies a pending request, returns the count of the block in hand and
    // advances by one (32-bit, wrapping; 2^32 is a multiple of 4, so the ring order survives).
    uint32_t Take() noexcept {
        uint32_t count = count_.load(std::memory_order_relaxed);
        const uint64_t request = request_.exchange(0, std::memory_order_acq_rel);
        if (request & kPending)
            count = static_cast<uint32_t>(request);
        count_.store(count + 1, std::memory_order_relaxed);
        return count;
    }

  private:
    static constexpr uint64_t kPending = uint64_t{1} << 32;
    std::atomic<uint32_t> count_{0};
    std::atomic<uint64_t> request_{0}; // kPending | value, or 0
};
