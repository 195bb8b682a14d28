// Where an engine finds the certificates it trusts. The system's store is
// read as a hashed directory when it is one: one file per certificate,
// named by the hash of its subject ("5ad8a5d6.0"), where a handshake looks
// up the few certificates it needs instead of parsing the whole bundle file
// of a hundred and more in every process.
#pragma once

#include <optional>
#include <string>

namespace client {

// Where Debian and its derivatives keep both the bundle and the hashed links.
inline constexpr const char* kSystemCertDir = "/etc/ssl/certs";

// Whether path is a directory holding at least one hashed certificate name.
bool IsHashedCertDirectory(const std::string& path);

// libcurl's two places to trust: a bundle file and a hashed directory.
// Unset keeps libcurl's default for it; an empty file reads no bundle.
struct TrustPaths {
  std::optional<std::string> file;
  std::optional<std::string> dir;
};

// A file or directory given (SSL_CERT_FILE, SSL_CERT_DIR) is used as given,
// beside libcurl's default for the other. With neither, the system
// directory alone when it is hashed, else libcurl's defaults.
TrustPaths ChooseTrust(const std::string& file, const std::string& dir, const std::string& systemDir);

}  // namespace client
