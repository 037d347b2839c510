// The process-wide registry of named events. It lives in libvplatform.so, so the simulated
// driver (libvirelm.so) and the program share one registry.
//
// Names are matched exactly, e.g. "Global\tarnu3evnt16". A handle (shared pointer) stays valid
// after the name is closed: a reader that still waits on it simply times out.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "NamedEvent.h"

namespace platform {

class NamedEventRegistry {
  public:
    static NamedEventRegistry& instance();

    // Driver side: registers the name and returns its event; a name already registered
    // returns the existing event.
    std::shared_ptr<NamedEvent> create(const std::string& name);

    // Reader side: the event of that name, or nullptr when no such name is registered.
    std::shared_ptr<NamedEvent> open(const std::string& name) const;

    // Removes the name; later opens fail. Handles already given out stay valid.
    // Returns false when the name was not registered.
    bool close(const std::string& name);

    // Number of registered names.
    size_t size() const;

  private:
    NamedEventRegistry() = default;
    mutable std::mutex mutex_;
    std::map<std::string, std::shared_ptr<NamedEvent>> events_;
};

} // namespace platform
