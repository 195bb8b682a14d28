/*
 * Runs update::Client against a local TestSite and checks both the results and the exact error
 * texts, along with which paths were requested. Most tests publish a release with putPlatforms,
 * damage one part of it and then go through download, which chains Sums and Download as an update
 * does. The request log shows how far a refused call got, for instance that no archive was fetched
 * once the signature failed. The clients made by clientOf trust the site's own key and share one
 * engine.
 */
#include "cli/update/release.h"

#include <gtest/gtest.h>

#include <functional>

#include "base/sha256.h"
#include "base/text.h"
#include "buildinfo/buildinfo.h"
#include "cli/update/archive.h"
#include "cli/update/testarchive.h"
#include "cli/update/testsite.h"
#include "client/errors.h"

namespace update {
namespace {

// The NUL is added as a separate char because a literal converted to a string would end at it.
// With it in the middle, a step that treated the executable as C text would lose "own build".
const std::string kOwnExe = std::string("\177ELF") + '\0' + "own build";
const std::string kWindowsExe = "MZ windows build";

// A release directory with a .tar.gz for the build's own platform and a
// .zip for windows/amd64; the checksum list spells its lines in the
// variants checksum tools write.
void putPlatforms(TestSite& site, const std::string& version, int apiLevel) {
  const std::string tgzName = ArchiveName(version, buildinfo::OS(), buildinfo::Arch());
  const std::string zipName = ArchiveName(version, "windows", "amd64");
  // The directory carries the executable's name and comes first, so extraction must pass over it
  // and go on to the regular file inside.
  const std::string tgz = makeArchive(archiveFormat::tarGz, {{"ruvelo", "", AE_IFDIR}, {"ruvelo/ruvelo", kOwnExe}});
  const std::string zip =
      makeArchive(archiveFormat::zip, {{"ruvelo.exe/", "", AE_IFDIR}, {"dist/ruvelo.exe", kWindowsExe}});
  // The checksum list is put last and covers both archives by hand-written lines.
  site.putRelease(version, apiLevel, tgz);
  site.put("/" + version + "/" + zipName, zip);
  const std::string upper = base::ToUpper(base::SHA256Hex(tgz));
  // The first line names the right archive with an eight-digit digest, so the lookup must go past
  // it to the next one. That one is upper case and must still equal the digest computed after the
  // download.
  site.putSums(version, "0123abcd  " + tgzName + "\n" +      // a digest of the wrong length
                            upper + " *" + tgzName + "\n" +  // binary mode, upper case
                            base::SHA256Hex(zip) + "  " + zipName + "\n");
}

// Dereferenced without a check, as a key TestKey has just made is expected to parse.
PublicKey trusted(const TestKey& key) { return *ParsePublicKey(key.publicKey()); }

// A client of the site that trusts the key it signs with, with an engine of
// its own, untouched by the environment's proxy settings.
Client clientOf(const TestSite& site) {
  // Static, so the engine is made on the first call and shared by the later ones.
  static const auto engine = std::make_shared<client::Engine>(client::Engine::Options{});
  // The doubled slash at the end makes each test that uses this client depend on base() stripping
  // it; otherwise the request paths and error URLs would not match.
  return Client{.Base = site.url() + "//", .UserAgent = "ruvelo/test", .HTTP = engine, .Keys = {trusted(site.key)}};
}

const base::Context kBackground;

// The executable of a release, as an update takes it: from its signed
// checksum list.
base::Result<std::string> download(const Client& c, const std::string& version, std::string_view os,
                                   std::string_view arch) {
  const base::Result<SignedSums> sums = c.Sums(kBackground, version);
  // A refused signature ends here, before Download can ask for an archive.
  if (!sums.ok()) return sums.error();
  return c.Download(kBackground, version, *sums, os, arch);
}

TEST(ReleaseClient, FetchesTheLatestAndNamedReleases) {
  TestSite site;
  // The unknown "notes" field must not make the record fail, so that a site can add fields without
  // breaking installed clients.
  site.put("/latest.json", "{\"version\":\"v1.3.0-rc.1\",\"api_level\":4,\"notes\":\"ignored\"}");
  putPlatforms(site, "v1.2.3", 3);
  const Client c = clientOf(site);

  const auto latest = c.Latest(kBackground);
  ASSERT_TRUE(latest.ok()) << latest.error().Message();
  EXPECT_EQ(latest->Version, "v1.3.0-rc.1");
  EXPECT_EQ(latest->APILevel, 4);

  const auto named = c.Release(kBackground, "v1.2.3");
  ASSERT_TRUE(named.ok()) << named.error().Message();
  EXPECT_EQ(named->Version, "v1.2.3");
  EXPECT_EQ(named->APILevel, 3);

  // Exactly one request per call, with no doubled slash from the client's base.
  EXPECT_EQ(site.requests(), (std::vector<std::string>{"/latest.json", "/v1.2.3/release.json"}));
  EXPECT_EQ(site.userAgents(), (std::vector<std::string>{"ruvelo/test", "ruvelo/test"}));
}

TEST(ReleaseClient, ReportsMissingReleases) {
  TestSite site;
  const Client c = clientOf(site);

  const auto latest = c.Latest(kBackground);
  ASSERT_FALSE(latest.ok());
  // Latest has no version to name, so its message keeps the URL; the named release below gives the
  // version instead.
  EXPECT_EQ(latest.error().Message(), "GET " + site.url() + "/latest.json: release not found");
  EXPECT_TRUE(latest.error().Is(ErrReleaseNotFound()));

  const auto named = c.Release(kBackground, "v9.9.9");
  ASSERT_FALSE(named.ok());
  EXPECT_EQ(named.error().Message(), "v9.9.9: release not found");
  EXPECT_TRUE(named.error().Is(ErrReleaseNotFound()));

  // Respectively without the leading v, with build metadata and with a part missing.
  for (const char* bad : {"1.2.3", "v1.2.3+dirty", "v1.2"}) {
    const auto rel = c.Release(kBackground, bad);
    ASSERT_FALSE(rel.ok());
    EXPECT_EQ(rel.error().Message(), "\"" + std::string(bad) + "\" is not a release version like v1.2.3");
    const auto exe = download(c, bad, "linux", "amd64");
    ASSERT_FALSE(exe.ok());
    // Sums and Release refuse a bad version with the same words.
    EXPECT_EQ(exe.error().Message(), rel.error().Message());
  }
  // The two requests are those of the calls above; the six calls in the loop (three bad versions,
  // two ways) add none.
  EXPECT_EQ(site.requests().size(), 2u) << "invalid versions are refused before asking the site";
}

TEST(ReleaseClient, RefusesUnexpectedRecords) {
  TestSite site;
  const Client c = clientOf(site);
  const std::string latestURL = site.url() + "/latest.json";
  // Where the text after the prefix comes from the JSON decoder, only the prefix is given. The
  // last record is 20 bytes of JSON and 65536 spaces, 65556 in all: well formed, and refused for
  // its size alone.
  const struct {
    std::string body;
    int status;
    std::string message;
  } cases[] = {
      {"{\"version\":\"v1.2.3+dirty\"}", 200, "read " + latestURL + ": unexpected version \"v1.2.3+dirty\""},
      {"{\"version\":\"\"}", 200, "read " + latestURL + ": unexpected version \"\""},
      {"{}", 200, "read " + latestURL + ": unexpected version \"\""},
      {"{\"version\":\"v1\\n\"}", 200, "read " + latestURL + ": unexpected version \"v1\\n\""},
      {"<html>not json</html>", 200, "read " + latestURL + ": "},
      {"{\"version\":\"v1.2.3\",\"api_level\":\"3\"}", 200, "read " + latestURL + ": "},
      {"oops", 500, "GET " + latestURL + ": 500 Internal Server Error"},
      {"", 403, "GET " + latestURL + ": 403 Forbidden"},
      {"{\"version\":\"v1.2.3\"}" + std::string(65536, ' '), 200, latestURL + ": larger than 65536 bytes"},
  };
  for (const auto& tc : cases) {
    site.put("/latest.json", tc.body, tc.status);
    const auto got = c.Latest(kBackground);
    ASSERT_FALSE(got.ok()) << tc.message;
    // Compared by prefix so that the decoder's own wording can change without breaking the test.
    EXPECT_TRUE(got.error().Message().starts_with(tc.message)) << got.error().Message();
    // A damaged record or a server error must not pass for a missing release, which callers handle
    // differently.
    EXPECT_FALSE(got.error().Is(ErrReleaseNotFound()));
  }

  // A record of exactly the limit is fine.
  std::string exact = "{\"version\":\"v1.2.3\"}";
  // Padded with spaces, which JSON allows after the value, so the size is the only thing being
  // tried.
  exact.resize(65536, ' ');
  site.put("/latest.json", exact);
  EXPECT_TRUE(c.Latest(kBackground).ok());

  // A release record must name the release it was asked for.
  site.put("/v1.2.3/release.json", "{\"version\":\"v1.2.4\"}");
  // The record is valid in itself; what fails is that v1.2.4 is not the version that was asked
  // for.
  const auto named = c.Release(kBackground, "v1.2.3");
  ASSERT_FALSE(named.ok());
  EXPECT_EQ(named.error().Message(), "read " + site.url() + "/v1.2.3/release.json: unexpected version \"v1.2.4\"");
}

TEST(ReleaseClient, DownloadsAndVerifiesTheExecutable) {
  TestSite site;
  putPlatforms(site, "v1.2.3", 3);
  const Client c = clientOf(site);

  // The .tar.gz for the build's own platform and the .zip below take different extraction paths.
  const auto own = download(c, "v1.2.3", buildinfo::OS(), buildinfo::Arch());
  ASSERT_TRUE(own.ok()) << own.error().Message();
  EXPECT_EQ(*own, kOwnExe);

  const auto windows = download(c, "v1.2.3", "windows", "amd64");
  ASSERT_TRUE(windows.ok()) << windows.error().Message();
  EXPECT_EQ(*windows, kWindowsExe);

  // The list exists and is signed but has no line for this platform, so the error comes from the
  // lookup and not from a 404.
  const auto none = download(c, "v1.2.3", "plan9", "arm");
  ASSERT_FALSE(none.ok());
  EXPECT_EQ(none.error().Message(), "v1.2.3 has no build for plan9/arm");

  // For a release that does not exist, the first thing missed is its checksum list, and that is
  // the URL the error names.
  const auto missing = download(c, "v1.0.0", "linux", "amd64");
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().Message(), "GET " + site.url() + "/v1.0.0/SHA256SUMS: release not found");
}

TEST(ReleaseClient, RefusesArchivesThatFailTheirChecks) {
  TestSite site;
  putPlatforms(site, "v1.2.3", 3);
  const Client c = clientOf(site);
  // Fixed to linux so that the expected messages do not depend on the machine the test runs on.
  const std::string name = ArchiveName("v1.2.3", "linux", "amd64");
  const std::string path = "/v1.2.3/" + name;

  // Listed with their true digest, so only the archive itself is at fault.
  auto listed = [&](const std::string& archive) {
    site.put(path, archive);
    site.putSums("v1.2.3", base::SHA256Hex(archive) + "  " + name + "\n");
  };
  // In order: no archive at all, a gzip stream cut off after 40 bytes, a zip under a .tar.gz name,
  // and an intact archive whose only "ruvelo" is a symbolic link. The link must not count as the
  // executable, so that archive is reported as not containing it.
  const struct {
    std::string archive;
    std::string message;
  } corrupt[] = {
      {"not an archive at all", name + ": "},
      {makeArchive(archiveFormat::tarGz, {{"bin/ruvelo", kOwnExe}}).substr(0, 40), name + ": "},
      {makeArchive(archiveFormat::zip, {{"ruvelo", kOwnExe}}), name + ": "},
      {makeArchive(archiveFormat::tarGz, {{"ruvelo", "", AE_IFLNK, "", "/bin/sh"}, {"README", "x"}}),
       name + " does not contain ruvelo"},
  };
  for (const auto& tc : corrupt) {
    // Each round replaces both the archive and its list, so nothing carries over from the case
    // before.
    listed(tc.archive);
    const auto got = download(c, "v1.2.3", "linux", "amd64");
    ASSERT_FALSE(got.ok()) << tc.message;
    EXPECT_TRUE(got.error().Message().starts_with(tc.message)) << got.error().Message();
  }

  // Tampered: the archive no longer matches its listed digest.
  listed(makeArchive(archiveFormat::tarGz, {{"ruvelo", kOwnExe}}));
  // Only the archive is replaced. It is well formed and holds a "ruvelo", so nothing but the
  // digest can give it away.
  site.put(path, makeArchive(archiveFormat::tarGz, {{"ruvelo", "evil"}}));
  const auto tampered = download(c, "v1.2.3", "linux", "amd64");
  ASSERT_FALSE(tampered.ok());
  EXPECT_EQ(tampered.error().Message(), name + ": checksum mismatch; the download is damaged or was tampered with");
}

TEST(ReleaseClient, TakesOnlyAChecksumListATrustedKeySigned) {
  TestSite site;
  putPlatforms(site, "v1.2.3", 3);
  // Kept as published, to compare with what Sums returns and to build damaged variants from.
  const std::string list = site.body("/v1.2.3/SHA256SUMS");
  const TestKey first, other;
  Client c = clientOf(site);
  // Put in front of the site's key, so that a check which tried only the first trusted key would
  // fail.
  c.Keys.insert(c.Keys.begin(), trusted(first));

  // Signed by the second of the two keys trusted.
  const auto sums = c.Sums(kBackground, "v1.2.3");
  ASSERT_TRUE(sums.ok()) << sums.error().Message();
  EXPECT_EQ(sums->list, list);
  // The signer reported must be the key that matched, not simply the first in Keys.
  EXPECT_EQ(sums->signer.fingerprint, trusted(site.key).fingerprint);
  EXPECT_EQ(sums->signer.fingerprint.size(), 16u);
  EXPECT_EQ(site.requests(), (std::vector<std::string>{"/v1.2.3/SHA256SUMS", "/v1.2.3/SHA256SUMS.sig"}));
  // The signature's line end is the signing tool's choice.
  const std::string sig = site.body("/v1.2.3/SHA256SUMS.sig");
  // sign ends the file with one newline; dropping that byte gives a file without a line end, and
  // adding "\r\n" gives the Windows form.
  for (const std::string& file : {sig.substr(0, sig.size() - 1), sig.substr(0, sig.size() - 1) + "\r\n"}) {
    site.put("/v1.2.3/SHA256SUMS.sig", file);
    EXPECT_TRUE(c.Sums(kBackground, "v1.2.3").ok());
  }

  const std::string notSigned =
      "v1.2.3: the release is not signed by a key this build of ruvelo trusts, so it was not installed (";
  const std::string badFile = "SHA256SUMS.sig: not an ECDSA signature in base64 on one line, as `openssl dgst "
                              "-sha256 -sign` makes it";
  const std::string otherKey = "SHA256SUMS.sig was made by another key, or for another list";
  // Each damage changes one thing in an intact release, and why is the text expected in the
  // brackets. A list that was altered and a key that is not trusted give the same reason, because
  // either way no trusted key matches the signature. Site answers such as 404 and 500 also count
  // as unsigned here; only a transport failure would be reported as itself.
  const struct {
    std::string what;
    std::function<void()> damage;
    std::string why;
  } cases[] = {
      {"list changed after signing", [&] { site.put("/v1.2.3/SHA256SUMS", list + "\n"); }, otherKey},
      {"no signature", [&] { site.put("/v1.2.3/SHA256SUMS.sig", "", 404); },
       "GET " + site.url() + "/v1.2.3/SHA256SUMS.sig: release not found"},
      {"untrusted key", [&] { site.putSums("v1.2.3", list, &other); }, otherKey},
      {"another release's signature", [&] { site.put("/v1.2.3/SHA256SUMS.sig", site.key.sign("other list")); },
       otherKey},
      {"not base64", [&] { site.put("/v1.2.3/SHA256SUMS.sig", "MEUCIQ!!"); }, badFile},
      {"two lines", [&] { site.put("/v1.2.3/SHA256SUMS.sig", sig + sig); }, badFile},
      {"raw DER", [&] { site.put("/v1.2.3/SHA256SUMS.sig", *decodeBase64(sig.substr(0, sig.size() - 1))); },
       badFile},
      {"empty", [&] { site.put("/v1.2.3/SHA256SUMS.sig", ""); }, badFile},
      {"oversized", [&] { site.put("/v1.2.3/SHA256SUMS.sig", sig + std::string(4096, ' ')); },
       site.url() + "/v1.2.3/SHA256SUMS.sig: larger than 4096 bytes"},
      {"server error", [&] { site.put("/v1.2.3/SHA256SUMS.sig", "", 500); },
       "GET " + site.url() + "/v1.2.3/SHA256SUMS.sig: 500 Internal Server Error"},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.what);
    // Publishes the release afresh, undoing the damage of the case before; the damage has to come
    // after it.
    putPlatforms(site, "v1.2.3", 3);
    tc.damage();
    // Counted just before the download, so that only this round's requests are compared.
    const size_t before = site.requests().size();
    const auto got = download(c, "v1.2.3", buildinfo::OS(), buildinfo::Arch());
    ASSERT_FALSE(got.ok());
    EXPECT_EQ(got.error().Message(), notSigned + tc.why + ")");
    EXPECT_EQ(site.requestsAfter(before), (std::vector<std::string>{"/v1.2.3/SHA256SUMS", "/v1.2.3/SHA256SUMS.sig"}))
        << "no archive is fetched";
  }

