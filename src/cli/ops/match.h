// How typed references resolve: identifiers such as FR-12, full IDs, ID
// prefixes of at least four characters, and names.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "base/text.h"
#include "cli/ops/errors.h"

namespace ops {

// Whether the trimmed text is an identifier: one to six letters and digits
// starting with a letter, a hyphen, and a number without leading zero of
// at most ten digits (FR-12, AC-3, DOC-3; either case).
bool IsIdentifier(std::string_view text);

// Whether the name is one a document's content may be written under: an
// upper-case identifier (DOC-3), a dot and a known extension. Such a name
// holds no path separator.
bool IsDocumentFileName(std::string_view name);

// The values some fields take, in the order help lists them; checks and
// shell completion read them here.
const std::vector<std::string>& Criticalities();     // critical, high, medium, low
const std::vector<std::string>& RequirementKinds();  // requirement, task
const std::vector<std::string>& ComplianceStates();  // not_assessed, met, violated
bool isOneOf(const std::vector<std::string>& values, std::string_view value);

// The sort rank of a criticality: critical 0, high 1, medium 2, low 3,
// anything else 4.
int rank(std::string_view criticality);

// Whether the criticality is one of the four known ones.
bool validCriticality(std::string_view criticality);

// Whether a list of count items has reached the query's limit (0: none).
inline bool reachedLimit(size_t count, int64_t limit) { return limit > 0 && count >= static_cast<size_t>(limit); }

// The one candidate the reference names: first an exact ID, else every
// candidate whose ID begins with the reference (ignoring case, only for
// references of four characters or more) or that the extra test accepts.
// None is a NotFoundError, several an AmbiguousError listing their labels.
template <class T, class ID, class Label>
base::Result<T> match(std::string_view kind, std::string_view reference, const std::vector<T>& candidates, ID id,
                      Label label, const std::function<bool(const T&)>& extra = nullptr) {
  const std::string ref(base::TrimSpace(reference));
  if (ref.empty()) return notFound(std::string(kind), ref);
  for (const T& c : candidates) {
    if (id(c) == ref) return c;
  }
  const std::string lowered = base::ToLower(ref);
  std::vector<const T*> found;
  for (const T& c : candidates) {
    const bool prefix = ref.size() >= 4 && base::ToLower(id(c)).starts_with(lowered);
    if (prefix || (extra && extra(c))) found.push_back(&c);
  }
  if (found.size() == 1) return *found.front();
  if (found.empty()) return notFound(std::string(kind), ref);
  std::vector<std::string> labels;
  for (const T* c : found) labels.push_back(label(*c));
  return base::Make<AmbiguousError>(std::string(kind), ref, std::move(labels));
}

}  // namespace ops
