/*
 * Wraps text in single quotes; an inner quote closes them, adds an escaped quote and reopens them,
 * so it's becomes 'it'\''s'.
 */
#include "docs/shell_words.h"

namespace docs {

std::string SingleQuoted(std::string_view text) {
  std::string out = "'";
  for (const char c : text) {
    if (c == '\'') {
      out += "'\\''";
    } else {
      out += c;
    }
  }
  return out + "'";
}

}  // namespace docs
