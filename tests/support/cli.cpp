#include "support/cli.h"

#include <cstdlib>
#include <string_view>

extern char** environ;

namespace testing_support {

const char* RuveloBinary() { return RUVELO_BINARY; }

bool UnderWindows() { return std::string_view(RUVELO_BINARY).ends_with(".exe"); }

std::string ShownPath(const std::string& path) {
  if (!UnderWindows()) return path;
  std::string shown = "Z:" + path;
  for (char& c : shown) {
    if (c == '/') c = '\\';
  }
  return shown;
}

std::string ShownJoin(const std::string& dir, const std::string& name) {
  return dir + (UnderWindows() ? "\\" : "/") + name;
}

Invocation RuveloInvocation(const std::string& program, std::vector<std::string> args,
                            std::map<std::string, std::string> env) {
  Invocation inv;
  const std::string runner = RUVELO_RUNNER;
  if (runner.empty()) {
    inv.program = program;
  } else {
    inv.program = runner;
    args.insert(args.begin(), program);
    // Wine's own settings pass through the cleaned environment: the run's
    // prefix, whose server keeps running between processes (a new prefix
    // takes seconds to start), and its debugging channels.
    for (char** entry = environ; *entry != nullptr; ++entry) {
      const std::string_view variable = *entry;
      const size_t equals = variable.find('=');
      if (variable.starts_with("WINE") && equals != std::string_view::npos) {
        env.try_emplace(std::string(variable.substr(0, equals)), variable.substr(equals + 1));
      }
    }
    // Wine's notes on what it does not implement would mix with the
    // program's standard error.
    env.try_emplace("WINEDEBUG", "-all");
    // Wine's menu builder writes desktop entries under $HOME, which the
    // cleaned environment points at a folder that must stay missing: once
    // it exists, the tests that count on its absence fail on this machine.
    env.try_emplace("WINEDLLOVERRIDES", "winemenubuilder.exe=d");
  }
  inv.args = std::move(args);
  inv.env = std::move(env);
  return inv;
}

Outcome Ruvelo::operator()(std::vector<std::string> args, std::string input) const {
  return run(invocation(std::move(args), std::move(input)));
}

Invocation Ruvelo::invocation(std::vector<std::string> args, std::string input) const {
  // No settings leak in from the machine running the tests.
  std::map<std::string, std::string> clean = {{"PATH", "/usr/bin:/bin"},
                                              {"HOME", "/nonexistent"},
                                              {"RUVELO_CONFIG_DIR", "/nonexistent/ruvelo"},
                                              {"RUVELO_NO_UPDATE_CHECK", "1"}};
  for (const auto& [k, v] : env) clean[k] = v;
  Invocation inv = RuveloInvocation(program.empty() ? RuveloBinary() : program, std::move(args), std::move(clean));
  inv.cwd = cwd.empty() ? "/" : cwd;
  inv.input = std::move(input);
  return inv;
}

}  // namespace testing_support
