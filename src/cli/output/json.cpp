#include "cli/output/json.h"

#include "json/record_values.h"

namespace output {

namespace {

// Text gathered into writes of about this size.
constexpr size_t kWriteSize = 64 << 10;

// The text of one element of a list, indented as a member of it.
void appendElement(std::string& out, const std::string& text) {
  out += "  ";
  for (char c : text) {
    out += c;
    if (c == '\n') out += "  ";
  }
}

}  // namespace

base::Error WriteJSONValue(base::Writer& w, const json::Value& v) {
  std::string text = json::Dump(v);
  text += '\n';
  return w.Write(text);
}

// A list goes out one element at a time, so that the whole document is
// never built nor held as text: a long list costs one element's tree.
base::Error WriteJSONOf(base::Writer& w, const void* v, const json::detail::Ops& ops) {
  if (ops.what != json::detail::shape::list || ops.size(v) == 0) return WriteJSONValue(w, json::detail::Encode(v, ops));
  const json::detail::Ops& element = ops.element();
  const size_t n = ops.size(v);
  std::string text = "[\n";
  for (size_t i = 0; i < n; ++i) {
    appendElement(text, json::Dump(json::detail::Encode(ops.at(const_cast<void*>(v), i), element)));
    text += i + 1 < n ? ",\n" : "\n";
    if (text.size() >= kWriteSize) {
      if (base::Error e = w.Write(text)) return e;
      text.clear();
    }
  }
  text += "]\n";
  return w.Write(text);
}

}  // namespace output
