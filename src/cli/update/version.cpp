/*
 * Turns a version text into numbers, pre-release identifiers and metadata, and puts two such texts
 * in order. Parsing cuts the text from its right end: metadata first, then the pre-release, and
 * what remains must be the three core numbers. Compare parses both sides itself, so callers pass
 * raw text, and it hands pairs of pre-release identifiers to cmpIdentifier.
 */
#include "cli/update/version.h"

#include <algorithm>
#include <charconv>
#include <tuple>

#include "base/text.h"

namespace update {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool isNumeric(std::string_view s) { return !s.empty() && std::all_of(s.begin(), s.end(), isDigit); }

// A core number: digits only, no leading zero, within 64 bits.
std::optional<uint64_t> coreNumber(std::string_view s) {
  // "0" passes but "01" does not, so each number has a single spelling.
  if (!isNumeric(s) || (s.size() > 1 && s[0] == '0')) return std::nullopt;
  uint64_t n = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
  // One past the 64-bit maximum, 18446744073709551616, sets ec here and is refused instead of
  // wrapping round.
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return n;
}

// Dot-separated identifiers of ASCII letters, digits and "-", none empty.
std::optional<std::vector<std::string>> identifiers(std::string_view s) {
  std::vector<std::string> out = base::Split(s, ".");
  for (const std::string& id : out) {
    if (id.empty()) return std::nullopt;
    for (const char c : id) {
      if (!isDigit(c) && !(c >= 'a' && c <= 'z') && !(c >= 'A' && c <= 'Z') && c != '-') return std::nullopt;
    }
  }
  return out;
}

template <class T>
int cmp(const T& a, const T& b) {
  return a < b ? -1 : (b < a ? 1 : 0);
}

}  // namespace

std::optional<version> parse(std::string_view text) {
  if (!text.starts_with('v')) return std::nullopt;
  text.remove_prefix(1);

  version v;
  // The "+" must be looked for before the "-": in "v1.2.3+dev-x" the dash would otherwise start a
  // pre-release.
  if (const size_t plus = text.find('+'); plus != std::string_view::npos) {
    v.build = std::string(text.substr(plus + 1));
    text = text.substr(0, plus);
    // The identifiers are split only to check them; the metadata is kept as one string.
    if (!v.build.empty() && !identifiers(v.build)) return std::nullopt;
  }
  // Cutting at the first dash leaves later ones inside identifiers, so "rc.1-x" gives "rc" and
  // "1-x".
  if (const size_t dash = text.find('-'); dash != std::string_view::npos) {
    auto pre = identifiers(text.substr(dash + 1));
    if (!pre) return std::nullopt;
    v.prerelease = std::move(*pre);
    text = text.substr(0, dash);
  }

  const std::vector<std::string> core = base::Split(text, ".");
  if (core.size() != 3) return std::nullopt;
  const auto major = coreNumber(core[0]), minor = coreNumber(core[1]), patch = coreNumber(core[2]);
  if (!major || !minor || !patch) return std::nullopt;
  v.major = *major;
  v.minor = *minor;
  v.patch = *patch;
  return v;
}

bool Valid(std::string_view text) {
  const auto v = parse(text);
  return v && v->build.empty();
}

base::Error NotAReleaseVersion(std::string_view text) {
  return base::New(base::Quote(text) + " is not a release version like v1.2.3");
}

int Compare(std::string_view a, std::string_view b) {
  const auto va = parse(a), vb = parse(b);
  if (!va && !vb) return cmp(a, b);
  if (!va || !vb) return va ? 1 : -1;

  // The tuples compare field by field: v1.9.9 against v1.10.0 is settled by 9 < 10, and the patch
  // is not consulted.
  if (const int c = cmp(std::tie(va->major, va->minor, va->patch), std::tie(vb->major, vb->minor, vb->patch))) {
    return c;
  }
  const auto& pa = va->prerelease;
  const auto& pb = vb->prerelease;
  // A release outranks its own pre-releases.
  if (pa.empty() || pb.empty()) return pa.empty() == pb.empty() ? 0 : (pa.empty() ? 1 : -1);
  for (size_t i = 0; i < pa.size() && i < pb.size(); ++i) {
    if (const int c = cmpIdentifier(pa[i], pb[i])) return c;
  }
  // With all shared positions equal the longer list is greater, so rc.1 comes before rc.1.1.
  return cmp(pa.size(), pb.size());
}

int cmpIdentifier(std::string_view x, std::string_view y) {
  const bool nx = isNumeric(x), ny = isNumeric(y);
  if (nx && ny) {
    // Compare by value without converting: drop leading zeros, then the
    // longer number is the greater, and equal lengths compare digit by digit.
    x.remove_prefix(std::min(x.find_first_not_of('0'), x.size()));
    // For an all-zero number the search returns npos; the cap at the size makes the view empty, so
    // "0" and "00" come out equal.
    y.remove_prefix(std::min(y.find_first_not_of('0'), y.size()));
    if (const int c = cmp(x.size(), y.size())) return c;
    return cmp(x, y);
  }
  if (nx != ny) return nx ? -1 : 1;
  return cmp(x, y);
}

}  // namespace update
