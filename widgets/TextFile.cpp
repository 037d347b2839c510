/*
 * Reads a file's bytes whole and splits their decoded text into lines, choosing UTF-8 or CP1251
 * for the whole file.
 */
#include "widgets/TextFile.h"

#include "platform/Cp1251.h"

#include <QRegularExpression>
#include <fstream>
#include <iterator>

QStringList ReadTextLines(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return {};
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (bytes.empty())
        return {};
    // Example: "a\r\nb\n" splits into a, b and an empty last piece, removed below; "a\n\n" keeps
    // one empty line.
    QStringList lines = DecodeText(bytes).split(QRegularExpression("\r\n|\n|\r"));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast(); // the final line break ends the last line
    return lines;
}

QString DecodeText(const std::string& bytes) {
    return QString::fromStdString(platform::IsValidUtf8(bytes) ? bytes : platform::Cp1251ToUtf8(bytes));
}
