// The analyser program run on a recording, and the report file's bytes it must write.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace fixture {

// The report file's bytes for a UTF-8 report text: Windows-1251 (only the Cyrillic letters А..я occur,
// which map to C0..FF), every line feed written as CR LF.
std::string Cp1251Report(const std::string& utf8);

// Runs the built analyser on the recording with the type and SIZE and returns the report file's bytes.
// The files live in a private folder of the running test; `tag` names them there.
std::string AnalyseWithProgram(const std::vector<uint8_t>& recording, int type, int SIZE,
                               const std::string& tag);

// Name of the analyser's type argument in test names: 0 Qpsk, 1 Oqpsk, 2 Bpsk, 3 Psk8, 4 Qam16.
std::string TypeName(int type);

} // namespace fixture
