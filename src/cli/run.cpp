#include "base/text.h"
#include "cli/app.h"
#include "cli/pager.h"
#include "cli/suggest.h"
#include "cli/update_check.h"

namespace cli {
namespace {

// The pointer refers into the given vector, so the command tree has to outlive every use of the
// result.
const Command* findCommand(const std::vector<Command>& list, std::string_view name) {
  for (const Command& c : list) {
    if (c.name == name) return &c;
  }
  return nullptr;
}

// At a console, the line after the usage that names what was probably
// meant; it comes last so that it stays on screen. Scripts see none.
void hintNearest(const App& app, std::string_view typed, const std::vector<Command>& list, size_t prefix) {
  if (!app.io.StderrIsTTY) return;
  std::vector<std::string> names;
  for (const Command& c : list) {
    if (!c.hidden) names.push_back(c.name.substr(prefix));
  }
  if (prefix == 0) names.emplace_back("help");
  if (std::optional<std::string> near = Suggest(typed, names)) {
    const std::string full = prefix == 0 ? *near : list.front().name.substr(0, prefix) + *near;
    (void)app.io.Stderr->Write(DidYouMean(full));
  }
}

}  // namespace

int Run(const base::Context& ctx, const std::vector<std::string>& args, IO io) {
  App app(std::move(io));
  base::Writer& out = *app.io.Stdout;
  base::Writer& err = *app.io.Stderr;

  FlagSet top("ruvelo", &err);
  top.suggestFlags = app.io.StderrIsTTY;
  top.usage = [&] { app.usage(err); };
  app.globals.bind(top);
  if (base::Error e = top.Parse(args)) return e.Is(ErrHelp()) ? 0 : 1;
  std::vector<std::string> rest = top.Args();
  if (rest.empty()) {
    app.usage(err);
    return 1;
  }

  const std::vector<Command> tree = commands();
  if (rest[0] == "help") {
    const Command* topic = rest.size() > 1 ? findCommand(tree, rest[1]) : nullptr;
    if (topic == nullptr) {
      app.usage(out);
      return 0;
    }
    if (rest.size() > 2) {
      if (const Command* sub = findCommand(topic->subs, topic->name + " " + rest[2])) topic = sub;
    }
    app.commandUsage(out, *topic, nullptr);
    return 0;
  }

  const Command* cmd = findCommand(tree, rest[0]);
  if (cmd == nullptr) {
    (void)err.Write("ruvelo: unknown command " + base::Quote(rest[0]) + "\n\n");
    app.usage(err);
    hintNearest(app, rest[0], tree, 0);
    return 1;
  }
  size_t argStart = 1;
  if (!cmd->subs.empty()) {
    if (rest.size() < 2) {
      app.commandUsage(err, *cmd, nullptr);
      return 1;
    }
    const std::string& word = rest[1];
    if (word == "-h" || word == "--help" || word == "help") {
      app.commandUsage(out, *cmd, nullptr);
      return 0;
    }
    const std::string full = cmd->name + " " + word;
    const Command* sub = findCommand(cmd->subs, full);
    if (sub == nullptr) {
      (void)err.Write("ruvelo: unknown command " + base::Quote(full) + "\n\n");
      app.commandUsage(err, *cmd, nullptr);
      hintNearest(app, word, cmd->subs, cmd->name.size() + 1);
      return 1;
    }
    cmd = sub;
    argStart = 2;
  }

  FlagSet fs("ruvelo " + cmd->name, &err);
  fs.suggestFlags = app.io.StderrIsTTY;
  app.globals.bind(fs);
  if (cmd->flags) cmd->flags(fs);
  fs.usage = [&] { app.commandUsage(err, *cmd, &fs); };
  base::Result<std::vector<std::string>> positional =
      parseInterleaved(fs, std::vector<std::string>(rest.begin() + static_cast<long>(argStart), rest.end()));
  if (!positional.ok()) return positional.error().Is(ErrHelp()) ? 0 : 1;

  if (base::Error e = app.setup()) return cmd->hidden ? 0 : app.fail(e);
  const std::unique_ptr<updateCheck> check = startUpdateCheck(ctx, app, *cmd);
  // The pager has the terminal until it quits: errors and notices come
  // after it.
  std::optional<pagingWriter> paging;
  if (const std::string pager = pagerCommand(app.io, *cmd); !pager.empty()) {
    app.io.Stdout = &paging.emplace(app.io, pager);
  }
  std::optional<terminalWriter> terminal;
  if (app.atConsole()) app.io.Stdout = &terminal.emplace(*app.io.Stdout, app.consoleStyle().width);
  base::Error failed = cmd->run(ctx, app, *positional);
  // A command that ran to its end although it was cancelled may have
  // missed part of its input or its work: it does not report success. An
  // interrupt while the pager shows the whole output was meant for the
  // pager.
  if (!failed && !cmd->endsOnInterrupt) failed = ctx.Err();
  app.io.Stdout = &out;
  if (paging) {
    base::Error flushed = paging->finish();
    if (!failed) failed = std::move(flushed);
  }
  const int code = failed ? app.fail(failed) : 0;
  finish(check.get(), app);
  return code;
}

}  // namespace cli
