// Node.js for the MCP SDK tests: scripts/install-deps installs Debian's
// where there is no node, and the SDK's install step skips, with the reason
// for the tests to skip with, where Node.js is missing or too old, unless
// CI demands the tests (RUVELO_REQUIRE_SDK_TESTS=1, set by .ci/run).
#include <gtest/gtest.h>

#include <filesystem>

#include "base/fs.h"
#include "cli/update/testdir.h"
#include "support/process.h"

namespace {

using namespace testing_support;

const std::filesystem::path kSource = RUVELO_SOURCE_DIR;

// A PATH that has every program of this machine but Node.js and npm, and
// then the programs of bin, which a test may put in.
class pathWithoutNode {
 public:
  pathWithoutNode() {
    std::filesystem::create_directories(dir_ / "system");
    std::filesystem::create_directories(bin());
    for (const char* system : {"/usr/bin", "/bin"}) {
      for (const auto& entry : std::filesystem::directory_iterator(system)) {
        const std::string name = entry.path().filename();
        const std::filesystem::path link = dir_.path() / "system" / name;
        if (name == "node" || name == "nodejs" || name == "npm" || name == "npx" || name == "corepack" ||
            std::filesystem::is_symlink(link)) {
          continue;
        }
        std::filesystem::create_symlink(entry.path(), link);
      }
    }
  }

  std::filesystem::path bin() const { return dir_.path() / "bin"; }
  std::string value() const { return bin().string() + ":" + (dir_ / "system"); }

  // A program of bin that prints out.
  void put(const std::string& name, const std::string& out) const {
    ASSERT_FALSE(base::WriteFile(bin() / name, "#!/bin/sh\necho '" + out + "'\n", 0755));
  }

 private:
  update::TestDir dir_;
};

TEST(InstallDeps, InstallsDebiansNodeAndNpmWhereThereIsNoNode) {
  const pathWithoutNode path;
  const auto wouldInstall = [&] {
    const Outcome o = run({.program = kSource / "scripts/install-deps",
                           .args = {"--dry-run"},
                           .env = {{"PATH", path.value()}, {"HOME", "/nonexistent"}}});
    EXPECT_EQ(o.code, 0) << o.err;
    return "\n" + o.out;
  };
  const std::string without = wouldInstall();
  EXPECT_NE(without.find("\nnodejs\nnpm\n"), std::string::npos) << without;

  path.put("node", "v20.0.0");
  const std::string with = wouldInstall();
  EXPECT_EQ(with.find("\nnodejs\n"), std::string::npos) << with;
  EXPECT_EQ(with.find("\nnpm\n"), std::string::npos) << with;
}

TEST(SdkInstall, SkipsWithTheReasonWithoutANodeJSItRunsOn) {
  const struct {
    std::string what, node, reason;
  } cases[] = {
      {"no node", "", "Node.js or npm is not installed (scripts/install-deps installs them)"},
      {"Debian 12's", "v18.20.4", "Node.js v18.20.4 is older than v20, which the MCP SDK tests need"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const pathWithoutNode path;
    if (!c.node.empty()) path.put("node", c.node);
    path.put("npm", "9.2.0");
    const update::TestDir dest;
    Invocation install{.program = kSource / "tests/sdk/install",
                       .args = {dest.path()},
                       .env = {{"PATH", path.value()}, {"HOME", "/nonexistent"}}};
    const Outcome skipped = run(install);
    EXPECT_EQ(skipped.code, 77);
    EXPECT_EQ(skipped.err, "install: " + c.reason + "; they skip\n");
    EXPECT_EQ(update::dirNames(dest.path()), std::vector<std::string>{"skipped"});
    EXPECT_EQ(*base::ReadFile(dest / "skipped"), c.reason + "\n");

    // CI does not let them skip.
    install.env["RUVELO_REQUIRE_SDK_TESTS"] = "1";
    const Outcome failed = run(install);
    EXPECT_EQ(failed.code, 1);
    EXPECT_EQ(failed.err, "install: " + c.reason + ", and RUVELO_REQUIRE_SDK_TESTS=1 does not let them skip\n");
    EXPECT_TRUE(update::dirNames(dest.path()).empty());
  }
}

}  // namespace
