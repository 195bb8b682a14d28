// The background update check, seen from a console: ruvelo runs with a
// pseudo-terminal as its standard error and a release site on 127.0.0.1,
// as a copy that trusts a release key (a build that trusts none never
// checks).
#include <gtest/gtest.h>

#include <fstream>

#include "base/fs.h"
#include "base/timestamp.h"
#include "cli/update/state.h"
#include "cli/update/testdir.h"
#include "cli/update/testsite.h"
#include "cli/update/version.h"
#include "json/json.h"
#include "support/cli.h"
#include "support/release_stamp.h"
#include "support/terminal.h"

namespace {

using namespace testing_support;
using std::chrono::hours;

// Newer than the version under test, which is what makes a notice due.
// AStateFileThatSaysNothingUsefulMeansCheckAgain spells the same version out in its stored states,
// so the two are kept in step.
const std::string kLatestRelease = "v99.0.0";

// Each test has its own dir and site, so it starts with no state file and no requests counted. The
// stamped copy and the version are made once and shared, and no test may change them.
class UpdateCheck : public ::testing::Test {
 protected:
  // The version is asked of the plain build while the runs use the stamped copy, so the expected
  // texts rely on stamping a key leaving the version alone. An answer that does not parse leaves
  // current empty.
  static void SetUpTestSuite() {
    Ruvelo r;
    const auto view = json::Parse(r({"version", "-o", "json"}).out);
    current = new std::string(view.ok() ? (*view)["client"]["version"].get<std::string>() : "");
    copyDir = new update::TestDir;
    stampedCopy(*copyDir / "ruvelo", {.keys = {update::testReleaseKey().publicKey()}});
  }
  static void TearDownTestSuite() {
    delete current;
    delete copyDir;
  }

  // A skip here keeps the test body from running. The site's latest release is set last, and a
  // test that needs another one puts it over this.
  void SetUp() override {
    if (UnderWindows()) GTEST_SKIP() << kNoPseudoTerminals;
    if (!update::Valid(*current)) GTEST_SKIP() << "a development build (" << *current << ") never checks";
    site.putLatest(kLatestRelease, 1);
  }

  // The config folder lies in this test's dir, where stateFile() looks for what the run left. The
  // site is a parameter so that a test can also name one that refuses connections.
  Invocation invocation(std::vector<std::string> args, const std::string& releases) const {
    return Invocation{.program = *copyDir / "ruvelo",
                      .args = std::move(args),
                      .env = {{"PATH", "/usr/bin:/bin"},
                              {"HOME", "/nonexistent"},
                              {"RUVELO_CONFIG_DIR", dir / "config"},
                              {"RUVELO_RELEASES_URL", releases}}};
  }
  // With separateOutput false, both streams arrive in terminal, which shows their order. With
  // true, standard output goes to out and terminal holds standard error alone.
  TerminalOutcome onTerminal(std::vector<std::string> args, bool separateOutput = false) const {
    return runOnTerminal(invocation(std::move(args), site.url()), separateOutput);
  }
  std::string notice() const {
    return "ruvelo: " + kLatestRelease + " is available (you have " + *current + "); run `ruvelo update`\n";
  }
  std::string stateFile() const { return dir / "config/update-check.json"; }
  // The folder may exist from an earlier round, which must not count as an error. The stream
  // truncates the file and closes at the end of the statement, so the next run reads exactly this
  // text.
  void writeState(const std::string& text) const {
    ASSERT_FALSE(base::MkdirAll(dir / "config", 0700));
    std::ofstream(stateFile()) << text;
  }
  // Counts requests for any path since the test began, so a test with several runs compares the
  // count before and after.
  size_t checks() const { return site.requests().size(); }

