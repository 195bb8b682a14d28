// What scripts/release makes of this build (the ctest fixture release_tree
// runs it as v99.0.0 for a release site no test reaches, signed with the
// second of two keys it made, before these tests): a release site tree
// that a copy of the build trusting both keys updates itself from, and
// only while the tree's signature holds; executables that update from the
// site the release was given, and a Debian package whose executable leaves
// updates to the package manager. And what it refuses to release.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "base/fs.h"
#include "base/text.h"
#include "buildinfo/buildinfo.h"
#include "cli/update/archive.h"
#include "cli/update/release.h"
#include "cli/update/signature.h"
#include "cli/update/testkeys.h"
#include "cli/update/testdir.h"
#include "cli/update/testsite.h"
#include "cli/update/version.h"
#include "json/json.h"
#include "support/cli.h"
#include "support/release_stamp.h"
#include "support/terminal.h"

namespace {

using namespace testing_support;

// The tree's directory, the archive name and the messages carry the leading v; the Debian
// package's version is the same without it, 99.0.0.
const std::string kVersion = "v99.0.0";
// The tests read this tree and write elsewhere: a test that needs a damaged release changes what
// its site serves, not these files, so the tests can run in any order.
const std::filesystem::path kTree = RUVELO_RELEASE_TREE;
const std::string kSite = RELEASE_TREE_SITE;
const std::filesystem::path kSource = RUVELO_SOURCE_DIR;
const std::filesystem::path kKeys = RUVELO_RELEASE_KEYS_DIR;

// A PEM public key's base64 form: its lines between the first and the last.
std::string base64Of(const std::filesystem::path& pem) {
  std::string out;
  // The base64 text is wrapped over several lines, while the parser gets one string:
  // "-----BEGIN...", "AAAA", "BB==", "-----END..." becomes "AAAABB==". A data line cannot be taken
  // for a marker, as base64 has no "-". The file has to exist, since the read is dereferenced
  // directly.
  for (const std::string& line : base::Split(*base::ReadFile(pem), "\n")) {
    if (!line.empty() && !line.starts_with("-----")) out += line;
  }
  return out;
}
// The keys the release's executables trust: first, then second, which
// signed it.
std::vector<std::string> trustedKeys() { return {base64Of(kKeys / "first.pub"), base64Of(kKeys / "second.pub")}; }
// Takes the form base64Of returns, and the key has to parse. Index 1 of trustedKeys() is the
// signer, so that is the fingerprint the tests expect to see named.
std::string fingerprintOf(const std::string& key) { return update::ParsePublicKey(key)->fingerprint; }

// What `ruvelo version -o json` reports about the client.
struct client {
  std::string version;
  int64_t apiLevel = 0;
};
// The failed exit is recorded without stopping, because a fatal assertion cannot be used in a
// function that returns a value. Output that is not JSON gives an empty version and level 0, so
// the caller's comparison fails instead of the parse result being dereferenced.
client clientOf(const std::string& program) {
  Ruvelo r;
  r.program = program;
  const Outcome o = r({"version", "-o", "json"});
  EXPECT_EQ(o.code, 0) << o.err;
  const auto view = json::Parse(o.out);
  if (!view.ok()) return {};
  return {(*view)["client"]["version"].get<std::string>(), (*view)["client"]["api_level"].get<int64_t>()};
}

// The whole tree, served from 127.0.0.1 as the release site.
void serveTree(update::TestSite& site) {
  for (const auto& entry : std::filesystem::recursive_directory_iterator(kTree)) {
    if (entry.is_regular_file()) {
      // The path below kTree becomes the URL path: kTree/v99.0.0/SHA256SUMS is served at
      // /v99.0.0/SHA256SUMS. Calling this again puts the released bytes back over whatever a test
      // replaced.
      site.put("/" + std::filesystem::relative(entry.path(), kTree).string(), *base::ReadFile(entry.path()));
    }
  }
}

std::filesystem::path debianPackage() {
  // Looks at the top level of the tree and goes by the extension, so the architecture in the file
  // name need not be known here. No match gives an empty path, which DebianPackage checks for
  // before it runs any tool.
  for (const auto& entry : std::filesystem::directory_iterator(kTree)) {
    if (entry.path().extension() == ".deb") return entry.path();
  }
  return {};
}

// Googletest makes a new fixture object for each test, so dir and site start afresh and a test can
// compare the whole content of dir with an exact list.
class Release : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running, where the unchecked reads of
    // files in the tree would otherwise come first.
    ASSERT_TRUE(std::filesystem::exists(kTree / kVersion)) << "run through ctest, whose release_tree fixture makes "
                                                           << kTree;
  }
  // The executables shipped, taken into dir: the archive's, then the
  // Debian package's.
  std::vector<std::string> shippedExecutables() const {
    const std::string archive = update::ArchiveName(kVersion, buildinfo::OS(), buildinfo::Arch());
    const base::Result<std::string> archived =
        update::Extract(archive, *base::ReadFile(kTree / kVersion / archive), "ruvelo");
    EXPECT_TRUE(archived.ok()) << archived.error().Message();
    // The call returns an error that is true on failure, hence EXPECT_FALSE. Mode 0755 lets the
    // tests run the copy. If extraction failed, which is already reported, an empty file is
    // written so that the archive error is not dereferenced.
    EXPECT_FALSE(base::WriteFileAtomic(dir / "ruvelo", archived.ok() ? *archived : "", 0755, ".copy-"));
    // dpkg-deb -x unpacks the files without installing the package, so it needs no root rights and
    // leaves the machine's package database alone.
    EXPECT_EQ(runTool("dpkg-deb", {"-x", debianPackage(), dir / "root"}).code, 0);
    // TheNoticeOfANewerReleaseSaysHowToUpdate relies on this order: index 0 updates itself, index
    // 1 is left to the package manager.
    return {dir / "ruvelo", dir / "root/usr/bin/ruvelo"};
  }

  update::TestDir dir;
  update::TestSite site;
};

