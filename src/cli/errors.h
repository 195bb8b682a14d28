// How a command chooses its exit code.
#pragma once

#include <string>

#include "base/error.h"

namespace cli {

// An error with its own exit code; its message is the wrapped error's.
class exitError final : public base::ErrorValue {
 public:
  exitError(int code, base::Error err) : code(code), err(std::move(err)) {}
  std::string Text() const override { return err.Message(); }
  std::vector<base::Error> Unwrap() const override { return {err}; }

  int code;
  base::Error err;
};

// An exit code with nothing (more) to print.
class silentExit final : public base::ErrorValue {
 public:
  explicit silentExit(int code) : code(code) {}
  std::string Text() const override { return "exit " + std::to_string(code); }

  int code;
};

base::Error exitErr(int code, base::Error err);
base::Error silent(int code);
// A usage or configuration error: exit code 1.
base::Error usageErr(base::Error err);
base::Error usageError(std::string message);

}  // namespace cli
