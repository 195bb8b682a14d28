// The two ways a request to the service fails: the service answered with
// an error status (APIError), or no answer came (TransportError).
#pragma once

#include <string>

#include "base/error.h"

namespace client {

// The service answered with a status outside 200-299.
class APIError final : public base::ErrorValue {
 public:
  APIError(int status, std::string code, std::string message)
      : StatusCode(status), Code(std::move(code)), Message(std::move(message)) {}

  // "message (code, HTTP 404)", or "message (HTTP 404)" without a code; an
  // empty message reads as the status's reason phrase.
  std::string Text() const override;

  int StatusCode;
  std::string Code;
  std::string Message;  // the service's own message, possibly empty
};

// The request produced no response: "METHOD URL: cause".
class TransportError final : public base::ErrorValue {
 public:
  TransportError(std::string method, std::string url, base::Error cause)
      : Method(std::move(method)), URL(std::move(url)), Err(std::move(cause)) {}
  std::string Text() const override { return Method + " " + URL + ": " + Err.Message(); }
  std::vector<base::Error> Unwrap() const override { return {Err}; }

  std::string Method;
  std::string URL;
  base::Error Err;
};

struct Response;

// The APIError an error answer describes: the service's error body when it
// has one, else the first line of a short plain-text body.
APIError parseAPIError(const Response& r);
// The same as an error value, for callers of Client::Raw.
base::Error ParseError(const Response& r);

// The standard reason phrase of an HTTP status ("Not Found"), or "" when unknown.
std::string StatusText(int status);

bool IsNotFound(const base::Error& e);
bool IsUnauthorized(const base::Error& e);
bool IsForbidden(const base::Error& e);

}  // namespace client
