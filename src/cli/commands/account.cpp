#include <algorithm>
#include <functional>

#include "base/concurrently.h"

#include "base/text.h"
#include "cli/app.h"
#include "cli/args.h"
#include "cli/config/repo.h"
#include "cli/config/user.h"
#include "cli/console.h"
#include "cli/errors.h"
#include "cli/groups.h"
#include "cli/output/record.h"
#include "client/errors.h"
#include "json/record_values.h"

namespace cli {
namespace {

constexpr const char* kTokenVariable = "RUVELO_TOKEN";

struct loginView {
  std::string CredentialsFile;
  std::string Server;
  std::string Username;

  static constexpr auto Fields() {
    return json::fields(json::field("credentials_file", &loginView::CredentialsFile),
                        json::field("server", &loginView::Server), json::field("username", &loginView::Username));
  }
};

struct identityView {
  std::optional<client::Product> Product;  // null when none is configured or it cannot be seen
  std::string ProductFrom;
  std::string Server;
  std::string ServerFrom;
  std::string TokenFrom;
  client::User User;

  static constexpr auto Fields() {
    return json::fields(
        json::field("product", &identityView::Product), json::field("product_from", &identityView::ProductFrom),
        json::field("server", &identityView::Server), json::field("server_from", &identityView::ServerFrom),
        json::field("token_from", &identityView::TokenFrom), json::field("user", &identityView::User));
  }
};

bool hasControlCharacter(std::string_view s) {
  return std::any_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
}

// The token from the console without echo, or the first line of standard
// input when that is a pipe or a file. It is never echoed or printed.
base::Result<std::string> readToken(App& app, const std::string& server) {
  std::string line;
  if (app.io.StdinIsTTY && app.io.ReadSecret) {
    (void)app.io.Stderr->Write("Create a token at " + server + "/user/tokens\nPersonal access token: ");
    base::Result<std::string> secret = app.io.ReadSecret();
    (void)app.io.Stderr->Write("\n");
    if (!secret.ok()) return usageErr(base::Wrap(secret.error(), "read token: " + secret.error().Message()));
    line = std::move(*secret);
  } else {
    base::Result<std::optional<std::string>> read = readLine(*app.io.Stdin);
    if (!read.ok()) return usageErr(base::Wrap(read.error(), "read token: " + read.error().Message()));
    if (!*read) return usageError("read token from stdin: no input");
    line = std::move(**read);
  }
  std::string token(base::TrimSpace(line));
  if (token.empty()) return usageError("empty token");
  // A carriage return or another control character left inside would end
  // up in the Authorization header, where it could forge further fields.
  if (hasControlCharacter(token)) {
    return usageError("read token: the token contains a line break or another control character");
  }
  return token;
}

base::Result<std::string> normalizedServer(const App& app, std::string noServerMessage) {
  if (app.settings.Server.empty()) return usageError(std::move(noServerMessage));
  base::Result<std::string> server = client::NormalizeServer(app.settings.Server);
  if (!server.ok()) return usageErr(server.error());
  return server;
}

// Changes the user file as it is now, not as it was read at the start: a
// login to another server may have saved it since.
base::Error saveCredentials(const App& app, const std::function<base::Result<bool>(config::User&)>& change) {
  if (base::Error e = config::UpdateUser(app.settings.UserFile, change)) {
    return base::Wrap(e, "save credentials: " + e.Message());
  }
  return base::Error();
}

bool isStatus(const base::Error& err, int status) {
  const auto* api = err.As<client::APIError>();
  return api != nullptr && api->StatusCode == status;
}

base::Error login(const base::Context& ctx, App& app, const Args& args) {
  if (!args.empty()) return usageError("login takes no arguments; the token is read from stdin");
  base::Result<std::string> server = normalizedServer(
      app, "no server configured: pass --server, set RUVELO_SERVER, or add it to " + std::string(config::kRepoFileName));
  if (!server.ok()) return server.error();
  base::Result<std::string> token = readToken(app, *server);
  if (!token.ok()) return token.error();

  base::Result<client::Client> c = app.clientFor(*server, *token, true);
  if (!c.ok()) return c.error();
  base::Result<client::User> me = c->Me(ctx);
  if (!me.ok()) {
    if (isStatus(me.error(), 401)) {
      return exitErr(2, base::New("the server rejected the token (invalid, expired or revoked)"));
    }
    return me.error();
  }

  const auto store = [&](config::User& user) -> base::Result<bool> {
    if (base::Error e = user.SetToken(*server, *token, me->Username)) return usageErr(e);
    return true;
  };
  if (base::Error e = saveCredentials(app, store)) return e;
  if (!app.io.Getenv(kTokenVariable).empty()) {
    (void)app.io.Stderr->Write("warning: " + std::string(kTokenVariable) +
                               " is set and takes precedence over the stored token\n");
  }

  const loginView view{app.settings.UserFile, *server, me->Username};
  return output::Record(*app.io.Stdout, app.format, "Logged in",
                        {{"Server", view.Server}, {"User", view.Username}, {"Credentials", view.CredentialsFile}},
                        json::Encode(view));
}

base::Error logout(const base::Context&, App& app, const Args& args) {
  if (!args.empty()) return usageError("logout takes no arguments");
  base::Result<std::string> server = normalizedServer(app, "no server configured: pass --server or set RUVELO_SERVER");
  if (!server.ok()) return server.error();

  config::User user = app.settings.User;
  base::Result<bool> removed = user.RemoveToken(*server);
  if (!removed.ok()) return usageErr(removed.error());
  if (!*removed) {
    (void)app.io.Stderr->Write("no stored token for " + *server + "\n");
    return base::Error();
  }
  if (base::Error e = saveCredentials(app, [&](config::User& now) { return now.RemoveToken(*server); })) return e;
  (void)app.io.Stderr->Write("Removed the stored token for " + *server +
                             ".\nThe token itself stays valid until you revoke it at " + *server + "/user/tokens\n");
  return base::Error();
}

// The fields that describe a restricted token; none for a full one.
std::vector<output::Field> restrictionFields(const client::TokenRestriction& t) {
  std::string products = "all";
  if (t.Products) products = t.Products->empty() ? "none" : base::Join(*t.Products, ", ");
  return {{"Token scopes", t.Scopes.empty() ? "none" : base::Join(t.Scopes, " ")},
          {"Token role cap", t.RoleCap.empty() ? "none" : t.RoleCap},
          {"Token products", products}};
}

base::Error whoami(const base::Context& ctx, App& app, const Args& args) {
  if (base::Error e = noArgs("whoami", args)) return e;
  base::Result<client::Client> c = app.newClient(true);
  if (!c.ok()) return c.error();
  const config::Settings& s = app.settings;
  // The user and the product at once; the user's failure comes first.
  std::optional<base::Result<client::User>> me;
  std::optional<base::Result<client::Product>> p;
  (void)base::Concurrently({[&] {
                              me = c->Me(ctx);
                              return base::Error();
                            },
                            [&] {
                              if (!s.Product.empty()) p = c->Product(ctx, s.Product);
                              return base::Error();
                            }});
  if (!me->ok()) return me->error();

  identityView view{.ProductFrom = s.ProductSource,
                    .Server = c->Server(),
                    .ServerFrom = s.ServerSource,
                    .TokenFrom = s.TokenSource,
                    .User = std::move(**me)};
  std::string product;
  if (p) {
    if (p->ok()) {
      product = (*p)->Name + " (" + (*p)->ID + ")";
      view.Product = std::move(**p);
    } else if (isStatus(p->error(), 404) || isStatus(p->error(), 403)) {
      product = s.Product + " — not found or no access";
    } else {
      return p->error();
    }
  }

  std::vector<output::Field> fields = {{"User", view.User.Username},
                                       {"Display name", view.User.DisplayName},
                                       {"Administrator", yesNo(view.User.IsAdmin)},
                                       {"Server", withSource(view.Server, view.ServerFrom)},
                                       {"Product", withSource(product, view.ProductFrom)},
                                       {"Token from", view.TokenFrom}};
  if (view.User.Token) {
    for (output::Field& f : restrictionFields(*view.User.Token)) fields.push_back(std::move(f));
  }
  return output::Record(*app.io.Stdout, app.format, "Identity", fields, json::Encode(view));
}

}  // namespace

Command loginCommand() {
  return Command{
      .name = "login",
      .summary = "store a personal access token for the server",
      .noPager = true,
      .run = login,
  };
}

Command logoutCommand() {
  return Command{
      .name = "logout",
      .summary = "remove the stored token for the server",
      .run = logout,
  };
}

Command whoamiCommand() {
  return Command{
      .name = "whoami",
      .summary = "show the authenticated user, server and product in effect",
      .run = whoami,
  };
}

}  // namespace cli
