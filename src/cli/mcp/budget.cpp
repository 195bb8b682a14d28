#include "cli/mcp/budget.h"

#include <algorithm>
#include <functional>

#include "json/json.h"

namespace mcp {
namespace {

// Where the whole of a cut result is found, by tool; other tools' results
// are printed whole by the matching command.
constexpr struct {
  std::string_view tool, whole;
} kWhole[] = {
    {"get_context",
     "export_specification gives the whole product definition, and list_requirements, list_constraints, "
     "list_defects and list_test_cases page through every item with offset and limit"},
    {"export_specification",
     "get_document gives each document, list_requirements and list_constraints page through the items, and "
     "`ruvelo export` writes the whole specification"},
    {"get_document",
     "document_revisions names its revisions and document_diff shows what each changed; `ruvelo doc show` with "
     "the document's identifier prints the whole content"},
};

std::string_view wholeOf(std::string_view tool) {
  for (const auto& w : kWhole) {
    if (w.tool == tool) return w.whole;
  }
  return "the matching ruvelo command prints it whole";
}

size_t jsonSize(const json::Value& v) { return v.is_null() ? 0 : json::Dump(v, false).size(); }

// The first part of text, about half of it, ending at a line end when
// there is one in that half, else at a character boundary.
void halve(std::string& text) {
  size_t keep = text.size() / 2;
  const size_t eol = text.rfind('\n', keep);
  if (eol != std::string::npos && eol > 0) {
    keep = eol + 1;
  } else {
    while (keep > 0 && (static_cast<unsigned char>(text[keep]) & 0xC0) == 0x80) --keep;
  }
  text.resize(keep);
}

// Cuts the longest text or list of v, by halves, until v fits target.
// Texts stay texts and lists lists, so v keeps matching its schema.
void shrink(json::Value& v, size_t target) {
  for (size_t size = jsonSize(v); size > target;) {
    json::Value* biggest = nullptr;
    size_t biggestSize = 0;
    const std::function<void(json::Value&)> visit = [&](json::Value& x) {
      if (x.is_string() || x.is_array()) {
        const size_t s = x.is_string() ? x.get_ref<const std::string&>().size() : jsonSize(x);
        if (s > biggestSize) {
          biggest = &x;
          biggestSize = s;
        }
      }
      if (x.is_structured()) {
        for (json::Value& child : x) visit(child);
      }
    };
    visit(v);
    if (biggest == nullptr || biggestSize < 2) return;
    if (biggest->is_string()) {
      halve(biggest->get_ref<std::string&>());
    } else {
      biggest->get_ref<json::Value::array_t&>().resize(biggest->size() / 2);
    }
    const size_t smaller = jsonSize(v);
    if (smaller >= size) return;
    size = smaller;
  }
}

std::string textNotice(std::string_view tool, size_t shownLines, size_t lines, size_t size, size_t budget) {
  const std::string what =
      shownLines == lines ? "The structured content of " + std::string(tool) + " is cut to fit the result budget of " +
                                std::to_string(budget) + " characters; the text is whole"
                          : std::string(tool) + " is cut here to fit the result budget of " + std::to_string(budget) +
                                " characters: lines 1 to " + std::to_string(shownLines) + " of " +
                                std::to_string(lines) + " shown";
  return "[" + what + ", of " + std::to_string(size) + " characters in all. For the whole: " +
         std::string(wholeOf(tool)) + ".]\n";
}

}  // namespace

size_t ResultSize(const ToolResult& r) { return r.Text.size() + jsonSize(r.Structured); }

std::string ListNotice(std::string_view tool, size_t shown, size_t total, size_t offset, size_t budget) {
  return std::to_string(shown) + " of " + std::to_string(total) + " items shown (from offset " +
         std::to_string(offset) + "): more would pass the result budget of " + std::to_string(budget) +
         " characters. Call " + std::string(tool) + " again with \"offset\": " + std::to_string(offset + shown) +
         " for the next ones, or narrow the filters.";
}

ToolResult CutToFit(std::string_view tool, ToolResult r, size_t budget) {
  const size_t size = ResultSize(r);
  // The structured content may take half of the budget, the text the rest.
  shrink(r.Structured, budget / 2);
  const size_t lines = static_cast<size_t>(std::count(r.Text.begin(), r.Text.end(), '\n')) +
                       (!r.Text.empty() && r.Text.back() != '\n');
  // The notice's numbers are at most as wide as these.
  const size_t reserved = jsonSize(r.Structured) + textNotice(tool, lines, lines, size, budget).size() + 1;
  const size_t room = budget > reserved ? budget - reserved : 0;
  if (r.Text.size() > room) {
    const size_t eol = room == 0 ? std::string::npos : r.Text.rfind('\n', room - 1);
    r.Text.resize(eol == std::string::npos ? 0 : eol + 1);
  }
  const size_t shownLines = static_cast<size_t>(std::count(r.Text.begin(), r.Text.end(), '\n'));
  r.Text += "\n" + textNotice(tool, shownLines, lines, size, budget);
  return r;
}

}  // namespace mcp
