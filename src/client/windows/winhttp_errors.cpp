#include "client/windows/winhttp_errors.h"

#include <windows.h>
#include <winhttp.h>

#include <string>

#include "base/text.h"

namespace client {

namespace {

struct Reason {
  DWORD code;
  const char* text;
};

// The codes a request meets on the way, each with its reason.
// ERROR_WINHTTP_CANNOT_CONNECT stands for every refused connection attempt;
// WinHTTP does not tell a refusal from an unreachable host.
constexpr Reason kReasons[] = {
    {ERROR_WINHTTP_CANNOT_CONNECT, "connection refused"},
    {ERROR_WINHTTP_CONNECTION_ERROR, "connection reset by peer"},
    {ERROR_WINHTTP_TIMEOUT, "connection timed out"},
    // Wine's WinHTTP passes the socket's own error on.
    {WSAECONNREFUSED, "connection refused"},
    {WSAECONNRESET, "connection reset by peer"},
    {WSAECONNABORTED, "connection reset by peer"},
    {WSAETIMEDOUT, "connection timed out"},
    {ERROR_WINHTTP_INVALID_SERVER_RESPONSE, "invalid or empty reply from server"},
    // Wine gives this for every failed handshake, an untrusted certificate
    // included.
    {ERROR_WINHTTP_SECURE_CHANNEL_ERROR, "TLS handshake failed"},
    {ERROR_WINHTTP_HEADER_SIZE_OVERFLOW, "the answer's header is too large"},
    {ERROR_WINHTTP_HEADER_COUNT_EXCEEDED, "the answer's header is too large"},
    {ERROR_WINHTTP_CLIENT_AUTH_CERT_NEEDED, "the server asks for a client certificate"},
    {ERROR_WINHTTP_SECURE_FAILURE_PROXY, "SSL certificate problem: the proxy's certificate is not trusted"},
    {ERROR_WINHTTP_AUTO_PROXY_SERVICE_ERROR, "cannot find the system's proxy"},
    {ERROR_WINHTTP_BAD_AUTO_PROXY_SCRIPT, "cannot find the system's proxy"},
    {ERROR_WINHTTP_UNABLE_TO_DOWNLOAD_SCRIPT, "cannot find the system's proxy"},
};

// What a failed certificate check found, most telling first: the flag the
// check reports with ERROR_WINHTTP_SECURE_FAILURE, and the code WinHTTP
// gives in its place where it names the problem itself (0: none).
struct CertificateProblem {
  DWORD flag;
  DWORD code;
  const char* text;
};
constexpr CertificateProblem kCertificateProblems[] = {
    {WINHTTP_CALLBACK_STATUS_FLAG_CERT_REVOKED, ERROR_WINHTTP_SECURE_CERT_REVOKED, "certificate revoked"},
    {WINHTTP_CALLBACK_STATUS_FLAG_INVALID_CA, ERROR_WINHTTP_SECURE_INVALID_CA,
     "unable to get local issuer certificate"},
    {WINHTTP_CALLBACK_STATUS_FLAG_CERT_CN_INVALID, ERROR_WINHTTP_SECURE_CERT_CN_INVALID,
     "certificate does not match the host name"},
    {WINHTTP_CALLBACK_STATUS_FLAG_CERT_DATE_INVALID, ERROR_WINHTTP_SECURE_CERT_DATE_INVALID,
     "certificate has expired or is not yet valid"},
    {WINHTTP_CALLBACK_STATUS_FLAG_CERT_WRONG_USAGE, ERROR_WINHTTP_SECURE_CERT_WRONG_USAGE,
     "certificate is not for a server"},
    {WINHTTP_CALLBACK_STATUS_FLAG_INVALID_CERT, ERROR_WINHTTP_SECURE_INVALID_CERT, "invalid certificate"},
    {WINHTTP_CALLBACK_STATUS_FLAG_CERT_REV_FAILED, ERROR_WINHTTP_SECURE_CERT_REV_FAILED,
     "certificate revocation check failed"},
    {WINHTTP_CALLBACK_STATUS_FLAG_SECURITY_CHANNEL_ERROR, 0, "TLS handshake failed"},
};

}  // namespace

base::Error WinHttpError(unsigned long code, unsigned long certificateFlags, std::string_view host) {
  if (code == ERROR_WINHTTP_NAME_NOT_RESOLVED) return base::New("no such host " + base::Quote(host));
  for (const CertificateProblem& p : kCertificateProblems) {
    const bool found =
        code == ERROR_WINHTTP_SECURE_FAILURE ? (certificateFlags & p.flag) != 0 : p.code != 0 && code == p.code;
    if (found) return base::New(std::string("SSL certificate problem: ") + p.text);
  }
  if (code == ERROR_WINHTTP_SECURE_FAILURE) return base::New("SSL certificate problem");
  for (const Reason& r : kReasons) {
    if (r.code == code) return base::New(r.text);
  }
  return base::New("HTTP request failed (WinHTTP error " + std::to_string(code) + ")");
}

}  // namespace client
