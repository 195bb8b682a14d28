/*
 * Turns the outcome of one attempt into a wait or a stop. A usable Retry-After outranks the
 * fallback passed in, which defaultBackoff can supply from the retry number. No state is kept
 * here, so counting the attempts is up to the caller.
 */
#include "client/retry.h"

#include <algorithm>

#include "base/text.h"
#include "client/errors.h"

namespace client {

namespace {

constexpr auto kFirstBackoff = std::chrono::milliseconds(500);
constexpr auto kMaxBackoff = std::chrono::seconds(8);
constexpr int kMaxRetryAfterSeconds = 60;

// Whole seconds from 0 to 60; anything else (a date, a larger number) is
// left to the backoff.
std::optional<int> retryAfterSeconds(std::string_view value) {
  value = base::TrimSpace(value);
  if (value.empty()) return std::nullopt;
  int seconds = 0;
  for (char c : value) {
    if (c < '0' || c > '9') return std::nullopt;
    seconds = seconds * 10 + (c - '0');
    // Checked at each digit, so a long value cannot overflow: 120 goes 1, 12, 120 and is refused.
    if (seconds > kMaxRetryAfterSeconds) return std::nullopt;
  }
  return seconds;
}

}  // namespace

base::Clock::duration defaultBackoff(int retry) {
  base::Clock::duration d = kFirstBackoff;
  // Doubling stops at the cap, so a large retry number cannot overflow d; retry 3 gives 0.5, 1, 2,
  // 4 s.
  for (int i = 0; i < retry && d < kMaxBackoff; ++i) d *= 2;
  return std::min<base::Clock::duration>(d, kMaxBackoff);
}

std::optional<base::Clock::duration> retryDelay(const base::Result<Response>& outcome,
                                                base::Clock::duration fallback) {
  if (!outcome.ok()) {
    const TransportError* failure = outcome.error().As<TransportError>();
    if (failure == nullptr) return std::nullopt;
    if (failure->Err.Is(base::ErrCanceled()) || failure->Err.Is(base::ErrDeadlineExceeded())) return std::nullopt;
    if (failure->Err.As<PersistentError>() != nullptr) return std::nullopt;
    return fallback;
  }
  switch (outcome->status) {
    case 429:
    case 502:
    case 503:
    case 504:
      // Tests presence, not the number: a Retry-After of 0 still counts and gives a wait of zero.
      if (const std::optional<int> seconds = retryAfterSeconds(outcome->header("Retry-After"))) {
        return std::chrono::seconds(*seconds);
      }
      return fallback;
    default: return std::nullopt;
  }
}

}  // namespace client
