/*
 * Turns global flags, environment and repository files into the settings, output format and
 * console style of one invocation. The flags must be bound and parsed before setup, which reads
 * their values.
 */
#include "cli/app.h"

#include <algorithm>
#include <cstdlib>

#include "cli/config/resolve.h"
#include "cli/errors.h"

namespace cli {

void Globals::bind(FlagSet& fs) {
  fs.String("server", &server, "Ruvelo server URL (env RUVELO_SERVER)");
  fs.String("product", &product, "product ID (env RUVELO_PRODUCT)");
  const auto formats = FlagSet::Completion::Words({std::string(output::Name(output::Format::table)),
                                                   std::string(output::Name(output::Format::md)),
                                                   std::string(output::Name(output::Format::json))});
  fs.String("output", &output, "output format: table, md or json (env RUVELO_OUTPUT)", formats);
  fs.String("o", &output, "shorthand for --output", formats);
  fs.Bool("allow-http", &allowHTTP, "allow plain HTTP to non-local servers (env RUVELO_ALLOW_HTTP)");
}

// The format is parsed last because its name comes out of the resolved settings. Warnings about
// ignored files are therefore printed even when the format is then refused.
base::Error App::setup() {
  base::Result<config::Settings> resolved = config::Resolve(
      io.Cwd, io.Getenv,
      config::FlagValues{.server = globals.server, .product = globals.product, .output = globals.output,
                         .allowHTTP = globals.allowHTTP});
  if (!resolved.ok()) return usageErr(resolved.error());
  settings = std::move(*resolved);
  for (const std::string& file : settings.IgnoredRepoFiles) {
    (void)io.Stderr->Write("ruvelo: warning: ignoring " + file +
                           ": it is owned by another user and is not inside the git work tree\n");
  }
  base::Result<output::Format> f = output::ParseFormat(settings.Output);
  if (!f.ok()) return usageErr(f.error());
  format = *f;
  return base::Error();
}

// CLICOLOR_FORCE outranks the other two variables: set to 1 it gives colour even with NO_COLOR
// set, while 0 counts as unset.
render::ConsoleStyle App::consoleStyle() const {
  const std::string force = io.Getenv("CLICOLOR_FORCE");
  const bool forced = !force.empty() && force != "0";
  render::ConsoleStyle style;
  style.color = forced || (io.Getenv("NO_COLOR").empty() && io.Getenv("TERM") != "dumb");
  // Zero means unknown: empty or non-numeric text gives 0, and a negative number is raised to 0
  // before the cast would make it huge. The terminal is asked next, and if that also gives 0 the
  // style keeps its default width.
  size_t columns = static_cast<size_t>(std::max(0, std::atoi(io.Getenv("COLUMNS").c_str())));
  if (columns == 0 && io.StdoutSize) columns = static_cast<size_t>(std::max(0, io.StdoutSize().columns));
  if (columns > 0) style.width = columns;
  return style;
}

}  // namespace cli
