// Runs the bundled mock service for a test: started on a free port of
// 127.0.0.1, stopped and reaped when the object goes away, and stopping by
// itself if the test process dies (its standard input is a pipe from us).
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

#include "json/json.h"
#include "mock/control.h"

namespace testing_support {

// Users and products of the mock's seed (mock/seed.json).
inline constexpr const char* kDemoProduct = "3f2a9c4e-7b1d-4e8a-9c6f-2d5b8e1a4c70";    // "Tally"
inline constexpr const char* kLegacyProduct = "8d4e1f6a-2c3b-4a5d-8e9f-1a2b3c4d5e6f";  // "Tally Legacy"
inline constexpr const char* kOwnerToken = "rvl_demo_owner_alice";                     // alice, owner
inline constexpr const char* kDeveloperToken = "rvl_demo_developer_bob";               // bob, developer
inline constexpr const char* kTesterToken = "rvl_demo_tester_carol";                   // carol, tester
inline constexpr const char* kViewerToken = "rvl_demo_viewer_dave";                    // dave, viewer: writes get 403
inline constexpr const char* kReadOnlyToken = "rvl_demo_readonly_bob";  // scopes [read], role cap viewer, Tally only
inline constexpr const char* kOtherProductToken = "rvl_demo_erin";      // erin: only Tally Legacy
inline constexpr const char* kRevokedToken = "rvl_demo_revoked";        // 401

// The mock service's executable.
const char* MockBinary();

struct MockOptions {
  std::string basePath;           // serve the API below basePath + "/api/v1"
  std::vector<std::string> args;  // further flags, e.g. "--api-level=0"
};

class MockService {
 public:
  explicit MockService(MockOptions options = {});
  ~MockService();
  MockService(const MockService&) = delete;
  MockService& operator=(const MockService&) = delete;

  // The URL the service serves, base path included: what RUVELO_SERVER gets.
  const std::string& url() const { return url_; }
  // Scheme, host and port only.
  const std::string& root() const { return root_; }
  pid_t pid() const { return pid_; }

  // The requests received so far (the entries of GET /_mock/requests).
  json::Document requests() const;
  // How many connections those requests came on.
  int64_t connections() const;
  void clearRequests() const;
  void fault(const mock::Fault& f) const;
  void clearFaults() const;
  // Back to the seed; forgets requests and faults.
  void reset() const;

  // Closes the service's standard input, as the death of the test process
  // would, and waits up to timeout for it to exit. Returns its exit code,
  // or -1 when it is still running.
  int closeStdinAndWait(std::chrono::milliseconds timeout);

 private:
  json::Document control(const std::string& method, const std::string& path, const std::string& body = "") const;
  void stop();

  pid_t pid_ = -1;
  int stdin_ = -1;
  int stdout_ = -1;
  std::string url_, root_;
  bool exited_ = false;
};

}  // namespace testing_support
