// The state file's directory is the user's own, as POSIX modes say it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "cli/update/state.h"
#include "cli/update/testdir.h"

namespace update {
namespace {

TEST(StatePosix, MakesItsDirectoryOwnerOnly) {
  TestDir dir;
  ASSERT_FALSE(SaveState(dir / "ruvelo/update-check.json", base::WallClock::now(), "v1.2.3"));
  struct stat st {};
  ASSERT_EQ(::stat((dir / "ruvelo").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

}  // namespace
}  // namespace update
