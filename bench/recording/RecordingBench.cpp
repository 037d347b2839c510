// Sustained recording through the reader threads, in one of two modes.
//
//   bench_recording [--dir FOLDER] [--volume-mb N] [--steps N]
//   bench_recording [--dir FOLDER] --paces P[,P...] [--seconds N]
//
// Search (the first form): all sixteen demodulator streams and the IQ stream, 131072-byte
// blocks, with the simulated board producing as fast as it can: the highest aggregate rate at
// which no block is lost or torn, beside the sequential write rate of the same disk. Every trial
// records N MB (default 2048) in all. The board first runs unpaced; if blocks are lost it is paced
// lower and higher, halving the interval N times (default 4), and the highest clean trial counts.
//
// Fixed pace (the second form): the readers' headroom. The sixteen demodulator streams with
// mixed block sizes (16 to 128 KiB), formats (3 and 4) and clocks (250 to 2000 kHz) are recorded
// for N seconds (default 300) at each pace P (1 = the board's real rate): the blocks the board
// refilled before their reader handed them back (lapped), per channel, and the verification.
//
// FOLDER (default ./recording-bench-data) is created if missing and receives the recordings and
// the disk-rate scratch file; the recordings are removed after each trial. MB = 10^6 bytes.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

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

// The fixed-pace mode; the exit code.
int FixedPaces(const std::string& folder, const std::vector<double>& paces, double seconds) {
    TRecordingRig rig(folder, TRecordingRig::MixedPlan(), false);
    std::printf("fixed pace: 16 demodulator streams, blocks of 16 to 128 KiB, formats 3 and 4, "
                "250 to 2000 kHz, %.1f MB/s at pace 1, %g s per pace, %s\n",
                MB(rig.NominalRate()), seconds, folder.c_str());
    bool clean = true;
    for (double pace : paces) {
        const TTrialResult r = rig.RunFor(pace, seconds);
        std::printf("  pace %g: %.0f MB in %.1f s (%.1f MB/s), board at %.3f of the pace, load %.1f / %.1f, "
                    "lapped blocks %llu",
                    pace, MB(static_cast<double>(r.Bytes)), r.Seconds, MB(r.Rate()), r.Paced, r.LoadBefore,
                    r.LoadAfter, static_cast<unsigned long long>(r.Overruns));
        const char* sep = " (";
        for (unsigned ch = 0; ch < ChannelCount; ++ch)
            if (r.Lapped[ch] != 0) {
                std::printf("%schannel %u, %u-byte blocks: %llu", sep, ch + 1, rig.BlockBytes(ch),
                            static_cast<unsigned long long>(r.Lapped[ch]));
                sep = ", ";
            }
        std::printf("%s, %s\n", *sep == ',' ? ")" : "", r.Verified ? "files verified" : r.Failure.c_str());
        std::fflush(stdout);
        clean = clean && r.Clean();
    }
    return clean ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    std::string folder = "recording-bench-data";
    std::uint64_t volume = 2048ull * 1000 * 1000;
    int steps = 4;
    std::vector<double> paces;
    double seconds = 300;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string key = argv[i];
        if (key == "--dir")
            folder = argv[i + 1];
        else if (key == "--volume-mb")
            volume = std::strtoull(argv[i + 1], nullptr, 10) * 1000 * 1000;
        else if (key == "--steps")
            steps = std::atoi(argv[i + 1]);
        else if (key == "--seconds")
            seconds = std::strtod(argv[i + 1], nullptr);
        else if (key == "--paces") {
            std::istringstream list(argv[i + 1]);
            for (std::string item; std::getline(list, item, ',');)
                if (const double pace = std::strtod(item.c_str(), nullptr); pace > 0)
                    paces.push_back(pace);
        }
    }
    std::filesystem::create_directories(folder);
    folder = std::filesystem::canonical(folder).string() + "/";

    try {
        if (!paces.empty())
            return FixedPaces(folder, paces, seconds);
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
