/*
 * Checks the retry rules without a network or any real waiting. The first test compares the
 * default backoff with its expected series. The second builds outcomes by hand, either a response
 * or an error, and compares the wait that retryDelay returns for each with the one in a table.
 */
#include "client/retry.h"

#include <gtest/gtest.h>

#include "client/errors.h"

namespace client {
namespace {

using namespace std::chrono_literals;

TEST(Retry, DefaultBackoffDoublesUpToEightSeconds) {
  const std::vector<base::Clock::duration> want = {500ms, 1s, 2s, 4s, 8s, 8s, 8s};
  for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(defaultBackoff(static_cast<int>(i)), want[i]) << i;
  // A large retry number must still give the limit; 1000 real doublings would overflow.
  EXPECT_EQ(defaultBackoff(1000), 8s);
}

TEST(Retry, DelayFollowsTheOutcome) {
  // Not a whole number of seconds, so it cannot be mistaken for a wait read from Retry-After.
  const base::Clock::duration fallback = 700ms;
  auto answer = [](int status, std::string retryAfter = "") {
    Response r{.status = status};
    // The name is in lower case while retryDelay asks for "Retry-After", so the lookup has to
    // ignore case.
    if (!retryAfter.empty()) r.headers.push_back({"retry-after", retryAfter});
    return base::Result<Response>(r);
  };
  auto failure = [](base::Error cause) {
    return base::Result<Response>(base::Make<TransportError>("GET", "https://h/api/v1/x", cause));
  };
  struct Case {
    std::string name;
    base::Result<Response> outcome;
    std::optional<base::Clock::duration> want;
  };
  // A wait of 0s means retry at once and differs from nullopt, which means stop.
  const std::vector<Case> cases = {
      {"503", answer(503), fallback},
      {"502", answer(502), fallback},
      {"504", answer(504), fallback},
      {"429 now", answer(429, "0"), 0s},
      {"429 in 5", answer(429, "5"), 5s},
      {"503 in 60", answer(503, " 60 "), 60s},
      {"429 in 120", answer(429, "120"), fallback},
      {"429 negative", answer(429, "-5"), fallback},
      {"429 date", answer(429, "Wed, 21 Oct 2026 07:28:00 GMT"), fallback},
      {"500", answer(500), std::nullopt},
      {"404", answer(404, "1"), std::nullopt},
      {"200", answer(200), std::nullopt},
      {"refused", failure(base::New("connection refused")), fallback},
      {"cancelled", failure(base::ErrCanceled()), std::nullopt},
      {"time limit", failure(base::Wrap(base::ErrDeadlineExceeded(), "timed out after 30s")), std::nullopt},
      {"not a transport failure", base::Result<Response>(base::New("API path \"x\" must be relative")), std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(retryDelay(c.outcome, fallback), c.want) << c.name;
}

}  // namespace
}  // namespace client
