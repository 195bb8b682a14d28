#include "ingest/gotest/event.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "base/number.h"
#include "base/text.h"

namespace gotest {

namespace {

enum : uint8_t { kPlain, kQuote, kBackslash, kControl, kHigh };

constexpr std::array<uint8_t, 256> kClass = [] {
  std::array<uint8_t, 256> t{};
  for (int c = 0; c < 0x20; ++c) t[c] = kControl;
  for (int c = 0x80; c < 0x100; ++c) t[c] = kHigh;
  t['"'] = kQuote;
  t['\\'] = kBackslash;
  return t;
}();

constexpr uint64_t kOnes = 0x0101010101010101ULL;
constexpr uint64_t kHighs = 0x8080808080808080ULL;

uint64_t zeroByte(uint64_t v) { return (v - kOnes) & ~v & kHighs; }

// Whether any of the eight bytes needs a closer look: a quote, a backslash, a
// control character or a byte of a multi-byte sequence.
bool special(uint64_t x) {
  return (zeroByte(x ^ (kOnes * '"')) | zeroByte(x ^ (kOnes * '\\')) | ((x - kOnes * 0x20) | x)) & kHighs;
}

const char* skipSpace(const char* p, const char* end) {
  while (p < end && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r')) ++p;
  return p;
}

// The code unit of four hex digits at p, or -1.
int32_t hex4(const char* p) {
  int32_t v = 0;
  for (int i = 0; i < 4; ++i) {
    const int d = base::HexDigit(p[i]);
    if (d < 0) return -1;
    v = v * 16 + d;
  }
  return v;
}

// Scans a string's body from p, just after its opening quote. Returns the
// position after the closing quote, or null when the string is not valid
// JSON. *escaped tells whether it holds escapes, *high whether it holds
// non-ASCII bytes.
const char* scanString(const char* p, const char* end, bool* escaped, bool* high) {
  while (true) {
    while (end - p >= 8) {
      uint64_t chunk;
      std::memcpy(&chunk, p, 8);
      if (special(chunk)) break;
      p += 8;
    }
    if (p == end) return nullptr;
    switch (kClass[static_cast<unsigned char>(*p)]) {
      case kPlain:
        ++p;
        break;
      case kQuote:
        return p + 1;
      case kHigh:
        *high = true;
        ++p;
        break;
      case kControl:
        return nullptr;
      case kBackslash:
        if (end - p < 2) return nullptr;
        switch (p[1]) {
          case '"': case '\\': case '/': case 'b': case 'f': case 'n': case 'r': case 't':
            p += 2;
            break;
          case 'u':
            if (end - p < 6 || hex4(p + 2) < 0) return nullptr;
            p += 6;
            break;
          default:
            return nullptr;
        }
        *escaped = true;
        break;
    }
  }
}

bool isHighSurrogate(int32_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool isLowSurrogate(int32_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// Decodes the body of a string that scanString accepted.
void decodeString(std::string_view raw, std::string& out) {
  out.clear();
  size_t i = 0;
  while (i < raw.size()) {
    const auto c = static_cast<unsigned char>(raw[i]);
    if (c == '\\') {
      const char kind = raw[i + 1];
      i += 2;
      switch (kind) {
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u': {
          char32_t r = static_cast<char32_t>(hex4(raw.data() + i));
          i += 4;
          if (r >= 0xD800 && r <= 0xDFFF) {
            // Only a high surrogate followed by an escaped low one makes a
            // character; anything else stands for a broken one.
            int32_t low = -1;
            if (i + 6 <= raw.size() && raw[i] == '\\' && raw[i + 1] == 'u') low = hex4(raw.data() + i + 2);
            if (isHighSurrogate(static_cast<int32_t>(r)) && isLowSurrogate(low)) {
              r = 0x10000 + ((r - 0xD800) << 10) + static_cast<char32_t>(low - 0xDC00);
              i += 6;
            } else {
              r = base::kReplacementChar;
            }
          }
          base::AppendRune(out, r);
          break;
        }
        default:  // the quote, the backslash and the slash stand for themselves
          out += kind;
      }
    } else if (c < 0x80) {
      size_t run = i + 1;
      while (run < raw.size() && raw[run] != '\\' && static_cast<unsigned char>(raw[run]) < 0x80) ++run;
      out.append(raw.data() + i, run - i);
      i = run;
    } else {
      size_t n;
      if (base::DecodeRune(raw, i, &n) == base::kReplacementChar && n == 1) {
        base::AppendRune(out, base::kReplacementChar);
      } else {
        out.append(raw.data() + i, n);
      }
      i += n;
    }
  }
}

// Scans the body of a string (p after its opening quote) and sets *text to
// its value, decoding into buf only when the raw bytes are not the value.
const char* readString(const char* p, const char* end, std::string& buf, std::string_view* text) {
  bool escaped = false;
  bool high = false;
  const char* after = scanString(p, end, &escaped, &high);
  if (after == nullptr) return nullptr;
  const std::string_view raw(p, after - 1 - p);
  if (escaped || (high && !base::ValidUTF8(raw))) {
    decodeString(raw, buf);
    *text = buf;
  } else {
    *text = raw;
  }
  return after;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Scans a number in JSON's grammar; null when there is none at p.
const char* scanNumber(const char* p, const char* end) {
  if (p < end && *p == '-') ++p;
  if (p == end || !isDigit(*p)) return nullptr;
  if (*p == '0') {
    ++p;
  } else {
    while (p < end && isDigit(*p)) ++p;
  }
  if (p < end && *p == '.') {
    ++p;
    if (p == end || !isDigit(*p)) return nullptr;
    while (p < end && isDigit(*p)) ++p;
  }
  if (p < end && (*p == 'e' || *p == 'E')) {
    ++p;
    if (p < end && (*p == '+' || *p == '-')) ++p;
    if (p == end || !isDigit(*p)) return nullptr;
    while (p < end && isDigit(*p)) ++p;
  }
  return p;
}

const char* scanLiteral(const char* p, const char* end, std::string_view word);

// Reads Elapsed, a number of seconds. A duration that is no finite number,
// one too large for a double (1e999) or the NaN and Infinity that some
// writers put there, counts as 0: the duration is lost, the event is kept.
// One too small to tell from zero reads as such.
const char* readElapsed(const char* p, const char* end, double* value) {
  for (std::string_view word : {"NaN", "Infinity", "-Infinity"}) {
    if (const char* after = scanLiteral(p, end, word)) {
      *value = 0;
      return after;
    }
  }
  const char* after = scanNumber(p, end);
  if (after == nullptr) return nullptr;
  const auto [ptr, ec] = base::FromChars(p, after, *value);
  if (ec == std::errc()) return after;
  if (ec != std::errc::result_out_of_range) return nullptr;
  // from_chars reports underflow and overflow alike; strtod tells them apart.
  const std::string text(p, after);
  const double v = std::strtod(text.c_str(), nullptr);
  *value = std::isinf(v) ? 0 : v;
  return after;
}

const char* scanLiteral(const char* p, const char* end, std::string_view word) {
  if (static_cast<size_t>(end - p) < word.size() || std::memcmp(p, word.data(), word.size()) != 0) return nullptr;
  return p + word.size();
}

// Scans the colon after a member name; the value starts at the result.
const char* scanColon(const char* p, const char* end) {
  if (p == nullptr) return nullptr;
  p = skipSpace(p, end);
  if (p == end || *p != ':') return nullptr;
  return skipSpace(p + 1, end);
}

// Scans a member name and the colon after it, keeping the name.
const char* scanMemberName(const char* p, const char* end, std::string& buf, std::string_view* name) {
  if (p == end || *p != '"') return nullptr;
  return scanColon(readString(p + 1, end, buf, name), end);
}

// The same for a member whose name does not matter.
const char* skipMemberName(const char* p, const char* end) {
  if (p == end || *p != '"') return nullptr;
  bool escaped;
  bool high;
  return scanColon(scanString(p + 1, end, &escaped, &high), end);
}

// Checks and skips one value of any kind. Nested containers are tracked in
// nesting rather than by recursion, so depth cannot exhaust the stack.
const char* skipValue(const char* p, const char* end, std::string& nesting) {
  nesting.clear();
  bool escaped;
  bool high;
  while (true) {
    // A value starts at p.
    if (p == end) return nullptr;
    switch (*p) {
      case '{':
        p = skipSpace(p + 1, end);
        if (p < end && *p == '}') {
          ++p;
          break;
        }
        nesting += '}';
        p = skipMemberName(p, end);
        if (p == nullptr) return nullptr;
        continue;
      case '[':
        p = skipSpace(p + 1, end);
        if (p < end && *p == ']') {
          ++p;
          break;
        }
        nesting += ']';
        continue;
      case '"':
        p = scanString(p + 1, end, &escaped, &high);
        break;
      case 't':
        p = scanLiteral(p, end, "true");
        break;
      case 'f':
        p = scanLiteral(p, end, "false");
        break;
      case 'n':
        p = scanLiteral(p, end, "null");
        break;
      default:
        p = scanNumber(p, end);
    }
    if (p == nullptr) return nullptr;
    // A value ended: close containers until one goes on with a comma.
    while (true) {
      if (nesting.empty()) return p;
      p = skipSpace(p, end);
      if (p == end) return nullptr;
      if (*p == nesting.back()) {
        ++p;
        nesting.pop_back();
        continue;
      }
      if (*p != ',') return nullptr;
      p = skipSpace(p + 1, end);
      if (nesting.back() == '}') {
        p = skipMemberName(p, end);
        if (p == nullptr) return nullptr;
      }
      break;
    }
  }
}

constexpr int kElapsed = -2;
constexpr int kUnknown = -1;

// The index of a known text member in event order, kElapsed, or kUnknown.
int memberIndex(std::string_view name) {
  switch (name.size()) {
    case 4:
      return name == "Test" ? 3 : kUnknown;
    case 6:
      return name == "Action" ? 0 : name == "Output" ? 4 : kUnknown;
    case 7:
      return name == "Package" ? 1 : name == "Elapsed" ? kElapsed : kUnknown;
    case 10:
      return name == "ImportPath" ? 2 : name == "OutputType" ? 5 : kUnknown;
    case 11:
      return name == "FailedBuild" ? 6 : kUnknown;
    default:
      return kUnknown;
  }
}

std::string_view* textMember(event* ev, int index) {
  std::string_view* members[] = {&ev->Action, &ev->Package, &ev->ImportPath, &ev->Test,
                                 &ev->Output, &ev->OutputType, &ev->FailedBuild};
  return members[index];
}

}  // namespace

bool eventDecoder::Decode(std::string_view line, event* ev) {
  *ev = event{};
  const char* end = line.data() + line.size();
  const char* p = skipSpace(line.data(), end);
  if (p == end || *p != '{') return false;
  p = skipSpace(p + 1, end);
  if (p < end && *p == '}') return skipSpace(p + 1, end) == end;
  while (true) {
    std::string_view name;
    p = scanMemberName(p, end, key_, &name);
    if (p == nullptr || p == end) return false;
    const int index = memberIndex(name);
    if (*p == 'n' && index != kUnknown) {
      // null leaves a known member as it is.
      p = scanLiteral(p, end, "null");
    } else if (index == kElapsed) {
      p = readElapsed(p, end, &ev->Elapsed);
    } else if (index >= 0) {
      if (*p != '"') return false;
      p = readString(p + 1, end, texts_[index], textMember(ev, index));
    } else {
      p = skipValue(p, end, nesting_);
    }
    if (p == nullptr) return false;
    p = skipSpace(p, end);
    if (p == end) return false;
    if (*p == '}') return skipSpace(p + 1, end) == end;
    if (*p != ',') return false;
    p = skipSpace(p + 1, end);
  }
}

}  // namespace gotest
