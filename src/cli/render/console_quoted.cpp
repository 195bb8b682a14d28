/*
 * Prefixes each line of rendered text with a bar, dimmed in colour; an empty line gets the bar
 * alone.
 */
#include "base/text.h"
#include "cli/render/console_markdown.h"

namespace render {

std::string ConsoleQuoted(std::string_view rendered, const ConsoleStyle& style) {
  const std::string bar = style.color ? std::string("\x1b[2m") + "│" + "\x1b[22m" : "│";
  // Otherwise the split would end in an empty piece and show a stray bar.
  if (rendered.ends_with('\n')) rendered.remove_suffix(1);
  std::string out;
  for (const std::string& line : base::Split(rendered, "\n")) out += bar + (line.empty() ? "" : " " + line) + "\n";
  return out;
}

}  // namespace render
