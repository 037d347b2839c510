#include "ReadFileAtMost.h"

#include <fstream>

namespace platform {

FileRead ReadFileAtMost(const std::string& Path, std::size_t Limit, std::string& Bytes) {
    Bytes.clear();
    std::ifstream file(Path, std::ios::binary);
    if (!file)
        return FileRead::Failed;
    Bytes.resize(Limit + 1);
    file.read(Bytes.data(), static_cast<std::streamsize>(Bytes.size()));
    if (file.bad())
        return FileRead::Failed;
    Bytes.resize(static_cast<std::size_t>(file.gcount()));
    return Bytes.size() > Limit ? FileRead::TooLarge : FileRead::Done;
}

} // namespace platform
