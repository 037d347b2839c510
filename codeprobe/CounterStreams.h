// The working streams of one detector call: zero-filled on construction,
// freed when the detector returns.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

template <std::size_t count> class TCounterStreams {
  public:
    // count streams of bytes bytes each; Ok() is false when one could not be had,
    // and then none is held.
    explicit TCounterStreams(std::size_t bytes) {
        for (auto& s : streams_) {
            s.reset(new (std::nothrow) uint8_t[bytes]());
            if (!s) {
                for (auto& t : streams_)
                    t.reset();
                return;
            }
        }
        ok_ = true;
    }

    bool Ok() const { return ok_; }
    uint8_t* operator[](std::size_t i) { return streams_[i].get(); }

  private:
    std::unique_ptr<uint8_t[]> streams_[count];
    bool ok_ = false;
};

// Inverts the first len bits of a working stream in place (every byte XOR 1).
inline void InvertBits(uint8_t* s, std::size_t len) {
    for (std::size_t i = 0; i < len; ++i)
        s[i] ^= 1u;
}
