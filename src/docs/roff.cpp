/*
 * Escapes text for roff in one pass over its bytes, remembering whether the next one starts a
 * line.
 */
#include "docs/roff.h"

#include <cstdio>

#include "base/text.h"

namespace docs {

std::string Roff(std::string_view text) {
  std::string out;
  bool lineStart = true;
  for (size_t i = 0; i < text.size();) {
    const char c = text[i];
    // \& prints nothing but keeps the dot or apostrophe from being the first character of the
    // line.
    if (lineStart && (c == '.' || c == '\'')) out += "\\&";
    lineStart = c == '\n';
    if (static_cast<unsigned char>(c) >= 0x80) {
      size_t size = 1;
      char code[16];
      // DecodeRune reports the length in size, so the whole sequence is skipped at once: "…"
      // becomes \[u2026]. The longest result, \[u10FFFF], fits the buffer.
      std::snprintf(code, sizeof code, "\\[u%04X]", static_cast<unsigned>(base::DecodeRune(text, i, &size)));
      out += code;
      i += size;
      continue;
    }
    if (c == '\\') {
      out += "\\e";
    } else if (c == '"') {
      out += "\\(dq";
    } else if (c == '-') {
      out += "\\-";
    } else {
      out += c;
    }
    ++i;
  }
  return out;
}

}  // namespace docs
