// A scripted stand-in for the service in unit tests of the session: canned
// answers per method and request target, with every request recorded.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "client/client.h"
#include "client/test_server.h"

namespace ops::testing {

class FakeService {
 public:
  struct Answer {
    int status = 200;
    std::string body;
    int times = -1;  // how often it answers before falling back; -1: always
  };

  FakeService() {
    auto handler = [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard lock(mu_);
      const std::string key = req.method + " " + req.target;
      requests_.push_back(key);
      bodies_.push_back(req.body);
      auto it = answers_.find(key);
      if (it == answers_.end() || it->second.empty()) {
        res.status = 404;
        res.set_content(R"({"error":{"code":"not_found","message":"not found"}})", "application/json");
        return;
      }
      Answer& a = it->second.front();
      res.status = a.status;
      res.set_content(a.body, "application/json");
      if (a.times > 0 && --a.times == 0) it->second.erase(it->second.begin());
    };
    server_.server().Get(".*", handler);
    server_.server().Post(".*", handler);
    server_.server().Patch(".*", handler);
    server_.server().Delete(".*", handler);
    server_.Start();
  }

  // Answers "data": data for method and target (path below /api/v1, with query).
  void on(const std::string& method, const std::string& target, const std::string& data, int times = -1) {
    answer(method, target, {200, "{\"data\":" + data + "}", times});
  }
  void answer(const std::string& method, const std::string& target, Answer a) {
    std::lock_guard lock(mu_);
    answers_["" + method + " /api/v1" + target].push_back(std::move(a));
  }

  // How many requests reached method and target.
  int count(const std::string& method, const std::string& target) const {
    std::lock_guard lock(mu_);
    int n = 0;
    for (const auto& r : requests_) n += r == method + " /api/v1" + target;
    return n;
  }
  std::vector<std::string> requests() const {
    std::lock_guard lock(mu_);
    return requests_;
  }

  // A client with an engine of its own: its idle connections close with it,
  // so the server does not wait out their keep-alive time when it stops.
  client::Client client() const {
    return *client::New(server_.URL(), {client::WithEngine(std::make_shared<client::Engine>(client::Engine::Options{})),
                                        client::WithBackoff([](int) { return std::chrono::milliseconds(0); })});
  }

 private:
  mutable std::mutex mu_;
  std::map<std::string, std::vector<Answer>> answers_;
  std::vector<std::string> requests_;
  std::vector<std::string> bodies_;
  // Declared last, so it stops, and its handlers end, before the state they use goes.
  client::testing::TestServer server_;
};

}  // namespace ops::testing