  // With no key trusted, nothing is signed.
  putPlatforms(site, "v1.2.3", 3);
  // An empty key list must refuse even a correctly signed release, and not be read as a wish to
  // skip the check.
  c.Keys.clear();
  const auto untrusting = c.Sums(kBackground, "v1.2.3");
  ASSERT_FALSE(untrusting.ok());
  EXPECT_EQ(untrusting.error().Message(), notSigned + otherKey + ")");
}

TEST(ReleaseClient, StopsAnOversizedArchiveBeforeItsChecksum) {
  TestSite site;
  const std::string name = ArchiveName("v1.2.3", "linux", "amd64");
  // A digest of 64 digits is well formed, so the lookup accepts it and the download starts; the
  // endless body means it can never be compared.
  site.putSums("v1.2.3", std::string(64, '0') + "  " + name + "\n");
  site.putEndless("/v1.2.3/" + name);

  const auto got = download(clientOf(site), "v1.2.3", "linux", "amd64");
  ASSERT_FALSE(got.ok());
  // 104857600 is 100 × 1024 × 1024, so the limit is 100 MiB.
  EXPECT_EQ(got.error().Message(), site.url() + "/v1.2.3/" + name + ": larger than 104857600 bytes");
  // The bound of 1 GiB is far above the limit because the site may have sent more than the client
  // read, into buffers on the way; it only shows that the transfer stopped.
  EXPECT_LT(site.endlessBytes(), size_t{1} << 30) << "the client hung up at the limit";
}

