// Runs independent pieces of work at once and waits for all of them.
//
// The first failure in the order the work was given is the one returned,
// whatever order the pieces finish in, so a caller reports the same error
// as if it had run them one after another. A failure does not stop the
// others: each may still be the earlier failure. Cancelling the context
// they share is what stops them all.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "base/error.h"

namespace base {

Error Concurrently(std::vector<std::function<Error()>> work);

// The run of the outermost Concurrently call the calling thread works for,
// the same number in each of its pieces and in the pieces they run at
// once in turn, different for every call made from outside one; 0 outside
// any. Lets the pieces of one run share what one of them learnt, such as a
// failure, which a later run would ask about again.
uint64_t ConcurrentRun();

}  // namespace base
