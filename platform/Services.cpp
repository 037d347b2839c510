/*
 * Holds one replaceable pointer per platform service and hands out the installed object, or, when
 * none is set, a default of a fixed concrete type. Each setter swaps its pointer atomically and
 * returns the previous one so the caller can put it back; the shown code neither owns nor deletes
 * what it is given.
 */
#include "Services.h"

#include <atomic>

#include "ConsoleMessageService.h"
#include "PosixDecimalSeparator.h"
#include "PosixProcessLauncher.h"
#include "ProcessExitService.h"
#include "ScriptedDialogService.h"

namespace platform {
namespace {

std::atomic<MessageService*> currentMessages{nullptr};
std::atomic<ExitService*> currentExit{nullptr};
std::atomic<MainThreadInvoker*> currentInvoker{nullptr};
std::atomic<ProcessLauncher*> currentLauncher{nullptr};
std::atomic<DialogService*> currentDialogs{nullptr};
std::atomic<DecimalSeparatorSource*> currentSeparator{nullptr};

// Each <T, Default> pair has its own function-local static, built once on first fallback use and
// kept even after a service is installed; the acquire load pairs with the setters' exchange so a
// newly installed object is seen fully built.
template <typename T, typename Default> T& CurrentOr(const std::atomic<T*>& current) {
    if (T* service = current.load(std::memory_order_acquire))
        return *service;
    static Default fallback;
    return fallback;
}

} // namespace

MessageService& Messages() {
    return CurrentOr<MessageService, ConsoleMessageService>(currentMessages);
}
MessageService* SetMessageService(MessageService* service) {
    return currentMessages.exchange(service);
}

ExitService& Exit() {
    return CurrentOr<ExitService, ProcessExitService>(currentExit);
}
ExitService* SetExitService(ExitService* service) {
    return currentExit.exchange(service);
}

MainThreadInvoker& Invoker() {
    return CurrentOr<MainThreadInvoker, MainThreadInvoker>(currentInvoker);
}
MainThreadInvoker* SetInvoker(MainThreadInvoker* invoker) {
    return currentInvoker.exchange(invoker);
}

ProcessLauncher& Launcher() {
    return CurrentOr<ProcessLauncher, PosixProcessLauncher>(currentLauncher);
}
ProcessLauncher* SetLauncher(ProcessLauncher* launcher) {
    return currentLauncher.exchange(launcher);
}

DialogService& Dialogs() {
    // With no dialog service installed, dialogs answer from an empty script, so every dialog
    // reports cancel.
    return CurrentOr<DialogService, ScriptedDialogService>(currentDialogs);
}
DialogService* SetDialogService(DialogService* service) {
    return currentDialogs.exchange(service);
}

char32_t LocaleDecimalSeparator() {
    // The separator is asked of the source on every call; the POSIX default reads the
    // environment's locale each time.
    return CurrentOr<DecimalSeparatorSource, PosixDecimalSeparator>(currentSeparator).decimalSeparator();
}
DecimalSeparatorSource* SetDecimalSeparatorSource(DecimalSeparatorSource* source) {
    return currentSeparator.exchange(source);
}

} // namespace platform
