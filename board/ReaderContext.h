// What a reader thread works with besides its own fields. Every pointer is owned elsewhere and
// must outlive the reader; the main window fills it once before StartThreads. A null service
// means the platform's current one (platform/Services.h).
#pragma once

#include <cstdint>

#include "platform/MainThreadInvoker.h"
#include "platform/MessageService.h"
#include "platform/ProcessLauncher.h"

class TVirelHWClass;
class TReaderSinks;

struct TReaderContext {
    TVirelHWClass* Board = nullptr;                 // BoardObj: block table, stream controls
    TReaderSinks* Sinks = nullptr;                  // the windows
    platform::MainThreadInvoker* Invoker = nullptr; // synchronous calls into the main thread
    platform::MessageService* Messages = nullptr;   // the analyser's start failure
    platform::ProcessLauncher* Launcher = nullptr;  // codeprobe and muxsift
    // Time-out of a reader's wait for its stream event, ms; 0 = the reader's own (IQ 100,
    // demodulator 1000). Bounds nothing but the idle loop: a stop request ends the wait at once.
    std::uint32_t WaitMs = 0;
};
