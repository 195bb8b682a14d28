// The release site: a static file tree with a record per release, a
// checksum list and one archive per platform, plus a record naming the
// latest release.
//
//   <base>/latest.json
//   <base>/<version>/release.json
//   <base>/<version>/SHA256SUMS
//   <base>/<version>/SHA256SUMS.sig   the makers' signature of SHA256SUMS (signature.h)
//   <base>/<version>/<ArchiveName(version, os, arch)>
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/context.h"
#include "base/error.h"
#include "base/result.h"
#include "cli/update/signature.h"
#include "client/http.h"
#include "json/record.h"

namespace update {

// A release record, as the site serves it.
struct Release {
  std::string Version;   // e.g. v1.2.3
  int64_t APILevel = 0;  // the service API level the release needs

  static constexpr auto Fields() {
    return json::fields(json::field("version", &Release::Version), json::field("api_level", &Release::APILevel));
  }
};

// The site has no such release (it answered 404). Compare by identity.
const base::Error& ErrReleaseNotFound();

// A release's checksum list, whose signature a trusted key made.
struct SignedSums {
  std::string list;
  PublicKey signer;
};

// Whether site may be a release site's base URL: whatever its checksum list
// vouches for is installed, so it must be reached over HTTPS (plain HTTP
// only on this machine) and name a host.
base::Error CheckSite(std::string_view site);

class Client {
 public:
  std::string Base;                      // the site's base URL, one that CheckSite accepts
  std::string UserAgent;                 // sent when not empty
  std::shared_ptr<client::Engine> HTTP;  // absent: the shared engine; every call is bounded by its context only
  // The keys a release must be signed with, one of them: with none, no
  // release is ever taken.
  std::vector<PublicKey> Keys;
  // Told how much of the archive has arrived, out of how much (0: unknown).
  std::function<void(size_t received, size_t total)> Progress;

  // The record of the newest release.
  base::Result<update::Release> Latest(const base::Context& ctx) const;
  // The record of the given release version ("<version>: release not found"
  // when the site has none).
  base::Result<update::Release> Release(const base::Context& ctx, const std::string& version) const;
  // The checksum list of the given release version, once its signature
  // was found to be made by one of Keys. Any other signature, or none, is
  // the error that the release was not installed.
  base::Result<SignedSums> Sums(const base::Context& ctx, const std::string& version) const;
  // The executable of the release for os and arch, from an archive whose
  // size and checksum in the signed list sums were verified before it was
  // opened.
  base::Result<std::string> Download(const base::Context& ctx, const std::string& version, const SignedSums& sums,
                                     std::string_view os, std::string_view arch) const;

  // The base URL without trailing slashes.
  std::string base() const;
  // Fetches and checks one record; expected, when not empty, is the
  // version it must name.
  base::Result<update::Release> release(const base::Context& ctx, const std::string& url,
                                        const std::string& expected) const;
  // The body of a 200 answer of at most limit bytes. Redirects are
  // followed only to where a release may come from.
  base::Result<std::string> get(const base::Context& ctx, const std::string& url, size_t limit,
                                bool showProgress = false) const;
};

}  // namespace update
