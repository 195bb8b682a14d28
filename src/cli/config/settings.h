// The configuration files and the settings resolved from flags, the
// environment and those files.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "json/record.h"

namespace config {

// .ruvelo.json: the repository's server and product, meant to be committed.
struct Repo {
  std::string Server;
  std::string Product;

  static constexpr auto Fields() {
    return json::fields(json::field("server", &Repo::Server, json::omitempty),
                        json::field("product", &Repo::Product, json::omitempty));
  }
};

struct ServerCredentials {
  std::string Token;
  std::string Username;

  static constexpr auto Fields() {
    return json::fields(json::field("token", &ServerCredentials::Token),
                        json::field("username", &ServerCredentials::Username, json::omitempty));
  }
};

// The per-user file: one token per normalized server URL, so that every
// spelling of a server finds the same entry.
struct User {
  std::map<std::string, ServerCredentials> Servers;
  std::string Output;

  // The token stored for server; "" when there is none or server is not a
  // valid server URL.
  std::string Token(std::string_view server) const;
  // Stores token and username for server, replacing any entry.
  base::Error SetToken(std::string_view server, std::string token, std::string username);
  // Whether an entry was removed.
  base::Result<bool> RemoveToken(std::string_view server);

  static constexpr auto Fields() {
    return json::fields(json::field("servers", &User::Servers, json::omitempty),
                        json::field("output", &User::Output, json::omitempty));
  }
};

// The settings of one invocation, with where each came from.
struct Settings {
  std::string Server;
  std::string ServerSource;
  std::string Product;
  std::string ProductSource;
  std::string Token;
  std::string TokenSource;
  std::string Output;
  bool AllowHTTP = false;
  std::string RepoFile;
  // Repository files passed over because another user owns them.
  std::vector<std::string> IgnoredRepoFiles;
  std::string UserFile;
  config::User User;
};

}  // namespace config
