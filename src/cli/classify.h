// Which command errors are the user's input and which come from the
// service.
#pragma once

#include "base/error.h"

namespace cli {

// True when an APIError or a TransportError is in the chain.
bool isAPIError(const base::Error& err);

// Not-found and service errors keep their exit codes (3 and 2); every
// other error of an operation (an invalid value, a missing title, an
// ambiguous reference) becomes a usage error (1).
base::Error usageIfInput(base::Error err);

// "ruvelo/<version> (<os>/<arch>)", sent with every request.
std::string userAgent();

}  // namespace cli
