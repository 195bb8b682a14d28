// One invocation's context: the outside world, the global flags, and the
// settings and output format resolved from them.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <string_view>

#include "base/error.h"
#include "cli/command.h"
#include "cli/config/settings.h"
#include "cli/io.h"
#include "cli/output/format.h"
#include "cli/output/json.h"
#include "cli/render/console_markdown.h"
#include "client/client.h"

namespace ops {
class Session;
}
namespace update {
class Client;
struct Release;
}  // namespace update

namespace cli {

// Values of the global flags, bound on the top-level flag set and again on
// every command's, so they may stand before or after the command name.
struct Globals {
  std::string server;
  std::string product;
  std::string output;
  bool allowHTTP = false;

  void bind(FlagSet& fs);
};

struct App {
  explicit App(IO io) : io(std::move(io)) {}

  IO io;
  Globals globals;
  config::Settings settings;
  output::Format format = output::Format::table;
  std::atomic<bool> warnedTokenDestination{false};

  // Resolves settings and format; errors carry exit code 1.
  base::Error setup();

  // A client of the configured server, with or without the token.
  base::Result<client::Client> newClient(bool withToken);
  // A client of this server: no server, plain HTTP to a remote host and a
  // missing token (when one is needed) are usage errors, in that order.
  base::Result<client::Client> clientFor(const std::string& server, const std::string& token, bool withToken);
  // Once per process: warns when a token from the environment goes to a
  // server that only the repository file named.
  void warnTokenDestination();
  base::Result<std::string> requireProduct() const;
  // A new session of the configured server and product; no request yet.
  base::Result<std::shared_ptr<ops::Session>> session();

  // Self-update: a client of the release site (RUVELO_RELEASES_URL for
  // this run, else the build's own site) that takes only releases signed by
  // one of the build's own keys (a usage error when the build trusts no
  // key, when no site is named or RUVELO_RELEASES_URL names what cannot be
  // one); the running
  // executable with symbolic links resolved; the update check's state file
  // ("" when the user directory is unknown); and whether the configured
  // service is recent enough for a release (exit code 1 when it is not; a
  // service that cannot be asked does not stop an update).
  base::Result<update::Client> updateClient(std::string_view builtInSite,
                                            const std::vector<std::string>& trustedKeys) const;
  base::Result<std::string> executable() const;
  std::string updateStateFile() const;
  base::Error checkServerSupports(const base::Context& ctx, const update::Release& release);

  // The result in the chosen format: JSON of the value, or what the
  // renderer writes for a table or Markdown.
  template <class T, class Render>
  base::Error emit(const T& value, Render render) {
    if (format == output::Format::json) return output::WriteJSON(*io.Stdout, value);
    return render(*io.Stdout, format);
  }
  // A detail view the renderer writes as Markdown: like emit, but in the
  // table format at a terminal the Markdown is laid out for the terminal.
  template <class T, class Render>
  base::Error emitMarkdown(const T& value, Render render) {
    if (format == output::Format::json || !atConsole()) return emit(value, render);
    base::StringWriter markdown;
    if (base::Error e = render(markdown, format)) return e;
    return io.Stdout->Write(render::ConsoleMarkdown(markdown.str(), consoleStyle()));
  }
  // The table format with standard output a terminal: views are laid out
  // for a person there.
  bool atConsole() const { return format == output::Format::table && io.StdoutIsTTY; }
  // Colour unless NO_COLOR is set or TERM is dumb (CLICOLOR_FORCE forces
  // it), and the terminal's width (COLUMNS first).
  render::ConsoleStyle consoleStyle() const;

  // Top-level and per-command help.
  void usage(base::Writer& w) const;
  void commandUsage(base::Writer& w, const Command& cmd, const FlagSet* fs) const;

  // Prints err and returns its exit code.
  int fail(const base::Error& err);
};

// Dispatches one invocation and returns the exit code.
int Run(const base::Context& ctx, const std::vector<std::string>& args, IO io);

}  // namespace cli
