#include "cli/update/release.h"

#include "base/sha256.h"
#include "base/text.h"
#include "cli/update/archive.h"
#include "cli/update/checksums.h"
#include "cli/update/limits.h"
#include "cli/update/version.h"
#include "client/errors.h"
#include "client/url.h"

namespace update {

namespace {

// Whether url may carry a release: an archive over plain HTTP could be
// swapped, checksum list and all, by anyone on the way, so only HTTPS
// counts, except on this machine.
base::Error checkSecure(const std::string& url) {
  const base::Result<client::URL> parsed = client::ParseURL(url);
  if (!parsed.ok() || parsed->scheme != "http" || client::isLoopback(parsed->hostname())) return base::Error();
  return base::New("GET " + url +
                   ": refusing to download a release over plain HTTP from another machine; use https://");
}

}  // namespace

const base::Error& ErrReleaseNotFound() {
  static const base::Error err = base::New("release not found");
  return err;
}

std::string Client::base() const {
  std::string_view b = Base.empty() ? kDefaultReleaseSite : std::string_view(Base);
  while (b.ends_with('/')) b.remove_suffix(1);
  return std::string(b);
}

base::Result<std::string> Client::get(const base::Context& ctx, const std::string& url, size_t limit) const {
  if (base::Error e = checkSecure(url)) return e;
  client::Request req{.method = "GET", .url = url};
  if (!UserAgent.empty()) req.headers.push_back({"User-Agent", UserAgent});
  // One byte past the limit tells an oversized body from one that fits,
  // without ever holding more.
  req.maxBody = limit + 1;

  const std::shared_ptr<client::Engine> engine = HTTP ? HTTP : client::Engine::Shared();
  base::Result<client::Response> resp = engine->Perform(ctx, req);
  if (!resp.ok()) return base::Make<client::TransportError>("GET", url, resp.error());
  if (resp->status == 404)
    return base::Wrap(ErrReleaseNotFound(), "GET " + url + ": " + ErrReleaseNotFound().Message());
  if (resp->status != 200) {
    const std::string reason = client::StatusText(resp->status);
    return base::New("GET " + url + ": " + std::to_string(resp->status) + (reason.empty() ? "" : " " + reason));
  }
  if (resp->truncated || resp->body.size() > limit) return tooLarge(url, limit);
  return std::move(resp->body);
}

base::Result<update::Release> Client::release(const base::Context& ctx, const std::string& url,
                                              const std::string& expected) const {
  const base::Result<std::string> body = get(ctx, url, kMaxRecordBytes);
  if (!body.ok()) return body.error();
  base::Result<update::Release> rel = json::DecodeText<update::Release>(*body);
  if (!rel.ok()) return base::Wrap(rel.error(), "read " + url + ": " + rel.error().Message());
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
  if (!rel.ok() && rel.error().Is(ErrReleaseNotFound())) {
    return base::Wrap(ErrReleaseNotFound(), version + ": " + ErrReleaseNotFound().Message());
  }
  return rel;
}

base::Result<std::string> Client::Download(const base::Context& ctx, const std::string& version, std::string_view os,
                                           std::string_view arch) const {
  if (!Valid(version)) return NotAReleaseVersion(version);
  const std::string dir = base() + "/" + version + "/";
  const std::string name = ArchiveName(version, os, arch);

  const base::Result<std::string> sums = get(ctx, dir + "SHA256SUMS", kMaxRecordBytes);
  if (!sums.ok()) return sums.error();
  const std::optional<std::string> want = lookupSum(*sums, name);
  if (!want) return base::New(version + " has no build for " + std::string(os) + "/" + std::string(arch));

  const base::Result<std::string> archive = get(ctx, dir + name, kMaxArchiveBytes);
  if (!archive.ok()) return archive.error();
  if (base::SHA256Hex(*archive) != *want) {
    return base::New(name + ": checksum mismatch; the download is damaged or was tampered with");
  }
  return Extract(name, *archive, executableName(os));
}

}  // namespace update
