#include <memory>

#include "base/text.h"
#include "cli/app.h"
#include "cli/args.h"
#include "cli/errors.h"
#include "cli/groups.h"
#include "cli/mcp/catalogue.h"
#include "cli/mcp/serve.h"

namespace cli {
namespace {

struct mcpOptions {
  std::string tools, excludeTools;
  bool readOnly = false;
};

// The names of a comma-separated list, blanks around them trimmed and
// empty ones dropped, so "context, backlog," is two names.
std::vector<std::string> names(std::string_view list) {
  std::vector<std::string> out;
  for (const std::string& part : base::Split(list, ",")) {
    const std::string_view name = base::TrimSpace(part);
    if (!name.empty()) out.emplace_back(name);
  }
  return out;
}

// The groups with their tools, below the flags of the help.
std::string groupsHelp() {
  std::string text = "Tool groups (--read-only leaves out the write tools of each):\n";
  for (const mcp::GroupTools& g : mcp::Groups()) {
    constexpr size_t indent = 14;
    std::string first = "  " + std::string(g.group) + " ";
    if (first.size() < indent) first.append(indent - first.size(), ' ');
    text += base::Wrap(base::Join(g.tools, ", "), 80, first, std::string(indent, ' '));
  }
  return text;
}

}  // namespace

Command mcpCommand() {
  auto o = std::make_shared<mcpOptions>();
  return Command{
      .name = "mcp",
      .summary = "run a Model Context Protocol server on stdin/stdout for AI agents",
      .noPager = true,
      .flags =
          [o](FlagSet& fs) {
            std::vector<std::string> groups(std::begin(mcp::kGroupNames), std::end(mcp::kGroupNames));
            fs.String("tools", &o->tools, "serve only these tools: tool and group names, comma-separated",
                      FlagSet::Completion::Words(groups));
            fs.String("exclude-tools", &o->excludeTools,
                      "serve every tool but these: tool and group names, comma-separated",
                      FlagSet::Completion::Words(groups));
            fs.Bool("read-only", &o->readOnly, "expose only tools that do not change data (recommended)");
          },
      .run = [o](const base::Context& ctx, App& app, const Args& args) -> base::Error {
        if (base::Error e = noArgs("mcp", args)) return e;
        // A name that matches nothing fails here, before anything is
        // served: a typo in an agent host's configuration shows at once
        // instead of as a missing tool.
        base::Result<mcp::Offer> offer =
            mcp::Choose(mcp::Tools({[&app] { return app.session(); }}),
                        {.only = names(o->tools), .except = names(o->excludeTools), .readOnly = o->readOnly});
        if (!offer.ok()) return usageErr(offer.error());
        // Standard output carries protocol messages only. Missing
        // settings do not stop the server: each call then fails with the
        // usage message.
        return mcp::Serve(ctx, std::move(*offer), *app.io.Stdin, *app.io.Stdout);
      },
      .details = groupsHelp,
      .endsOnInterrupt = true,
  };
}

}  // namespace cli
