// DecimalSeparatorSource with a fixed character (tests).
#pragma once

#include "DecimalSeparatorSource.h"

namespace platform {

class FixedDecimalSeparator : public DecimalSeparatorSource {
  public:
    explicit FixedDecimalSeparator(char32_t separator) : separator_(separator) {}
    char32_t decimalSeparator() const override { return separator_; }

  private:
    char32_t separator_;
};

} // namespace platform
