// The analyser program run on a recording, and the report file's bytes it must write.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace fixture {

// The report file's bytes for a UTF-8 report text: Windows-1251 (only the Cyrillic letters А..я occur,
// which map to C0..FF), every line feed written as CR LF.
std::string Cp1251Report(const std::string& utf8);

// Runs the built analyser on the recording with the type and SIZE and returns the report file's bytes;
// `tag` makes the file names unique among tests running at the same time.
std::string AnalyseWithProgram(const std::vector<uint8_t>& recording, int type, int SIZE,
                               const std::string& tag);

} // namespace fixture
