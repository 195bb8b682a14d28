// The service's version, the caller, the products and their lookup lists.
#include <algorithm>

#include "json/record_values.h"
#include "mock/auth.h"
#include "mock/endpoints.h"
#include "mock/items.h"

namespace mock {

// Handler names repeat from file to file; each file keeps its own.
namespace identity_endpoints {
namespace {

base::Result<Reply> version(Call& c) { return Data(c.model.Version); }

// Works on a copy of the user, so putting the token's restriction into the answer does not change
// the stored user. Without a restriction, the user's Token stays as it is stored.
base::Result<Reply> me(Call& c) {
  client::User user = *c.who.user;
  if (c.who.token->Restriction) user.Token = *c.who.token->Restriction;
  return Data(user);
}

// Products the caller may not see are left out without an error. The list starts as an array, so a
// caller who sees none gets an empty list rather than null.
base::Result<Reply> products(Call& c) {
  json::Value list = json::Value::array();
  for (const ProductModel& p : c.model.Products) {
    if (CanSee(c.who, p)) list.push_back(json::Encode(p.Product));
  }
  return DataReply(std::move(list));
}

// Handlers that call c.p() are registered only on paths with a {} segment for the product;
// version, me and products do without it.
base::Result<Reply> product(Call& c) { return Data(c.p().Product); }

// A lookup list filtered by the entity_type query key when it is given.
template <class T>
base::Result<Reply> byEntityType(const std::vector<T>& items, const Call& c,
                                 std::initializer_list<std::string_view> known) {
  const std::string type = c.q("entity_type");
  // A type outside the known ones is an error, not an empty list, so a misspelt filter is noticed.
  // An empty type means no filter, and every item is returned.
  if (!type.empty() && std::find(known.begin(), known.end(), type) == known.end()) {
    return BadRequest("unknown entity_type " + base::Quote(type));
  }
  std::vector<T> out;
  for (const T& item : items) {
    if (type.empty() || item.EntityType == type) out.push_back(item);
  }
  return Data(out);
}

// The accepted types differ by list: entity_type=task is refused here but works for categories.
base::Result<Reply> statuses(Call& c) { return byEntityType(c.p().Statuses, c, {"requirement", "defect"}); }
base::Result<Reply> categories(Call& c) {
  return byEntityType(c.p().Categories, c, {"requirement", "task", "constraint"});
}
// From here on the handlers return the product's whole list and read no query keys, so entity_type
// has no effect on them.
base::Result<Reply> members(Call& c) { return Data(c.p().Members); }
base::Result<Reply> sprints(Call& c) { return Data(c.p().Sprints); }
base::Result<Reply> milestones(Call& c) { return Data(c.p().Milestones); }
base::Result<Reply> pyramidLevels(Call& c) { return Data(c.p().PyramidLevels); }
base::Result<Reply> environments(Call& c) { return Data(c.p().Environments); }
base::Result<Reply> components(Call& c) { return Data(c.p().Components); }
base::Result<Reply> capabilities(Call& c) { return Data(c.p().Capabilities); }
base::Result<Reply> campaigns(Call& c) { return Data(c.p().Campaigns); }

}  // namespace
}  // namespace identity_endpoints

// The handlers are visible by their short names only through the using directive, which is kept
// inside the function so that they do not spill into the rest of mock.
void AddIdentityEndpoints(Router& r) {
  using namespace identity_endpoints;
  r.Add("GET", "/version", version);
  r.Add("GET", "/user/me", me);
  r.Add("GET", "/products", products);
  r.Add("GET", "/products/{}", product);
  r.Add("GET", "/products/{}/statuses", statuses);
  r.Add("GET", "/products/{}/categories", categories);
  r.Add("GET", "/products/{}/members", members);
  r.Add("GET", "/products/{}/sprints", sprints);
  r.Add("GET", "/products/{}/milestones", milestones);
  r.Add("GET", "/products/{}/pyramid-levels", pyramidLevels);
  r.Add("GET", "/products/{}/runtime-environments", environments);
  r.Add("GET", "/products/{}/components", components);
  r.Add("GET", "/products/{}/capabilities", capabilities);
  r.Add("GET", "/products/{}/campaigns", campaigns);
}

}  // namespace mock
