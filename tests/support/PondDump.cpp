// Reads a channel's shared-memory export as another process would, for the reader tests.
//
//   pond_dump CHANNEL COUNT OUTPUT TIMEOUT_MS
//
// Waits for the channel's export, reads its blocks 0 .. COUNT-1 and writes them to OUTPUT.
// Exit code 0 when all were read, 2 when one was overwritten before it could be read, 3 on
// time-out, 1 on bad arguments.
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>
#include <vector>

#include "pondlink_reader.h"

int main(int argc, char** argv) {
    if (argc != 5)
        return 1;
    const int channel = std::atoi(argv[1]);
    const long count = std::atol(argv[2]);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::atol(argv[4]));
    const auto pause = std::chrono::milliseconds(1);

    PondReader* reader = nullptr;
    while (!(reader = PondOpenChannel(channel))) {
        if (std::chrono::steady_clock::now() > deadline)
            return 3;
        std::this_thread::sleep_for(pause);
    }
    std::vector<char> block(PondBlockBytes(reader));
    std::ofstream out(argv[3], std::ios::binary | std::ios::trunc);
    int rc = 0;
    for (long n = 0; n < count && rc == 0;) {
        const int32_t r = PondReadBlock(reader, static_cast<uint64_t>(n), block.data());
        if (r == POND_READ_OK) {
            out.write(block.data(), static_cast<std::streamsize>(block.size()));
            ++n;
        } else if (r == POND_READ_NOT_YET) {
            if (std::chrono::steady_clock::now() > deadline)
                rc = 3;
            else
                std::this_thread::sleep_for(pause);
        } else {
            rc = 2;
        }
    }
    PondCloseChannel(reader);
    return rc;
}
