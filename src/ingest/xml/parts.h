// Reading a report format's XML by the part each element plays in it: a
// table of rules says which child of which part is what, and everything
// no rule names is ignored with all it holds. The root element must be the
// one the format names.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ingest/xml/xml_reader.h"

namespace xml {

// Parts are a format's own enumeration, as small numbers.
using Part = uint8_t;

// An element named name under an element of part parent plays part child.
struct PartRule {
  Part parent;
  std::string_view name;  // local name
  Part child;
};

class PartHandler : public XMLHandler {
 public:
  // root: the local name the root element must have; it plays rootPart.
  // An element that no rule names plays other.
  PartHandler(std::string_view root, Part rootPart, Part other, std::span<const PartRule> rules)
      : root_(root), rootPart_(rootPart), other_(other), rules_(rules) {}

  base::Error start(std::string_view name, std::span<const XMLAttribute> attributes) final;
  void end() final;
  bool wantsText() const final { return const_cast<PartHandler*>(this)->textOf(open_.back()) != nullptr; }
  void text(std::string_view data) final { textOf(open_.back())->append(data); }

 protected:
  virtual void opened(Part, std::span<const XMLAttribute>) {}
  virtual void closed(Part) {}
  // Where the character data of a part goes; null when it is not wanted.
  virtual std::string* textOf(Part) = 0;

 private:
  std::string_view root_;
  Part rootPart_, other_;
  std::span<const PartRule> rules_;
  std::vector<Part> open_;
};

}  // namespace xml