TEST_F(Release, ACopyOfTheBuildUpdatesItselfFromTheTree) {
  const std::string archive = update::ArchiveName(kVersion, buildinfo::OS(), buildinfo::Arch());
  // The comparison is exact, so a stray file in the release fails it. Upper case sorts before
  // lower case, and "release.json" before "ruvelo_...", which is why the archive comes last.
  EXPECT_EQ(update::dirNames(kTree / kVersion),
            (std::vector<std::string>{"SHA256SUMS", "SHA256SUMS.sig", "release.json", archive}));
  // The release is made from the build under test, so its API level is asked of that binary. With
  // level 7 the record would be {"version":"v99.0.0","api_level":7} and a newline, compared byte
  // for byte in both files.
  const std::string record = R"({"version":"v99.0.0","api_level":)" +
                             std::to_string(clientOf(RuveloBinary()).apiLevel) + "}\n";
  EXPECT_EQ(*base::ReadFile(kTree / kVersion / "release.json"), record);
  EXPECT_EQ(*base::ReadFile(kTree / "latest.json"), record);
  // sha256sum looks up the listed names in the working directory, so it runs inside the version's
  // directory. One OK line as the whole output shows that the list names the archive and nothing
  // else.
  const Outcome sums = runTool("sha256sum", {"--check", "SHA256SUMS"}, kTree / kVersion);
  EXPECT_EQ(sums.code, 0) << sums.err;
  EXPECT_EQ(sums.out, archive + ": OK\n");

  serveTree(site);
  const std::string exe = dir / "ruvelo";
  // The copy trusts both keys although one signed, so the update has to find the signer among
  // several keys; the message checked below names the second.
  stampedCopy(exe, {.keys = trustedKeys()});
  Ruvelo r;
  r.program = exe;
  // Keeping the configuration directory inside dir separates the run from the user's own settings,
  // and accounts for the "config" entry in the last check.
  r.env = {{"RUVELO_RELEASES_URL", site.url()}, {"RUVELO_CONFIG_DIR", dir / "config"}};
  // A development build installs only a version it is given.
  const std::string current = clientOf(RuveloBinary()).version;
  const Outcome o = r(update::Valid(current) ? std::vector<std::string>{"update"}
                                             : std::vector<std::string>{"update", kVersion});
  ASSERT_EQ(o.code, 0) << o.err;
  EXPECT_EQ(o.out, "Previous:   " + current + "\nInstalled:  " + kVersion + "\nPath:       " + exe + "\n");
  EXPECT_EQ(o.err, "ruvelo: " + kVersion + " is signed by release key " + fingerprintOf(trustedKeys()[1]) + "\n");
  EXPECT_EQ(clientOf(exe).version, kVersion);
  // The replaced executable stays as ruvelo.old, and no temporary file of the download or the swap
  // is left behind.
  EXPECT_EQ(update::dirNames(dir.path()), (std::vector<std::string>{"config", "ruvelo", "ruvelo.old"}));
}

