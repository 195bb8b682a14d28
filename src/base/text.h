// Text helpers over UTF-8: code points, Unicode white space, case folding
// and the quoted form that messages use for values.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace base {

inline constexpr char32_t kReplacementChar = 0xFFFD;

// Decodes the code point at s[i]; *size receives its length in bytes. An
// invalid or truncated sequence decodes as kReplacementChar of size 1.
char32_t DecodeRune(std::string_view s, size_t i, size_t* size);
void AppendRune(std::string& out, char32_t r);

size_t CodePoints(std::string_view s);
bool ValidUTF8(std::string_view s);

// Unicode white space (the space separators, tab, line breaks and the
// other control characters that count as space).
bool IsSpace(char32_t r);
std::string_view TrimSpace(std::string_view s);

// Lower case for ASCII and the common European alphabets (Latin, Greek,
// Cyrillic); other characters are kept.
std::string ToLower(std::string_view s);
std::string ToUpper(std::string_view s);
bool EqualFold(std::string_view a, std::string_view b);
bool ContainsFold(std::string_view text, std::string_view part);

// The value of a hex digit of either case; -1 for any other character.
constexpr int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string Join(const std::vector<std::string>& parts, std::string_view sep);
std::vector<std::string> Split(std::string_view s, std::string_view sep);

// The blank-separated words of text in lines of at most width code points,
// the first line beginning with first and the others with rest, each line
// ending with a line feed. A word too long for a line has a line of its
// own.
std::string Wrap(std::string_view text, size_t width, std::string_view first, std::string_view rest);

// The value in double quotes with backslash escapes for the double quote,
// the backslash, control and other non-printable characters, and bytes
// that are not UTF-8; printable characters, non-ASCII ones included,
// appear unchanged.
std::string Quote(std::string_view s);

// Text from the service or a report made harmless for a terminal. This is
// the one visible form of control characters: every place that prints such
// text for people (table cells, Markdown views, key/value records, error
// messages, and the console rendering built on them) uses it.
// - Line feed and tab stay, and so does a carriage return directly before
//   a line feed: a CRLF line end moves the cursor nowhere it would not go.
// - Every other C0 control character and DEL show as \xNN, two lower-case
//   hex digits: ESC as \x1b, BEL as \x07, a lone CR as \x0d, NUL as \x00.
// - The C1 controls U+0080..U+009F, which some terminals obey as ESC
//   sequences (U+009B is CSI), show as \u0080..\u009f.
// - A byte that is not part of valid UTF-8 shows as \xNN too (a lone 0x9B
//   byte is CSI to an 8-bit terminal), so the result is valid UTF-8.
// - Everything else, the backslash included, is left as it is: ordinary
//   text prints byte for byte, and escaping twice changes nothing more.
std::string EscapeControls(std::string_view s);
void AppendEscapedControls(std::string& out, std::string_view s);

}  // namespace base
