/*
 * Builds the process description for one ruvelo call from the object's settings and the call's
 * arguments; operator() runs exactly what invocation() returns.
 */
#include "support/cli.h"

namespace testing_support {

const char* RuveloBinary() { return RUVELO_BINARY; }

Outcome Ruvelo::operator()(std::vector<std::string> args, std::string input) const {
  return run(invocation(std::move(args), std::move(input)));
}

Invocation Ruvelo::invocation(std::vector<std::string> args, std::string input) const {
  Invocation inv;
  inv.program = program.empty() ? RuveloBinary() : program;
  inv.args = std::move(args);
  // No settings leak in from the machine running the tests.
  inv.env = {{"PATH", "/usr/bin:/bin"}, {"HOME", "/nonexistent"}, {"RUVELO_CONFIG_DIR", "/nonexistent/ruvelo"},
             {"RUVELO_NO_UPDATE_CHECK", "1"}};
  // Applied after the defaults, so an entry of the same name replaces one: a given HOME overrides
  // /nonexistent.
  for (const auto& [k, v] : env) inv.env[k] = v;
  inv.cwd = cwd.empty() ? "/" : cwd;
  inv.input = std::move(input);
  return inv;
}

}  // namespace testing_support