TEST(ReleaseClient, ReportsTransportFailures) {
  const std::string closedURL = closedSiteURL();
  // The engine is given here because an absent one would mean the shared engine.
  const auto refused =
      Client{.Base = closedURL, .HTTP = std::make_shared<client::Engine>(client::Engine::Options{})}.Latest(
          kBackground);
  ASSERT_FALSE(refused.ok());
  EXPECT_TRUE(refused.error().Message().starts_with("GET " + closedURL + "/latest.json: "))
      << refused.error().Message();
  // Sums tells an unreachable site from a bad signature by this type, so the wording alone is not
  // enough.
  EXPECT_NE(refused.error().As<client::TransportError>(), nullptr);

  TestSite site;
  site.put("/latest.json", "{\"version\":\"v1.2.3\"}");
  // Cancelled before the call, so the outcome does not depend on timing. The record is there and
  // valid, which leaves the cancellation as the only cause.
  const base::Context canceled = kBackground.WithCancel();
  canceled.Cancel();
  const auto got = clientOf(site).Latest(canceled);
  ASSERT_FALSE(got.ok());
  // The cancellation has to stay findable through the TransportError that get puts around it.
  EXPECT_TRUE(got.error().Is(base::ErrCanceled())) << got.error().Message();

  // Plain HTTP is refused for another machine, before any connection.
  const auto plain = Client{.Base = "http://releases.example.com"}.Latest(kBackground);
  ASSERT_FALSE(plain.ok());
  EXPECT_EQ(plain.error().Message(),
            "GET http://releases.example.com/latest.json: refusing to download a release over plain HTTP from another "
            "machine; use https://");
}

