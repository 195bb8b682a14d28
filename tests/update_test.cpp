// ruvelo update against a release site on 127.0.0.1 whose archives hold
// the executable under test, signed with a key made for the test run: a
// .tar.gz of ruvelo, or for a Windows executable a .zip of ruvelo.exe.
// Every test updates a copy of the executable that trusts that key, in a
// folder of its own, never the build's.
#include <gtest/gtest.h>

#include <functional>

#include "base/fs.h"
#include "base/sha256.h"
#include "cli/update/signature.h"
#include "cli/update/state.h"
#include "cli/update/testarchive.h"
#include "cli/update/testdir.h"
#include "cli/update/testsite.h"
#include "cli/update/version.h"
#include "support/cli.h"
#include "support/mock_service.h"
#include "support/platform_under_test.h"
#include "support/release_stamp.h"
#include "support/terminal.h"

namespace {

using namespace testing_support;

// These versions lie on either side of the running one, but only label releases on the site. The
// archive is the same under each, so an installed v99.0.0 or v0.0.1 still reports the version of
// the build.
const std::string kNewer = "v99.0.0";
const std::string kOlder = "v0.0.1";
// Must stay above kExe, which is initialized from it; constants in one file are initialized in the
// order they are written.
const PlatformUnderTest kPlatform = UnderTest();
const std::string kExe = kPlatform.executable;

// A release archive of the entries, in the format of the platform under test.
std::string releaseArchive(const std::vector<update::testEntry>& entries) {
  // The system of the executable under test decides, which need not be the one the test runs on.
  return update::makeArchive(kPlatform.os == "windows" ? update::archiveFormat::zip : update::archiveFormat::tarGz,
                             entries);
}

// The large texts are made once for the suite and only read. Each test writes its own copy to exe,
// because an update replaces the file it was started from.
class Update : public ::testing::Test {
 protected:
  // Each value builds on the one before: the stamped copy is read into build, released adds a tail
  // to it, and archive packs released. The scratch folder is needed only until the copy is in
  // memory.
  static void SetUpTestSuite() {
    const update::TestDir scratch;
    const std::string lean = scratch / kExe;
    stampedCopy(lean, {.keys = {update::testReleaseKey().publicKey()}});
    build = new std::string(*base::ReadFile(lean));
    // Bytes after the end of an ELF or PE file are never loaded, so the
    // release still runs and can be told from the build.
    released = new std::string(*build + "\nruvelo test release\n");
    // The executable lies in a folder beside another file, so an update has to pick it out of the
    // archive.
    archive = new std::string(
        releaseArchive({{"ruvelo/", "", AE_IFDIR}, {"ruvelo/README.md", "ruvelo"}, {"ruvelo/" + kExe, *released}}));
    current = new std::string(versionOf(RuveloBinary()));
    fingerprint = new std::string(update::ParsePublicKey(update::testReleaseKey().publicKey())->fingerprint);
  }
  static void TearDownTestSuite() {
    for (std::string* s : {build, released, archive, current, fingerprint}) delete s;
  }

  // Every test starts with a bin folder that holds the executable alone, which the later
  // comparisons with binDir() rely on.
  void SetUp() override {
    // The site serves archives for the platform under test.
    site.os = kPlatform.os;
    site.arch = kPlatform.arch;
    if (!update::Valid(*current)) {
      GTEST_SKIP() << "a development build (" << *current << ") updates only to a named version; see cli_test";
    }
    ASSERT_FALSE(base::MkdirAll(dir / "bin", 0755));
    ASSERT_FALSE(base::WriteFileAtomic(exe, *build, 0755, ".copy-"));
  }

  // The version a ruvelo executable reports.
  static std::string versionOf(const std::string& program) {
    // A run that fails or prints something other than JSON gives "", so a broken executable shows
    // up as a version mismatch in the caller's comparison.
    Ruvelo r;
    r.program = program;
    const Outcome o = r({"version", "-o", "json"});
    const auto view = json::Parse(o.out);
    return o.code == 0 && view.ok() ? (*view)["client"]["version"].get<std::string>() : "";
  }

  // Names no server, so a test that wants the API level compared with a service adds RUVELO_SERVER
  // itself.
  Ruvelo ruvelo() const {
    Ruvelo r;
    r.program = exe;
    r.env = {{"RUVELO_RELEASES_URL", site.url()}, {"RUVELO_CONFIG_DIR", dir / "config"}};
    return r;
  }
  // The whole file, to be compared with build or released. Their versions are equal, so only the
  // bytes tell whether an update took place.
  std::string installed() const { return *base::ReadFile(exe); }
  // Shows what an update left beside the executable, such as the .old file or an unfinished
  // download.
  std::vector<std::string> binDir() const { return update::dirNames(dir.path() / "bin"); }
  // Reading about a release does not count: "/latest.json" gives false, while
  // "/v99.0.0/SHA256SUMS" or an archive gives true. It looks at every request since the test
  // began, so a test asks before its first run that may download.
  bool downloaded() const {
    for (const std::string& path : site.requests()) {
      if (path.ends_with("SHA256SUMS") || path.ends_with(".tar.gz") || path.ends_with(".zip")) return true;
    }
    return false;
  }

