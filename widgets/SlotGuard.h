// The window's general error handler: every slot, timer and event handler of the windows runs
// through RunGuarded, so no exception leaves it; the error's own text is shown in an error box.
#pragma once

#include <exception>
#include <string>

#include "platform/Services.h"

// Main thread. Runs fn; an exception it throws is shown with the error box and goes no further.
template <class F> void RunGuarded(F&& fn) noexcept {
    try {
        fn();
    } catch (const std::exception& e) {
        try {
            platform::Messages().error(e.what());
        } catch (...) {
        }
    } catch (...) {
        try {
            platform::Messages().error("Внутрення ошибка!");
        } catch (...) {
        }
    }
}
