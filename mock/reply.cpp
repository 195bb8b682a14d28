/*
 * Builds the mock service's replies and the errors its handlers give back. A handler stops early
 * by returning one of the named failures, which carries a status and a code through the error
 * chain until FailureReply turns it into an error body. Both JSON shapes pass through TextReply,
 * which sets status, content type and body together.
 */
#include "mock/reply.h"

namespace mock {

Reply DataReply(json::Value value, int status) {
  json::Value envelope = json::Value::object();
  envelope["data"] = std::move(value);
  return TextReply(status, "application/json", json::Dump(envelope, false));
}

Reply NoContent() { return Reply{.status = 204}; }

Reply TextReply(int status, std::string contentType, std::string body) {
  return Reply{.status = status, .contentType = std::move(contentType), .body = std::move(body)};
}

Reply ErrorReply(int status, std::string_view code, std::string_view message) {
  json::Value error = json::Value::object();
  error["code"] = std::string(code);
  error["message"] = std::string(message);
  json::Value body = json::Value::object();
  body["error"] = std::move(error);
  Reply reply = TextReply(status, "application/json", json::Dump(body, false));
  // HTTP expects a 401 to name an authentication scheme; replies with another status get no extra
  // header.
  if (status == 401) reply.headers.emplace_back("WWW-Authenticate", "Bearer");
  return reply;
}

base::Error BadRequest(std::string message) { return base::Make<Failure>(400, "bad_request", std::move(message)); }
base::Error Unauthorized(std::string message) { return base::Make<Failure>(401, "unauthorized", std::move(message)); }
base::Error Forbidden(std::string message) { return base::Make<Failure>(403, "forbidden", std::move(message)); }
base::Error NotFound(std::string message) { return base::Make<Failure>(404, "not_found", std::move(message)); }
base::Error Conflict(std::string message) { return base::Make<Failure>(409, "conflict", std::move(message)); }
base::Error Invalid(std::string message) { return base::Make<Failure>(422, "validation_failed", std::move(message)); }

Reply FailureReply(const base::Error& err) {
  // The Failure's own message goes into the body, not err.Message(), which serves only errors
  // without a status of their own.
  if (const Failure* f = err.As<Failure>()) return ErrorReply(f->Status, f->Code, f->Message);
  return ErrorReply(500, "internal", err.Message());
}

}  // namespace mock
