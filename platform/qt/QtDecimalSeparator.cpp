/*
 * Takes the first code point of the system locale's decimal point, or '.' when that text is empty.
 */
#include "QtDecimalSeparator.h"

#include <QLocale>
#include <QString>
#include <QVector>

namespace platform {

char32_t QtDecimalSeparator::decimalSeparator() const {
    const QString point(QLocale::system().decimalPoint());
    const QVector<uint> ucs4 = point.toUcs4();
    return ucs4.isEmpty() ? U'.' : static_cast<char32_t>(ucs4.first());
}

} // namespace platform
