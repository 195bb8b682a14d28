/*
 * Sorts errors by the types found in their chain, and builds the user agent string.
 */
#include "cli/classify.h"

#include "buildinfo/buildinfo.h"
#include "cli/errors.h"
#include "cli/ops/errors.h"
#include "client/errors.h"

namespace cli {

bool isAPIError(const base::Error& err) {
  return err.As<client::APIError>() != nullptr || err.As<client::TransportError>() != nullptr;
}

base::Error usageIfInput(base::Error err) {
  // The empty error must pass through as well, or a success would be turned into a usage error.
  if (!err || err.As<ops::NotFoundError>() != nullptr || isAPIError(err)) return err;
  return usageErr(std::move(err));
}

std::string userAgent() {
  return "ruvelo/" + buildinfo::String() + " (" + std::string(buildinfo::OS()) + "/" + std::string(buildinfo::Arch()) +
         ")";
}

}  // namespace cli
