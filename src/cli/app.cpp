#include "cli/app.h"

#include "cli/errors.h"

namespace cli {

void Globals::bind(FlagSet& fs) {
  fs.String("server", &server, "Ruvelo server URL (env RUVELO_SERVER)");
  fs.String("product", &product, "product ID (env RUVELO_PRODUCT)");
  fs.String("output", &output, "output format: table, md or json (env RUVELO_OUTPUT)");
  fs.String("o", &output, "shorthand for --output");
  fs.Bool("allow-http", &allowHTTP, "allow plain HTTP to non-local servers (env RUVELO_ALLOW_HTTP)");
}

base::Error App::setup() {
  // Until the configuration files are read, the output format comes from
  // the flag or the environment.
  settings.Output = !globals.output.empty() ? globals.output : io.Getenv("RUVELO_OUTPUT");
  settings.AllowHTTP = globals.allowHTTP;
  base::Result<output::Format> f = output::ParseFormat(settings.Output);
  if (!f.ok()) return usageErr(f.error());
  format = *f;
  return base::Error();
}

}  // namespace cli
