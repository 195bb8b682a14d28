/*
 * Saves and loads the state file in scratch directories, checking both the values that come back
 * and the exact text on disk. Loading must never fail, whatever the file holds, whereas saving
 * must report an error when it cannot create the directory.
 */
#include "cli/update/state.h"

#include <gtest/gtest.h>

#include <fstream>

#include "base/fs.h"
#include "cli/update/testdir.h"

namespace update {
namespace {

class StateTest : public ::testing::Test {
 protected:
  // The stream is a temporary, closed at the end of the statement, so the text is on file before
  // the next read. Each call replaces the earlier contents.
  void write(const std::string& text) { std::ofstream(path()) << text; }
  std::string path() const { return dir_ / "update-check.json"; }

  TestDir dir_;
};

TEST_F(StateTest, RoundTripsInANewDirectory) {
  // This is 10:00 UTC on 1 May 2024 plus 0.123456789 seconds; the comparison after loading needs
  // all nine fractional digits to survive.
  const auto when = base::WallClock::time_point(std::chrono::nanoseconds(1714557600123456789));
  const std::string nested = dir_ / "ruvelo/update-check.json";
  ASSERT_FALSE(SaveState(nested, when, "v1.2.3"));

  const LastCheck got = LoadState(nested);
  EXPECT_EQ(got.checkedAt, when);
  EXPECT_EQ(got.latest, "v1.2.3");

  // Only the state file is left: the temporary file was renamed over it.
  EXPECT_EQ(dirNames(dir_ / "ruvelo"), std::vector<std::string>{"update-check.json"});

  const auto text = base::ReadFile(nested);
  ASSERT_TRUE(text.ok());
  EXPECT_TRUE(text->starts_with("{\"checked_at\":\"2024-05-01T")) << *text;
  EXPECT_TRUE(text->ends_with("\",\"latest\":\"v1.2.3\"}\n")) << *text;
}

TEST_F(StateTest, LeavesOutAnEmptyVersionAndReplacesTheOldFile) {
  // The old file names a version, so finding no "latest" afterwards shows that saving replaces the
  // record and does not merge into it.
  write("{\"checked_at\":\"2020-01-01T00:00:00Z\",\"latest\":\"v0.1.0\"}\n");
  const auto when = base::WallClock::time_point(std::chrono::seconds(1714557600));
  ASSERT_FALSE(SaveState(path(), when, ""));
  const auto text = base::ReadFile(path());
  ASSERT_TRUE(text.ok());
  EXPECT_EQ(text->find("latest"), std::string::npos) << *text;
  EXPECT_EQ(LoadState(path()).checkedAt, when);
}

TEST_F(StateTest, MissingOrDamagedFilesReadAsEmpty) {
  LastCheck got = LoadState(path());
  EXPECT_EQ(got.checkedAt, base::WallClock::time_point{});
  EXPECT_EQ(got.latest, "");

  // Some of these are not JSON at all, others parse but give no usable timestamp; both must end in
  // the same empty result.
  for (const char* damaged :
       {"", "{", "not json", "[]", "{\"checked_at\":42}", "{\"checked_at\":\"yesterday\"}", "\xff\xfe garbage"}) {
    write(damaged);
    got = LoadState(path());
    EXPECT_EQ(got.checkedAt, base::WallClock::time_point{}) << damaged;
    EXPECT_EQ(got.latest, "") << damaged;
  }

  // A bad timestamp does not cost the version beside it.
  write("{\"checked_at\":\"yesterday\",\"latest\":\"v1.0.0\"}");
  got = LoadState(path());
  EXPECT_EQ(got.checkedAt, base::WallClock::time_point{});
  EXPECT_EQ(got.latest, "v1.0.0");
}

TEST_F(StateTest, FailsWhenTheDirectoryCannotBeMade) {
  // Puts a regular file where SaveState needs a directory, so it fails before writing any state.
  write("");
  const std::string underFile = path() + "/state.json";
  EXPECT_TRUE(SaveState(underFile, base::WallClock::now(), "v1.0.0"));
}

}  // namespace
}  // namespace update
