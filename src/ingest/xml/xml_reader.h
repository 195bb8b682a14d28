// A streaming XML reader for test reports: it reads its input in pieces and
// hands each element and each run of character data to a handler as it
// goes, so a report of any size costs only what the handler keeps.
//
// It checks what a report needs to be read correctly: matching start and
// end tags, attribute syntax, complete markup. Character data and
// attribute values arrive with line ends normalised to line feeds and the
// predefined and numeric character references replaced; attribute values
// keep their line breaks. Entities declared in a document type are never
// expanded: their references stay as written. Anything after the root
// element is read and ignored.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "base/error.h"
#include "base/io.h"

namespace xml {

struct XMLAttribute {
  std::string_view name;  // as written, prefix included
  std::string value;      // decoded
};

class XMLHandler {
 public:
  virtual ~XMLHandler() = default;
  // An element begins; the attributes are valid only during the call. An
  // error ends the reading and is returned as it is.
  virtual base::Error start(std::string_view name, std::span<const XMLAttribute> attributes) = 0;
  virtual void end() = 0;
  // Whether the character data of the innermost open element is wanted;
  // data that is not wanted is never decoded.
  virtual bool wantsText() const = 0;
  // Decoded character data of the innermost open element, possibly in
  // several pieces.
  virtual void text(std::string_view data) = 0;
};

// An element's or attribute's name without its namespace prefix: report
// formats are matched by local name, whatever prefix a writer chose.
// Inline, as the parsers call it for every element and attribute.
inline std::string_view LocalName(std::string_view name) {
  const size_t colon = name.find(':');
  if (colon == std::string_view::npos || colon == 0 || colon + 1 == name.size()) return name;
  return name.substr(colon + 1);
}

// The value of the attribute of that local name; empty when there is none.
inline std::string_view Attribute(std::span<const XMLAttribute> attributes, std::string_view name) {
  for (const XMLAttribute& a : attributes) {
    if (LocalName(a.name) == name) return a.value;
  }
  return {};
}

// Reads the whole of in. A document that is not well formed fails with
// "XML syntax error at byte N: ..." giving where the fault begins.
base::Error ReadXML(base::Reader& in, XMLHandler& handler);

}  // namespace xml
