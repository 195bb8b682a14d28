#include "ingest/junit/junit.h"

#include <pugixml.hpp>

#include <cstring>
#include <string_view>
#include <vector>

#include "base/text.h"

namespace junit {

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

// Appends the results of a suite's own test cases, then those of its nested
// suites, depth first. The pending suites are kept on a heap-allocated stack,
// so a deeply nested document cannot exhaust the call stack.
void walk(const pugi::xml_node& root, bool qualify, report::Report& out) {
  std::vector<pugi::xml_node> pending{root};
  while (!pending.empty()) {
    const pugi::xml_node suite = pending.back();
    pending.pop_back();
    for (const pugi::xml_node& child : suite.children()) {
      if (isElement(child, "testcase")) out.Results.push_back(result(qualify, child));
    }
    // Last pushed is walked first: push the nested suites in reverse.
    for (pugi::xml_node child = suite.last_child(); child; child = child.previous_sibling()) {
      if (isElement(child, "testsuite")) pending.push_back(child);
    }
  }
}

std::string syntaxError(const pugi::xml_parse_result& parsed) {
  std::string description = parsed.description();
  if (!description.empty() && description[0] >= 'A' && description[0] <= 'Z') description[0] += 'a' - 'A';
  return "XML syntax error at byte " + std::to_string(parsed.offset) + ": " + description;
}

}  // namespace

base::Result<report::Report> Parse(base::Reader& in, bool qualify) {
  base::Result<std::string> document = base::ReadAll(in);
  if (!document.ok()) return document.error();
  return ParseDocument(std::move(*document), qualify);
}

base::Result<report::Report> ParseDocument(std::string document, bool qualify) {
  // Attribute values keep their line breaks: a failure message is compared
  // with the failure's body, which keeps them too. Entities declared in a
  // document type are never expanded.
  constexpr unsigned kOptions = pugi::parse_cdata | pugi::parse_escapes | pugi::parse_eol;
  pugi::xml_document doc;
  const pugi::xml_parse_result parsed = doc.load_buffer_inplace(document.data(), document.size(), kOptions);
  if (!parsed) return base::New(syntaxError(parsed));
  const pugi::xml_node root = doc.document_element();
  const std::string_view rootName = localName(root.name());
  if (rootName != "testsuites" && rootName != "testsuite") {
    return base::New("root element is <" + std::string(rootName) + ">, want <testsuites> or <testsuite>");
  }
  report::Report out;
  walk(root, qualify, out);
  return out;
}

}  // namespace junit
