// Failure inside the simulated driver: a result code and the text GetErrorMessage gives.
// Thrown by the board classes, turned into a code at the C interface.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace virelm::sim {

class DriverError : public std::runtime_error {
  public:
    DriverError(std::int32_t code, const std::string& text) : std::runtime_error(text), code_(code) {}
    std::int32_t code() const { return code_; }

  private:
    std::int32_t code_;
};

} // namespace virelm::sim