TEST(ReleaseClient, FollowsRedirectsOnlyWhereAReleaseMayComeFrom) {
  TestSite site;
  site.put("/latest.json", "", 302);
  putPlatforms(site, "v1.2.3", 3);
  Client c = clientOf(site);
  const std::string name = ArchiveName("v1.2.3", buildinfo::OS(), buildinfo::Arch());

  // Relative, absolute-path and absolute locations, one after another.
  site.redirect("/latest.json", "v1.2.3/../moved/latest.json");
  // The relative location above resolves to "/v1.2.3/../moved/latest.json" and then to
  // "/moved/latest.json", where this second hop waits. Its own leading slash keeps just the
  // origin.
  site.redirect("/moved/latest.json", "/v1.2.3/release.json");
  const auto latest = c.Latest(kBackground);
  ASSERT_TRUE(latest.ok()) << latest.error().Message();
  // The version comes from the release record at the end of the chain; the first two paths hold no
  // record.
  EXPECT_EQ(latest->Version, "v1.2.3");

  // The archive's progress is reported to the end; the records' is not.
  site.put("/mirror/" + name, site.body("/v1.2.3/" + name));
  // The checksum list still names the archive by its original name, so moving the file to a mirror
  // does not affect the digest check.
  site.redirect("/v1.2.3/" + name, site.url() + "/mirror/" + name);
  std::vector<std::pair<size_t, size_t>> progress;
  // Captures the local vector by reference, so the client must make no calls after progress is
  // gone; both live until the end of the test.
  c.Progress = [&](size_t received, size_t total) { progress.emplace_back(received, total); };
  const auto exe = download(c, "v1.2.3", buildinfo::OS(), buildinfo::Arch());
  ASSERT_TRUE(exe.ok()) << exe.error().Message();
  EXPECT_EQ(*exe, kOwnExe);
  ASSERT_FALSE(progress.empty());
  const size_t size = site.body("/mirror/" + name).size();
  // The last report has received equal to total, and both equal to the archive's size, not to that
  // of the redirect's answer.
  EXPECT_EQ(progress.back(), std::pair(size, size));

  // Plain HTTP to another machine is refused before it is asked.
  site.redirect("/latest.json", "http://192.0.2.1/latest.json");
  const auto plain = c.Latest(kBackground);
  ASSERT_FALSE(plain.ok());
  // The message names the redirect's target rather than the path first asked for, since that is
  // the URL being refused.
  EXPECT_EQ(plain.error().Message(),
            "GET http://192.0.2.1/latest.json: refusing to download a release over plain HTTP from another machine; "
            "use https://");

  // A path that redirects to itself: ten hops are followed, and the redirect in the eleventh
  // answer ends it.
  site.redirect("/latest.json", "/latest.json");
  const auto loop = c.Latest(kBackground);
  ASSERT_FALSE(loop.ok());
  EXPECT_EQ(loop.error().Message(), "GET " + site.url() + "/latest.json: stopped after 10 redirects");
}

