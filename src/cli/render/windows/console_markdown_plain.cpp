// Debian has no MinGW build of cmark-gfm, the CommonMark parser the layout
// for the terminal stands on, so at a Windows console Markdown is shown as
// it is written, as it is everywhere when output is not a terminal: still
// readable, with every mark in place.
#include "cli/render/console_markdown.h"

namespace render {

std::string ConsoleMarkdown(std::string_view markdown, const ConsoleStyle&) { return std::string(markdown); }

}  // namespace render
