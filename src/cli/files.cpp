/*
 * Hands the write to base::WriteFileAtomic with a temporary-name prefix made from the target's own
 * base name, and puts the path into any failure.
 */
#include "cli/files.h"

#include "base/context.h"
#include "base/fs.h"

namespace cli {

base::Error writeFileAtomic(const base::Context& ctx, const std::string& path, std::string_view content) {
  const base::Error e = base::WriteFileAtomic(ctx, path, content, 0644, "." + base::BaseName(path) + ".");
  if (e) return base::Wrap(e, "write " + path + ": " + e.Message());
  return base::Error();
}

}  // namespace cli
