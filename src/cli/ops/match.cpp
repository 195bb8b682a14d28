/*
 * Checks the form of typed references and document file names, and holds the fixed value lists
 * that validation and sorting read. Both form checks share one parser and differ only in the
 * letters they accept. A criticality's rank is its position in its list, so reordering that list
 * changes how defects sort.
 */
#include "cli/ops/match.h"

#include <algorithm>

namespace ops {
namespace {

bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isUpper(char c) { return c >= 'A' && c <= 'Z'; }

// A prefix of one to six letters and digits starting with a letter (as
// letter tells them), a hyphen, and a number without leading zero of at
// most ten digits.
bool identifierForm(std::string_view s, bool (*letter)(char)) {
  // FR-12 has its first hyphen at 2 and passes; -12 gives 0 and ABCDEFG-1 gives 7, so both are
  // refused.
  const size_t dash = s.find('-');
  if (dash == std::string_view::npos || dash < 1 || dash > 6) return false;
  if (!letter(s[0])) return false;
  for (size_t i = 1; i < dash; ++i) {
    if (!letter(s[i]) && !isDigit(s[i])) return false;
  }
  const std::string_view number = s.substr(dash + 1);
  // 12 passes, while 0 and 012 fail on the leading zero.
  if (number.empty() || number.size() > 10 || number[0] == '0') return false;
  for (char c : number) {
    if (!isDigit(c)) return false;
  }
  return true;
}

}  // namespace

bool IsIdentifier(std::string_view text) { return identifierForm(base::TrimSpace(text), isLetter); }

bool IsDocumentFileName(std::string_view name) {
  // The first dot splits the name, so DOC-3.tar.md has the extension tar.md and is refused.
  const size_t dot = name.find('.');
  if (dot == std::string_view::npos) return false;
  const std::string_view ext = name.substr(dot + 1);
  for (const std::string_view known : {"md", "txt", "json", "yaml", "xml", "proto", "sql", "graphql"}) {
    if (ext == known) return identifierForm(name.substr(0, dot), isUpper);
  }
  return false;
}

const std::vector<std::string>& Criticalities() {
  static const std::vector<std::string> values = {"critical", "high", "medium", "low"};
  return values;
}

const std::vector<std::string>& RequirementKinds() {
  static const std::vector<std::string> values = {"requirement", "task"};
  return values;
}

const std::vector<std::string>& ComplianceStates() {
  static const std::vector<std::string> values = {"not_assessed", "met", "violated"};
  return values;
}

bool isOneOf(const std::vector<std::string>& values, std::string_view value) {
  return std::find(values.begin(), values.end(), value) != values.end();
}

int rank(std::string_view criticality) {
  const std::vector<std::string>& all = Criticalities();
  // An unlisted value finds end(), which gives 4, one past low.
  return static_cast<int>(std::find(all.begin(), all.end(), criticality) - all.begin());
}

// The 4 is the length of Criticalities() and has to change with it.
bool validCriticality(std::string_view criticality) { return rank(criticality) < 4; }

}  // namespace ops
