/*
 * Checks version composition, source-release detection and stamp parsing with hand-made input. A
 * few further checks read the test executable itself, and these expect that it carries no release
 * stamp.
 */
#include "buildinfo/buildinfo.h"

#include <gtest/gtest.h>

#include "base/path_style.h"

#include "buildinfo/stamp.h"

namespace buildinfo {
namespace {

TEST(Version, Compose) {
  // Forty characters, so that the expected 0123456789ab shows the cut to twelve.
  const std::string rev40 = "0123456789abcdef0123456789abcdef01234567";
  const struct {
    Build build;
    std::string want;
  } cases[] = {
      {{.releaseVersion = "v1.0.1\n"}, "v1.0.1"},
      {{.releaseVersion = "v1.0.1", .hasVCSStamp = true, .vcsRevision = rev40, .vcsModified = "true"}, "v1.0.1+dirty"},
      {{.releaseVersion = "v1.0.1", .hasVCSStamp = true, .vcsRevision = rev40, .vcsModified = "false"}, "v1.0.1"},
      {{.releaseVersion = "v2.0.0+dev", .hasVCSStamp = true, .vcsRevision = rev40, .vcsModified = "true"},
       "v2.0.0+dev.0123456789ab.dirty"},
      {{.releaseVersion = "v1.1.0+dev", .revision = " abc "}, "v1.1.0+dev.abc"},
      {{.releaseVersion = "v1.1.0+dev", .revision = "abc", .hasVCSStamp = true, .vcsModified = "true"},
       "v1.1.0+dev.dirty"},
      {{.releaseVersion = "v1.1.0+dev", .hasVCSStamp = true, .vcsRevision = rev40, .vcsModified = "TRUE"},
       "v1.1.0+dev.0123456789ab"},
      {{.releaseVersion = "v1.0.1", .versionOverride = "custom build"}, "custom build"},
  };
  // The cases cover trimming, precedence and the dirty mark. With a stamp present, "abc" is
  // ignored although the stamp's revision is empty, and "TRUE" does not count as dirty.
  for (const auto& c : cases) EXPECT_EQ(compose(c.build), c.want);
  EXPECT_FALSE(String().empty());
  // The system the build is for, as the user agent and release names give it.
  EXPECT_EQ(OS(), base::SystemPathStyle() == base::PathStyle::Windows ? "windows" : "linux");
}

// Each false case breaks one condition: a version-control stamp, a +dev version or a channel. A
// plain build-time revision breaks none, and the trailing newline is trimmed before the suffix is
// tested.
TEST(Version, FromSourceRelease) {
  EXPECT_TRUE(fromSourceRelease({.releaseVersion = "v1.0.1\n"}));
  EXPECT_TRUE(fromSourceRelease({.releaseVersion = "v1.0.1", .revision = "abc"}));
  EXPECT_FALSE(fromSourceRelease({.releaseVersion = "v1.0.1", .hasVCSStamp = true, .vcsRevision = "abc"}));
  EXPECT_FALSE(fromSourceRelease({.releaseVersion = "v1.1.0+dev\n"}));
  EXPECT_FALSE(fromSourceRelease({.releaseVersion = "v1.0.1", .channel = "archive"}));
}

TEST(Version, ReleaseStamp) {
  // The site holds a second '=', signed is an unknown key, and one key line is empty. The parser
  // must keep the first whole and skip the other two.
  const ReleaseStamp s =
      parseReleaseStamp("version=v1.2.3\nchannel=deb\nsite=https://downloads.example.com/ruvelo?a=b\nsigned=no\n"
                        "key=MFkwEw1\nkey=\nkey=MFkwEw2=\n");
  EXPECT_EQ(s.version, "v1.2.3");
  EXPECT_EQ(s.channel, "deb");
  EXPECT_EQ(s.site, "https://downloads.example.com/ruvelo?a=b");
  EXPECT_EQ(s.keys, (std::vector<std::string>{"MFkwEw1", "MFkwEw2="}));
  // A lone newline is what the section holds before stamping, so it must give empty fields.
  const ReleaseStamp none = parseReleaseStamp("\n");
  EXPECT_EQ(none.version, "");
  EXPECT_EQ(none.channel, "");
  EXPECT_EQ(none.site, "");
  EXPECT_TRUE(none.keys.empty());
  // An executable no release step stamped computes its version and updates
  // from the site its build was configured with, if any.
  EXPECT_FALSE(InstalledByPackage());
  // With no stamped site, the configured value comes through unchanged, even if it is empty.
  EXPECT_EQ(ReleaseSite(), stamp::kReleaseSite);
}

}  // namespace
}  // namespace buildinfo
