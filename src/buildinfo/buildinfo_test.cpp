#include "buildinfo/buildinfo.h"

#include <gtest/gtest.h>

namespace buildinfo {
namespace {

TEST(Version, Compose) {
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
  for (const auto& c : cases) EXPECT_EQ(compose(c.build), c.want);
  EXPECT_FALSE(String().empty());
  EXPECT_EQ(OS(), "linux");
}

TEST(Version, FromSourceRelease) {
  EXPECT_TRUE(fromSourceRelease({.releaseVersion = "v1.0.1\n"}));
  EXPECT_TRUE(fromSourceRelease({.releaseVersion = "v1.0.1", .revision = "abc"}));
  EXPECT_FALSE(fromSourceRelease({.releaseVersion = "v1.0.1", .hasVCSStamp = true, .vcsRevision = "abc"}));
  EXPECT_FALSE(fromSourceRelease({.releaseVersion = "v1.1.0+dev\n"}));
  EXPECT_FALSE(ReleaseSite().empty());
}

}  // namespace
}  // namespace buildinfo
