// The board lock of TVirelHWClass (internal to the board object's implementation).
#pragma once

#include "VirelHWClass.h"

// Holds the board object's recursive lock for one method. When the outermost holder on a thread
// lets go, the error boxes queued meanwhile are shown and a queued request to end the
// application is made, after the lock has been released, so a box shown through the main
// thread can never wait on a thread that waits for the board.
class TVirelHWClass::TLock {
  public:
    explicit TLock(TVirelHWClass& Board);
    ~TLock();
    TLock(const TLock&) = delete;
    TLock& operator=(const TLock&) = delete;

    // Runs Body; an exception from it becomes the internal-error box and a request to end.
    template <class F> void Guard(F&& Body) noexcept {
        try {
            Body();
        } catch (...) {
            Board.InternalError();
        }
    }

  private:
    TVirelHWClass& Board;
};
