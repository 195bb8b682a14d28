// Markdown as it reads at a terminal: the detail views' Markdown with its
// marks turned into layout. Headings stand out and are underlined (level 1
// with "═", level 2 with "─"), lists get bullets, tables are aligned under
// a rule, code blocks are indented and quotes take a "│" gutter. With
// colour, headings, strong text and table headers are bold, emphasis is in
// italics and code is dimmed; without it the layout alone carries every
// meaning, since colour must never be the only sign of one.
#pragma once

#include <string>
#include <string_view>

namespace render {

struct ConsoleStyle {
  bool color = false;  // SGR sequences for bold, italics and dim text
  size_t width = 80;   // the terminal's columns: rules are no wider
};

std::string ConsoleMarkdown(std::string_view markdown, const ConsoleStyle& style);

// Text set apart from what surrounds it, each line behind a "│ " gutter:
// a document's own content inside a view, so that its headings cannot be
// taken for the view's.
std::string ConsoleQuoted(std::string_view rendered, const ConsoleStyle& style);

}  // namespace render
