// Interrupts, termination requests, hang-ups and quits, and closed pipes.
#pragma once

#include <atomic>

namespace base {

// From now on the first interrupt or termination request sets the flag
// returned, so that the command's context is cancelled and what it waits
// for ends through the ordinary error path (blocking reads return rather
// than resume); a second one, a hang-up or a quit ends the process at once,
// without the temporary files of writes in progress (base/temporaries.h).
// A closed pipe makes writes fail instead of ending the process.
const std::atomic<bool>* NotifyInterrupts();

// These signals end the process again.
void StopNotifyingInterrupts();

}  // namespace base
