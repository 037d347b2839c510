// Text files of the analysers and the frame tool, as lines for a memo.
#pragma once

#include <QString>
#include <QStringList>
#include <string>

// The lines of the file at path (CR LF, LF or CR endings): UTF-8 when the bytes are well-formed
// UTF-8, otherwise CP1251. A file that cannot be read gives no lines. Any thread.
QStringList ReadTextLines(const std::string& path);

// Text from the driver or a file: UTF-8 when well-formed, otherwise CP1251. Any thread.
QString DecodeText(const std::string& bytes);
