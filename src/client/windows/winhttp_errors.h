// What a failed WinHTTP request reads as: the same short reasons the
// engine of the other systems gives where the cause is the same
// ("connection refused", "no such host \"a.test\""), so that a message
// does not depend on the system it came from.
#pragma once

#include <string_view>

#include "base/result.h"

namespace client {

// The error for WinHTTP's code (a DWORD), with the flags its TLS check
// reported (WINHTTP_CALLBACK_STATUS_FLAG_*, 0 when none) and the host the
// request went to.
base::Error WinHttpError(unsigned long code, unsigned long certificateFlags, std::string_view host);

}  // namespace client
