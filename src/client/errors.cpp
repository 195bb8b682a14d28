/*
 * Turns an error answer of the service into an APIError and words it for people. parseAPIError
 * takes code and message from the JSON error body, or else a short first line of plain text, and
 * ParseError wraps the same value as a base::Error. An absent message stays empty in the APIError;
 * only Text() fills in the status's reason phrase. The status helpers at the end work the other
 * way, finding the APIError inside an error and comparing its status.
 */
#include "client/errors.h"

#include "base/text.h"
#include "client/http.h"
#include "json/decode_text.h"
#include "json/record.h"

namespace client {

std::string StatusText(int status) {
  switch (status) {
    case 100: return "Continue";
    case 101: return "Switching Protocols";
    case 102: return "Processing";
    case 103: return "Early Hints";
    case 200: return "OK";
    case 201: return "Created";
    case 202: return "Accepted";
    case 203: return "Non-Authoritative Information";
    case 204: return "No Content";
    case 205: return "Reset Content";
    case 206: return "Partial Content";
    case 207: return "Multi-Status";
    case 208: return "Already Reported";
    case 226: return "IM Used";
    case 300: return "Multiple Choices";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 304: return "Not Modified";
    case 305: return "Use Proxy";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 402: return "Payment Required";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 406: return "Not Acceptable";
    case 407: return "Proxy Authentication Required";
    case 408: return "Request Timeout";
    case 409: return "Conflict";
    case 410: return "Gone";
    case 411: return "Length Required";
    case 412: return "Precondition Failed";
    // 413 and 414 keep the wording of the older HTTP standard, not today's Content Too Large and
    // URI Too Long.
    case 413: return "Request Entity Too Large";
    case 414: return "Request URI Too Long";
    case 415: return "Unsupported Media Type";
    case 416: return "Requested Range Not Satisfiable";
    case 417: return "Expectation Failed";
    case 418: return "I'm a teapot";
    case 421: return "Misdirected Request";
    case 422: return "Unprocessable Entity";
    case 423: return "Locked";
    case 424: return "Failed Dependency";
    case 425: return "Too Early";
    case 426: return "Upgrade Required";
    case 428: return "Precondition Required";
    case 429: return "Too Many Requests";
    case 431: return "Request Header Fields Too Large";
    case 451: return "Unavailable For Legal Reasons";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    case 505: return "HTTP Version Not Supported";
    case 506: return "Variant Also Negotiates";
    case 507: return "Insufficient Storage";
    case 508: return "Loop Detected";
    case 510: return "Not Extended";
    case 511: return "Network Authentication Required";
    default: return "";
  }
}

// Status 404 with code "gone" and message "no item" reads "no item (gone, HTTP 404)"; with both
// empty it reads "Not Found (HTTP 404)".
std::string APIError::Text() const {
  const std::string text = Message.empty() ? StatusText(StatusCode) : Message;
  const std::string status = "HTTP " + std::to_string(StatusCode);
  return Code.empty() ? text + " (" + status + ")" : text + " (" + Code + ", " + status + ")";
}

namespace {

// The service's error body: {"error": {"code": "...", "message": "..."}}.
struct ErrorDetail {
  std::string code;
  std::string message;
  // Ties each JSON name to its member: the members may be renamed, the quoted names must stay
  // those the service sends.
  static constexpr auto Fields() {
    return json::fields(json::field("code", &ErrorDetail::code), json::field("message", &ErrorDetail::message));
  }
};
struct ErrorBody {
  ErrorDetail error;
  static constexpr auto Fields() { return json::fields(json::field("error", &ErrorBody::error)); }
};

// A longer first line is not a message meant for people.
constexpr size_t kMaxTextMessage = 200;

}  // namespace

// The status is taken over unchecked, so the caller decides beforehand that the answer is an
// error.
APIError parseAPIError(const Response& r) {
  base::Result<ErrorBody> body = json::DecodeText<ErrorBody>(r.body);
  // Decoding alone is not enough, since the JSON may hold neither a code nor a message. One of the
  // two suffices; with both empty the body is read as text below.
  if (body.ok() && (!body->error.code.empty() || !body->error.message.empty())) {
    return APIError(r.status, body->error.code, body->error.message);
  }
  // Trimming before the cut keeps blank lines at the top from counting as the first line.
  std::string_view line = base::TrimSpace(r.body);
  // Without a line break find gives npos and substr takes the whole text. The second trim removes
  // blanks left before the break.
  line = base::TrimSpace(line.substr(0, line.find('\n')));
  // An HTML page (a proxy's or gateway's) says nothing useful in one line.
  if (line.size() > kMaxTextMessage || line.starts_with('<')) line = {};
  // A dropped line leaves the message empty, so an HTML page sent with a 502 reads "Bad Gateway
  // (HTTP 502)".
  return APIError(r.status, "", std::string(line));
}

base::Error ParseError(const Response& r) { return base::Make<APIError>(parseAPIError(r)); }

namespace {
bool hasStatus(const base::Error& e, int status) {
  // As gives null when e holds no APIError, as when no answer came, and then no status matches.
  const APIError* api = e.As<APIError>();
  return api != nullptr && api->StatusCode == status;
}
}  // namespace

bool IsNotFound(const base::Error& e) { return hasStatus(e, 404); }
bool IsUnauthorized(const base::Error& e) { return hasStatus(e, 401); }
bool IsForbidden(const base::Error& e) { return hasStatus(e, 403); }

}  // namespace client
