// ruvelo-docs DIR: writes the man page ruvelo.1 and the completion scripts
// ruvelo.bash, _ruvelo (zsh) and ruvelo.fish into DIR, from the command
// tree that ruvelo itself dispatches on. The build runs it, so a new command
// or flag reaches them without further edits.
#include <cstdio>
#include <string>

#include "base/fs.h"
#include "docs/completion.h"
#include "docs/manpage.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: ruvelo-docs DIR\n", stderr);
    return 1;
  }
  const std::string dir = argv[1];
  const docs::Tree tree = docs::Describe();
  const struct {
    const char* name;
    std::string text;
  } files[] = {
      {"ruvelo.1", docs::ManPage(tree)},
      {"ruvelo.bash", docs::BashCompletion(tree)},
      {"_ruvelo", docs::ZshCompletion(tree)},
      {"ruvelo.fish", docs::FishCompletion(tree)},
  };
  if (base::Error e = base::MkdirAll(dir, 0755)) {
    std::fprintf(stderr, "ruvelo-docs: %s\n", e.Message().c_str());
    return 1;
  }
  for (const auto& f : files) {
    if (base::Error e = base::WriteFileAtomic(base::JoinPath(dir, f.name), f.text, 0644, ".ruvelo-docs-")) {
      std::fprintf(stderr, "ruvelo-docs: %s\n", e.Message().c_str());
      return 1;
    }
  }
  return 0;
}
