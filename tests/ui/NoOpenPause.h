// Display windows open without their opening pause while the holder lives (tests that open
// displays many times); the pause is restored afterwards.
#pragma once

#include "displays/DisplayWindow.h"

class TNoOpenPause {
  public:
    TNoOpenPause() : FOld(TDisplayWindow::OpenPauseMs) { TDisplayWindow::OpenPauseMs = 0; }
    ~TNoOpenPause() { TDisplayWindow::OpenPauseMs = FOld; }
    TNoOpenPause(const TNoOpenPause&) = delete;
    TNoOpenPause& operator=(const TNoOpenPause&) = delete;

  private:
    decltype(TDisplayWindow::OpenPauseMs) FOld;
};
