/*
 * Sends HTTP requests with libcurl's easy interface and gathers each answer into an HttpReply. The
 * free Fetch makes a session for one request, while an HttpSession keeps its curl handle, and with
 * it any open connection, from one request to the next. Because the handle also remembers its
 * options, perform sets anew each option that depends on the request.
 */
#include "support/http.h"

#include <curl/curl.h>

#include <cctype>

namespace testing_support {

namespace {

size_t collectBody(char* data, size_t size, size_t n, void* out) {
  static_cast<std::string*>(out)->append(data, size * n);
  return size * n;
}

// libcurl hands over one header line per call. "Content-Type: text/plain" is stored as
// "content-type" with the value "text/plain"; a line without a colon, such as the status line, is
// skipped, and a repeated name keeps its last value.
size_t collectHeader(char* data, size_t size, size_t n, void* out) {
  const std::string line(data, size * n);
  const size_t colon = line.find(':');
  if (colon != std::string::npos) {
    std::string name = line.substr(0, colon);
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::string value = line.substr(colon + 1);
    while (!value.empty() && std::isspace(static_cast<unsigned char>(value.front()))) value.erase(0, 1);
    while (!value.empty() && std::isspace(static_cast<unsigned char>(value.back()))) value.pop_back();
    (*static_cast<std::map<std::string, std::string>*>(out))[name] = value;
  }
  // Any other count would make libcurl abort the transfer.
  return size * n;
}

HttpReply perform(CURL* curl, const HttpRequest& req) {
  HttpReply reply;
  curl_slist* headers = nullptr;
  for (const std::string& h : req.headers) headers = curl_slist_append(headers, h.c_str());
  curl_easy_setopt(curl, CURLOPT_URL, req.url.c_str());
  curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);  // forget the previous request's body
  if (req.hasBody || !req.body.empty()) {
    // libcurl keeps this pointer without copying, so req must outlive the transfer. The explicit
    // size lets a body hold zero bytes.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, req.body.data());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(req.body.size()));
  }
  // Replaces only the method word, so a PUT or DELETE can go out with or without a body.
  curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, req.method.c_str());
  curl_easy_setopt(curl, CURLOPT_NOBODY, req.method == "HEAD" ? 1L : 0L);
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collectBody);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply.body);
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, collectHeader);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &reply.headers);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, 30L);
  const CURLcode rc = curl_easy_perform(curl);
  if (rc != CURLE_OK) reply.error = curl_easy_strerror(rc);
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply.status);
  curl_slist_free_all(headers);
  // The handle outlives this call and must not keep a pointer to the freed list.
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, nullptr);
  return reply;
}

}  // namespace

HttpReply Fetch(const HttpRequest& req) {
  HttpSession session;
  return session.Fetch(req);
}

HttpSession::HttpSession() : curl_(curl_easy_init()) {}
HttpSession::~HttpSession() { curl_easy_cleanup(static_cast<CURL*>(curl_)); }

HttpReply HttpSession::Fetch(const HttpRequest& req) { return perform(static_cast<CURL*>(curl_), req); }

}  // namespace testing_support
