#include "cli/args.h"

#include "cli/errors.h"
#include "cli/command.h"

namespace cli {

void textFlags::bind(FlagSet& fs, std::string_view name, std::string_view usage) {
  fs.String(name, &text, usage);
  fs.String(std::string(name) + "-file", &file, "read " + std::string(name) + " from a file, or - for stdin");
}

void reportFlags::bind(FlagSet& fs, std::string_view quietUsage) {
  fs.String("format", &format, "report format: auto, go-json, go-text or junit");
  fs.String("identifier-style", &style,
            "how test identifiers are built: \"package\" (pkg/path.TestName, classname.name) or \"name\" (TestName)");
  fs.Bool("quiet", &quiet, quietUsage);
}

Action notAvailable(std::string name) {
  return [name](const base::Context&, App&, const Args&) {
    return exitErr(2, base::New(name + " is not available yet"));
  };
}

}  // namespace cli
