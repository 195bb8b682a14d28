/*
 * Composes the texts of the two resolution errors with the reference quoted; an error made through
 * notFound has no known items, so its text ends after the reference.
 */
#include "cli/ops/errors.h"

#include "base/text.h"

namespace ops {

std::string NotFoundError::Text() const {
  std::string text = "no " + Kind + " matches " + base::Quote(Ref);
  if (!Known.empty()) text += "; known: " + base::Join(Known, ", ");
  return text;
}

std::string AmbiguousError::Text() const {
  return base::Quote(Ref) + " matches several " + Kind + "s: " + base::Join(Matches, ", ");
}

base::Error notFound(std::string kind, std::string ref) {
  return base::Make<NotFoundError>(std::move(kind), std::move(ref));
}

}  // namespace ops
