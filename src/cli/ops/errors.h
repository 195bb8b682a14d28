// The two ways a reference fails to resolve: nothing matches, or several
// items do.
#pragma once

#include <string>
#include <vector>

#include "base/error.h"

namespace ops {

// "no <kind> matches <quoted ref>", followed by "; known: a, b" where the
// kind has few enough items to name them all (campaigns); exits with code 3
// on the command line.
class NotFoundError final : public base::ErrorValue {
 public:
  NotFoundError(std::string kind, std::string ref, std::vector<std::string> known = {})
      : Kind(std::move(kind)), Ref(std::move(ref)), Known(std::move(known)) {}
  std::string Text() const override;

  std::string Kind;
  std::string Ref;
  std::vector<std::string> Known;
};

// "<quoted ref> matches several <kind>s: a, b"; exits with code 1.
class AmbiguousError final : public base::ErrorValue {
 public:
  AmbiguousError(std::string kind, std::string ref, std::vector<std::string> matches)
      : Kind(std::move(kind)), Ref(std::move(ref)), Matches(std::move(matches)) {}
  std::string Text() const override;

  std::string Kind;
  std::string Ref;
  std::vector<std::string> Matches;
};

base::Error notFound(std::string kind, std::string ref);

}  // namespace ops
