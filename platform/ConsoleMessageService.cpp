/*
 * Writes each message to stderr as a bracketed kind followed by the text, flushing after every
 * line.
 */
#include "ConsoleMessageService.h"

#include <cstdio>

namespace platform {

void ConsoleMessageService::show(MessageKind kind, const std::string& text) {
    // Any kind other than Error or Warning is printed as info.
    const char* prefix = kind == MessageKind::Error     ? "error"
                         : kind == MessageKind::Warning ? "warning"
                                                        : "info";
    std::fprintf(stderr, "[%s] %s\n", prefix, text.c_str());
    std::fflush(stderr);
}

} // namespace platform
