/*
 * Builds the output text of a failed result and finds the source place in such texts.
 * AppendFailure joins message and trace through AppendLines and records the place that
 * StackTraceLocation finds. StackTraceLocation and GoOutputLocation look for different markers,
 * but both read the number with leadingLine, where 0 means no usable line.
 */
#include "ingest/report/output.h"

#include <charconv>

#include "base/text.h"

namespace report {
namespace {

// The line number that text begins with, up to the end or a non-digit; 0
// when there is none or it does not fit.
int64_t leadingLine(std::string_view text, size_t* digits) {
  int64_t n = 0;
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  *digits = static_cast<size_t>(ptr - text.data());
  // from_chars accepts a minus sign, so n > 0 is needed besides the error check.
  return ec == std::errc() && n > 0 ? n : 0;
}

}  // namespace

void AppendLines(std::string& out, std::string_view text) {
  const size_t start = text.find_first_not_of('\n');
  if (start == std::string_view::npos) return;
  // Inner line feeds and indentation stay, which keeps stack frames as they were written.
  out.append(text.substr(start, text.find_last_not_of('\n') - start + 1)).append("\n");
}

void AppendSection(std::string& out, std::string_view label, std::string_view text) {
  const std::string_view trimmed = base::TrimSpace(text);
  if (trimmed.empty()) return;
  out.append("--- ").append(label).append(" ---\n").append(trimmed).append("\n");
}

Location StackTraceLocation(std::string_view trace) {
  constexpr std::string_view kIn = " in ";
  constexpr std::string_view kLine = ":line ";
  for (size_t at = trace.find(kLine); at != std::string_view::npos; at = trace.find(kLine, at + 1)) {
    size_t digits = 0;
    const int64_t line = leadingLine(trace.substr(at + kLine.size()), &digits);
    const size_t lineStart = trace.rfind('\n', at);
    const size_t from = lineStart == std::string_view::npos ? 0 : lineStart + 1;
    const size_t in = trace.substr(from, at - from).rfind(kIn);
    if (line == 0 || in == std::string_view::npos) continue;
    const std::string_view file = trace.substr(from + in + kIn.size(), at - from - in - kIn.size());
    if (!file.empty()) return {std::string(file), line};
  }
  return {};
}

void AppendFailure(Result& r, std::vector<Location>& table, std::string_view message, std::string_view stackTrace) {
  AppendLines(r.Output, message);
  AppendLines(r.Output, stackTrace);
  // Without a source line the place is empty, so AddLocation adds nothing and Where is 0.
  r.Where = AddLocation(table, StackTraceLocation(stackTrace));
}

Location GoOutputLocation(std::string_view output) {
  constexpr std::string_view kSuffix = ".go:";
  size_t start = 0;
  while (start < output.size()) {
    size_t end = output.find('\n', start);
    if (end == std::string_view::npos) end = output.size();
    std::string_view line = output.substr(start, end - start);
    // Advanced before the checks below, so that each continue moves on to the next line.
    start = end + 1;
    const size_t first = line.find_first_not_of(" \t");
    if (first == std::string_view::npos) continue;
    line.remove_prefix(first);
    const size_t go = line.find(kSuffix);
    if (go == std::string_view::npos || go == 0 || line.substr(0, go).find_first_of(" \t") != std::string_view::npos) {
      continue;
    }
    size_t digits = 0;
    const std::string_view rest = line.substr(go + kSuffix.size());
    const int64_t n = leadingLine(rest, &digits);
    // In "a_test.go:7: boom" the suffix is at 6, so go + 3 keeps "a_test.go"; without the colon
    // after the 7 the line would be passed over.
    if (n > 0 && digits < rest.size() && rest[digits] == ':') return {std::string(line.substr(0, go + 3)), n};
  }
  return {};
}

}  // namespace report
