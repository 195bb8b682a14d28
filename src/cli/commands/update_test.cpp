// The update paths that depend on how the running ruvelo was built, which
// the end-to-end tests cannot choose: development builds, builds from a
// source release, and the release sites and keys a build names.
#include "cli/commands/update.h"

#include <gtest/gtest.h>

#include "base/fs.h"
#include "cli/app.h"
#include "cli/errors_testing.h"
#include "cli/update/testarchive.h"
#include "cli/update/testdir.h"
#include "cli/update/signature.h"
#include "cli/update/testsite.h"

namespace cli {
namespace {

// Begins with the ELF magic bytes; the rest is plain text that the tests compare with the
// installed file.
constexpr const char* kNewBuild = "\177ELF new build";

// A release site with v1.2.0 as the latest release.
class releaseSite : public update::TestSite {
 public:
  // The two calls belong together: one makes v1.2.0 the latest release, the other supplies the
  // archive holding the new executable.
  releaseSite() {
    putLatest("v1.2.0", 1);
    putRelease("v1.2.0", 1, update::makeArchive(update::archiveFormat::tarGz, {{"ruvelo", kNewBuild}}));
  }

  // b, trusting the key this site's releases are signed with.
  runningBuild trusting(runningBuild b) const {
    // Replaces whatever keys b had. Without a key updateClient would refuse first, and the
    // behaviour under test would not be reached.
    b.releaseKeys = {key.publicKey()};
    return b;
  }
  // What update says before it installs one of them.
  std::string signedLine() const {
    // Works the fingerprint out from the site's own key, so the expected line holds for whatever
    // key the site signs with.
    return "ruvelo: v1.2.0 is signed by release key " + update::ParsePublicKey(key.publicKey())->fingerprint + "\n";
  }
};

// Runs the app against captured output. out and err are declared before app because app's IO holds
// pointers to them, so an updateApp must stay where it was built. The Executable callback directs
// the update at a file in the test directory instead of the test binary itself.
struct updateApp {
  base::StringWriter out, err;
  App app;

