// Sustained recording of all sixteen demodulator streams and the IQ stream through the reader
// threads, with the simulated board producing as fast as it can: the highest aggregate rate at
// which no block is lost or torn, beside the sequential write rate of the same disk.
//
//   bench_recording [--dir FOLDER] [--volume-mb N] [--steps N]
//
// FOLDER (default ./recording-bench-data) is created if missing and receives the recordings and
// the disk-rate scratch file. Every trial records N MB (default 2048) in all. The board first runs
// unpaced; if blocks are lost it is paced lower and higher, halving the interval N times
// (default 4), and the highest clean trial counts. MB = 10^6 bytes.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "DiskRate.h"
#include "RecordingRig.h"

namespace {

double MB(double bytes) {
    return bytes / 1e6;
}

void Print(const TTrialResult& r) {
    std::printf("  pace %-8s %8.1f MB/s  (%.0f MB in %.2f s, IQ %.0f MB)  overruns %llu  %s\n",
                r.Speed > 0 ? std::to_string(r.Speed).substr(0, 6).c_str() : "unpaced", MB(r.Rate()),
                MB(static_cast<double>(r.Bytes)), r.Seconds, MB(static_cast<double>(r.IQBytes)),
                static_cast<unsigned long long>(r.Overruns),
                r.Verified ? "files verified" : r.Failure.c_str());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    std::string folder = "recording-bench-data";
    std::uint64_t volume = 2048ull * 1000 * 1000;
    int steps = 4;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string key = argv[i];
        if (key == "--dir")
            folder = argv[i + 1];
        else if (key == "--volume-mb")
            volume = std::strtoull(argv[i + 1], nullptr, 10) * 1000 * 1000;
        else if (key == "--steps")
            steps = std::atoi(argv[i + 1]);
    }
    std::filesystem::create_directories(folder);
    folder = std::filesystem::canonical(folder).string() + "/";

    try {
        std::printf("recording benchmark: 16 demodulator streams + IQ stream, 131072-byte blocks, %s\n",
                    folder.c_str());
        const double diskBefore = SequentialWriteRate(folder, volume);
        std::printf("disk sequential write (1 MiB writes, fdatasync): %.1f MB/s\n", MB(diskBefore));

        TRecordingRig rig(folder);
        TTrialResult best;
        TTrialResult unpaced = rig.Run(0, volume);
        Print(unpaced);
        if (unpaced.Clean()) {
            best = unpaced;
        } else {
            // Pace between nothing and the unpaced production rate.
            double lo = 0, hi = unpaced.Rate() / rig.NominalRate();
            for (int i = 0; i < steps; ++i) {
                const double speed = lo > 0 ? (lo + hi) / 2 : hi / 2;
                const TTrialResult r = rig.Run(speed, volume);
                Print(r);
                if (r.Clean()) {
                    lo = speed;
                    if (r.Rate() > best.Rate())
                        best = r;
                } else {
                    hi = speed;
                }
            }
        }
        const double diskAfter = SequentialWriteRate(folder, volume);
        std::printf("disk sequential write again: %.1f MB/s\n", MB(diskAfter));
        const double disk = (diskBefore + diskAfter) / 2;
        if (!best.Clean()) {
            std::printf("no trial recorded without a lost or torn block\n");
            return 1;
        }
        std::printf(
            "highest clean aggregate recording rate: %.1f MB/s (IQ %.1f MB/s, 16 channels %.1f MB/s)\n",
            MB(best.Rate()), MB(static_cast<double>(best.IQBytes) / best.Seconds),
            MB(static_cast<double>(best.Bytes - best.IQBytes) / best.Seconds));
        std::printf("disk sequential write, mean: %.1f MB/s\n", MB(disk));
        std::printf("ratio recording / disk: %.2f (goal 0.80)\n", best.Rate() / disk);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_recording: %s\n", e.what());
        return 2;
    }
    return 0;
}
