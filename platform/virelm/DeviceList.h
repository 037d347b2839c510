// The devices the driver reports: full names (kept at fixed addresses for the library's life),
// slots, which fail to open, and which are open.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "SimConfig.h"

namespace virelm::sim {

class DeviceList {
  public:
    // Replaces the list (the names handed out before stay valid).
    void configure(const std::vector<DeviceConfig>& devices);

    std::int32_t count() const { return static_cast<std::int32_t>(devices_.size()); }
    bool exists(unsigned index) const { return index < devices_.size(); }
    const DeviceConfig& device(unsigned index) const { return devices_.at(index); }
    // Full name of the device, "" when there is none.
    const char* name(unsigned index) const;

  private:
    std::vector<DeviceConfig> devices_;
    std::vector<const char*> names_;
    std::deque<std::string> store_; // never shrinks: names stay valid
};

} // namespace virelm::sim
