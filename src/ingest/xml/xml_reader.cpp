#include "ingest/xml/xml_reader.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace xml {
namespace {

constexpr size_t kNone = std::string::npos;
constexpr size_t kChunk = 64 * 1024;
// The longest reference worth decoding, "&#x10FFFF;" without the ampersand.
constexpr size_t kLongestReference = 10;

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool isNameStart(char c) {
  const auto u = static_cast<unsigned char>(c);
  return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u == '_' || u == ':' || u >= 0x80;
}

bool isNameChar(char c) {
  return !isSpace(c) && c != '/' && c != '>' && c != '<' && c != '=' && c != '"' && c != '\'';
}

void appendUTF8(uint32_t cp, std::string& out) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

// A numeric character reference ("#38", "#x26"); false when it names no
// character.
bool appendCharacter(std::string_view ref, std::string& out) {
  const bool hex = ref.size() > 1 && ref[1] == 'x';
  std::string_view digits = ref.substr(hex ? 2 : 1);
  if (digits.empty()) return false;
  uint32_t cp = 0;
  for (const char c : digits) {
    uint32_t d;
    if (c >= '0' && c <= '9') {
      d = static_cast<uint32_t>(c - '0');
    } else if (hex && c >= 'a' && c <= 'f') {
      d = static_cast<uint32_t>(c - 'a' + 10);
    } else if (hex && c >= 'A' && c <= 'F') {
      d = static_cast<uint32_t>(c - 'A' + 10);
    } else {
      return false;
    }
    cp = cp * (hex ? 16 : 10) + d;
    if (cp > 0x10FFFF) return false;
  }
  if (cp == 0 || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
  appendUTF8(cp, out);
  return true;
}

// The replacement of the reference between '&' and ';'; false for one that
// is not predefined, such as an entity of a document type.
bool appendReference(std::string_view ref, std::string& out) {
  if (ref.starts_with('#')) return appendCharacter(ref, out);
  char c;
  if (ref == "lt") {
    c = '<';
  } else if (ref == "gt") {
    c = '>';
  } else if (ref == "amp") {
    c = '&';
  } else if (ref == "quot") {
    c = '"';
  } else if (ref == "apos") {
    c = '\'';
  } else {
    return false;
  }
  out.push_back(c);
  return true;
}

size_t firstSpecial(std::string_view raw, bool references) {
  for (size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] == '\r' || (references && raw[i] == '&')) return i;
  }
  return kNone;
}

// raw with line ends normalised and, when asked, references replaced; text
// that needs neither comes back as it is, without a copy.
std::string_view decode(std::string_view raw, bool references, std::string& scratch) {
  size_t i = firstSpecial(raw, references);
  if (i == kNone) return raw;
  scratch.assign(raw.substr(0, i));
  while (i < raw.size()) {
    const size_t special = firstSpecial(raw.substr(i), references);
    const size_t j = special == kNone ? raw.size() : i + special;
    scratch.append(raw.substr(i, j - i));
    if (j == raw.size()) break;
    if (raw[j] == '\r') {
      scratch.push_back('\n');
      i = j + (j + 1 < raw.size() && raw[j + 1] == '\n' ? 2 : 1);
      continue;
    }
    const size_t semicolon = raw.substr(j + 1, kLongestReference + 1).find(';');
    if (semicolon != kNone && appendReference(raw.substr(j + 1, semicolon), scratch)) {
      i = j + semicolon + 2;
    } else {
      scratch.push_back('&');
      i = j + 1;
    }
  }
  return scratch;
}

class reader {
 public:
  reader(base::Reader& in, XMLHandler& handler) : in_(in), handler_(handler) {}

  base::Error run() {
    if (base::Error e = want(3)) return e;
    if (std::string_view(buf_).substr(pos_).starts_with("\xEF\xBB\xBF")) pos_ += 3;
    while (true) {
      if (pos_ == buf_.size()) {
        if (eof_) break;
        if (base::Error e = fill()) return e;
        continue;
      }
      base::Error e = buf_[pos_] == '<' ? markup() : characters();
      if (e) return e;
      if (rootClosed()) return drain();
    }
    if (!rootOpened_) return syntax(pos_, "no document element found");
    return syntax(pos_, "unexpected end of data");
  }

 private:
  base::Reader& in_;
  XMLHandler& handler_;
  std::string buf_;       // the input read and not yet consumed, from pos_
  size_t pos_ = 0;
  uint64_t offset_ = 0;   // where buf_ begins in the input
  bool eof_ = false;
  bool rootOpened_ = false;
  std::string names_;     // the names of the open elements, one after another
  std::vector<size_t> nameStarts_;
  std::vector<XMLAttribute> attributes_;
  std::string scratch_;

