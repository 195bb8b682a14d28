// The JUnit parser as it was before the streaming reader: the whole
// document read into one block and parsed in place into a DOM, which is
// walked and freed suite by suite. Kept only so that the ingest benchmark
// can show both in the same run.

#include "junit_dom.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>
#include <vector>

#include "base/text.h"

namespace bench {

namespace {

// Elements and attributes match by local name, whatever their namespace
// prefix.
std::string_view localName(const char* qualified) {
  const std::string_view name(qualified);
  const size_t colon = name.find(':');
  if (colon == std::string_view::npos || colon == 0 || colon + 1 == name.size()) return name;
  return name.substr(colon + 1);
}

bool isElement(const pugi::xml_node& node, std::string_view name) {
  return node.type() == pugi::node_element && localName(node.name()) == name;
}

std::string_view attribute(const pugi::xml_node& node, std::string_view name) {
  for (const pugi::xml_attribute& a : node.attributes()) {
    if (localName(a.name()) == name) return a.value();
  }
  return {};
}

// The character data directly inside an element, CDATA sections included.
std::string text(const pugi::xml_node& node) {
  std::string out;
  for (const pugi::xml_node& child : node.children()) {
    if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) out += child.value();
  }
  return out;
}

std::string_view trimLineFeeds(std::string_view s) {
  const size_t start = s.find_first_not_of('\n');
  if (start == std::string_view::npos) return {};
  return s.substr(start, s.find_last_not_of('\n') - start + 1);
}

// The output of one failure or error: its message when the body does not
// already say it, then the body.
void appendProblem(const pugi::xml_node& problem, std::string& out) {
  const std::string_view message = attribute(problem, "message");
  const std::string body = text(problem);
  if (!message.empty() && body.find(message) == std::string::npos) out.append(message).append("\n");
  const std::string_view trimmed = trimLineFeeds(body);
  if (!trimmed.empty()) out.append(trimmed).append("\n");
}

void appendStream(std::string_view label, const std::string& content, std::string& out) {
  const std::string_view trimmed = base::TrimSpace(content);
  if (trimmed.empty()) return;
  out.append("--- ").append(label).append(" ---\n").append(trimmed).append("\n");
}

report::Result result(bool qualify, const pugi::xml_node& testcase) {
  report::Result r;
  const std::string_view name = attribute(testcase, "name");
  const std::string_view classname = attribute(testcase, "classname");
  if (qualify && !classname.empty() && classname != name) {
    r.Identifier.reserve(classname.size() + 1 + name.size());
    r.Identifier.append(classname).append(".");
  }
  r.Identifier.append(name);
  r.Status = report::kPassed;
  r.DurationMS = report::DurationMS(attribute(testcase, "time"));

  std::vector<pugi::xml_node> failures, errors;
  bool skipped = false;
  std::string systemOut, systemErr;
  for (const pugi::xml_node& child : testcase.children()) {
    if (child.type() != pugi::node_element) continue;
    const std::string_view kind = localName(child.name());
    if (kind == "failure") {
      failures.push_back(child);
    } else if (kind == "error") {
      errors.push_back(child);
    } else if (kind == "skipped") {
      skipped = true;
    } else if (kind == "system-out") {
      systemOut += text(child);
    } else if (kind == "system-err") {
      systemErr += text(child);
    }
  }

  if (!failures.empty() || !errors.empty()) {
    r.Status = report::kFailed;
    for (const pugi::xml_node& problem : failures) appendProblem(problem, r.Output);
    for (const pugi::xml_node& problem : errors) appendProblem(problem, r.Output);
    appendStream("stdout", systemOut, r.Output);
    appendStream("stderr", systemErr, r.Output);
  } else if (skipped) {
    r.Status = report::kSkipped;
  }
  return r;
}

// Frees a subtree leaf by leaf: the library frees the descendants of a
// removed node recursively, which a deep subtree would overflow.
void removeSubtree(const pugi::xml_node& top) {
  pugi::xml_node node = top;
  while (true) {
    while (pugi::xml_node child = node.first_child()) node = child;
    pugi::xml_node parent = node.parent();
    parent.remove_child(node);
    if (node == top) return;
    node = parent;
  }
}

// The number of test cases in a suite and its nested suites.
size_t countCases(const pugi::xml_node& root) {
  size_t count = 0;
  std::vector<pugi::xml_node> pending{root};
  while (!pending.empty()) {
    const pugi::xml_node suite = pending.back();
    pending.pop_back();
    for (const pugi::xml_node& child : suite.children()) {
      if (isElement(child, "testcase")) ++count;
      if (isElement(child, "testsuite")) pending.push_back(child);
    }
  }
  return count;
}

// Appends the results of a suite's own test cases, then those of its nested
// suites, depth first. The pending suites are kept on a heap-allocated stack,
// so a deeply nested document cannot exhaust the call stack. A suite that
// has been read is freed (its nested suites moved aside first), so that the
// results grow into the memory the document gives up.
void walk(pugi::xml_document& doc, const pugi::xml_node& root, bool qualify, report::Report& out) {
  // Room for every result up front: grown later, the list would need a
  // second, larger block while the document still holds its memory.
  out.Results.reserve(out.Results.size() + countCases(root));
  std::vector<pugi::xml_node> pending{root};
  while (!pending.empty()) {
    const pugi::xml_node suite = pending.back();
    pending.pop_back();
    const size_t nested = pending.size();
    for (const pugi::xml_node& child : suite.children()) {
      if (isElement(child, "testcase")) {
        out.Results.push_back(result(qualify, child));
      } else if (isElement(child, "testsuite")) {
        pending.push_back(child);
      }
    }
    // The last pushed is walked first: the nested suites go in reverse.
    std::reverse(pending.begin() + static_cast<std::ptrdiff_t>(nested), pending.end());
    for (size_t i = nested; i < pending.size(); ++i) doc.append_move(pending[i]);
    removeSubtree(suite);
  }
}

std::string syntaxError(const pugi::xml_parse_result& parsed) {
  std::string description = parsed.description();
  if (!description.empty() && description[0] >= 'A' && description[0] <= 'Z') description[0] += 'a' - 'A';
  return "XML syntax error at byte " + std::to_string(parsed.offset) + ": " + description;
}

// A block of memory from malloc, so that it can grow with realloc.
struct freeMemory {
  void operator()(char* p) const { std::free(p); }
};
using block = std::unique_ptr<char, freeMemory>;

// Reads the whole input into one block. realloc grows a block the
// allocator has mapped on its own (a large one: hence the first size) by
// remapping its pages rather than copying them, so a large document's
// memory is written once, not once per doubling. Pages never written cost
// nothing.
base::Error readAll(base::Reader& in, block& buf, size_t* size) {
  size_t capacity = 1024 * 1024;
  size_t length = 0;
  buf.reset(static_cast<char*>(std::malloc(capacity)));
  if (!buf) throw std::bad_alloc();
  while (true) {
    if (length == capacity) {
      capacity *= 2;
      char* grown = static_cast<char*>(std::realloc(buf.get(), capacity));
      if (grown == nullptr) throw std::bad_alloc();
      (void)buf.release();
      buf.reset(grown);
    }
    base::Result<size_t> n = in.Read(buf.get() + length, capacity - length);
    if (!n.ok()) return n.error();
    if (*n == 0) break;
    length += *n;
  }
  *size = length;
  return base::Error();
}

// Parses a document in its own buffer, which the parse changes.
base::Result<report::Report> parseInPlace(char* document, size_t size, bool qualify) {
  // Attribute values keep their line breaks: a failure message is compared
  // with the failure's body, which keeps them too. Entities declared in a
  // document type are never expanded.
  constexpr unsigned kOptions = pugi::parse_cdata | pugi::parse_escapes | pugi::parse_eol;
  pugi::xml_document doc;
  const pugi::xml_parse_result parsed = doc.load_buffer_inplace(document, size, kOptions);
  if (!parsed) return base::New(syntaxError(parsed));
  const pugi::xml_node root = doc.document_element();
  const std::string_view rootName = localName(root.name());
  if (rootName != "testsuites" && rootName != "testsuite") {
    return base::New("root element is <" + std::string(rootName) + ">, want <testsuites> or <testsuite>");
  }
  report::Report out;
  walk(doc, root, qualify, out);
  return out;
}

}  // namespace

base::Result<report::Report> ParseJUnitDOM(base::Reader& in, bool qualify) {
  block document;
  size_t size = 0;
  if (base::Error err = readAll(in, document, &size)) return err;
  return parseInPlace(document.get(), size, qualify);
}

}  // namespace bench
