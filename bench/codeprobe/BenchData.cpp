// Writes a recording of random soft samples: BenchData FILE BYTES [SEED].
// Random data is the analyser's worst case: no detector finds its code, so all run.
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s FILE BYTES [SEED]\n", argv[0]);
        return 2;
    }
    const std::size_t bytes = std::strtoull(argv[2], nullptr, 10);
    std::mt19937 rng(argc > 3 ? static_cast<unsigned>(std::strtoul(argv[3], nullptr, 10)) : 1u);
    std::FILE* f = std::fopen(argv[1], "wb");
    if (f == nullptr)
        return 1;
    std::vector<unsigned char> block(1 << 20);
    for (std::size_t done = 0; done < bytes;) {
        const std::size_t n = std::min(block.size(), bytes - done);
        for (std::size_t i = 0; i < n; ++i)
            block[i] = static_cast<unsigned char>(rng());
        std::fwrite(block.data(), 1, n, f);
        done += n;
    }
    return std::fclose(f) == 0 ? 0 : 1;
}
