/*
 * Formats a printf-style message into a fixed buffer and writes it to standard output, flushing at
 * once. A cut message first loses any trailing incomplete UTF-8 character.
 */
#include "PrintConsole.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

void PrintConsole(const char* format, ...) {
    char buffer[1024];
    va_list args;
    va_start(args, format);
    const int written = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (written < 0)
        return;
    std::size_t len = std::strlen(buffer);
    if (static_cast<std::size_t>(written) > len) {
        // Cut: drop a trailing incomplete UTF-8 sequence.
        std::size_t lead = len;
        while (lead > 0 && (static_cast<unsigned char>(buffer[lead - 1]) & 0xC0) == 0x80)
            --lead;
        if (lead > 0) {
            const auto c = static_cast<unsigned char>(buffer[lead - 1]);
            // Example: lead byte 0xE2 needs 3 bytes. If only one continuation byte survived, 2 <
            // 3, so both bytes are dropped.
            const std::size_t need = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
            if (len - (lead - 1) < need)
                len = lead - 1;
        }
    }
    std::fwrite(buffer, 1, len, stdout);
    std::fflush(stdout);
}
