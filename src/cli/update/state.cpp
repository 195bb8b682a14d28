#include "cli/update/state.h"

#include "base/fs.h"
#include "json/json.h"
#include "json/record_values.h"

namespace update {

LastCheck LoadState(const std::string& path) {
  LastCheck out;
  const base::Result<std::string> text = base::ReadFile(path);
  if (!text.ok()) return out;
  // A damaged file reads as far as it decodes; the check then simply runs
  // again, which is all a lost state costs.
  State state;
  if (const base::Result<json::Document> doc = json::Parse(*text); doc.ok()) {
    (void)json::Decode(*doc, state);
  }
  if (const auto t = base::ParseRFC3339(state.CheckedAt)) out.checkedAt = *t;
  out.latest = state.Latest;
  return out;
}

base::Error SaveState(const std::string& path, base::WallClock::time_point checkedAt, const std::string& latest) {
  if (base::Error e = base::MkdirAll(base::DirName(path), 0700)) return e;
  const State state{base::FormatRFC3339Nano(checkedAt), latest};
  return base::WriteFileAtomic(path, json::Dump(json::Encode(state), false) + "\n", 0600, ".update-check-");
}

}  // namespace update
