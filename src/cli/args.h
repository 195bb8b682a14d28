// How commands read their arguments: positional arguments, long texts from
// a flag, a file or standard input, optional changes, and confirmations.
// Every failure here is a usage error (exit code 1).
#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "base/result.h"
#include "cli/command.h"
#include "cli/flagset.h"
#include "cli/ops/refs.h"

namespace cli {

struct App;

// A long text given directly (--body) or read from a file or standard
// input (--body-file).
struct textFlags {
  std::string text;
  std::string file;

  void bind(FlagSet& fs, std::string_view name, std::string_view usage);
  // The text; with the file flag the file's bytes ("-": standard input).
  base::Result<std::string> value(App& app, std::string_view name) const;
};

// Remembers the command's flag set so an update command can tell a flag
// that was not given from one given as empty.
struct flagsSet {
  const FlagSet* fs = nullptr;

  void bind(const FlagSet& f) { fs = &f; }
  bool has(std::initializer_list<std::string_view> names) const;
  std::optional<std::string> optional(std::string_view name, const std::string& value) const;
  base::Result<std::optional<std::string>> optionalText(App& app, const textFlags& t, std::string_view name) const;
};

// How test reports are read: their format, how identifiers are built, and
// whether standard input is copied to standard output.
struct reportFlags {
  std::string format = "auto";
  std::string style = "package";
  bool quiet = false;

  void bind(FlagSet& fs, std::string_view quietUsage);
};

// What `help utest` and `help test sync` say about each report format:
// what writes it, and how its test identifiers are built in either style.
std::string reportFormatsHelp();


// "@-": all of standard input; "@path": the file (relative to the working
// directory); anything else: the argument's own bytes.
base::Result<std::string> readData(App& app, std::string_view arg);

// A response body for people: JSON re-indented, other text as it is,
// nothing for a blank body. JSON nested deeper than json::kMaxDepth is an
// error (json::ErrTooDeep) and nothing is written.
base::Error writeBody(base::Writer& w, std::string_view body);

base::Error noArgs(std::string_view command, const Args& args);
base::Result<std::string> oneArg(std::string_view command, std::string_view synopsis, const Args& args);
// The item, then every further argument joined into the status name.
base::Result<std::pair<std::string, std::string>> statusArgs(std::string_view command, const Args& args);
// All arguments joined with blanks, so names need no quoting.
base::Result<std::string> joinedRef(std::string_view usage, const Args& args);
// The --yes that a delete command asks for.
struct confirmOptions {
  bool yes = false;
};
base::Error confirmDelete(std::string_view what, bool yes);

std::string yesNo(bool b);
// "value  [source]", or the value alone without a source.
std::string withSource(std::string_view value, std::string_view source);

// The deleted item: its reference in JSON, else "Deleted <kind> <title>."
base::Error emitDeleted(App& app, std::string_view kind, const ops::Ref& ref);

}  // namespace cli
