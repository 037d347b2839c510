// The I/O floor of the analyser: ReadFloor FILE BYTES opens the recording,
// allocates a zero-filled buffer and reads BYTES of it as the analyser does,
// and does nothing else.
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc < 3)
        return 2;
    const std::size_t bytes = std::strtoull(argv[2], nullptr, 10);
    std::FILE* f = std::fopen(argv[1], "rb");
    if (f == nullptr)
        return 1;
    auto* buffer = static_cast<unsigned char*>(std::calloc(bytes == 0 ? 1 : bytes, 1));
    const std::size_t got = buffer != nullptr ? std::fread(buffer, 1, bytes, f) : 0;
    std::fclose(f);
    unsigned sum = 0;
    for (std::size_t i = 0; i < got; i += 4096)
        sum += buffer[i];
    std::free(buffer);
    return got == bytes ? static_cast<int>(sum & 0) : 1;
}
