// Flags that several commands share.
#pragma once

#include <string>
#include <string_view>

#include "cli/flagset.h"

namespace cli {

// A long text given directly (--body) or read from a file or standard
// input (--body-file).
struct textFlags {
  std::string text;
  std::string file;

  void bind(FlagSet& fs, std::string_view name, std::string_view usage);
};

// How test reports are read: their format, how identifiers are built, and
// whether standard input is copied to standard output.
struct reportFlags {
  std::string format = "auto";
  std::string style = "package";
  bool quiet = false;

  void bind(FlagSet& fs, std::string_view quietUsage);
};

}  // namespace cli
