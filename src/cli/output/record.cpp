#include "cli/output/record.h"

#include "base/text.h"
#include "cli/output/aligner.h"
#include "cli/output/json.h"

namespace output {

base::Error Record(base::Writer& w, Format f, std::string_view title, const std::vector<Field>& fields,
                   const json::Value& value) {
  if (f == Format::json) return WriteJSONValue(w, value);
  // Values come from the service (user and server names) and settings
  // files; their control characters are shown, not obeyed.
  std::string text;
  if (f == Format::md) {
    if (!title.empty()) text.append("## ").append(base::EscapeControls(title)).append("\n\n");
    for (const Field& field : fields) {
      text.append("- **").append(base::EscapeControls(field.Label)).append(":** ");
      text.append(field.Value.empty() ? "-" : base::EscapeControls(field.Value)) += '\n';
    }
    return w.Write(text);
  }
  for (const Field& field : fields) {
    text.append(base::EscapeControls(field.Label)).append(":\t");
    text.append(field.Value.empty() ? "-" : base::EscapeControls(field.Value)) += '\n';
  }
  return Align(w, text);
}

}  // namespace output