  static inline std::string* current = nullptr;
  static inline update::TestDir* copyDir = nullptr;
  update::TestDir dir;
  update::TestSite site;
};

// Removing the state file between runs is what makes the next one check again; otherwise they
// would all fall within the day of the first and show no notice.
TEST_F(UpdateCheck, NoticeComesAfterTheOutputOncePerDay) {
  const std::string version = "Client:  " + *current + " (API level 1)\n";
  TerminalOutcome o = onTerminal({"version"});
  EXPECT_EQ(o.code, 0);
  EXPECT_EQ(o.terminal, version + notice());
  EXPECT_EQ(checks(), 1u);
  const update::LastCheck state = update::LoadState(stateFile());
  EXPECT_EQ(state.latest, kLatestRelease);
  // The stored time must be that of this run, with an hour's slack for a slow machine.
  EXPECT_LT(base::WallClock::now() - state.checkedAt, hours(1));

  // Within the day: no request and no notice, although the stored latest
  // release is newer.
  o = onTerminal({"version"});
  // Comparing the whole terminal, not just its end, is what shows that no notice was added.
  EXPECT_EQ(o.terminal, version);
  EXPECT_EQ(checks(), 1u);

  // After an error message, on standard error only.
  ASSERT_TRUE(std::filesystem::remove(stateFile()));
  // No server is configured in invocation(), so the command fails. The notice still follows, and
  // the exit code stays that of the command.
  o = onTerminal({"req", "list"}, true);
  EXPECT_EQ(o.code, 1);
  EXPECT_EQ(o.terminal,
            "ruvelo: no server configured: pass --server, set RUVELO_SERVER, or run `ruvelo init`\n" + notice());
  EXPECT_EQ(o.out, "");
  ASSERT_TRUE(std::filesystem::remove(stateFile()));
  o = onTerminal({"version"}, true);
  EXPECT_EQ(o.out, version);
  EXPECT_EQ(o.terminal, notice());

  // Nothing when the latest release is not newer.
  site.putLatest(*current, 1);
  // Without this the run would not ask the site at all, and the missing notice would prove nothing
  // about comparing versions.
  ASSERT_TRUE(std::filesystem::remove(stateFile()));
  o = onTerminal({"version"});
  EXPECT_EQ(o.terminal, version);
  // The release is stored although there was nothing to announce, which also shows that the check
  // took place.
  EXPECT_EQ(update::LoadState(stateFile()).latest, *current);
}

TEST_F(UpdateCheck, AStateFileThatSaysNothingUsefulMeansCheckAgain) {
  // A state checked the given time ago; a negative one lies ahead, so at(-hours(2)) is two hours
  // from now. The times are fixed when the table is built and age while the cases run, which only
  // takes the day-old one further past its limit of 24 hours.
  const auto at = [](base::WallClock::duration ago) {
    return R"({"checked_at":")" + base::FormatRFC3339Nano(base::WallClock::now() - ago) + R"(","latest":"v99.0.0"})";
  };
  const struct {
    std::string what, state;
    bool checks;
  } cases[] = {
      {"empty", "", true},
      {"damaged", "{\"checked_at\": 17", true},
      {"not a time", R"({"checked_at":"yesterday"})", true},
      {"in the future", at(-hours(2)), true},
      {"a day old", at(hours(24) + std::chrono::seconds(1)), true},
      {"an hour old", at(hours(1)), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    writeState(c.state);
    // The site keeps the requests of the earlier cases, so only the difference belongs to this
    // run.
    const size_t before = checks();
    const TerminalOutcome o = onTerminal({"version"});
    EXPECT_EQ(checks() - before, c.checks ? 1u : 0u);
    // The notice must appear exactly when a check was made: the hour-old state also names v99.0.0,
    // yet stays quiet.
    EXPECT_EQ(o.terminal.ends_with(notice()), c.checks) << o.terminal;
  }
}

TEST_F(UpdateCheck, OnlyForAPersonAtAConsole) {
  const struct {
    std::string what;
    std::vector<std::string> args;
    std::map<std::string, std::string> env;
  } cases[] = {
      {"CI", {"version"}, {{"CI", "true"}}},
      {"CI set to anything", {"version"}, {{"CI", "0"}}},
      {"RUVELO_NO_UPDATE_CHECK", {"version"}, {{"RUVELO_NO_UPDATE_CHECK", "1"}}},
      {"update itself", {"update", "--check"}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Invocation inv = invocation(c.args, site.url());
    // Adds to the common environment, or replaces a value in it.
    for (const auto& [k, v] : c.env) inv.env[k] = v;
    const TerminalOutcome o = runOnTerminal(inv);
    EXPECT_EQ(o.code, 0) << o.terminal;
    // These words with their spaces occur in the notice, but not in the "Update available:" line
    // that update --check prints itself.
    EXPECT_EQ(o.terminal.find(" is available "), std::string::npos) << o.terminal;
  }
  // The list covers all four cases together, so a single background check in any of the others
  // would add a second entry.
  EXPECT_EQ(site.requests(), std::vector<std::string>{"/latest.json"}) << "only update --check asked";

  // Standard error redirected to a file or a pipe.
  Ruvelo piped;
  piped.env = invocation({}, site.url()).env;
  piped.env["RUVELO_NO_UPDATE_CHECK"] = "";
  const Outcome o = piped({"version"});
  EXPECT_EQ(o.err, "");
  // Still the one request from the loop above.
  EXPECT_EQ(site.requests().size(), 1u);
  EXPECT_FALSE(std::filesystem::exists(stateFile()));
}

// A refused connection, an error answer and a site that never answers must all leave the command's
// output and exit code as they would be without a check.
TEST_F(UpdateCheck, SilentAndBoundedWhenTheSiteFails) {
  const std::string closed = update::closedSiteURL();
  const TerminalOutcome down = runOnTerminal(invocation({"version"}, closed));
  EXPECT_EQ(down.code, 0);
  EXPECT_EQ(down.terminal, "Client:  " + *current + " (API level 1)\n");
  EXPECT_LT(down.took, std::chrono::seconds(2)) << "a refused connection ends the wait at once";

  site.put("/latest.json", "oops", 500);
  const TerminalOutcome failing = onTerminal({"version"});
  // The refused run's output was compared with the exact text above, so it serves as the reference
  // for the other two.
  EXPECT_EQ(failing.terminal, down.terminal);

  site.hang();
  Invocation inv = invocation({"version"}, site.url());
  // The abandoned fetch still holds its thread's TLS state when the
  // process ends, which the leak checker would report.
  inv.env["ASAN_OPTIONS"] = "detect_leaks=0";
  const TerminalOutcome hanging = runOnTerminal(inv);
  EXPECT_EQ(hanging.code, 0);
  EXPECT_EQ(hanging.terminal, down.terminal);
  // It waited for the rest of the two seconds, but no longer (counted
  // beside a run whose check ended at once, which takes as long to start).
  EXPECT_GE(hanging.took, std::chrono::milliseconds(1900));
  EXPECT_LT(hanging.took - down.took, std::chrono::milliseconds(2500)) << hanging.took << " " << down.took;
  // Covers all three runs, since they share one config folder and a state written by any of them
  // would still be there.
  EXPECT_FALSE(std::filesystem::exists(stateFile())) << "a failed check is tried again next time";
}

}  // namespace
