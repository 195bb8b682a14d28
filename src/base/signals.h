// Interrupt and termination requests, and closed pipes.
#pragma once

#include <atomic>

namespace base {

// From now on the first interrupt or termination request sets the flag
// returned, so that the command's context is cancelled and the request in
// flight ends through the ordinary error path (blocking reads return
// rather than resume); a second one ends the process at once. A closed
// pipe makes writes fail instead of ending the process.
const std::atomic<bool>* NotifyInterrupts();

// Interrupts and termination requests end the process again.
void StopNotifyingInterrupts();

}  // namespace base
