/*
 * Keeps one process-wide map from exact names to shared events, guarded by a single mutex. Closing
 * a name drops only the map's reference, so handles already given out keep the event alive.
 */
#include "NamedEventRegistry.h"

namespace platform {

NamedEventRegistry& NamedEventRegistry::instance() {
    static NamedEventRegistry registry;
    return registry;
}

std::shared_ptr<NamedEvent> NamedEventRegistry::create(const std::string& name) {
    std::lock_guard lock(mutex_);
    // operator[] inserts an empty pointer for a new name, so the null check decides whether to
    // build the event; a repeated create returns the first event.
    auto& slot = events_[name];
    if (!slot)
        slot = std::make_shared<NamedEvent>(name);
    return slot;
}

std::shared_ptr<NamedEvent> NamedEventRegistry::open(const std::string& name) const {
    std::lock_guard lock(mutex_);
    auto it = events_.find(name);
    return it == events_.end() ? nullptr : it->second;
}

bool NamedEventRegistry::close(const std::string& name) {
    std::lock_guard lock(mutex_);
    return events_.erase(name) > 0;
}

size_t NamedEventRegistry::size() const {
    std::lock_guard lock(mutex_);
    return events_.size();
}

} // namespace platform