// A tree whose signature does not hold installs nothing: the update stops
// after the checksum list and its signature, before any archive.
TEST_F(Release, OnlyWhileItsSignatureHolds) {
  const std::string exe = dir / "ruvelo";
  stampedCopy(exe, {.keys = trustedKeys()});
  // Taken once, before the loop: as no case may change the executable, the same bytes are the
  // expectation after every case.
  const std::string copy = *base::ReadFile(exe);
  const std::string sums = "/" + kVersion + "/SHA256SUMS";
  const update::TestKey untrusted;
  // Shared by two cases, because a failed verification looks the same whether the list changed or
  // an unknown key signed it: the signature is well formed, but no trusted key matches it and the
  // list together.
  const std::string otherKey = "SHA256SUMS.sig was made by another key, or for another list";
  const struct {
    std::string what;
    // Called after the tree is served again, so site.body() inside it reads the released bytes,
    // not those left by the case before. The oversized case adds 4096 characters to a signature
    // that is not empty, which puts it past the 4096-byte limit whatever its own length.
    std::function<void()> damage;
    std::string why;
  } cases[] = {
      {"SHA256SUMS changed after signing",
       [&] { site.put(sums, site.body(sums) + std::string(64, 'a') + "  evil.tar.gz\n"); }, otherKey},
      {"no signature", [&] { site.put(sums + ".sig", "", 404); },
       "GET " + site.url() + sums + ".sig: release not found"},
      {"signed by a key not trusted", [&] { site.put(sums + ".sig", untrusted.sign(site.body(sums))); }, otherKey},
      {"malformed signature", [&] { site.put(sums + ".sig", "MEUCIQDx" + std::string(20, '%') + "\n"); },
       "SHA256SUMS.sig: not an ECDSA signature in base64 on one line, as `openssl dgst -sha256 -sign` makes it"},
      {"oversized signature", [&] { site.put(sums + ".sig", site.body(sums + ".sig") + std::string(4096, 'A')); },
       site.url() + sums + ".sig: larger than 4096 bytes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Undoes the previous case's damage, the 404 included; without it the faults would add up and
    // a later case could fail for an earlier reason.
    serveTree(site);  // as released
    c.damage();
    // The site's record of requests runs on through all cases, so the count taken here marks where
    // this run's requests begin.
    const size_t before = site.requests().size();
    Ruvelo r;
    r.program = exe;
    r.env = {{"RUVELO_RELEASES_URL", site.url()}, {"RUVELO_CONFIG_DIR", dir / "config"}};
    // Naming the version makes a development build go ahead too, and is why the requests checked
    // below start at the version's release.json and not at latest.json.
    const Outcome o = r({"update", kVersion});
    EXPECT_EQ(o.code, 2);
    EXPECT_EQ(o.err, "ruvelo: " + kVersion +
                         ": the release is not signed by a key this build of ruvelo trusts, so it was not installed (" +
                         c.why + ")\n");
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(site.requestsAfter(before), (std::vector<std::string>{"/" + kVersion + "/release.json", sums, sums + ".sig"}))
        << "no archive download";
    EXPECT_EQ(*base::ReadFile(exe), copy);
    // Nothing is added beside the executable: no ruvelo.old, no partial download, and no config
    // directory either.
    EXPECT_EQ(update::dirNames(dir.path()), std::vector<std::string>{"ruvelo"});
  }
}

// The executables shipped answer to the site the release step was given,
// not to the one (if any) this build was configured with: run with a proxy
// that refuses every connection, each names the site it tried.
TEST_F(Release, TheExecutablesUpdateFromTheSiteGiven) {
  // The notes lie beside the tree, not in it, so the suffix is added to the path's text; the /
  // operator would look for a file inside the tree. serveTree therefore does not serve them.
  const std::string notes = *base::ReadFile(kTree.string() + ".notes");
  // The newlines on both sides make the match cover a whole line, so a longer URL that merely
  // begins with kSite does not pass.
  EXPECT_NE(notes.find("\nRelease site:    " + kSite + "\n"), std::string::npos) << notes;
  EXPECT_NE(notes.find("\nSigned by:       release key " + fingerprintOf(trustedKeys()[1]) + "\n"), std::string::npos)
      << notes;

  const std::string closed = update::closedSiteURL();
  for (const std::string& exe : shippedExecutables()) {
    SCOPED_TRACE(exe);
    Ruvelo r;
    r.program = exe;
    // No RUVELO_RELEASES_URL is set here, as it would replace the built-in site that is being
    // tested. HTTPS_PROXY sends the request to a port that refuses it, so nothing reaches the
    // network.
    r.env = {{"HTTPS_PROXY", closed}, {"RUVELO_CONFIG_DIR", dir / "config"}};
    // --check works for the Debian package's executable as well, while a plain update by it is
    // refused, as DebianPackage shows.
    const Outcome o = r({"update", "--check"});
    EXPECT_EQ(o.code, 2);
    EXPECT_TRUE(o.err.starts_with("ruvelo: GET " + kSite + "/latest.json: ")) << o.err;
  }
}

// The daily notice of a newer release, at a console, tells how to get it:
// the package manager updates what it installed.
TEST_F(Release, TheNoticeOfANewerReleaseSaysHowToUpdate) {
  // One minor version above the v99.0.0 that both executables report, so both have something to
  // announce.
  site.putLatest("v99.1.0", 1);
  const std::vector<std::string> exes = shippedExecutables();
  const struct {
    std::string exe, how;
  } cases[] = {{exes[0], "run `ruvelo update`"}, {exes[1], "update it with your package manager"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.exe);
    // Each executable gets a configuration directory of its own, so that nothing the first run
    // stores there, such as having given its daily notice, can silence the second. HOME names no
    // directory, which keeps the user's files out of the run.
    const TerminalOutcome o = runOnTerminal({.program = c.exe,
                                             .args = {"version"},
                                             .env = {{"PATH", "/usr/bin:/bin"},
                                                     {"HOME", "/nonexistent"},
                                                     {"RUVELO_CONFIG_DIR", c.exe + ".config"},
                                                     {"RUVELO_RELEASES_URL", site.url()}}});
    EXPECT_EQ(o.code, 0);
    // The notice has to be the last thing on the terminal, after the command's own output, so it
    // does not get in the way of what was asked for.
    EXPECT_TRUE(o.terminal.ends_with("\nruvelo: v99.1.0 is available (you have " + kVersion + "); " + c.how + "\n"))
        << o.terminal;
  }
}

TEST_F(Release, DebianPackage) {
  const std::filesystem::path deb = debianPackage();
  ASSERT_FALSE(deb.empty());
  // A Debian version starts with a digit, so v99.0.0 becomes 99.0.0. The architecture follows the
  // last underscore and is left open.
  EXPECT_TRUE(deb.filename().string().starts_with("ruvelo_99.0.0_")) << deb;

  const Outcome depends = runTool("dpkg-deb", {"--field", deb, "Depends"});
  EXPECT_EQ(depends.code, 0) << depends.err;
  // Asked for a single field, dpkg-deb prints its value without the field's name, so the output
  // starts with the first dependency.
  EXPECT_TRUE(depends.out.starts_with("libcurl4, ")) << depends.out;
  EXPECT_NE(depends.out.find("libc6"), std::string::npos) << "computed dependencies: " << depends.out;
  // The macro is joined to "\n" by the compiler, so the build has to define it as a quoted string
  // literal.
  EXPECT_EQ(runTool("dpkg-deb", {"--field", deb, "Maintainer"}).out, RUVELO_PACKAGE_MAINTAINER "\n")
      << "the maintainer the build names";

  const std::filesystem::path root = dir.path() / "root";
  ASSERT_EQ(runTool("dpkg-deb", {"-x", deb, root}).code, 0);
  const std::string exe = root / "usr/bin/ruvelo";
  EXPECT_EQ(clientOf(exe).version, kVersion);
  // The paths are relative on purpose: joining an absolute path to root would drop root and look
  // at the machine's own files.
  for (const char* file : {"usr/share/man/man1/ruvelo.1.gz", "usr/share/bash-completion/completions/ruvelo",
                           "usr/share/zsh/vendor-completions/_ruvelo", "usr/share/fish/vendor_completions.d/ruvelo.fish",
                           "usr/share/doc/ruvelo/copyright", "usr/share/doc/ruvelo/changelog.gz"}) {
    EXPECT_TRUE(std::filesystem::is_regular_file(root / file)) << file;
  }
  EXPECT_EQ(*base::ReadFile(root / "usr/share/doc/ruvelo/copyright"), *base::ReadFile(kSource / "LICENSE"));

  // The package manager updates what it installed.
  serveTree(site);
  Ruvelo r;
  r.program = exe;
  r.env = {{"RUVELO_RELEASES_URL", site.url()}, {"RUVELO_CONFIG_DIR", dir / "config"}};
  // The message tells the user to install "./" and this name, because apt takes an argument with a
  // slash as a file and one without as a package to look up.
  const std::string name = deb.filename();
  const Outcome o = r({"update"});
  // Exit code 1, where an update that was tried and failed gives 2 in the tests above: this one is
  // refused although the site serves a complete, correctly signed release.
  EXPECT_EQ(o.code, 1);
  EXPECT_EQ(o.err, "ruvelo: this ruvelo was installed by its Debian package; update it with the package manager, "
                   "e.g. download " + name + " from the release site and run `sudo apt install ./" + name + "`\n");
  EXPECT_EQ(update::dirNames(root / "usr/bin"), std::vector<std::string>{"ruvelo"});

  // Without the option lintian cuts off long runs of the same tag. Lines starting with "E: " are
  // errors; the output is searched for them in addition to the exit code, and is shown on failure.
  const Outcome lint = runTool("lintian", {"--no-tag-display-limit", deb});
  EXPECT_EQ(lint.code, 0) << lint.out << lint.err;
  EXPECT_EQ(lint.out.find("E: "), std::string::npos) << lint.out;
}

// scripts/release with nothing but bash on its PATH: all it can do is read
// its arguments and environment, so it cannot build or write anything.
Outcome releaseWithBashOnly(const update::TestDir& dir, std::vector<std::string> args,
                            std::map<std::string, std::string> env) {
  const std::filesystem::path bin = dir / "bin";
  std::filesystem::create_directories(bin);
  // Tests call this several times with the same dir, and create_symlink throws when the link is
  // already there.
  if (!std::filesystem::exists(bin / "bash")) std::filesystem::create_symlink("/bin/bash", bin / "bash");
  // Set last, so it replaces a PATH the caller may have put in env.
  env["PATH"] = bin;
  return run(
      {.program = kSource / "scripts/release", .args = std::move(args), .env = std::move(env), .cwd = dir.path()});
}

TEST(ReleaseScript, StopsBeforeBuildingWithoutASiteOrWithOneThatIsNot) {
  update::TestDir dir;
  const std::string out = dir / "out";
  const std::string noSite =
      "release: name the release site the executables will update from, where this release is published: pass "
      "--site https://... or set RUVELO_RELEASE_SITE\n";
  // Unset and set to nothing have to be treated alike, so both are tried against the same message.
  for (const auto& env : {std::map<std::string, std::string>{}, {{"RUVELO_RELEASE_SITE", ""}}}) {
    const Outcome o = releaseWithBashOnly(dir, {kVersion, out}, env);
    EXPECT_EQ(o.code, 1);
    EXPECT_EQ(o.err, noSite);
  }
  // The environment names a good site, yet the run stops: an option that is given counts even when
  // its value is empty.
  const Outcome empty = releaseWithBashOnly(dir, {"--site", "", kVersion, out}, {{"RUVELO_RELEASE_SITE", kSite}});
  EXPECT_EQ(empty.err, noSite) << "--site comes before the environment";

  // A site named but not one: refused before anything is shipped.
  const std::string plainSite = "http://releases.example.com";
  // The directory given as the build holds no build, and no release.key either, so getting the
  // message about the site shows that it is checked before both. Unlike the runs above, this one
  // has the system's tools on its PATH.
  const Invocation given{.program = kSource / "scripts/release",
                         .args = {"--from-build", dir.path(), "--site", plainSite, "--sign-key", "release.key", kVersion,
                                  out},
                         .env = {{"PATH", "/usr/bin:/bin"}},
                         .cwd = dir.path()};
  // The same invocation with the site and the key moved from options to the environment, so one
  // expected message covers both ways of giving them.
  Invocation fromEnvironment = given;
  fromEnvironment.args = {"--from-build", dir.path(), kVersion, out};
  fromEnvironment.env["RUVELO_RELEASE_SITE"] = plainSite;
  fromEnvironment.env["RUVELO_RELEASE_SIGN_KEY"] = "release.key";
  for (const Invocation& inv : {given, fromEnvironment}) {
    const Outcome o = run(inv);
    EXPECT_EQ(o.code, 1);
    EXPECT_EQ(o.err, "release: \"" + plainSite +
                         "\" is not a release site: give an https:// URL (plain http:// only for this machine)\n");
  }
  EXPECT_FALSE(std::filesystem::exists(out));
}

// A key pair on another curve than the one releases are signed on, in dir:
// p384.key and p384.pub.
void makeP384Key(const update::TestDir& dir) {
  // P-384 gives a sound key pair that openssl reads, so where it is refused the curve is the
  // reason and not the file's format.
  const Outcome made = runTool(
      "sh", {"-c", "openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:P-384 -out p384.key && "
                   "openssl pkey -in p384.key -pubout -out p384.pub"},
      dir.path());
  ASSERT_EQ(made.code, 0) << made.err;
}

TEST(ReleaseScript, StopsBeforeBuildingWithoutAKeyOrWithOneThatIsNot) {
  update::TestDir dir;
  const std::string out = dir / "out";
  const std::string noKey =
      "release: name the private key that signs the release: pass --sign-key FILE or set RUVELO_RELEASE_SIGN_KEY "
      "(scripts/release-key makes a key pair)\n";
  // A good site is passed here, so that the script gets past that check and reaches the one for
  // the key.
  for (const auto& env : {std::map<std::string, std::string>{}, {{"RUVELO_RELEASE_SIGN_KEY", ""}}}) {
    const Outcome o = releaseWithBashOnly(dir, {"--site", kSite, kVersion, out}, env);
    EXPECT_EQ(o.code, 1);
    EXPECT_EQ(o.err, noKey);
  }

  // Keys that cannot sign, or cannot be trusted, stop it before anything
  // is shipped.
  ASSERT_EQ(runTool(kSource / "scripts/release-key", {"p256"}, dir.path()).code, 0);
  makeP384Key(dir);
  // The first three cases are a public half, a key on the wrong curve and a missing file; they
  // share one message, which gives the full path. In the last case the signing key is good and the
  // first of the two trusted keys too, so the message has to pick out p256.key, under the name it
  // was given.
  const struct {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"--sign-key", "p256.pub"},
       "release: " + dir / "p256.pub" +
           " is not an ECDSA P-256 private key that openssl can read (scripts/release-key makes one)\n"},
      {{"--sign-key", "p384.key"},
       "release: " + dir / "p384.key" +
           " is not an ECDSA P-256 private key that openssl can read (scripts/release-key makes one)\n"},
      {{"--sign-key", "missing.key"},
       "release: " + dir / "missing.key" +
           " is not an ECDSA P-256 private key that openssl can read (scripts/release-key makes one)\n"},
      {{"--sign-key", "p256.key", "--trust-keys", "p256.pub;p256.key"},
       "release: --trust-keys: p256.key holds no PEM \"PUBLIC KEY\": give the public half of a key pair "
       "(scripts/release-key writes it to NAME.pub)\n"},
  };
  for (const auto& c : cases) {
    // Options go first, then the case's own, then the version and the output directory. As dir
    // holds no build, a key problem has to be found before the build is looked at.
    std::vector<std::string> args = {"--from-build", dir.path(), "--site", kSite};
    args.insert(args.end(), c.args.begin(), c.args.end());
    args.insert(args.end(), {kVersion, out});
    const Outcome o = run({.program = kSource / "scripts/release",
                           .args = args,
                           .env = {{"PATH", "/usr/bin:/bin"}},
                           .cwd = dir.path()});
    EXPECT_EQ(o.code, 1);
    EXPECT_EQ(o.err, c.err);
  }
  EXPECT_FALSE(std::filesystem::exists(out));
}

