/*
 * Builds what commands need to reach the server from the settings that App::setup resolved, so
 * setup must have run first. A session is made from a client with the token plus the required
 * product; failures come back as usage errors that say which flag, variable or command helps.
 */
#include "base/text.h"
#include "cli/app.h"
#include "cli/classify.h"
#include "cli/errors.h"
#include "cli/ops/session.h"

namespace cli {

base::Result<client::Client> App::clientFor(const std::string& server, const std::string& token, bool withToken) {
  if (server.empty()) {
    return usageError("no server configured: pass --server, set RUVELO_SERVER, or run `ruvelo init`");
  }
  std::vector<client::Option> options{client::WithUserAgent(userAgent())};
  if (withToken) options.push_back(client::WithToken(token));
  if (settings.AllowHTTP) options.push_back(client::AllowInsecure());
  base::Result<client::Client> c = client::New(server, options);
  if (!c.ok()) {
    if (c.error().Is(client::ErrPlainHTTP())) {
      return usageErr(base::Wrap(c.error(), c.error().Message() + ": pass --allow-http or set RUVELO_ALLOW_HTTP=1"));
    }
    return usageErr(c.error());
  }
  // Checked only after the client exists, so a bad address or refused plain HTTP is reported
  // before a missing login, and the message can name the server as the client holds it.
  if (withToken && token.empty()) {
    return usageError("not logged in to " + c->Server() + ": run `ruvelo login` or set RUVELO_TOKEN");
  }
  return c;
}

base::Result<client::Client> App::newClient(bool withToken) {
  // Comes before the client is made, so the warning is out before any request can carry the token.
  if (withToken) warnTokenDestination();
  return clientFor(settings.Server, settings.Token, withToken);
}

void App::warnTokenDestination() {
  // An empty RepoFile is ruled out first, as it would equal an empty ServerSource and pass for a
  // match.
  if (settings.TokenSource != "RUVELO_TOKEN" || settings.RepoFile.empty() ||
      settings.ServerSource != settings.RepoFile) {
    return;
  }
  // The exchange sets the flag and returns its old value in one step, so of several concurrent
  // callers only one prints.
  if (warnedTokenDestination.exchange(true)) return;
  // The server comes from a file that anyone who can write to the
  // repository may have changed: its control characters are shown.
  (void)io.Stderr->Write("ruvelo: warning: sending the token from RUVELO_TOKEN to " +
                         base::EscapeControls(settings.Server) + ", the server named in " +
                         base::EscapeControls(settings.RepoFile) +
                         ". Set RUVELO_SERVER as well, so that a changed file cannot redirect the token.\n");
}

base::Result<std::string> App::requireProduct() const {
  if (settings.Product.empty()) {
    return usageError("no product configured: pass --product, set RUVELO_PRODUCT, or run `ruvelo init`");
  }
  return settings.Product;
}

base::Result<std::shared_ptr<ops::Session>> App::session() {
  base::Result<client::Client> c = newClient(true);
  if (!c.ok()) return c.error();
  // Asked for after the client, so with neither server nor product configured the user hears about
  // the server first.
  base::Result<std::string> product = requireProduct();
  if (!product.ok()) return product.error();
  return std::make_shared<ops::Session>(std::move(*c), std::move(*product));
}

}  // namespace cli
