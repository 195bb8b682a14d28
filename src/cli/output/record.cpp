/*
 * Builds a result's text in one of three forms and writes it with one call. JSON takes the value
 * and ignores title and fields; the other two forms ignore the value.
 */
#include "cli/output/record.h"

#include "cli/output/aligner.h"
#include "cli/output/json.h"

namespace output {

base::Error Record(base::Writer& w, Format f, std::string_view title, const std::vector<Field>& fields,
                   const json::Value& value) {
  if (f == Format::json) return WriteJSONValue(w, value);
  std::string text;
  if (f == Format::md) {
    if (!title.empty()) text.append("## ").append(title).append("\n\n");
    for (const Field& field : fields) {
      text.append("- **").append(field.Label).append(":** ").append(field.Value.empty() ? "-" : field.Value) += '\n';
    }
    return w.Write(text);
  }
  // The title is not shown here. The tab ends the label cell, so Align pads the labels and leaves
  // the values unpadded.
  for (const Field& field : fields) {
    text.append(field.Label).append(":\t").append(field.Value.empty() ? "-" : field.Value) += '\n';
  }
  return w.Write(Align(text));
}

}  // namespace output
