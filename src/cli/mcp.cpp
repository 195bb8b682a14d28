#include <memory>

#include "cli/app.h"
#include "cli/args.h"
#include "cli/groups.h"
#include "cli/mcp/serve.h"

namespace cli {
namespace {

struct mcpOptions {
  bool readOnly = false;
};

}  // namespace

Command mcpCommand() {
  auto o = std::make_shared<mcpOptions>();
  return Command{
      .name = "mcp",
      .summary = "run a Model Context Protocol server on stdin/stdout for AI agents",
      .flags =
          [o](FlagSet& fs) { fs.Bool("read-only", &o->readOnly, "expose only tools that do not change data (recommended)"); },
      // Standard output carries protocol messages only. Missing settings do
      // not stop the server: each call then fails with the usage message.
      .run = [o](const base::Context& ctx, App& app, const Args& args) -> base::Error {
        if (base::Error e = noArgs("mcp", args)) return e;
        return mcp::Serve(ctx, [&app] { return app.session(); }, o->readOnly, *app.io.Stdin, *app.io.Stdout);
      },
  };
}

}  // namespace cli
