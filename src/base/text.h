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

}  // namespace base
