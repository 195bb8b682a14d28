/*
 * Reports the client version and, when a server is configured, asks that server for its own and
 * compares API levels. The text fields and the JSON view are filled side by side and handed to one
 * emit step together, so a change to one usually needs the same change in the other.
 */
#include "buildinfo/buildinfo.h"
#include "cli/app.h"
#include "cli/args.h"
#include "cli/errors.h"
#include "cli/groups.h"
#include "cli/output/record.h"
#include "json/record_values.h"

namespace cli {
namespace {

// The API level this client needs from the service.
constexpr int64_t kAPILevel = 1;

// One side of the version report.
struct side {
  std::string URL;
  std::string Version;
  int64_t APILevel = 0;
  // Unset for the client side, since only the server is compared.
  std::optional<bool> Compatible;

  static constexpr auto Fields() {
    return json::fields(json::field("url", &side::URL, json::omitempty), json::field("version", &side::Version),
                        json::field("api_level", &side::APILevel),
                        json::field("compatible", &side::Compatible, json::omitempty));
  }
};

struct versionView {
  side Client;
  std::optional<side> Server;

  static constexpr auto Fields() {
    return json::fields(json::field("client", &versionView::Client),
                        json::field("server", &versionView::Server, json::omitempty));
  }
};

base::Error showVersion(const base::Context& ctx, App& app, const Args& args) {
  if (!args.empty()) return usageError("version takes no arguments");
  versionView view{.Client = {.Version = buildinfo::String(), .APILevel = kAPILevel}};
  std::vector<output::Field> fields = {
      {"Client", view.Client.Version + " (API level " + std::to_string(kAPILevel) + ")"}};
  // Captures by reference, so a call prints the fields and the view as they stand at that moment,
  // including a server row added later.
  auto emit = [&] { return output::Record(*app.io.Stdout, app.format, "Version", fields, json::Encode(view)); };
  if (app.settings.Server.empty()) return emit();

  auto c = app.newClient(false);
  if (!c.ok()) return c.error();
  auto server = c->Version(ctx);
  // The client version is printed even when the request fails, and the command still returns the
  // request's error. view.Server stays unset here, so only the text fields mention the server.
  if (!server.ok()) {
    fields.push_back({"Server", c->Server() + " — unreachable"});
    if (base::Error e = emit()) return e;
    return server.error();
  }
  // A newer server is accepted: with a needed level of 1, levels 1 and 2 are compatible and 0 is
  // not. A level of 0 draws a warning on stderr but does not make the command fail.
  const bool compatible = server->APILevel >= kAPILevel;
  view.Server = side{c->Server(), server->Version, server->APILevel, compatible};
  fields.push_back({"Server", server->Version + " (API level " + std::to_string(server->APILevel) + ") at " +
                                  c->Server()});
  if (!compatible) {
    (void)app.io.Stderr->Write("warning: the server implements API level " + std::to_string(server->APILevel) +
                               ", this client needs " + std::to_string(kAPILevel) + "; upgrade the server\n");
  }
  return emit();
}

}  // namespace

Command versionCommand() {
  return Command{
      .name = "version",
      .summary = "show the client version and, if a server is configured, the server version",
      .run = showVersion,
  };
}

}  // namespace cli
