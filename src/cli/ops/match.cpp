#include "cli/ops/match.h"

namespace ops {
namespace {

bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool IsIdentifier(std::string_view text) {
  const std::string_view s = base::TrimSpace(text);
  const size_t dash = s.find('-');
  if (dash == std::string_view::npos || dash < 1 || dash > 6) return false;
  if (!isLetter(s[0])) return false;
  for (size_t i = 1; i < dash; ++i) {
    if (!isLetter(s[i]) && !isDigit(s[i])) return false;
  }
  const std::string_view number = s.substr(dash + 1);
  if (number.empty() || number.size() > 10 || number[0] == '0') return false;
  for (char c : number) {
    if (!isDigit(c)) return false;
  }
  return true;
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
