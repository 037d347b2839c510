// Where the user's decimal separator comes from.
#pragma once

namespace platform {

class DecimalSeparatorSource {
  public:
    virtual ~DecimalSeparatorSource() = default;
    // First character of the decimal separator of the user's locale (',' under a Russian
    // locale). Any thread.
    virtual char32_t decimalSeparator() const = 0;
};

} // namespace platform
