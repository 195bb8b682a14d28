#include "cli/ops/match.h"

namespace ops {
namespace {

bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isUpper(char c) { return c >= 'A' && c <= 'Z'; }

// A prefix of one to six letters and digits starting with a letter (as
// letter tells them), a hyphen, and a number without leading zero of at
// most ten digits.
bool identifierForm(std::string_view s, bool (*letter)(char)) {
  const size_t dash = s.find('-');
  if (dash == std::string_view::npos || dash < 1 || dash > 6) return false;
  if (!letter(s[0])) return false;
  for (size_t i = 1; i < dash; ++i) {
    if (!letter(s[i]) && !isDigit(s[i])) return false;
  }
  const std::string_view number = s.substr(dash + 1);
  if (number.empty() || number.size() > 10 || number[0] == '0') return false;
  for (char c : number) {
    if (!isDigit(c)) return false;
  }
  return true;
}

}  // namespace

bool IsIdentifier(std::string_view text) { return identifierForm(base::TrimSpace(text), isLetter); }

bool IsDocumentFileName(std::string_view name) {
  const size_t dot = name.find('.');
  if (dot == std::string_view::npos) return false;
  const std::string_view ext = name.substr(dot + 1);
  for (const std::string_view known : {"md", "txt", "json", "yaml", "xml", "proto", "sql", "graphql"}) {
    if (ext == known) return identifierForm(name.substr(0, dot), isUpper);
  }
  return false;
}

int rank(std::string_view criticality) {
  if (criticality == "critical") return 0;
  if (criticality == "high") return 1;
  if (criticality == "medium") return 2;
  if (criticality == "low") return 3;
  return 4;
}

bool validCriticality(std::string_view criticality) { return rank(criticality) < 4; }

}  // namespace ops
