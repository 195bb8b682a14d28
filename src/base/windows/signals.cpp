#include "base/signals.h"

#include "base/temporaries.h"
#include "base/windows/interrupts.h"
#include "base/windows/win32.h"

namespace base {

namespace {

std::atomic<bool> interrupted{false};

// Windows calls this on a thread of its own. Ctrl+C and Ctrl+Break are the
// interrupts; closing the console, logging off and shutting down are the
// hang-ups, after which Windows ends the process anyway.
BOOL WINAPI onConsoleControl(DWORD event) {
  if ((event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) && !interrupted.exchange(true)) return TRUE;
  RemoveTemporaryFiles();
  // At once, as a signal's default action ends a process: no exit
  // handlers run beside the threads still at work.
  TerminateProcess(GetCurrentProcess(), STATUS_CONTROL_C_EXIT);
  return TRUE;
}

}  // namespace

bool InterruptRequested() { return interrupted.load(); }

// Writes to a closed pipe fail on Windows (ERROR_NO_DATA) rather than end
// the process: there is nothing to switch off for them.
const std::atomic<bool>* NotifyInterrupts() {
  // A process started in a group of its own ignores Ctrl+C until asked.
  SetConsoleCtrlHandler(nullptr, FALSE);
  SetConsoleCtrlHandler(onConsoleControl, TRUE);
  return &interrupted;
}

void StopNotifyingInterrupts() { SetConsoleCtrlHandler(onConsoleControl, FALSE); }

}  // namespace base
