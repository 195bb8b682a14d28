// What the mock service answers, and the failures its handlers return.
// Handlers return base::Result<Reply>; a Failure in the error chain picks
// the status and the service's error body, anything else is a 500.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/error.h"
#include "base/result.h"
#include "json/record_values.h"

namespace mock {

struct Reply {
  int status = 200;
  std::string contentType;  // empty: no body
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;
};

// A success in the service's envelope: {"data": value}.
Reply DataReply(json::Value value, int status = 200);

template <class T>
Reply Data(const T& value, int status = 200) {
  return DataReply(json::Encode(value), status);
}

Reply NoContent();
Reply TextReply(int status, std::string contentType, std::string body);

// The service's error body: {"error": {"code": ..., "message": ...}}.
Reply ErrorReply(int status, std::string_view code, std::string_view message);

// A failure with the status and machine-readable code the service answers.
class Failure final : public base::ErrorValue {
 public:
  Failure(int status, std::string code, std::string message)
      : Status(status), Code(std::move(code)), Message(std::move(message)) {}
  std::string Text() const override { return Message; }

  int Status;
  std::string Code;
  std::string Message;
};

base::Error BadRequest(std::string message);    // 400 bad_request
base::Error Unauthorized(std::string message);  // 401 unauthorized
base::Error Forbidden(std::string message);     // 403 forbidden
base::Error NotFound(std::string message);      // 404 not_found
base::Error Conflict(std::string message);      // 409 conflict
base::Error Invalid(std::string message);       // 422 validation_failed

// The error reply for a handler's failure.
Reply FailureReply(const base::Error& err);

}  // namespace mock
