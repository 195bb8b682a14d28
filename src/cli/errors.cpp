#include "cli/errors.h"

#include "base/context.h"

namespace cli {

base::Error exitErr(int code, base::Error err) { return base::Make<exitError>(code, std::move(err)); }
base::Error silent(int code) { return base::Make<silentExit>(code); }
base::Error usageErr(base::Error err) {
  // A read that an interrupt ended is not the user's mistake: it fails as
  // a cancelled request does.
  if (err.Is(base::ErrCanceled())) return err;
  return exitErr(1, std::move(err));
}
base::Error usageError(std::string message) { return usageErr(base::New(std::move(message))); }

}  // namespace cli
