// DecimalSeparatorSource from the C library's locale of the environment (LC_NUMERIC / LANG).
#pragma once

#include "DecimalSeparatorSource.h"

namespace platform {

class PosixDecimalSeparator : public DecimalSeparatorSource {
  public:
    char32_t decimalSeparator() const override;
};

} // namespace platform