  bool insideRoot() const { return !nameStarts_.empty(); }
  bool rootClosed() const { return rootOpened_ && nameStarts_.empty(); }

  base::Error syntax(size_t at, std::string_view what) const {
    return base::New("XML syntax error at byte " + std::to_string(offset_ + at) + ": " + std::string(what));
  }

  // Drops what was consumed and reads at least as much again as is held,
  // so that a construct spanning many reads is scanned in linear time.
  base::Error fill() {
    if (pos_ > 0) {
      buf_.erase(0, pos_);
      offset_ += pos_;
      pos_ = 0;
    }
    const size_t held = buf_.size();
    const size_t room = std::max(kChunk, held);
    buf_.resize(held + room);
    base::Result<size_t> n = in_.Read(buf_.data() + held, room);
    buf_.resize(held + (n.ok() ? *n : 0));
    if (!n.ok()) return n.error();
    if (*n == 0) eof_ = true;
    return base::Error();
  }

  // At least n bytes from pos_ on, unless the input ends first.
  base::Error want(size_t n) {
    while (buf_.size() - pos_ < n && !eof_) {
      if (base::Error e = fill()) return e;
    }
    return base::Error();
  }

  // Where needle begins, counted from pos_ and at or after from; kNone when
  // the input ends first. Offsets from pos_ survive a fill.
  base::Result<size_t> find(std::string_view needle, size_t from) {
    while (true) {
      const size_t at = buf_.find(needle, pos_ + from);
      if (at != kNone) return at - pos_;
      if (eof_) return kNone;
      const size_t held = buf_.size() - pos_;
      from = std::max(from, held >= needle.size() ? held - needle.size() + 1 : 0);
      if (base::Error e = fill()) return e;
    }
  }

  // The '>' that ends a tag or declaration begun at pos_, skipping quoted
  // values (and, in a document type, its bracketed internal subset). A '<'
  // on the way ends the search too: it cannot be part of a tag, so the tag
  // is malformed there. kNone when the input ends first.
  base::Result<size_t> tagEnd(size_t from, bool brackets) {
    char quote = 0;
    int depth = 0;
    size_t i = from;
    while (true) {
      for (; pos_ + i < buf_.size(); ++i) {
        const char c = buf_[pos_ + i];
        if (c == '<' && !brackets) return i;
        if (quote != 0) {
          if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
          quote = c;
        } else if (brackets && c == '[') {
          ++depth;
        } else if (brackets && c == ']') {
          --depth;
        } else if (c == '>' && depth <= 0) {
          return i;
        }
      }
      if (eof_) return kNone;
      if (base::Error e = fill()) return e;
    }
  }

  base::Error characters() {
    const char* start = buf_.data() + pos_;
    const size_t held = buf_.size() - pos_;
    const auto* lt = static_cast<const char*>(std::memchr(start, '<', held));
    size_t length = lt != nullptr ? static_cast<size_t>(lt - start) : held;
    if (lt == nullptr && !eof_) {
      // Keep back what the next read may complete: a reference, or the
      // carriage return of a CR LF line end.
      const size_t amp = std::string_view(start, length).rfind('&');
      if (amp != kNone && length - amp <= kLongestReference + 1 &&
          std::string_view(start + amp, length - amp).find(';') == kNone) {
        length = amp;
      }
      if (length > 0 && start[length - 1] == '\r') --length;
    }
    if (insideRoot() && length > 0 && handler_.wantsText()) {
      handler_.text(decode(std::string_view(start, length), true, scratch_));
    }
    pos_ += length;
    if (lt == nullptr && !eof_) return fill();
    return base::Error();
  }

  base::Error markup() {
    if (base::Error e = want(9)) return e;
    const std::string_view ahead = std::string_view(buf_).substr(pos_, 9);
    if (ahead.starts_with("</")) return endTag();
    if (ahead.starts_with("<?")) return skipTo("?>", 2);
    if (ahead.starts_with("<!--")) return skipTo("-->", 4);
    if (ahead.starts_with("<![CDATA[")) return cdata();
    if (ahead.starts_with("<!DOCTYPE") && !rootOpened_) return doctype();
    if (ahead.starts_with("<!")) return syntax(pos_, "error parsing document declaration");
    return startTag();
  }