// A maker may sign with the common tool by hand: its signature over a list
// written by hand verifies with the public key scripts/release-key wrote,
// in the form the build takes it (cmake/ReleaseKeys.cmake).
TEST(ReleaseKeys, OpensslSignaturesOfAHandWrittenListVerify) {
  update::TestDir dir;
  const Outcome made = runTool(kSource / "scripts/release-key", {"maker"}, dir.path());
  ASSERT_EQ(made.code, 0) << made.err;
  EXPECT_NE(made.out.find("Secret key:  maker.key\n"), std::string::npos) << made.out;
  // The mask drops the bits above 0777, and what remains has to be 0600: the secret key can be
  // read and written by its owner and by nobody else.
  EXPECT_EQ(std::filesystem::status(dir / "maker.key").permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  // The "*" before the name is how sha256sum marks binary mode. The signature covers the bytes of
  // the list, so either style of list can be signed.
  const std::string list = "3f786850e387550fdab836ed7e6dc881de23001b4d3a28f44a61c24c9c4d6ce0 *ruvelo_v1.0.0_linux_"
                           "amd64.tar.gz\n";
  ASSERT_FALSE(base::WriteFileAtomic(dir / "SHA256SUMS", list, 0644, ".t-"));
  // openssl writes the signature in binary; base64 -A then puts it on one line, the form
  // ParseSignature takes.
  const Outcome sig = runTool(
      "sh", {"-c", "openssl dgst -sha256 -sign maker.key SHA256SUMS | openssl base64 -A"}, dir.path());
  ASSERT_EQ(sig.code, 0) << sig.err;

  // cmake runs the file as a script, without configuring a build. The -D has to come before -P for
  // the script to see the variable.
  const Outcome key = runTool("cmake", {"-D", "RUVELO_RELEASE_KEYS=maker.pub", "-P", kSource / "cmake/ReleaseKeys.cmake"},
                              dir.path());
  ASSERT_EQ(key.code, 0) << key.err;
  const base::Result<update::PublicKey> trusted = update::ParsePublicKey(base::TrimSpace(key.out));
  ASSERT_TRUE(trusted.ok()) << key.out;
  EXPECT_NE(made.out.find("(release key " + trusted->fingerprint + ")"), std::string::npos) << made.out;
  const base::Result<update::Signature> parsed = update::ParseSignature(sig.out);
  ASSERT_TRUE(parsed.ok()) << sig.out;
  EXPECT_EQ(update::SignerOf({*trusted}, list, *parsed)->fingerprint, trusted->fingerprint);
  // One added newline is enough to lose the signer, since the signature holds for the exact bytes
  // that were signed.
  EXPECT_FALSE(update::SignerOf({*trusted}, list + "\n", *parsed));
}

// The build takes as release keys what the updater can read, and refuses
// the rest when it is configured.
TEST(ReleaseKeys, TheBuildAndTheUpdaterAgree) {
  update::TestDir dir;
  ASSERT_EQ(runTool(kSource / "scripts/release-key", {"maker"}, dir.path()).code, 0);
  makeP384Key(dir);
  const std::string maker = base64Of(dir / "maker.pub");
  const std::string other = update::TestKey().publicKey();
  // keys is a list separated by semicolons, taken the base64 forms expected in order, and problem
  // the expected complaint, empty where the list is accepted. A key given twice is taken once.
  // other.substr(4) drops four base64 characters, which is three bytes: still valid base64, but no
  // longer a key.
  const struct {
    std::string keys;
    std::vector<std::string> taken;
    std::string problem;
  } cases[] = {
      {"maker.pub", {maker}, ""},
      {dir / "maker.pub" + ";" + other, {maker, other}, ""},
      {other + ";" + other, {other}, ""},
      {"", {}, ""},
      {"maker.key", {}, "maker.key holds no PEM \"PUBLIC KEY\": give the public half of a key pair (scripts/release-key "
                        "writes it to NAME.pub)"},
      {"p384.pub", {}, "p384.pub is not an ECDSA P-256 public key"},
      {base64Of(dir / "p384.pub"), {}, base64Of(dir / "p384.pub") + " is not an ECDSA P-256 public key"},
      {other.substr(4), {}, other.substr(4) + " is not an ECDSA P-256 public key"},
      {"missing.pub", {}, "\"missing.pub\" is neither a PEM file nor the base64 form of a public key"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    const Outcome o =
        runTool("cmake", {"-D", "RUVELO_RELEASE_KEYS=" + c.keys, "-P", kSource / "cmake/ReleaseKeys.cmake"}, dir.path());
    // Run as a script it exits with 0 even for a list it refuses, so the refusal shows in the
    // error output and in the keys that are missing.
    EXPECT_EQ(o.code, 0) << o.err;
    EXPECT_EQ(o.err, c.problem.empty() ? "" : c.problem + "\n");
    const std::vector<std::string> lines = base::Split(o.out, "\n");
    // Each key is printed with a newline, so "k1\nk2\n" splits into k1, k2 and an empty last
    // piece, which is dropped. The test for empty keeps the end from moving before the beginning
    // when there are no lines.
    std::vector<std::string> taken(lines.begin(), lines.end() - (lines.empty() ? 0 : 1));
    EXPECT_EQ(taken, c.taken);
    for (const std::string& key : taken) EXPECT_TRUE(update::ParsePublicKey(key).ok()) << key;
  }
}

// The build (cmake/ReleaseSite.cmake, when it is configured and when the
// release step checks its site) and the updater (RUVELO_RELEASES_URL) take
// the same URLs for a release site.
TEST(ReleaseSite, TheBuildAndTheUpdaterAgree) {
  // The list says nothing of which URLs are good: it mixes both kinds, and the test compares the
  // two verdicts on each.
  for (const char* site :
       {"https://releases.example.com", "HTTPS://Releases.Example.com/ruvelo/", "https://user@releases.example.com",
        "https://[2001:db8::1]:8443/x", "https://releases.example.com?x#y", "http://127.0.0.1:8080",
        "http://localhost", "http://user@localhost/x", "http://[::1]:1", "http://[::ffff:127.0.0.1]",
        "http://build.localhost", "http://releases.example.com", "http://192.0.2.1/ruvelo",
        "http://localhost.example.com", "http://localhost@example.com", "releases.example.com",
        "ftp://releases.example.com", "file:///srv/releases", "https://", "https:///ruvelo", "https://:443",
        "https://releases.example.com:https", "https://releases example.com", "https://a<b"}) {
    const Outcome o =
        runTool("cmake", {"-D", std::string("RUVELO_RELEASE_SITE=") + site, "-P", kSource / "cmake/ReleaseSite.cmake"});
    EXPECT_EQ(o.code, 0) << o.err;
    EXPECT_EQ(o.err.empty(), !update::CheckSite(site)) << site << ": " << o.err;
  }
}

}  // namespace
