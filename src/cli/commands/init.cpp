/*
 * Sets up a repository: it writes the settings file that names the server and product, and with
 * --agents also registers the MCP server for a set of hosts and adds the agent guide. runInit
 * settles the directory and the hosts first, then writes or keeps the settings file, then turns to
 * the agent files. Along the way it fills two accounts of the same work, the fields list and
 * initView, and hands both to output::Record at the end, so a new step should add to both. A
 * second, independent command prints the agent guide.
 */
#include <charconv>
#include <algorithm>
#include <map>
#include <memory>

#include "base/fs.h"
#include "base/io.h"
#include "base/text.h"
#include "cli/agent_guide.h"
#include "cli/agent_setup.h"
#include "cli/app.h"
#include "cli/args.h"
#include "cli/config/repo.h"
#include "cli/console.h"
#include "cli/errors.h"
#include "cli/groups.h"
#include "cli/output/record.h"
#include "json/record_values.h"

namespace cli {
namespace {

struct initOptions {
  std::string dir;
  // The raw comma-separated list from --host. Empty means the hosts are found by looking at the
  // repository's folders.
  std::string hosts;
  bool force = false;
  bool agents = false;
};

struct initView {
  std::string File;
  std::optional<agentFile> Guide;
  std::map<std::string, agentFile> Hosts;  // by host name, the host of .mcp.json aside
  // Set when an existing settings file was left as it was. Product and Server are then not filled
  // in, as neither is looked up.
  bool Kept = false;
  // The result for the first entry of kAgentHosts; the results for other entries go to Hosts.
  std::optional<agentFile> MCP;
  std::optional<client::Product> Product;
  std::string Server;

