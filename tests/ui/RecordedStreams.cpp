/*
 * Reads files whole as bytes, and builds a simulated stream's expected bytes by joining the
 * board's blocks in index order.
 */
#include "RecordedStreams.h"

#include <fstream>
#include <iterator>

std::vector<std::uint8_t> ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::uint8_t> ExpectedBlocks(const virelm::sim::StreamSettings& settings, std::uint64_t first,
                                         std::uint64_t last, std::uint32_t size) {
    std::vector<std::uint8_t> out;
    // Block b lands at offset (b - first) * size, e.g. first 3, size 512: block 5 starts at 1024.
    for (std::uint64_t b = first; b < last; ++b) {
        const auto block = virelm::sim::SimBoardControl::ExpectedBlock(settings, b, size);
        out.insert(out.end(), block.begin(), block.end());
    }
    return out;
}
