// Console messages of the analyser (argument and memory errors).
#pragma once

// Formats like printf into at most 1023 bytes (a longer message is cut, never
// inside a UTF-8 character) and writes it to standard output. The texts are
// UTF-8, which is the Linux console's code page.
void PrintConsole(const char* format, ...) __attribute__((format(printf, 1, 2)));
