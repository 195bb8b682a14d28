// One API request as the endpoint handlers see it: who is asking, the
// product it is about (for product endpoints), the path parameters, the
// query and the body, and the model to read and change. The service holds
// its lock for the whole call.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "mock/model.h"
#include "mock/reply.h"

namespace mock {

struct Identity {
  const client::User* user = nullptr;
  const Token* token = nullptr;
};

struct Call {
  Model& model;
  Identity who;
  ProductModel* product = nullptr;  // set for endpoints below /products/{product}
  Role role = Role::None;           // the caller's role in that product
  std::vector<std::string> params;  // decoded path parameters after the product
  std::map<std::string, std::string> query;
  std::string body;
  std::string contentType;
  std::string now;  // the request's timestamp, for created_at and updated_at

  ProductModel& p() const { return *product; }
  const std::string& param(size_t i) const { return params.at(i); }
  // A query value, "" when absent.
  std::string q(std::string_view key) const;
  // A switch in the query: on for "true" or "1".
  bool flag(std::string_view key) const;
  // Nothing when the caller may do what needs this role; otherwise the 403
  // that names the action, the role it needs and the caller's role.
  base::Error require(Role need, std::string_view action) const;
  // The JSON body decoded into T; 400 for no body or one that is not a
  // JSON object of the right shape, 415 for another content type.
  template <class T>
  base::Result<T> decode() const;
  std::string newID() const { return NewID(model); }
};

base::Error checkJSONBody(const Call& c, json::Document& doc);

template <class T>
base::Result<T> Call::decode() const {
  json::Document doc;
  if (base::Error e = checkJSONBody(*this, doc)) return e;
  T out{};
  if (base::Error e = json::Decode(doc, out)) return BadRequest("invalid request body: " + e.Message());
  return out;
}

// The handler of one endpoint.
using Handler = base::Result<Reply> (*)(Call&);

}  // namespace mock
