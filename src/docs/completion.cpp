/*
 * Turns a flag's completion into one string: a kind word, followed for fixed choices by the
 * choices, as in "words table md json".
 */
#include "docs/completion.h"

namespace docs {

std::string ValueKind(const Flag& f) {
  using Kind = cli::FlagSet::Completion::Kind;
  switch (f.completion.kind) {
    case Kind::words: {
      std::string out = "words";
      // With no choices the result is plain "words", without a trailing space.
      for (const std::string& w : f.completion.words) out += " " + w;
      return out;
    }
    case Kind::file: return "file";
    case Kind::directory: return "directory";
    default: return "any";
  }
}

}  // namespace docs
