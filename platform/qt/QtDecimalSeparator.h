// DecimalSeparatorSource from QLocale::system().
#pragma once

#include "platform/DecimalSeparatorSource.h"

namespace platform {

class QtDecimalSeparator : public DecimalSeparatorSource {
  public:
    char32_t decimalSeparator() const override;
};

} // namespace platform
