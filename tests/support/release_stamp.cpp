/*
 * Dumps the release stamp's section from the build's executable into a temporary file beside dest,
 * overwrites it with the site and key lines, and has objcopy write it back into a copy without
 * debugging sections.
 */
#include "support/release_stamp.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/cli.h"
#include "support/process.h"

namespace testing_support {

void stampedCopy(const std::string& dest, const ReleaseStamp& stamp) {
  // The stamp takes the section's place, so it is padded to its size.
  const std::string section = dest + ".section";
  Outcome o = runTool(RUVELO_OBJCOPY, {"--dump-section", ".ruvelo_release=" + section, RuveloBinary(), dest});
  ASSERT_EQ(o.code, 0) << o.err;
  const auto size = std::filesystem::file_size(section);
  std::string text = stamp.site.empty() ? "" : "site=" + stamp.site + "\n";
  for (const std::string& key : stamp.keys) text += "key=" + key + "\n";
  // resize below would silently cut a longer text, so the length is checked first.
  ASSERT_LE(text.size(), size);
  text.resize(size, '\0');
  std::ofstream(section, std::ios::binary | std::ios::trunc) << text;
  // The input is the build's executable again, so this replaces the dest that the dump wrote.
  o = runTool(RUVELO_OBJCOPY, {"--strip-debug", "--update-section", ".ruvelo_release=" + section, RuveloBinary(), dest});
  std::filesystem::remove(section);
  ASSERT_EQ(o.code, 0) << o.err;
}

}  // namespace testing_support