  static constexpr auto Fields() {
    return json::fields(json::field("file", &initView::File), json::field("guide", &initView::Guide, json::omitempty),
                        json::field("hosts", &initView::Hosts, json::omitempty),
                        json::field("kept", &initView::Kept, json::omitempty),
                        json::field("mcp", &initView::MCP, json::omitempty),
                        json::field("product", &initView::Product, json::omitempty),
                        json::field("server", &initView::Server, json::omitempty));
  }
};

// The number the user typed, when it is a whole number from 1 to count.
std::optional<size_t> selection(std::string_view answer, size_t count) {
  size_t n = 0;
  const auto [end, ec] = std::from_chars(answer.data(), answer.data() + answer.size(), n);
  // The whole answer must be digits: with three products "2" gives 2, "2x" stops before the x and
  // is refused, and "0" and "4" are out of range. An empty answer or a number too large for size_t
  // sets ec. Blanks are not skipped, so the caller trims first.
  if (ec != std::errc() || end != answer.data() + answer.size() || n < 1 || n > count) return std::nullopt;
  return n;
}

// The product named by the settings, else the only one the user can see,
// else the one the user picks at the console.
base::Result<client::Product> pickProduct(const base::Context& ctx, App& app, const client::Client& c) {
  const std::string& configured = app.settings.Product;
  if (!configured.empty()) {
    // The configured product is fetched, not just taken over, so a wrong setting fails here under
    // its own name before any file is written.
    base::Result<client::Product> p = c.Product(ctx, configured);
    if (!p.ok()) return base::Wrap(p.error(), "product " + configured + ": " + p.error().Message());
    return p;
  }
  base::Result<std::vector<client::Product>> products = c.Products(ctx);
  if (!products.ok()) return products.error();
  if (products->empty()) return usageError("you are not a member of any product on this server");
  // With one product there is nothing to ask, so this case also works without a terminal. The
  // choice is announced on stderr.
  if (products->size() == 1) {
    (void)app.io.Stderr->Write("Using the only product available: " + base::EscapeControls(products->front().Name) +
                               "\n");
    return products->front();
  }

  std::string menu;
  for (size_t i = 0; i < products->size(); ++i) {
    // Numbers start at 1, to match selection. Names come from the server, so control characters
    // are escaped before they reach the terminal.
    menu += "  " + std::to_string(i + 1) + ") " + base::EscapeControls((*products)[i].Name + "  (" + (*products)[i].ID) +
            ")\n";
  }
  // Nobody can answer a prompt here, so the menu becomes the text of the error. Its last newline
  // is cut off; the menu cannot be empty, as at least two products are left at this point.
  if (!app.io.StdinIsTTY) {
    menu.pop_back();
    return usageError("several products are available; choose one with --product:\n" + menu);
  }
  (void)app.io.Stderr->Write("Products:\n" + menu + "Select a product [1-" + std::to_string(products->size()) +
                             "]: ");
  base::Result<std::optional<std::string>> line = readLine(*app.io.Stdin);
  // A failed read and a read that brings no line end the same way, with no product selected.
  if (!line.ok() || !*line) return usageError("no product selected");
  const std::string answer(base::TrimSpace(**line));
  const std::optional<size_t> n = selection(answer, products->size());
  if (!n) return usageError("invalid selection " + base::Quote(answer));
  // selection has kept the number between 1 and the size, so subtracting 1 gives a valid index.
  return (*products)[*n - 1];
}

// Whether path exists; failing to find out is a usage error.
base::Result<bool> exists(const std::string& path) {
  base::Result<bool> found = base::PathExists(path);
  if (!found.ok()) return usageErr(found.error());
  return *found;
}

// In table order. The completion words come from here, and hostNames joins the same list for the
// help and the error messages, so a new table entry shows up in all of them.
std::vector<std::string> hostList() {
  std::vector<std::string> names;
  for (const agentHost& h : kAgentHosts) names.emplace_back(h.name);
  return names;
}

std::string hostNames() { return base::Join(hostList(), ", "); }

// The hosts to set up: those --host names, else the host of .mcp.json and
// each host whose folder the repository has.
base::Result<std::vector<const agentHost*>> chosenHosts(const std::string& dir, const std::string& list) {
  // The pointers lead into kAgentHosts itself. That lets the code below drop duplicates and sort
  // by address, and lets runInit recognise the first entry by comparing pointers.
  std::vector<const agentHost*> out;
  if (list.empty()) {
    for (const agentHost& h : kAgentHosts) {
      const std::string folder = base::JoinPath(dir, std::string(h.folder));
      // An entry without a folder has nothing to look for and is taken in any case.
      if (h.folder.empty() || base::IsDirectory(folder)) out.push_back(&h);
    }
    return out;
  }
  for (const std::string& part : base::Split(list, ",")) {
    const std::string_view name = base::TrimSpace(part);
    // Empty parts are skipped, so a trailing comma does no harm. A list of nothing but commas
    // leaves out empty and is refused after the loop.
    if (name.empty()) continue;
    const auto host = std::find_if(std::begin(kAgentHosts), std::end(kAgentHosts),
                                   [&](const agentHost& h) { return h.name == name; });
    if (host == std::end(kAgentHosts)) {
      return usageError("unknown host " + base::Quote(name) + "; the hosts are " + hostNames());
    }
    // A host named twice is set up once.
    if (std::find(out.begin(), out.end(), &*host) == out.end()) out.push_back(&*host);
  }
  if (out.empty()) return usageError("--host " + base::Quote(list) + " names no host; the hosts are " + hostNames());
  // In the order of the table, whatever the order of the list.
  std::sort(out.begin(), out.end());
  return out;
}

base::Error runInit(const base::Context& ctx, App& app, const Args& args, const initOptions& o) {
  if (!args.empty()) return usageError("init takes no arguments");
  // Hosts matter only to the agent setup, so --host alone is refused; otherwise it would have no
  // effect.
  if (!o.hosts.empty() && !o.agents) return usageError("--host needs --agents");
  const std::string dir = o.dir.empty() ? config::FindRepoRoot(app.io.Cwd) : base::AbsPath(app.io.Cwd, o.dir);
  initView view{.File = base::JoinPath(dir, config::kRepoFileName)};
  base::Result<bool> present = exists(view.File);
  if (!present.ok()) return present.error();
  // Resolved before anything is written, so an unknown host name leaves the repository unchanged.
  // This also runs without --agents, when the result is not used.
  base::Result<std::vector<const agentHost*>> hosts = chosenHosts(dir, o.hosts);
  if (!hosts.ok()) return hosts.error();

  std::vector<output::Field> fields;
  // An existing file without --force is an error, unless --agents was given: then the file is kept
  // and only the agent files are set up, with no client and no choice of product. That allows
  // adding agents to a repository already initialized.
  if (*present && !o.force) {
    if (!o.agents) return usageError(view.File + " already exists (use --force to overwrite)");
    view.Kept = true;
    fields.push_back({"File", view.File + " (kept)"});
  } else {
    base::Result<client::Client> c = app.newClient(true);
    if (!c.ok()) return c.error();
    base::Result<client::Product> product = pickProduct(ctx, app, *c);
    if (!product.ok()) return product.error();
    if (base::Error e = config::WriteRepo(view.File, config::Repo{c->Server(), product->ID})) return e;
    view.Server = c->Server();
    fields.push_back({"File", view.File});
    fields.push_back({"Server", view.Server});
    fields.push_back({"Product", product->Name + " (" + product->ID + ")"});
    // Moved last, because the file and the fields above still read the name and ID.
    view.Product = std::move(*product);
  }

  if (o.agents) {
    for (const agentHost* host : *hosts) {
      base::Result<agentFile> mcp = writeMCPConfig(dir, *host, o.force);
      if (!mcp.ok()) return mcp.error();
      // Must come before the moves below, which hand the File and State strings over to the view.
      fields.push_back({std::string(host->label), mcp->File + " (" + mcp->State + ")"});
      if (host == &kAgentHosts[0]) {
        view.MCP = std::move(*mcp);
      } else {
        view.Hosts[std::string(host->name)] = std::move(*mcp);
      }
    }
    // One guide serves all hosts, so this stands outside the loop.
    base::Result<agentFile> guide = appendAgentGuide(dir);
    if (!guide.ok()) return guide.error();
    fields.push_back({"Guide", guide->File + " (" + guide->State + ")"});
    view.Guide = std::move(*guide);
  }
  return output::Record(*app.io.Stdout, app.format, "Initialized", fields, json::Encode(view));
}

}  // namespace

Command initCommand() {
  auto o = std::make_shared<initOptions>();
  return Command{
      .name = "init",
      .summary = "create .ruvelo.json for this repository (server and product); --agents also sets up AI agents",
      .noPager = true,
      .flags =
          [o](FlagSet& fs) {
            fs.String("dir", &o->dir, "directory to write .ruvelo.json to (default: repository root)",
                      FlagSet::Completion::Directory());
            fs.Bool("force", &o->force,
                    "overwrite an existing .ruvelo.json (and the ruvelo entry in each host's MCP file)");
            fs.Bool("agents", &o->agents,
                    "also register the MCP server in .mcp.json and add the agent guide to CLAUDE.md or AGENTS.md");
            fs.String("host", &o->hosts,
                      "with --agents, register the MCP server for these hosts (comma-separated: " + hostNames() +
                          "; default: .mcp.json and each host whose folder the repository has)",
                      FlagSet::Completion::Words(hostList()));
          },
      .run = [o](const base::Context& ctx, App& app, const Args& args) { return runInit(ctx, app, args, *o); },
  };
}

// Needs neither a client nor a session, so the guide can be printed before the repository has any
// settings.
Command agentGuideCommand() {
  return Command{
      .name = "agent-guide",
      .summary = "print a usage guide for AI agents (paste it into AGENTS.md or CLAUDE.md)",
      .run = [](const base::Context&, App& app, const Args& args) -> base::Error {
        if (base::Error e = noArgs("agent-guide", args)) return e;
        return app.io.Stdout->Write(agentGuide());
      },
  };
}

}  // namespace cli
