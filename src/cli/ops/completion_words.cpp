/*
 * Finds the words for a source name in a table that pairs each name with a function asking the
 * session for the data. CompletionSources and CompletionWords read the same table, so a new entry
 * is at once both listed and answered. A failed request is passed on as an error, while items
 * without an identifier are left out.
 */
#include "cli/ops/completion_words.h"

namespace ops {
namespace {

using Words = base::Result<std::vector<std::string>>;

// Takes the whole result of a list request, so that a table entry can pass the request in directly
// and its error comes out unchanged.
template <class T>
Words identifiers(const base::Result<std::vector<T>>& items) {
  if (!items.ok()) return items.error();
  std::vector<std::string> out;
  out.reserve(items->size());
  for (const T& item : *items) {
    if (!item.Identifier.empty()) out.push_back(item.Identifier);
  }
  return out;
}

// Keeps the names in the order of the workflow. The result holds a pointer to the list, hence the
// double dereference.
Words statusNames(Ctx ctx, Session& s, const std::string& entityType) {
  auto workflow = s.workflow(ctx, entityType);
  if (!workflow.ok()) return workflow.error();
  std::vector<std::string> out;
  for (const client::Status& status : **workflow) out.push_back(status.Name);
  return out;
}

// The entries are plain function pointers, so their lambdas cannot capture; context and session
// come in as arguments.
const struct {
  std::string_view name;
  Words (*words)(Ctx, Session&);
} kSources[] = {
    {"requirements",
     [](Ctx ctx, Session& s) -> Words {
       // Only the identifiers are kept of the requirements as they are decoded.
       std::vector<std::string> out;
       // The second callback empties the list, so that words gathered before it runs do not stay
       // in the result.
       json::Each<client::Requirement> each(
           [&](client::Requirement&& r) {
             if (!r.Identifier.empty()) out.push_back(std::move(r.Identifier));
           },
           [&] { out.clear(); });
       if (base::Error e = s.C.Requirements(ctx, s.ProductID, "", "", "", "", each)) return e;
       return out;
     }},
    {"requirement-statuses", [](Ctx ctx, Session& s) { return statusNames(ctx, s, "requirement"); }},
    {"defects", [](Ctx ctx, Session& s) { return identifiers(s.C.Defects(ctx, s.ProductID)); }},
    {"defect-statuses", [](Ctx ctx, Session& s) { return statusNames(ctx, s, "defect"); }},
    {"constraints", [](Ctx ctx, Session& s) { return identifiers(s.C.Constraints(ctx, s.ProductID)); }},
    {"documents",
     [](Ctx ctx, Session& s) { return identifiers(s.C.Documents(ctx, s.ProductID, "", "", "", false)); }},
};

}  // namespace

std::vector<std::string_view> CompletionSources() {
  std::vector<std::string_view> names;
  for (const auto& source : kSources) names.push_back(source.name);
  return names;
}

Words CompletionWords(Ctx ctx, Session& s, std::string_view source) {
  for (const auto& known : kSources) {
    if (known.name == source) return known.words(ctx, s);
  }
  return std::vector<std::string>();
}

}  // namespace ops