  // Owned by the suite: set in SetUpTestSuite, deleted in TearDownTestSuite, and plain pointers so
  // that nothing is built before the suite starts.
  static inline std::string* build = nullptr;
  static inline std::string* released = nullptr;
  static inline std::string* archive = nullptr;
  static inline std::string* current = nullptr;
  static inline std::string* fingerprint = nullptr;  // of the key the releases are signed with

  // What an update to version says before it installs.
  static std::string signedLine(const std::string& version) {
    return "ruvelo: " + version + " is signed by release key " + *fingerprint + "\n";
  }

  // What the executable says its path is.
  std::string shownPath() const { return PathUnderTest(exe); }
  // Must be declared before exe, whose initializer uses it.
  update::TestDir dir;
  std::string exe = dir / ("bin/" + kExe);
  update::TestSite site;
};

// The latest release is only announced, with no archive put up for it, so a check that tried to
// download would fail. The older one is put up because naming a version asks for that release
// itself.
TEST_F(Update, CheckOnlyReports) {
  site.putLatest(kNewer, 1);
  site.putRelease(kOlder, 1, *archive);
  Ruvelo r = ruvelo();

  Outcome o = r({"update", "--check"});
  ASSERT_EQ(o.code, 0) << o.err;
  EXPECT_EQ(o.out, "Installed:         " + *current + "\nLatest:            " + kNewer + "\nUpdate available:  yes\n");
  o = r({"update", "--check", "-o", "md"});
  EXPECT_EQ(o.out, "## Update\n\n- **Installed:** " + *current + "\n- **Latest:** " + kNewer +
                       "\n- **Update available:** yes\n");
  o = r({"update", "--check", "-o", "json"});
  EXPECT_EQ(o.out, "{\n  \"current\": \"" + *current + "\",\n  \"latest\": \"" + kNewer +
                       "\",\n  \"update_available\": true\n}\n");

  // An older release named explicitly differs, so it is available.
  o = r({"update", kOlder, "--check"});
  EXPECT_EQ(o.out, "Installed:         " + *current + "\nRequested:         " + kOlder + "\nUpdate available:  yes\n");

  // Unlike a version named on the command line, the latest release counts as available only when
  // it is newer; an equal one and an older one both give no.
  site.putLatest(*current, 1);
  o = r({"update", "--check", "-o", "json"});
  EXPECT_NE(o.out.find("\"update_available\": false"), std::string::npos) << o.out;
  site.putLatest(kOlder, 1);
  o = r({"update", "--check"});
  EXPECT_NE(o.out.find("Update available:  no"), std::string::npos) << o.out;

  // Holds for all the runs above together.
  EXPECT_FALSE(downloaded());
  EXPECT_EQ(installed(), *build);
  EXPECT_EQ(binDir(), std::vector<std::string>{kExe});
}

TEST_F(Update, UpToDateUnlessForced) {
  site.putLatest(*current, 1);
  site.putRelease(*current, 1, *archive);
  Ruvelo r = ruvelo();

  Outcome o = r({"update"});
  EXPECT_EQ(o.code, 0);
  EXPECT_EQ(o.out, "");
  EXPECT_EQ(o.err, "ruvelo " + *current + " is up to date\n");
  // An older latest release is no reason to go back.
  site.putLatest(kOlder, 1);
  o = r({"update"});
  EXPECT_EQ(o.err, "ruvelo " + *current + " is up to date\n");
  // Has to come before the forced run below, which does download.
  EXPECT_FALSE(downloaded());
  EXPECT_EQ(installed(), *build);

  site.putLatest(*current, 1);
  o = r({"update", "--force", "-o", "json"});
  ASSERT_EQ(o.code, 0) << o.err;
  std::string jsonPath;
  // JSON writes a backslash as two, so a Windows path such as C:\bin becomes C:\\bin in the
  // expected text; other paths pass through unchanged.
  for (const char c : shownPath()) jsonPath += c == '\\' ? std::string("\\\\") : std::string(1, c);
  EXPECT_EQ(o.out, "{\n  \"previous\": \"" + *current + "\",\n  \"version\": \"" + *current + "\",\n  \"path\": \"" +
                       jsonPath + "\"\n}\n");
  EXPECT_EQ(o.err, signedLine(*current));
  // The version is the same before and after, so the tail on released is what proves that the file
  // was replaced, and the .old file that the former one was kept.
  EXPECT_EQ(installed(), *released);
  EXPECT_EQ(*base::ReadFile(exe + ".old"), *build);
  EXPECT_EQ(update::LoadState(dir / "config/update-check.json").latest, *current);
  EXPECT_EQ(versionOf(exe), *current) << "the installed release runs";
}

// Two updates in a row on the same file, so the second is carried out by the executable the first
// one installed. That works because the release carries the same stamped key.
TEST_F(Update, InstallsTheLatestOrANamedOlderRelease) {
  site.putLatest(kNewer, 1);
  site.putRelease(kNewer, 1, *archive);
  site.putRelease(kOlder, 1, *archive);
  Ruvelo r = ruvelo();

  Outcome o = r({"update"});
  ASSERT_EQ(o.code, 0) << o.err;
  EXPECT_EQ(o.out, "Previous:   " + *current + "\nInstalled:  " + kNewer + "\nPath:       " + shownPath() + "\n");
  EXPECT_EQ(o.err, signedLine(kNewer));
  EXPECT_EQ(installed(), *released);
  EXPECT_EQ(binDir(), (std::vector<std::string>{kExe, kExe + ".old"}));
  EXPECT_EQ(update::LoadState(dir / "config/update-check.json").latest, kNewer);

  // A version named explicitly is installed even when it is older.
  o = r({"update", kOlder, "-o", "md"});
  // Previous is again the build's version and not v99.0.0, since the executable reports what is
  // built into it and not the label it was released under.
  ASSERT_EQ(o.code, 0) << o.err;
  EXPECT_EQ(o.out, "## Updated\n\n- **Previous:** " + *current + "\n- **Installed:** " + kOlder + "\n- **Path:** " +
                       shownPath() + "\n");
  // The first update left the build there, so finding the release shows that the second one
  // replaced the .old file with the executable it took over from.
  EXPECT_EQ(*base::ReadFile(exe + ".old"), *released) << "the run before left its own .old";
  EXPECT_EQ(versionOf(exe), *current);
}

// Each case spoils a good release in one way, and the update must stop with the executable, its
// folder and the stored state untouched.
TEST_F(Update, BadDownloadsLeaveTheExecutableAsItWas) {
  // Takes the file name out of "/v99.0.0/<name>": the version's 7 characters and the two slashes
  // make 9 to skip.
  const std::string name = site.archivePath(kNewer).substr(kNewer.size() + 2);
  const std::string sums = "/" + kNewer + "/SHA256SUMS";
  const struct {
    std::string what;
    // putSums signs the list it puts up, so the update gets past the signature and fails later. A
    // plain put changes the list but leaves the old signature, which is how the unsigned case is
    // made.
    std::function<void(update::TestSite&)> damage;
    // Only the start of the message is compared, so a case can stop before a part that varies,
    // such as the platform's name.
    std::string message;  // after "ruvelo: "
    bool listSigned = true;  // so the update names the key before it fails
  } cases[] = {
      {"checksum mismatch",
       [&](update::TestSite& s) { s.putSums(kNewer, base::SHA256Hex("something else") + "  " + name + "\n"); },
       name + ": checksum mismatch; the download is damaged or was tampered with"},
      {"checksum list not signed",
       [&](update::TestSite& s) { s.put(sums, base::SHA256Hex("something else") + "  " + name + "\n"); },
       kNewer + ": the release is not signed by a key this build of ruvelo trusts, so it was not installed (" +
           "SHA256SUMS.sig was made by another key, or for another list)\n",
       false},
      {"truncated download", [](update::TestSite& s) { s.cutShort(s.archivePath(kNewer)); },
       "GET " + site.url() + site.archivePath(kNewer) + ": "},
      {"no build for this platform", [&](update::TestSite& s) { s.putSums(kNewer, ""); },
       kNewer + " has no build for "},
      {"path leaving the archive",
       [](update::TestSite& s) { s.putRelease(kNewer, 1, releaseArchive({{"../" + kExe, "#!/bin/sh\n"}})); },
       name + ": \"../" + kExe + "\" leaves the archive's directory"},
      {"link as the executable",
       [](update::TestSite& s) { s.putRelease(kNewer, 1, releaseArchive({{kExe, "", AE_IFLNK, "", "/bin/sh"}})); },
       name + " does not contain " + kExe},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    site.putLatest(kNewer, 1);
    // The good release is put up anew in each round, before the damage, so that no case inherits
    // the list or archive of the one before.
    site.putRelease(kNewer, 1, *archive);
    c.damage(site);
    // A .old file an earlier update left goes at the start of the next one.
    ASSERT_FALSE(base::WriteFileAtomic(exe + ".old", "earlier", 0755, ".copy-"));

    const Outcome o = ruvelo()({"update"});
    // A failed download ends with 2, whereas a refusal that needs no download, such as a bad
    // argument, ends with 1.
    EXPECT_EQ(o.code, 2);
    EXPECT_TRUE(o.err.starts_with((c.listSigned ? signedLine(kNewer) : "") + "ruvelo: " + c.message)) << o.err;
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(installed(), *build);
    // Neither the earlier .old file nor anything of the failed download may remain.
    EXPECT_EQ(binDir(), std::vector<std::string>{kExe});
    EXPECT_FALSE(std::filesystem::exists(dir / "config/update-check.json"));
  }
  EXPECT_EQ(versionOf(exe), *current);
}

// The second argument of putLatest and putRelease is the API level the release needs: here 3,
// against a service that implements 2.
TEST_F(Update, RefusesAReleaseTheServiceCannotServe) {
  MockService service({.args = {"--api-level=2"}});
  site.putLatest(kNewer, 3);
  site.putRelease(kNewer, 3, *archive);
  Ruvelo r = ruvelo();
  r.env["RUVELO_SERVER"] = service.url();

  Outcome o = r({"update"});
  EXPECT_EQ(o.code, 1);
  EXPECT_EQ(o.err, "ruvelo: ruvelo " + kNewer + " needs API level 3, but the server at " + service.url() +
                       " implements 2; upgrade the server first, or pass --force\n");
  // The refusal must come before any download, and this must be asked before the forced run below.
  EXPECT_FALSE(downloaded());
  EXPECT_EQ(installed(), *build);

  o = r({"update", "--force"});
  ASSERT_EQ(o.code, 0) << o.err;
  EXPECT_EQ(installed(), *released);

  // A release the service supports needs no --force.
  site.putRelease(kOlder, 2, *archive);
  // Level 2 on both sides, so a release that needs exactly what the service implements is
  // accepted.
  o = r({"update", kOlder});
  EXPECT_EQ(o.code, 0) << o.err;
}

// Nothing is put up on the site, so a request for any release finds none.
TEST_F(Update, ArgumentsAndMissingReleases) {
  Ruvelo r = ruvelo();
  const struct {
    std::vector<std::string> args;
    int code;
    std::string err;
  } cases[] = {
      {{"update", "v1.0.0", "v1.0.1"}, 1, "ruvelo: update takes at most one argument, the version\n"},
      {{"update", "1.2.3"}, 1, "ruvelo: \"1.2.3\" is not a release version like v1.2.3\n"},
      {{"update", "v1.2.3+dirty"}, 1, "ruvelo: \"v1.2.3+dirty\" is not a release version like v1.2.3\n"},
      {{"update", "v9.9.9"}, 2, "ruvelo: v9.9.9: release not found\n"},
      {{"update"}, 2, "ruvelo: GET " + site.url() + "/latest.json: release not found\n"},
  };
  for (const auto& c : cases) {
    const Outcome o = r(c.args);
    EXPECT_EQ(o.code, c.code) << c.err;
    EXPECT_EQ(o.err, c.err);
  }
  // The three bad arguments are turned down without asking the site. A named version asks for its
  // own release.json, and a plain update for latest.json.
  EXPECT_EQ(site.requests(), (std::vector<std::string>{"/v9.9.9/release.json", "/latest.json"}));
  EXPECT_EQ(installed(), *build);
}

TEST_F(Update, ShowsTheDownloadOnATerminalOnly) {
  if (UnderWindows()) GTEST_SKIP() << kNoPseudoTerminals;
  site.putLatest(kNewer, 1);
  site.putRelease(kNewer, 1, *archive);
  // Standard output is kept apart, so the terminal holds only the signature line and the progress.
  const TerminalOutcome o = runOnTerminal(
      {.program = exe,
       .args = {"update"},
       .env = {{"RUVELO_RELEASES_URL", site.url()}, {"RUVELO_CONFIG_DIR", dir / "config"}, {"HOME", "/nonexistent"}}},
      true);
  ASSERT_EQ(o.code, 0) << o.terminal;
  // Has to stop the test on failure, because the next line cuts off this many characters and would
  // throw on a shorter text.
  ASSERT_TRUE(o.terminal.starts_with(signedLine(kNewer))) << o.terminal;
  const std::string progress = o.terminal.substr(signedLine(kNewer).size());
  // Each step returns to the start of the line and draws over the one before; the last clears the
  // rest of the line and ends it. That is why the only newline is the final character.
  EXPECT_TRUE(progress.starts_with("\rruvelo: downloading " + kNewer + ": ")) << progress;
  EXPECT_TRUE(progress.ends_with("(100%)\x1b[K\n")) << progress;
  EXPECT_EQ(progress.find('\n'), progress.size() - 1);
  EXPECT_TRUE(o.out.starts_with("Previous:")) << o.out;
  EXPECT_EQ(installed(), *released);
}

}  // namespace
