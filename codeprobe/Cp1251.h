// UTF-8 to Windows-1251 (the Windows Cyrillic code page) for the report file.
#pragma once

#include <string>
#include <string_view>

// Every character of the code page becomes its byte; a character outside it,
// or a malformed UTF-8 sequence, becomes '?'.
std::string Utf8ToCp1251(std::string_view utf8);
