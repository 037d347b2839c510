/*
 * Allocates aligned memory through FFTW's allocator and turns a nonzero status code into an
 * exception.
 */
#include "FftPages.h"

#include <cerrno>
#include <cstring>
#include <string>

#include <fftw3.h>

tiFFTException::tiFFTException(int status) : std::runtime_error(std::to_string(status)), FStatus(status) {}

void CheckIppStatus(std::int32_t Status) {
    // Only the low 16 bits, read as signed, count: 0x00010000 passes, and 0x0001FFFF throws with
    // -1.
    const auto low = static_cast<std::int16_t>(static_cast<std::uint16_t>(Status & 0xFFFF));
    if (low != 0)
        throw tiFFTException(low);
}

void* AllocPages(std::size_t Size) {
    // A zero size asks for one byte, so a null return can only mean a failed allocation.
    void* p = fftwf_malloc(Size == 0 ? 1 : Size);
    if (p == nullptr)
        throw std::runtime_error(std::strerror(ENOMEM));
    return p;
}

void FreePages(void* Address, std::size_t) noexcept {
    if (Address != nullptr)
        fftwf_free(Address);
}
