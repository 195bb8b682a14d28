#include "cli/config/resolve.h"

#include "base/text.h"
#include "cli/config/repo.h"

namespace config {

namespace {

// Sets value (and its source) unless the candidate is empty.
void take(std::string& value, std::string* source, const std::string& candidate, std::string_view from) {
  if (candidate.empty()) return;
  value = candidate;
  if (source != nullptr) *source = from;
}

}  // namespace

base::Result<Settings> Resolve(const std::string& cwd, const Getenv& getenv, const FlagValues& flags) {
  Settings s;
  base::Result<std::string> userFile = UserFile(getenv);
  if (!userFile.ok()) return userFile.error();
  s.UserFile = *userFile;
  base::Result<User> user = LoadUser(s.UserFile);
  if (!user.ok()) return user.error();
  s.User = std::move(*user);
  base::Result<FoundRepo> repo = FindRepo(cwd);
  if (!repo.ok()) return repo.error();
  s.RepoFile = repo->Path;
  s.IgnoredRepoFiles = std::move(repo->Ignored);

  take(s.Output, nullptr, s.User.Output, "");
  if (repo->Repo) {
    take(s.Server, &s.ServerSource, repo->Repo->Server, s.RepoFile);
    take(s.Product, &s.ProductSource, repo->Repo->Product, s.RepoFile);
  }
  take(s.Server, &s.ServerSource, getenv("RUVELO_SERVER"), "RUVELO_SERVER");
  take(s.Product, &s.ProductSource, getenv("RUVELO_PRODUCT"), "RUVELO_PRODUCT");
  take(s.Output, nullptr, getenv("RUVELO_OUTPUT"), "");
  take(s.Server, &s.ServerSource, flags.server, "--server");
  take(s.Product, &s.ProductSource, flags.product, "--product");
  take(s.Output, nullptr, flags.output, "");
  s.AllowHTTP = flags.allowHTTP || Truthy(getenv("RUVELO_ALLOW_HTTP"));

  // A stored token belongs to one server, so it is only looked up for the
  // resolved one; a server that does not normalize is reported later, by
  // the client.
  take(s.Token, &s.TokenSource, getenv("RUVELO_TOKEN"), "RUVELO_TOKEN");
  if (s.Token.empty() && !s.Server.empty()) take(s.Token, &s.TokenSource, s.User.Token(s.Server), s.UserFile);
  return s;
}

bool Truthy(std::string_view text) {
  const std::string t = base::ToLower(base::TrimSpace(text));
  return t == "1" || t == "true" || t == "yes" || t == "on";
}

}  // namespace config
