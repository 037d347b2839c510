// The available screen area the program's windows are placed in, fixed for the life of the object.
#pragma once

#include "platform/qt/ScreenPlacement.h"

class TScreenAreaScope {
  public:
    explicit TScreenAreaScope(const QRect& area)
        : Previous(platform::SetScreenAreaSource([area](const QPoint&) { return area; })) {}
    ~TScreenAreaScope() { platform::SetScreenAreaSource(std::move(Previous)); }
    TScreenAreaScope(const TScreenAreaScope&) = delete;
    TScreenAreaScope& operator=(const TScreenAreaScope&) = delete;

  private:
    platform::ScreenAreaSource Previous;
};
