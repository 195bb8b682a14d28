/*
 * Walks the text once, byte by byte, dropping blanks between tokens and adding its own line feeds
 * and spaces around brackets and commas. Output gathers in one buffer that goes to the writer once
 * it reaches kPiece, and the first write error ends the walk. Brackets are counted but not
 * matched, so the text must already be known to be valid.
 */
#include "json/indent.h"

namespace json {
namespace {

// How much output is held before it is written.
constexpr size_t kPiece = 64 * 1024;

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

void newline(std::string& out, int depth) {
  out += '\n';
  out.append(static_cast<size_t>(depth) * 2, ' ');
}

}  // namespace

base::Error WriteIndented(base::Writer& w, std::string_view text) {
  std::string out;
  out.reserve(kPiece + kPiece / 4);
  int depth = 0;
  bool pendingOpen = false;  // an opening bracket waits to learn whether its container is empty
  for (size_t i = 0; i < text.size(); ++i) {
    if (out.size() >= kPiece) {
      if (base::Error e = w.Write(out)) return e;
      out.clear();
    }
    const char c = text[i];
    if (isBlank(c)) continue;
    // In "[ ]" the blank is skipped before this test, so the flag survives it and the result is
    // "[]".
    if (pendingOpen && c != '}' && c != ']') newline(out, depth);
    const bool wasOpen = pendingOpen;
    pendingOpen = false;
    switch (c) {
      case '"': {
        const size_t start = i;
        for (++i; i < text.size() && text[i] != '"'; ++i) {
          // Steps over the escaped byte, so that \" does not end the string.
          if (text[i] == '\\') ++i;
        }
        const std::string_view token = text.substr(start, i - start + 1);
        if (token.size() < kPiece) {
          out.append(token);
          break;
        }
        // A long text goes out as it stands, not copied.
        if (base::Error e = w.Write(out)) return e;
        out.clear();
        if (base::Error e = w.Write(token)) return e;
        break;
      }
      case '{':
      case '[':
        out += c;
        ++depth;
        pendingOpen = true;
        break;
      case '}':
      case ']':
        --depth;
        if (!wasOpen) newline(out, depth);
        out += c;
        break;
      case ',':
        out += c;
        newline(out, depth);
        break;
      case ':':
        out += ": ";
        break;
      default:
        out += c;
    }
  }
  return w.Write(out);
}

}  // namespace json