  // releasesURL: the value of RUVELO_RELEASES_URL ("": unset).
  updateApp(const std::string& releasesURL, const std::string& executable)
      : app(IO{.Stdout = &out,
               .Stderr = &err,
               .Getenv = [releasesURL](std::string_view name) {
                 // Other variables read as empty, which keeps the environment of the machine
                 // running the tests out of the result.
                 return name == "RUVELO_RELEASES_URL" ? releasesURL : std::string();
               },
               .Cwd = "/",
               .Executable = [executable] { return base::Result<std::string>(executable); }}) {}
};

// Follows one development build through three runs: refused without a version, reported on with
// --check, and updated once the version is named.
TEST(Update, ADevelopmentBuildNeedsTheVersionNamed) {
  releaseSite site;
  update::TestDir dir;
  const std::string exe = dir / "ruvelo";
  // An error converts to true, so ASSERT_FALSE here means that the write succeeded.
  ASSERT_FALSE(base::WriteFileAtomic(exe, "old build", 0755, ".t-"));
  const runningBuild dev = site.trusting({"v1.1.0+dev.0123456789ab"});

  updateApp f(site.url(), exe);
  const base::Error e = runUpdate(base::Context(), f.app, {}, {}, dev);
  EXPECT_EQ(e.Message(),
            "this is a development build (v1.1.0+dev.0123456789ab); pass the version to install, e.g. `ruvelo update "
            "v1.2.0`");
  EXPECT_EQ(codeOf(e), 1);
  // The old content shows that the refusal came before the executable was touched.
  EXPECT_EQ(*base::ReadFile(exe), "old build");

  // --check only reports, whatever the build.
  EXPECT_FALSE(runUpdate(base::Context(), f.app, {}, {.check = true}, dev));
  // The report still compares versions for a development build: v1.2.0 is newer than v1.1.0 with
  // its dev suffix, hence "yes".
  EXPECT_NE(f.out.str().find("Update available:  yes"), std::string::npos) << f.out.str();

  // A new app gives an empty err, so the comparison below sees the output of this run alone.
  updateApp named(site.url(), exe);
  const base::Error installed = runUpdate(base::Context(), named.app, {"v1.2.0"}, {}, dev);
  ASSERT_FALSE(installed) << installed.Message();
  EXPECT_EQ(*base::ReadFile(exe), kNewBuild);
  // The replaced executable is kept beside the new one under the .old suffix.
  EXPECT_EQ(*base::ReadFile(exe + ".old"), "old build");
  EXPECT_EQ(named.err.str(), site.signedLine()) << "no progress line off a terminal";
}

// Uses --force both with and without a named version to show that neither gets past the refusal
// for source builds.
TEST(Update, ABuildFromASourceReleaseIsUpdatedTheSameWay) {
  releaseSite site;
  update::TestDir dir;
  const std::string exe = dir / "ruvelo";
  ASSERT_FALSE(base::WriteFileAtomic(exe, "old build", 0755, ".t-"));

  for (const Args& args : {Args{}, Args{"v1.2.0"}}) {
    updateApp f(site.url(), exe);
    // The second value sets fromSource; fromPackage keeps its default of false.
    const base::Error e = runUpdate(base::Context(), f.app, args, {.force = true}, site.trusting({"v1.0.1", true}));
    EXPECT_EQ(e.Message(),
              "this ruvelo was built from a source release and installed with `cmake --install` or by a package "
              "manager; update it the same way, e.g. build the ruvelo v1.2.0 source release and run `cmake --install "
              "build` in it");
    EXPECT_EQ(codeOf(e), 1);
  }
  // Only the original file may be left in the directory, so a .old copy or a leftover temporary
  // file would fail the test too.
  EXPECT_EQ(update::dirNames(dir.path()), std::vector<std::string>{"ruvelo"});
}

// Releases come from RUVELO_RELEASES_URL for one run, else from the site
// the build names, and only signed by a key the build names. No site, a
// value that cannot be a release site, or no key stops every kind of update
// before any request; RUVELO_RELEASES_URL does not make up for a key.
TEST(Update, OnlyFromAReleaseSiteAndWithAKeySomebodyNamed) {
  releaseSite site;
  const std::string closed = update::closedSiteURL();
  update::TestDir dir;
  const std::string exe = dir / "ruvelo";
  // Builds the full message expected for a rejected value, including the variable name that
  // updateClient puts in front.
  const auto notASite = [](const std::string& value) {
    return "RUVELO_RELEASES_URL \"" + value +
           "\" is not a release site: give an https:// URL (plain http:// only for this machine)";
  };
  const std::vector<std::string> trusted = {site.key.publicKey()};
  const std::string noKey =
      "this build of ruvelo trusts no release signing key, so it cannot tell a release its makers signed from any "
      "other: build ruvelo with -DRUVELO_RELEASE_KEYS naming their public keys; a ruvelo installed by a package "
      "manager is updated with the package manager";
  // An empty err marks a case that must install; otherwise err is the exact refusal. In the
  // precedence case the environment names the test site and the build names the closed one, so
  // installing proves which was used. The unreadable key lacks its first four base64 characters,
  // which is three bytes, so what remains is still base64 but no longer a key.
  const struct {
    std::string what, releasesURL, builtIn;
    std::vector<std::string> keys;
    std::string err;  // "": installs from the site
  } cases[] = {
      {"neither", "", "", trusted,
       "this build of ruvelo names no release site to update from: set RUVELO_RELEASES_URL=https://... to name one "
       "for a single run, or build ruvelo with -DRUVELO_RELEASE_SITE=https://...; a ruvelo installed by a package "
       "manager is updated with the package manager"},
      {"the build's own", "", site.url(), trusted, ""},
      {"RUVELO_RELEASES_URL", site.url(), "", trusted, ""},
      {"RUVELO_RELEASES_URL before the build's own", site.url(), closed, trusted, ""},
      {"plain HTTP to another machine", "http://releases.example.com", site.url(), trusted,
       notASite("http://releases.example.com")},
      {"no scheme", "releases.example.com", site.url(), trusted, notASite("releases.example.com")},
      {"a site but no key", "", site.url(), {}, noKey},
      {"RUVELO_RELEASES_URL but no key", site.url(), "", {}, noKey},
      {"a key that is none", "", site.url(), {trusted[0].substr(4)},
       "this build of ruvelo trusts a release signing key it cannot read (not the base64 form of an ECDSA P-256 "
       "public key (a PEM \"PUBLIC KEY\")); rebuild it with -DRUVELO_RELEASE_KEYS naming the makers' public keys"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Written anew for each case, because a case that installs leaves the new build behind for the
    // next one.
    ASSERT_FALSE(base::WriteFileAtomic(exe, "old build", 0755, ".t-"));
    // The site is shared by all cases, so its request count is noted here and compared at the end
    // of the case instead of being expected to be zero.
    const size_t asked = site.requests().size();
    // fromSource and fromPackage stay false, which leaves the site and the keys to decide the
    // outcome.
    const runningBuild self{.version = "v1.0.1", .releaseSite = c.builtIn, .releaseKeys = c.keys};
    if (c.err.empty()) {
      updateApp f(c.releasesURL, exe);
      const base::Error e = runUpdate(base::Context(), f.app, {}, {}, self);
      ASSERT_FALSE(e) << e.Message();
      EXPECT_EQ(*base::ReadFile(exe), kNewBuild);
      continue;
    }
    // The plain, --check and forced runs must fail alike, because runUpdate asks for the client
    // before it looks at either option.
    for (const auto& [args, options] : {std::pair<Args, updateOptions>{{}, {}}, {{}, {.check = true}},
                                        {{"v1.2.0"}, {.force = true}}}) {
      updateApp f(c.releasesURL, exe);
      const base::Error e = runUpdate(base::Context(), f.app, args, options, self);
      EXPECT_EQ(e.Message(), c.err);
      EXPECT_EQ(codeOf(e), 1);
      // Not even --check may print a report when no client could be made.
      EXPECT_EQ(f.out.str(), "");
    }
    // An unchanged count shows that the refusals happened before anything was asked of the site.
    EXPECT_EQ(site.requests().size(), asked);
    EXPECT_EQ(*base::ReadFile(exe), "old build");
  }
}

// Checks the raw bytes of the progress line, from the first carriage return to the closing
// newline.
TEST(Update, ShowsTheDownloadOnATerminal) {
  releaseSite site;
  update::TestDir dir;
  const std::string exe = dir / "ruvelo";
  ASSERT_FALSE(base::WriteFileAtomic(exe, "old build", 0755, ".t-"));
  updateApp f(site.url(), exe);
  // Must be set before runUpdate, because progressLine copies the flag when it is constructed.
  f.app.io.StderrIsTTY = true;
  const base::Error e = runUpdate(base::Context(), f.app, {}, {}, site.trusting({"v1.0.1"}));
  ASSERT_FALSE(e) << e.Message();
  ASSERT_TRUE(f.err.str().starts_with(site.signedLine())) << f.err.str();
  const std::string line = f.err.str().substr(site.signedLine().size());
  // The test archive is far smaller than a tenth of a MiB, so both amounts are cut to 0.0; only
  // the percentage shows movement.
  EXPECT_TRUE(line.starts_with("\rruvelo: downloading v1.2.0: 0.0 MiB of 0.0 MiB (")) << line;
  // The last redraw has received equal to total, giving 100%, and end() then adds the newline.
  EXPECT_TRUE(line.ends_with("(100%)\x1b[K\n")) << line;
  // The first newline is also the last character, so every redraw before it used a carriage return
  // only.
  EXPECT_EQ(line.find('\n'), line.size() - 1) << "one line, rewritten";
}

}  // namespace
}  // namespace cli
