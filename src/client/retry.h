// When a request is tried again, and after how long.
#pragma once

#include <functional>
#include <optional>

#include "base/context.h"
#include "base/result.h"
#include "client/http.h"

namespace client {

// The wait before retry number i (counting from 0).
using Backoff = std::function<base::Clock::duration(int retry)>;

// 0.5 s doubled for each retry, at most 8 s: 0.5, 1, 2, 4, 8, 8, ...
base::Clock::duration defaultBackoff(int retry);

// The wait before the next attempt after this outcome, or nothing when it
// must not be retried. Failures without a response are retried after the
// fallback unless the attempt was cancelled or ran out of time or another
// attempt would fail alike (a PersistentError); 429, 502,
// 503 and 504 are retried after the Retry-After seconds when the service
// names 0 to 60 of them, else after the fallback.
std::optional<base::Clock::duration> retryDelay(const base::Result<Response>& outcome,
                                                base::Clock::duration fallback);

}  // namespace client
