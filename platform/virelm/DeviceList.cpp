#include "DeviceList.h"

namespace virelm::sim {

void DeviceList::configure(const std::vector<DeviceConfig>& devices) {
    devices_ = devices;
    names_.clear();
    for (const DeviceConfig& d : devices_) {
        store_.push_back(d.name);
        names_.push_back(store_.back().c_str());
    }
}

const char* DeviceList::name(unsigned index) const {
    return index < names_.size() ? names_[index] : "";
}

} // namespace virelm::sim
