/*
 * Runs the mock service as a child process with pipes on its standard input and output, and steers
 * it over HTTP. The constructor starts it and waits for the URL on its first line of output, which
 * every later request depends on. The fault, reset and request-log methods all go through control,
 * which turns a failed exchange into an exception. stop ends and reaps the child, and exited_
 * records that this has been done.
 */
#include "support/mock_service.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <thread>

#include "json/record_values.h"
#include "support/http.h"
#include "support/process.h"

namespace testing_support {

namespace {

constexpr auto kStartTimeout = std::chrono::seconds(30);  // sanitizer builds start slowly
constexpr auto kStopTimeout = std::chrono::seconds(10);

// The first line the service prints: its URL.
std::string readLine(int fd) {
  std::string line;
  const auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
  while (line.empty() || line.back() != '\n') {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) throw std::runtime_error("ruvelo-mock did not print its URL in time");
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left.count())) < 0 && errno != EINTR) throw std::runtime_error("poll failed");
    char c;
    // One byte at a time, so nothing after the line end is taken from the pipe. A result of 0
    // means that no process holds the write end any more.
    const ssize_t n = read(fd, &c, 1);
    if (n == 0) throw std::runtime_error("ruvelo-mock exited before printing its URL");
    if (n > 0) line += c;
  }
  line.pop_back();
  return line;
}

}  // namespace

const char* MockBinary() { return RUVELO_MOCK_BINARY; }

MockService::MockService(MockOptions options) {
  int in[2], out[2];
  // Close-on-exec keeps the pipe ends out of started programs. A child holding the write end of
  // its own input would never see that input end. The copies made by dup2 below lose the flag and
  // stay open.
  if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);

  // The strings live here while argv only points into them, so the list must be complete before
  // the pointers are taken.
  std::vector<std::string> argStore{MockBinary(), "--port=0", "--exit-on-stdin-eof"};
  if (!options.basePath.empty()) argStore.push_back("--base-path=" + options.basePath);
  argStore.insert(argStore.end(), options.args.begin(), options.args.end());
  std::vector<char*> argv;
  for (std::string& a : argStore) argv.push_back(a.data());
  argv.push_back(nullptr);
  char* envp[] = {const_cast<char*>("PATH=/usr/bin:/bin"), nullptr};

  const int rc = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp);
  posix_spawn_file_actions_destroy(&actions);
  // The child has its own copies of these two ends. Keeping out[1] open here would stop readLine
  // from noticing that the child had exited.
  close(in[0]);
  close(out[1]);
  stdin_ = in[1];
  stdout_ = out[0];
  if (rc != 0) {
    pid_ = -1;
    close(stdin_);
    close(stdout_);
    throw std::runtime_error("cannot start " + argStore[0]);
  }
  // The destructor does not run when a constructor throws, so the child and the pipes have to be
  // cleaned up here.
  try {
    url_ = readLine(stdout_);
  } catch (...) {
    stop();
    throw;
  }
  const size_t hostStart = url_.find("://") + 3;
  root_ = url_.substr(0, url_.find('/', hostStart));
}

MockService::~MockService() { stop(); }

void MockService::stop() {
  // A reaped pid may be given to another process, so no signal is sent once exited_ is set.
  if (pid_ > 0 && !exited_) {
    kill(pid_, SIGTERM);
    if (waitExit(pid_, kStopTimeout) < 0) {
      kill(pid_, SIGKILL);
      waitExit(pid_, kStopTimeout);
    }
    exited_ = true;
  }
  if (stdin_ >= 0) close(stdin_);
  if (stdout_ >= 0) close(stdout_);
  stdin_ = stdout_ = -1;
}

int MockService::closeStdinAndWait(std::chrono::milliseconds timeout) {
  if (stdin_ >= 0) close(stdin_);
  stdin_ = -1;
  const int code = waitExit(pid_, timeout);
  // After a timeout exited_ stays false, so the destructor still stops the process.
  if (code >= 0) exited_ = true;
  return code;
}

// Paths are appended to root_, not url_, so a base path does not apply to them. An empty body is
// sent as no body, and an empty reply gives a null document.
json::Document MockService::control(const std::string& method, const std::string& path, const std::string& body) const {
  // Said to be JSON: a body taken for a form is refused past 8 KiB.
  HttpReply r = Fetch({.method = method,
                       .url = root_ + path,
                       .headers = {"Content-Type: application/json"},
                       .body = body,
                       .hasBody = !body.empty()});
  if (!r.error.empty() || r.status >= 300) {
    throw std::runtime_error(method + " " + path + ": " + (r.error.empty() ? r.body : r.error));
  }
  if (r.body.empty()) return nullptr;
  base::Result<json::Document> doc = json::Parse(r.body);
  if (!doc.ok()) throw std::runtime_error(method + " " + path + ": " + doc.error().Message());
  return *doc;
}

json::Document MockService::requests() const { return control("GET", "/_mock/requests")["requests"]; }

int64_t MockService::connections() const { return control("GET", "/_mock/requests")["connections"].get<int64_t>(); }

void MockService::clearRequests() const { control("DELETE", "/_mock/requests"); }

void MockService::fault(const mock::Fault& f) const {
  control("POST", "/_mock/faults", json::Dump(json::Encode(f), false));
}

void MockService::clearFaults() const { control("DELETE", "/_mock/faults"); }

void MockService::reset() const { control("POST", "/_mock/reset"); }

}  // namespace testing_support
