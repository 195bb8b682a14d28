#include <memory>

#include "base/text.h"
#include "cli/app.h"
#include "cli/args.h"
#include "cli/errors.h"
#include "cli/groups.h"
#include "json/json.h"

namespace cli {
namespace {

struct apiOptions {
  std::string data;
};

// Every "{product}" in the path replaced by the configured product.
base::Result<std::string> withProduct(App& app, std::string path) {
  const std::string placeholder = "{product}";
  if (path.find(placeholder) == std::string::npos) return path;
  auto product = app.requireProduct();
  if (!product.ok()) return product.error();
  for (size_t at = path.find(placeholder); at != std::string::npos; at = path.find(placeholder, at + product->size())) {
    path.replace(at, placeholder.size(), *product);
  }
  return path;
}

base::Error callAPI(const base::Context& ctx, App& app, const Args& args, const apiOptions& o) {
  if (args.empty() || args.size() > 2) return usageError("usage: ruvelo api [METHOD] PATH [--data JSON|@file|@-]");
  const std::string method = args.size() == 2 ? base::ToUpper(args[0]) : "GET";
  auto path = withProduct(app, args.back());
  if (!path.ok()) return path.error();

  std::optional<std::string> body;
  if (!o.data.empty()) {
    auto data = readData(app, o.data);
    if (!data.ok()) return usageErr(data.error());
    if (!json::IsValid(*data)) return usageError("--data is not valid JSON");
    body = std::move(*data);
  }
  auto c = app.newClient(true);
  if (!c.ok()) return c.error();
  auto response = c->Raw(ctx, method, *path, "application/json", body);
  if (!response.ok()) return response.error();
  if (base::Error e = writeBody(*app.io.Stdout, response->body)) {
    if (e.Is(json::ErrTooDeep())) return base::Wrap(e, "response from " + method + " " + *path + ": " + e.Message());
    return e;
  }
  if (response->status >= 200 && response->status <= 299) return base::Error();
  (void)app.io.Stderr->Write("ruvelo: " + base::EscapeControls(client::ParseError(*response).Message()) + "\n");
  return silent(response->status == 404 ? 3 : 2);
}

}  // namespace

Command apiCommand() {
  auto o = std::make_shared<apiOptions>();
  return Command{
      .name = "api",
      .args = "[METHOD] PATH",
      .summary = "send an authenticated request to /api/v1 and print the response ({product} in PATH is replaced)",
      .flags = [o](FlagSet& fs) { fs.String("data", &o->data, "request body: JSON text, @file, or @- for stdin"); },
      .run = [o](const base::Context& ctx, App& app, const Args& args) { return callAPI(ctx, app, args, *o); },
  };
}

}  // namespace cli
