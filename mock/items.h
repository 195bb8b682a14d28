// Helpers the endpoint handlers share: finding the item a path or body
// names (404 or 422 when it names nothing), and the records as the
// service answers them (with their linked documents).
#pragma once

#include <algorithm>
#include <string>
#include <string_view>

#include "base/result.h"
#include "base/text.h"
#include "client/write_records.h"
#include "mock/call.h"

namespace mock {

// The item, or a 404 "<what> <ref> not found".
template <class T>
base::Result<T*> Need(T* item, std::string_view what, std::string_view ref) {
  if (item == nullptr) return NotFound(std::string(what) + " " + base::Quote(ref) + " not found");
  return item;
}

// For references in request bodies: the item, or a 422 naming the key.
template <class T>
base::Result<T*> NeedInBody(T* item, std::string_view key, std::string_view id) {
  if (item == nullptr) return Invalid(std::string(key) + " " + base::Quote(id) + " names nothing in this product");
  return item;
}

client::Requirement RequirementAnswer(const ProductModel& p, const client::Requirement& r);
client::Constraint ConstraintAnswer(const ProductModel& p, const client::Constraint& c);
client::TestCase TestCaseAnswer(const ProductModel& p, const client::TestCase& t);
client::Document DocumentAnswer(const StoredDocument& d, bool withBody);

std::vector<client::Assignment> AssigneesOf(const ProductModel& p, std::string_view itemID);
// The defects with a link to the item, in the product's order.
std::vector<client::Defect> DefectsLinkedTo(const ProductModel& p, std::string_view targetType,
                                            std::string_view targetID);

// Adds a link unless it is there already: linking twice is no error.
template <class L>
void AddOnce(std::vector<L>& links, const L& link) {
  if (std::find(links.begin(), links.end(), link) == links.end()) links.push_back(link);
}

// Removes the links that match; a 404 with notLinked when none did.
template <class L, class Pred>
base::Result<Reply> RemoveLinks(std::vector<L>& links, Pred match, const std::string& notLinked) {
  if (RemoveIf(links, match) == 0) return NotFound(notLinked);
  return NoContent();
}

// A list answer: every item through the answer function.
template <class T, class F>
Reply ListOf(const std::vector<T>& items, F answer) {
  json::Value list = json::Value::array();
  for (const T& item : items) list.push_back(json::Encode(answer(item)));
  return DataReply(std::move(list));
}

// Status changes are accepted only for items a product owner activated.
inline base::Error NotActivated(std::string_view identifier) {
  return base::Make<Failure>(409, "not_active",
                             std::string(identifier) + " is not activated for work; a product owner activates items");
}

// The text with surrounding white space removed.
inline std::string Trimmed(std::string_view s) { return std::string(base::TrimSpace(s)); }

}  // namespace mock
