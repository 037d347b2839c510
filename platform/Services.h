// The process-wide current services. The program installs its implementations at start-up,
// tests install recorders; until then each accessor answers with a plain default (stderr
// messages, process exit, a manual-pump invoker owned by the first caller's thread, posix_spawn,
// dialogs that cancel, the C library's locale).
//
// Install before other threads use the services; accessors are safe from any thread.
// Each setter returns the service it replaces (nullptr for the default) so a test can restore
// it; passing nullptr returns to the default. The caller keeps ownership.
#pragma once

#include "DecimalSeparatorSource.h"
#include "DialogService.h"
#include "ExitService.h"
#include "MainThreadInvoker.h"
#include "MessageService.h"
#include "ProcessLauncher.h"

namespace platform {

MessageService& Messages();
MessageService* SetMessageService(MessageService* service);

ExitService& Exit();
ExitService* SetExitService(ExitService* service);

MainThreadInvoker& Invoker();
MainThreadInvoker* SetInvoker(MainThreadInvoker* invoker);

ProcessLauncher& Launcher();
ProcessLauncher* SetLauncher(ProcessLauncher* launcher);

DialogService& Dialogs();
DialogService* SetDialogService(DialogService* service);

// The user's decimal separator (first character) from the current source.
char32_t LocaleDecimalSeparator();
DecimalSeparatorSource* SetDecimalSeparatorSource(DecimalSeparatorSource* source);

} // namespace platform