  base::Error skipTo(std::string_view end, size_t from) {
    base::Result<size_t> at = find(end, from);
    if (!at.ok()) return at.error();
    if (*at == kNone) return syntax(pos_, "unexpected end of data");
    pos_ += *at + end.size();
    return base::Error();
  }

  base::Error cdata() {
    base::Result<size_t> at = find("]]>", 9);
    if (!at.ok()) return at.error();
    if (*at == kNone) return syntax(pos_, "unexpected end of data");
    if (insideRoot() && handler_.wantsText()) {
      handler_.text(decode(std::string_view(buf_).substr(pos_ + 9, *at - 9), false, scratch_));
    }
    pos_ += *at + 3;
    return base::Error();
  }

  base::Error doctype() {
    base::Result<size_t> at = tagEnd(9, true);
    if (!at.ok()) return at.error();
    if (*at == kNone) return syntax(pos_, "unexpected end of data");
    pos_ += *at + 1;
    return base::Error();
  }

  base::Error endTag() {
    base::Result<size_t> at = find(">", 2);
    if (!at.ok()) return at.error();
    if (*at == kNone) return syntax(pos_, "unexpected end of data");
    std::string_view name = std::string_view(buf_).substr(pos_ + 2, *at - 2);
    while (!name.empty() && isSpace(name.back())) name.remove_suffix(1);
    if (!insideRoot() || std::string_view(names_).substr(nameStarts_.back()) != name) {
      return syntax(pos_, "start-end tags mismatch");
    }
    names_.resize(nameStarts_.back());
    nameStarts_.pop_back();
    handler_.end();
    pos_ += *at + 1;
    return base::Error();
  }

  base::Error startTag() {
    base::Result<size_t> at = tagEnd(1, false);
    if (!at.ok()) return at.error();
    if (*at == kNone) return syntax(pos_, "unexpected end of data");
    if (buf_[pos_ + *at] == '<') return syntax(pos_ + *at, "error parsing element attribute");

    const std::string_view tag = std::string_view(buf_).substr(pos_ + 1, *at - 1);
    size_t i = 0;
    while (i < tag.size() && isNameChar(tag[i])) ++i;
    const std::string_view name = tag.substr(0, i);
    if (name.empty() || !isNameStart(name[0])) return syntax(pos_ + 1, "error parsing start element tag");

    size_t count = 0;
    bool empty = false;
    while (true) {
      while (i < tag.size() && isSpace(tag[i])) ++i;
      if (i == tag.size()) break;
      if (tag[i] == '/' && i + 1 == tag.size()) {
        empty = true;
        break;
      }
      const size_t attributeAt = pos_ + 1 + i;
      if (!isNameStart(tag[i]) || (i > 0 && !isSpace(tag[i - 1]))) {
        return syntax(attributeAt, "error parsing element attribute");
      }
      const size_t nameStart = i;
      while (i < tag.size() && isNameChar(tag[i])) ++i;
      const std::string_view attribute = tag.substr(nameStart, i - nameStart);
      while (i < tag.size() && isSpace(tag[i])) ++i;
      if (i == tag.size() || tag[i] != '=') return syntax(attributeAt, "error parsing element attribute");
      ++i;
      while (i < tag.size() && isSpace(tag[i])) ++i;
      if (i == tag.size() || (tag[i] != '"' && tag[i] != '\'')) {
        return syntax(attributeAt, "error parsing element attribute");
      }
      const size_t close = tag.find(tag[i], i + 1);
      if (close == kNone) return syntax(attributeAt, "error parsing element attribute");
      if (count == attributes_.size()) attributes_.emplace_back();
      XMLAttribute& a = attributes_[count++];
      a.name = attribute;
      const std::string_view value = decode(tag.substr(i + 1, close - i - 1), true, scratch_);
      a.value.assign(value);
      i = close + 1;
    }

    rootOpened_ = true;
    nameStarts_.push_back(names_.size());
    names_.append(name);
    if (base::Error e = handler_.start(name, std::span(attributes_).first(count))) {
      if (base::Error d = drain()) return d;
      return e;
    }
    pos_ += *at + 1;
    if (empty) {
      names_.resize(nameStarts_.back());
      nameStarts_.pop_back();
      handler_.end();
    }
    return base::Error();
  }

  // What follows the root element is read, so that a copy of the input
  // taken on the way stays whole, and ignored.
  base::Error drain() {
    while (!eof_) {
      buf_.clear();
      pos_ = 0;
      if (base::Error e = fill()) return e;
    }
    return base::Error();
  }
};

}  // namespace

base::Error ReadXML(base::Reader& in, XMLHandler& handler) {
  return reader(in, handler).run();
}

}  // namespace xml
