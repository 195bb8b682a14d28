/*
 * Checks the wording of WinHttpError by passing it a table of codes and certificate flags, all
 * with the same host, and comparing each message in full. The rows cover the lookup by code, the
 * lookup by flag and the fallbacks for causes that neither table names.
 */
#include "client/windows/winhttp_errors.h"

#include <gtest/gtest.h>
#include <windows.h>
#include <winhttp.h>

namespace client {
namespace {

TEST(WinHttpErrors, ReadAsTheOtherSystemsReasons) {
  struct Case {
    DWORD code;
    DWORD certificateFlags;
    std::string message;
  };
  // In the row with two flags INVALID_CA wins over CERT_DATE_INVALID because its entry stands
  // earlier in kCertificateProblems. A failed check with no flags gets the bare prefix, and
  // ERROR_WINHTTP_INTERNAL_ERROR, having no entry, is reported by number.
  const std::vector<Case> cases = {
      {ERROR_WINHTTP_NAME_NOT_RESOLVED, 0, "no such host \"api.example.test\""},
      {ERROR_WINHTTP_CANNOT_CONNECT, 0, "connection refused"},
      {WSAECONNREFUSED, 0, "connection refused"},
      {ERROR_WINHTTP_CONNECTION_ERROR, 0, "connection reset by peer"},
      {WSAECONNRESET, 0, "connection reset by peer"},
      {ERROR_WINHTTP_TIMEOUT, 0, "connection timed out"},
      {ERROR_WINHTTP_INVALID_SERVER_RESPONSE, 0, "invalid or empty reply from server"},
      // A failed check names what it found, the most telling first.
      {ERROR_WINHTTP_SECURE_FAILURE,
       WINHTTP_CALLBACK_STATUS_FLAG_INVALID_CA | WINHTTP_CALLBACK_STATUS_FLAG_CERT_DATE_INVALID,
       "SSL certificate problem: unable to get local issuer certificate"},
      {ERROR_WINHTTP_SECURE_FAILURE, WINHTTP_CALLBACK_STATUS_FLAG_CERT_CN_INVALID,
       "SSL certificate problem: certificate does not match the host name"},
      {ERROR_WINHTTP_SECURE_FAILURE, 0, "SSL certificate problem"},
      {ERROR_WINHTTP_SECURE_CERT_DATE_INVALID, 0,
       "SSL certificate problem: certificate has expired or is not yet valid"},
      {ERROR_WINHTTP_SECURE_INVALID_CA, 0, "SSL certificate problem: unable to get local issuer certificate"},
      {ERROR_WINHTTP_SECURE_CHANNEL_ERROR, 0, "TLS handshake failed"},
      {ERROR_WINHTTP_INTERNAL_ERROR, 0, "HTTP request failed (WinHTTP error 12004)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WinHttpError(c.code, c.certificateFlags, "api.example.test").Message(), c.message) << c.code;
  }
}

}  // namespace
}  // namespace client
