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
  int64_t maxResultChars = static_cast<int64_t>(mcp::kDefaultMaxResultChars);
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

// The names of a tool list flag, refused when the list is only
// separators: "," would otherwise name nothing and so serve every tool.
base::Result<std::vector<std::string>> flagNames(std::string_view flag, std::string_view list) {
  std::vector<std::string> out = names(list);
  if (out.empty() && !list.empty()) {
    return usageError("--" + std::string(flag) + " " + base::Quote(list) + " names no tool or tool group");
  }
  return out;
}

// The tool choice as the flags gave it, for a message about it.
std::string choiceText(const mcpOptions& o) {
  std::vector<std::string> flags;
  if (!o.tools.empty()) flags.push_back("--tools " + base::Quote(o.tools));
  if (!o.excludeTools.empty()) flags.push_back("--exclude-tools " + base::Quote(o.excludeTools));
  if (o.readOnly) flags.push_back("--read-only");
  return base::Join(flags, " ");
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
            fs.Int("max-result-chars", &o->maxResultChars,
                   "at most N characters of text and structured content in a tool result; longer lists come in "
                   "pages, longer texts are cut with a notice (0: no budget)");
          },
      .run = [o](const base::Context& ctx, App& app, const Args& args) -> base::Error {
        if (base::Error e = noArgs("mcp", args)) return e;
        if (o->maxResultChars < 0 || (o->maxResultChars > 0 && o->maxResultChars < int64_t{mcp::kMinResultChars})) {
          return usageError("--max-result-chars must be 0 (no budget) or at least " +
                            std::to_string(mcp::kMinResultChars));
        }
        // A name that matches nothing fails here, before anything is
        // served: a typo in an agent host's configuration shows at once
        // instead of as a missing tool.
        base::Result<std::vector<std::string>> only = flagNames("tools", o->tools);
        if (!only.ok()) return only.error();
        base::Result<std::vector<std::string>> except = flagNames("exclude-tools", o->excludeTools);
        if (!except.ok()) return except.error();
        base::Result<mcp::Offer> offer =
            mcp::Choose(mcp::Tools({.newSession = [&app] { return app.session(); },
                                    .maxResultChars = static_cast<size_t>(o->maxResultChars)}),
                        {.only = *only, .except = *except, .readOnly = o->readOnly});
        if (!offer.ok()) return usageErr(offer.error());
        // A server without tools would run, answer and do nothing, and the
        // agent would never learn why.
        if (offer->tools.empty()) return usageError(choiceText(*o) + " leaves no tool to serve");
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
