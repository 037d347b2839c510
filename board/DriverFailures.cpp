#include "DriverFailures.h"

bool TDriverFailures::Failed(TDriverCall Call) {
    const std::size_t i = static_cast<std::size_t>(Call);
    std::lock_guard<std::mutex> hold(Lock);
    if (Reported[i])
        return false;
    Reported[i] = true;
    Open[i] = true;
    return true;
}

void TDriverFailures::Succeeded(TDriverCall Call) {
    const std::size_t i = static_cast<std::size_t>(Call);
    std::lock_guard<std::mutex> hold(Lock);
    // A success while the box is still open does not end the outage: a function that fails
    // now and then would otherwise pile boxes on the open one.
    if (!Open[i])
        Reported[i] = false;
}

void TDriverFailures::BoxClosed(TDriverCall Call) {
    std::lock_guard<std::mutex> hold(Lock);
    Open[static_cast<std::size_t>(Call)] = false;
}
