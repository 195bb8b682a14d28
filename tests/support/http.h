// A plain HTTP client for tests that talk to the mock service directly
// (its control API, or the API without the ruvelo client in between).
#pragma once

#include <map>
#include <string>
#include <vector>

namespace testing_support {

struct HttpReply {
  long status = 0;                             // 0 when no response came
  std::string error;                           // why no (complete) response came; empty on success
  std::map<std::string, std::string> headers;  // lower-case names
  std::string body;
};

struct HttpRequest {
  std::string method = "GET";
  std::string url;
  std::vector<std::string> headers;  // "Name: value"
  std::string body;
  bool hasBody = false;
};

HttpReply Fetch(const HttpRequest& req);

// Several requests over one connection (the connection is reused when
// the server keeps it open).
class HttpSession {
 public:
  HttpSession();
  ~HttpSession();
  HttpSession(const HttpSession&) = delete;
  HttpSession& operator=(const HttpSession&) = delete;

  HttpReply Fetch(const HttpRequest& req);

 private:
  void* curl_;
};

}  // namespace testing_support
