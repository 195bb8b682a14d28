/*
 * Walks the text once, copying tokens and writing its own white space from a running bracket
 * depth, with no value tree and no recursion.
 */
#include "json/indent.h"

namespace json {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

void newline(std::string& out, int depth) {
  out += '\n';
  out.append(static_cast<size_t>(depth) * 2, ' ');
}

}  // namespace

std::string Indent(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 4);
  int depth = 0;
  bool pendingOpen = false;  // an opening bracket waits to learn whether its container is empty
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (isBlank(c)) continue;
    if (pendingOpen && c != '}' && c != ']') newline(out, depth);
    const bool wasOpen = pendingOpen;
    pendingOpen = false;
    switch (c) {
      case '"': {
        const size_t start = i;
        // Steps over the byte after a backslash, so an escaped quote does not end the string, and
        // blanks, commas and brackets inside it never reach the switch.
        for (++i; i < text.size() && text[i] != '"'; ++i) {
          if (text[i] == '\\') ++i;
        }
        out.append(text.substr(start, i - start + 1));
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
        // wasOpen means no token came since the opening bracket, so "[ ]" gives "[]" with no line
        // break.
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
  return out;
}

}  // namespace json
