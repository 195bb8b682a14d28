/*
 * Keeps a stack of the parts played by the open elements, so that a child is looked up under its
 * parent's part and an end tag reports the part its start tag was given.
 */
#include "ingest/xml/parts.h"

namespace xml {

base::Error PartHandler::start(std::string_view name, std::span<const XMLAttribute> attributes) {
  const std::string_view local = LocalName(name);
  if (open_.empty()) {
    if (local != root_) {
      return base::New("root element is <" + std::string(local) + ">, want <" + std::string(root_) + ">");
    }
    open_.push_back(rootPart_);
  } else {
    Part p = other_;
    const Part parent = open_.back();
    for (const PartRule& r : rules_) {
      if (r.parent == parent && r.name == local) {
        p = r.child;
        break;
      }
    }
    // Elements without a rule are pushed too, because end() pops once for each element.
    open_.push_back(p);
  }
  opened(open_.back(), attributes);
  return base::Error();
}

void PartHandler::end() {
  const Part closedPart = open_.back();
  open_.pop_back();
  closed(closedPart);
}

}  // namespace xml
