// Texts that the utest printout and its job summary share.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "cli/ops/test_views.h"

namespace render {

// "campaign", or "campaign %q" with its name, and " [<environment>]".
std::string campaignLabel(const client::TestRunReport& r);

// The reason an outcome leaves a test unrecorded, when the user can act on
// it; empty for other outcomes.
std::string_view unrecordedReason(std::string_view outcome);

// A counter of the service's summary; 0 when it is missing.
int64_t counter(const client::TestRunReport& r, const std::string& name);

// "failed 1 of 2 attempts".
std::string attemptsText(const ops::FlakyTest& f);

}  // namespace render