TEST(ReleaseClient, BaseIsTheSiteWithoutTrailingSlashes) {
  // Several slashes go, not just one, and the path before them stays.
  EXPECT_EQ(Client{.Base = "https://mirror.example.com/ruvelo///"}.base(), "https://mirror.example.com/ruvelo");
}

TEST(ReleaseSite, OverHTTPSOrFromThisMachine) {
  // Covers an upper-case scheme and host, IPv6 addresses in brackets, ports, and the loopback
  // names and addresses for which plain HTTP is accepted, a name under localhost included.
  for (const char* site : {"https://releases.example.com", "HTTPS://Releases.Example.com/ruvelo/",
                           "https://[2001:db8::1]:8443", "http://127.0.0.1:8080", "http://localhost/releases",
                           "http://[::1]:1", "http://build.localhost"}) {
    EXPECT_FALSE(CheckSite(site)) << site;
  }
  // Refused for different reasons: no scheme, plain HTTP to another machine, a scheme that is
  // neither http nor https, no host, and a space in the host.
  for (const char* site : {"releases.example.com", "http://releases.example.com", "http://192.0.2.1/ruvelo",
                           "ftp://releases.example.com", "file:///srv/releases", "https://", "https:///ruvelo",
                           "https://releases example.com"}) {
    // The same message serves each case and quotes the site as it was given, not in a normalized
    // form.
    EXPECT_EQ(CheckSite(site).Message(), base::Quote(site) + " is not a release site: give an https:// URL (plain "
                                                             "http:// only for this machine)");
  }
}

}  // namespace
}  // namespace update
