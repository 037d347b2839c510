/*
 * Runs the analyser end to end. It checks the four arguments in order and reads at most the bytes
 * needed for the type and SIZE. It splits them into the hard-decision streams A and B and writes
 * the detector chain's text to the report file. TInputFile admits only regular files, TBuffers
 * frees the three buffers on every return, and hooks may replace the allocator and the detector
 * set.
 */
#include "CodeprobeMain.h"

#include "DecimalArgument.h"
#include "DetectorChain.h"
#include "HardDecisions.h"
#include "PrintConsole.h"
#include "ReportFile.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Bytes of recording that the analysis needs, by type and SIZE.
std::size_t NeededLength(int32_t type, int32_t SIZE) {
    // BPSK needs twice the bytes of the other types: SIZE 0 gives 524288 bytes for BPSK against
    // 262144 otherwise.
    if (type == 2)
        return SIZE == 0 ? 524288 : 32768000;
    return SIZE == 0 ? 262144 : 16384000;
}

void* ZeroAllocate(std::size_t bytes) {
    // A zero-byte request asks for one byte, because calloc(0, 1) may return nullptr, which the
    // caller would take for a memory failure.
    return std::calloc(bytes == 0 ? 1 : bytes, 1);
}

// The input file opened for reading as raw bytes. Only a regular file opens: a folder, a device
// or a pipe does not (the open does not wait for a pipe's writer).
class TInputFile {
  public:
    explicit TInputFile(const char* path) {
        const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            return;
        struct stat st {};
        // The non-blocking flag is cleared only after the descriptor proves to be a regular file,
        // so fread then blocks normally; any failed step leaves file_ null and the descriptor is
        // closed.
        const int flags = ::fcntl(fd, F_GETFL);
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && flags >= 0 &&
            ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0)
            file_ = ::fdopen(fd, "rb");
        if (file_ == nullptr)
            ::close(fd);
    }
    TInputFile(const TInputFile&) = delete;
    TInputFile& operator=(const TInputFile&) = delete;
    ~TInputFile() { Close(); }

    bool IsOpen() const { return file_ != nullptr; }

    // Length in bytes.
    std::size_t Length() {
        if (std::fseek(file_, 0, SEEK_END) != 0)
            return 0;
        const long end = std::ftell(file_);
        std::rewind(file_);
        // The file is rewound so that Read starts at byte 0; a failed ftell reads as length 0.
        return end > 0 ? static_cast<std::size_t>(end) : 0;
    }

    std::size_t Read(uint8_t* buffer, std::size_t bytes) { return std::fread(buffer, 1, bytes, file_); }

    void Close() {
        if (file_ != nullptr) {
            std::fclose(file_);
            file_ = nullptr;
        }
    }

  private:
    std::FILE* file_ = nullptr;
};

// The raw buffer and the two decision streams, freed when the run ends.
struct TBuffers {
    uint8_t* Raw = nullptr;
    uint8_t* A = nullptr;
    uint8_t* B = nullptr;
    ~TBuffers() {
        std::free(B);
        std::free(A);
        std::free(Raw);
    }
};

} // namespace

int CodeprobeMain(int argc, const char* const* argv, const TCodeprobeHooks& hooks) {
    if (argc != 5) {
        PrintConsole(
            "\ncodeprobe.exe FILE_IN type(0-QPSK, 1-OQPSK, 2-BPSK, 3-8PSK, 4-16QAM) FILE_OUT SIZE(0/1)\n");
        return 0;
    }
    TInputFile input(argv[1]);
    if (!input.IsOpen()) {
        PrintConsole("\nне открыт %s\n", argv[1]);
        return 0;
    }
    const int32_t type = ParseDecimalArgument(argv[2]);
    if (type < 0 || type > 4) {
        PrintConsole("\nнеправильный тип %d\n", type);
        return 0;
    }
    TReportFile report;
    if (!report.Open(argv[3])) {
        PrintConsole("\nне открыт %s\n", argv[3]);
        return 0;
    }
    const int32_t SIZE = ParseDecimalArgument(argv[4]);
    if (SIZE < 0 || SIZE > 1) {
        PrintConsole("\nнеправильный объем %d\n", SIZE);
        return 0;
    }

    const std::size_t L = NeededLength(type, SIZE);
    // A longer file is read only up to L bytes, and N = length/2 bytes go to each decision stream,
    // e.g. 262144 bytes give N = 131072.
    const std::size_t length = std::min(input.Length(), L);
    const std::size_t N = length / 2;

    void* (*allocate)(std::size_t) = hooks.Allocate != nullptr ? hooks.Allocate : ZeroAllocate;
    TBuffers buffers;
    buffers.Raw = static_cast<uint8_t*>(allocate(length));
    if (buffers.Raw != nullptr)
        buffers.A = static_cast<uint8_t*>(allocate(N));
    if (buffers.A != nullptr)
        buffers.B = static_cast<uint8_t*>(allocate(N));
    // Testing B alone covers every earlier failure, since each allocation runs only after the
    // previous one succeeded; TBuffers frees whatever was obtained.
    if (buffers.B == nullptr) {
        PrintConsole("\nнет памяти %s\n", argv[2]);
        return 0;
    }

    const std::size_t readCount = input.Read(buffers.Raw, length);
    input.Close();
    // The comparison is with L, not length, so any file shorter than the needed amount gets the
    // insufficient-volume line and no analysis.
    if (readCount < L) {
        report.Write("\nнедостаточный объем\n");
    } else {
        MakeHardDecisions(buffers.Raw, N, type, buffers.A, buffers.B);
        const TDetectorSet& detectors = hooks.Detectors != nullptr ? *hooks.Detectors : DefaultDetectors();
        report.Write(RunDetectorChain(buffers.A, buffers.B, N, type, SIZE, detectors));
    }
    if (!report.Close())
        PrintConsole("\nне записан %s\n", argv[3]);
    return 0;
}
