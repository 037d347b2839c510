// A board without a driver for the reader tests: the test owns the block table and the stream
// events, fills and signals blocks one by one, and is the main thread that serves the readers'
// calls into it. Header only, so that it stays out of the other board tests.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unistd.h>
#include <vector>

#include "ReaderSinks.h"
#include "ScratchDir.h"
#include "VirelHWClass.h"
#include "platform/ExePath.h"
#include "platform/MainThreadInvoker.h"
#include "platform/MessageRecorder.h"
#include "platform/NamedEventRegistry.h"
#include "platform/PosixProcessLauncher.h"

// What the readers handed to the windows, in order. Called on the main thread (the test's).
class TSinkRecorder : public TReaderSinks {
  public:
    struct Call {
        std::string what;
        const void* data = nullptr;
        uint32_t bytes = 0;
        float fdis = 0;
        std::string text;
        uint8_t row = 0;
    };

    std::atomic<uint32_t> visible{0};

    uint32_t VisibleDisplays() const override { return visible; }
    void DrawBlockVectDiag(const void* d, uint32_t n) override { Add("VectDiag", d, n); }
    void PanoramaBlock(const void* d, uint32_t n) override { Add("Panorama", d, n); }
    void PanoramaBlockFine(const void* d, uint32_t n, float f) override { Add("PanoramaFine", d, n, f); }
    void SpectrBlock(const void* d, uint32_t n, float f) override { Add("Spectr", d, n, f); }
    void HistogramBlock(const void* d, uint32_t n) override { Add("Histogram", d, n); }
    void ShowRecSizeIQ(uint8_t row, const std::string& t) override {
        Add("RecSizeIQ", nullptr, 0, 0, t, row);
    }
    void ShowSearchInfo(const std::string& t) override { Add("Info", nullptr, 0, 0, t); }
    void ShowSearchReport(const std::string& path) override { Add("Report", nullptr, 0, 0, path); }
    void ShowRecordError(const std::string& t) override { Add("RecordError", nullptr, 0, 0, t); }

    std::vector<Call> Calls() const {
        std::lock_guard lock(mutex_);
        return calls_;
    }
    std::vector<Call> Calls(const std::string& what) const {
        std::vector<Call> out;
        for (const Call& c : Calls())
            if (c.what == what)
                out.push_back(c);
        return out;
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> out;
        for (const Call& c : Calls())
            out.push_back(c.what);
        return out;
    }
    void Clear() {
        std::lock_guard lock(mutex_);
        calls_.clear();
    }

  private:
    void Add(const char* what, const void* data, uint32_t bytes, float fdis = 0, const std::string& text = {},
             uint8_t row = 0) {
        std::lock_guard lock(mutex_);
        calls_.push_back(Call{what, data, bytes, fdis, text, row});
    }
    mutable std::mutex mutex_;
    std::vector<Call> calls_;
};

// Block content of the rig: differs for every stream, block number and byte position.
inline uint8_t RigByte(int stream, uint32_t seq, uint32_t i) {
    uint32_t x = (seq + 1) * 2654435761u ^ (static_cast<uint32_t>(stream) + 1) * 40503u ^ (i >> 2) * 97u;
    x ^= x >> 13;
    return static_cast<uint8_t>(x + i);
}

inline std::vector<uint8_t> RigBlock(int stream, uint32_t seq, uint32_t bytes) {
    std::vector<uint8_t> b(bytes);
    for (uint32_t i = 0; i < bytes; ++i)
        b[i] = RigByte(stream, seq, i);
    return b;
}

inline std::vector<uint8_t> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Open descriptors of this process on `path`.
inline int OpenCount(const std::string& path) {
    int n = 0;
    std::error_code ec;
    const auto target = std::filesystem::weakly_canonical(path, ec);
    for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
        std::error_code ec2;
        if (std::filesystem::read_symlink(e.path(), ec2) == target)
            ++n;
    }
    return n;
}

class TReaderRig {
  public:
    static constexpr uint8_t Slot = 7; // no other driver registers events of this slot

    explicit TReaderRig(uint32_t blockBytes = 131072) : Board(255), BlockBytes(blockBytes) {
        Folder = Scratch.Path().string() + '/';
        std::filesystem::create_directories(Folder + "Analysis");
        platform::SetExePath(Folder);
        Board.SlotNum = Slot;
        for (int b = 0; b < VIRELM_BLOCKS; ++b) {
            Data[b].assign(blockBytes, 0);
            Table[b].Size = blockBytes;
            Table[b].Data = Data[b].data();
        }
        Board.MemoryData.Buffers = Table.data();
        for (int s = 0; s < VIRELM_STREAMS; ++s)
            Events[s] = platform::NamedEventRegistry::instance().create(EventName(s));
    }

    ~TReaderRig() {
        for (int s = 0; s < VIRELM_STREAMS; ++s)
            platform::NamedEventRegistry::instance().close(EventName(s));
        Board.MemoryData.Buffers = nullptr;
        platform::SetExePath("");
    }

    static std::string EventName(int stream) {
        return "Global\\tarnu" + std::to_string(Slot) + "evnt" + std::to_string(stream);
    }

    TReaderContext Context() { return {&Board, &Sinks, &Invoker, &Messages, &Launcher}; }

    // Fills block number `seq` of the stream's run into its ring slot (seq mod 4) and signals it.
    void Produce(int stream, uint32_t seq) {
        std::vector<uint8_t>& block = Data[stream * 4 + seq % 4];
        for (uint32_t i = 0; i < block.size(); ++i)
            block[i] = RigByte(stream, seq, i);
        Events[stream]->signal();
    }

    // Serves the readers' calls until done() holds; false after `timeout`.
    bool PumpUntil(const std::function<bool()>& done,
                   std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (!done()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            Invoker.waitAndServe(std::chrono::milliseconds(5));
        }
        return true;
    }

    // The stream's expected bytes for block numbers [first, last).
    std::vector<uint8_t> Expected(int stream, uint32_t first, uint32_t last) const {
        std::vector<uint8_t> out;
        for (uint32_t s = first; s < last; ++s) {
            const auto b = RigBlock(stream, s, BlockBytes);
            out.insert(out.end(), b.begin(), b.end());
        }
        return out;
    }

    TVirelHWClass Board;
    const uint32_t BlockBytes;
    testsupport::TScratchDir Scratch{"rdr"};
    std::string Folder;
    platform::MainThreadInvoker Invoker; // the test's thread is the main thread
    TSinkRecorder Sinks;
    platform::MessageRecorder Messages;
    platform::PosixProcessLauncher Launcher;
    std::array<std::vector<uint8_t>, VIRELM_BLOCKS> Data;
    std::array<BlockDescriptor, VIRELM_BLOCKS> Table{};
    std::array<std::shared_ptr<platform::NamedEvent>, VIRELM_STREAMS> Events;
};
