/*
 * Fetches release records, signed checksum lists and archives from a release site, and lets an
 * executable out only once its archive matches the list. Each request goes through Client::get,
 * which checks every location before asking it, follows redirects itself and bounds the body. A
 * caller takes a SignedSums from Sums first and hands it to Download, which looks up the archive's
 * digest there and does not check the signature again. Release versions are validated before they
 * become part of a URL.
 */
#include "cli/update/release.h"

#include "base/sha256.h"
#include "base/text.h"
#include "cli/update/archive.h"
#include "cli/update/checksums.h"
#include "cli/update/limits.h"
#include "cli/update/version.h"
#include "client/errors.h"
#include "client/url.h"
#include "json/decode_text.h"

namespace update {

namespace {

// An archive over plain HTTP could be swapped, checksum list and all, by
// anyone on the way, so a release comes over HTTPS, or over plain HTTP from
// this machine only.
bool plainHTTPFromAnotherMachine(const client::URL& url) {
  return url.scheme == "http" && !client::isLoopback(url.hostname());
}

// Whether url may carry a release.
base::Error checkSecure(const std::string& url) {
  // A URL that does not parse passes here; get hands it on to the engine, whose error is then the
  // one reported.
  const base::Result<client::URL> parsed = client::ParseURL(url);
  if (!parsed.ok() || !plainHTTPFromAnotherMachine(*parsed)) return base::Error();
  return base::New("GET " + url +
                   ": refusing to download a release over plain HTTP from another machine; use https://");
}

// Ten redirects are followed, so one get makes at most eleven requests.
constexpr int kMaxRedirects = 10;

// Other 3xx answers, such as 304, are not followed and end up in body as an unexpected status.
bool isRedirect(int status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// Whether reference starts with a scheme ("https:").
bool hasScheme(std::string_view reference) {
  auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  const size_t colon = reference.find(':');
  if (colon == std::string_view::npos || colon == 0 || !letter(reference[0])) return false;
  for (char c : reference.substr(0, colon)) {
    // A slash, question mark or hash before the colon ends up here, so "a/b:c" is a relative path
    // and not a scheme "a/b".
    if (!letter(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.') return false;
  }
  return true;
}

// Where a redirect from url (a URL that was fetched, so it parses) to the
// location it named leads.
std::string resolveLocation(const std::string& url, const std::string& location) {
  if (hasScheme(location)) return location;
  const client::URL from = *client::ParseURL(url);
  // This test has to come before the one for a single slash, which would otherwise take the host
  // in "//host/x" for a path on the old origin.
  if (location.starts_with("//")) return from.scheme + ":" + location;
  const std::string origin = from.scheme + "://" + from.host;
  if (location.starts_with("/")) return origin + location;
  // The query or fragment is set aside so that dots and slashes inside it are not taken for path
  // segments. With neither, end is npos and the whole location is path.
  const size_t end = location.find_first_of("?#");
  // The location replaces what follows the last slash: from "/a/b.json", "../c?x=1" gives
  // "/a/../c", which becomes "/c" and gets "?x=1" back.
  const std::string path = from.path.substr(0, from.path.rfind('/') + 1) + location.substr(0, end);
  return origin + client::removeDotSegments(path) + (end == std::string::npos ? "" : location.substr(end));
}

// The body of the final answer to a GET of url.
base::Result<std::string> body(const std::string& url, size_t limit, client::Response resp) {
  // Wrapping keeps the sentinel findable with Is, which Release relies on to word a missing
  // release differently.
  if (resp.status == 404) return base::Wrap(ErrReleaseNotFound(), "GET " + url + ": " + ErrReleaseNotFound().Message());
  if (resp.status != 200) {
    const std::string reason = client::StatusText(resp.status);
    return base::New("GET " + url + ": " + std::to_string(resp.status) + (reason.empty() ? "" : " " + reason));
  }
  // get lets one byte more than limit arrive, so a body of limit + 1 bytes is seen as too large
  // even when the engine did not cut it off.
  if (resp.truncated || resp.body.size() > limit) return tooLarge(url, limit);
  return std::move(resp.body);
}

}  // namespace

base::Error CheckSite(std::string_view site) {
  const base::Result<client::URL> url = client::ParseURL(site);
  if (url.ok() && (url->scheme == "https" || url->scheme == "http") && !url->hostname().empty() &&
      !plainHTTPFromAnotherMachine(*url)) {
    return base::Error();
  }
  return base::New(base::Quote(site) + " is not a release site: give an https:// URL (plain http:// only for this "
                   "machine)");
}

const base::Error& ErrReleaseNotFound() {
  // One static object serves all callers, since the comparison is by identity; a fresh error with
  // the same text would not match.
  static const base::Error err = base::New("release not found");
  return err;
}

std::string Client::base() const {
  std::string_view b = Base;
  while (b.ends_with('/')) b.remove_suffix(1);
  return std::string(b);
}

base::Result<std::string> Client::get(const base::Context& ctx, const std::string& url, size_t limit,
                                      bool showProgress) const {
  // The one request object is reused for each hop, with only its URL replaced, so headers, size
  // limit and progress callback stay the same along a chain of redirects.
  client::Request req{.method = "GET", .url = url};
  if (!UserAgent.empty()) req.headers.push_back({"User-Agent", UserAgent});
  // One byte past the limit tells an oversized body from one that fits,
  // without ever holding more.
  req.maxBody = limit + 1;
  // Each location is checked before it is asked, so a redirect cannot take
  // a download to plain HTTP.
  req.followRedirects = false;
  if (showProgress) req.progress = Progress;

  const std::shared_ptr<client::Engine> engine = HTTP ? HTTP : client::Engine::Shared();
  for (int hop = 0;; ++hop) {
    // Runs for the first URL as well as for each redirect target, so a Base that never went
    // through CheckSite is still held to HTTPS or this machine.
    if (base::Error e = checkSecure(req.url)) return e;
    base::Result<client::Response> resp = engine->Perform(ctx, req);
    // A transport failure names the URL of the hop that failed, while the errors from body and the
    // redirect limit name the URL first asked for.
    if (!resp.ok()) return base::Make<client::TransportError>("GET", req.url, resp.error());
    const std::string location = resp->header("Location");
    // A redirect without a Location leads nowhere, so it is treated as the final answer and fails
    // in body for not being 200.
    if (!isRedirect(resp->status) || location.empty()) return body(url, limit, std::move(*resp));
    // Tested after the answer arrives: at hop 10, the eleventh request, a normal answer is still
    // taken and only a further redirect fails.
    if (hop == kMaxRedirects) {
      return base::New("GET " + url + ": stopped after " + std::to_string(kMaxRedirects) + " redirects");
    }
    // A relative location is resolved against the current hop, not against the URL first asked
    // for.
    req.url = resolveLocation(req.url, location);
  }
}

base::Result<update::Release> Client::release(const base::Context& ctx, const std::string& url,
                                              const std::string& expected) const {
  const base::Result<std::string> body = get(ctx, url, kMaxRecordBytes);
  if (!body.ok()) return body.error();
  base::Result<update::Release> rel = json::DecodeText<update::Release>(*body);
  if (!rel.ok()) return base::Wrap(rel.error(), "read " + url + ": " + rel.error().Message());
  // An absent version field leaves the string empty, which is not valid, so "{}" is refused here
  // too. With expected empty, as Latest passes it, any valid version will do.
  if (!Valid(rel->Version) || (!expected.empty() && rel->Version != expected)) {
    return base::New("read " + url + ": unexpected version " + base::Quote(rel->Version));
  }
  return rel;
}

base::Result<update::Release> Client::Latest(const base::Context& ctx) const {
  return release(ctx, base() + "/latest.json", "");
}

base::Result<update::Release> Client::Release(const base::Context& ctx, const std::string& version) const {
  if (!Valid(version)) return NotAReleaseVersion(version);
  base::Result<update::Release> rel = release(ctx, base() + "/" + version + "/release.json", version);
  // Names the version in place of the record's URL. Other failures, a transport error among them,
  // pass through unchanged.
  if (!rel.ok() && rel.error().Is(ErrReleaseNotFound())) {
    return base::Wrap(ErrReleaseNotFound(), version + ": " + ErrReleaseNotFound().Message());
  }
  return rel;
}

base::Result<SignedSums> Client::Sums(const base::Context& ctx, const std::string& version) const {
  if (!Valid(version)) return NotAReleaseVersion(version);
  const std::string dir = base() + "/" + version + "/";
  // Every signature problem gets this same opening, with the particular cause in brackets.
  auto notSigned = [&](const std::string& why) {
    return base::New(version + ": the release is not signed by a key this build of ruvelo trusts, so it was not "
                     "installed (" + why + ")");
  };

  base::Result<std::string> list = get(ctx, dir + "SHA256SUMS", kMaxRecordBytes);
  // A missing or unreachable list is reported as it is; only trouble with the signature counts as
  // unsigned.
  if (!list.ok()) return list.error();
  const base::Result<std::string> file = get(ctx, dir + "SHA256SUMS.sig", kMaxSignatureBytes);
  // A site that cannot be reached says so; whatever else keeps the
  // signature from being read (none there, one too large) leaves the
  // release unsigned.
  if (!file.ok() && file.error().As<client::TransportError>()) return file.error();
  if (!file.ok()) return notSigned(file.error().Message());
  const base::Result<Signature> sig = ParseSignature(*file);
  if (!sig.ok()) return notSigned("SHA256SUMS.sig: " + sig.error().Message());
  // The signature is checked over the list's bytes exactly as fetched, so even an added line end
  // makes it fail.
  std::optional<PublicKey> signer = SignerOf(Keys, *list, *sig);
  if (!signer) return notSigned("SHA256SUMS.sig was made by another key, or for another list");
  // The very bytes that were verified are handed on, so Download never reads the list from the
  // site a second time.
  return SignedSums{std::move(*list), std::move(*signer)};
}

base::Result<std::string> Client::Download(const base::Context& ctx, const std::string& version,
                                           const SignedSums& sums, std::string_view os, std::string_view arch) const {
  if (!Valid(version)) return NotAReleaseVersion(version);
  const std::string dir = base() + "/" + version + "/";
  const std::string name = ArchiveName(version, os, arch);

  const std::optional<std::string> want = lookupSum(sums.list, name);
  // Decided from the list alone, so a platform without a build costs no archive download.
  if (!want) return base::New(version + " has no build for " + std::string(os) + "/" + std::string(arch));

  // The only call that asks for progress; the records and lists are fetched silently.
  const base::Result<std::string> archive = get(ctx, dir + name, kMaxArchiveBytes, true);
  if (!archive.ok()) return archive.error();
  // The digest has to match before Extract runs, so that no archive parser sees bytes the signed
  // list does not vouch for.
  if (base::SHA256Hex(*archive) != *want) {
    return base::New(name + ": checksum mismatch; the download is damaged or was tampered with");
  }
  // The executable's name follows the os asked for, not the machine running this, so a Windows
  // archive can be opened anywhere.
  return Extract(name, *archive, executableName(os));
}

}  // namespace update
