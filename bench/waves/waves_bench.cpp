// Every read command and the common writes against the mock service with a
// fixed latency added to each answer, beside the limit that no command can
// beat: its dependency chain (the requests that each need an earlier
// answer) times the latency, plus the command's own start, measured against
// a mock without latency. For each command it prints the requests it made,
// the waves the mock saw them arrive in, the chain's depth, and wall time
// over that limit.
//   waves_bench [--latency MS] [--runs N] [--tls CERT KEY [--system-store]] [--ruvelo PATH] [NAME...]
// With --tls the commands reach the mock through an HTTP/2 front over TLS
// (nghttpx) with that certificate, trusted through SSL_CERT_FILE, or with
// --system-store through the system's trust store, which must hold it.
// --ruvelo measures another build's executable. Names choose commands by the start of their name ("req", "doc show").
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/cli.h"
#include "support/mock_service.h"
#include "support/process.h"
#include "support/reports.h"

using namespace testing_support;

namespace {

struct Case {
  std::string name;
  std::vector<std::string> args;
  // The longest chain of requests that each need an earlier one's answer.
  int depth = 1;
  bool write = false;  // changes the product: the mock is reset before each run
  std::string input;
};

// Depths follow what each command has to know before it can ask: anything
// found only in an earlier answer (an item's ID behind its identifier or
// name, the targets of its links) costs a wave. A change waits for every
// reference it uses, and the view printed after it reads the item afresh,
// which its parts then hang off.
std::vector<Case> cases() {
  std::string goRun;
  if (FILE* f = std::fopen(kGoRun.c_str(), "rb")) {
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) goRun.append(buffer, n);
    std::fclose(f);
  }
  return {
      {"version", {"version"}, 1},
      {"whoami", {"whoami"}, 1},
      {"req list", {"req", "list"}, 1},
      {"req list --status", {"req", "list", "--status", "In Progress"}, 2},
      {"task list", {"task", "list"}, 1},
      {"req show", {"req", "show", "FR-2"}, 2},
      {"constraint list", {"constraint", "list"}, 1},
      {"constraint show", {"constraint", "show", "AC-1"}, 2},
      {"defect list", {"defect", "list"}, 1},
      {"defect show", {"defect", "show", "DF-1"}, 3},
      {"test list", {"test", "list"}, 1},
      {"test show", {"test", "show", "example.com/app/calc.TestSplitEvenly"}, 3},
      {"doc list", {"doc", "list"}, 1},
      {"doc show", {"doc", "show", "DOC-1"}, 2},
      {"doc revisions", {"doc", "revisions", "DOC-1"}, 2},
      {"doc diff", {"doc", "diff", "DOC-1"}, 2},
      {"doc get", {"doc", "get", "DOC-1"}, 1},
      {"component list", {"component", "list"}, 1},
      {"capability show", {"capability", "show", "Expense splitting"}, 3},
      {"campaign status", {"campaign", "status"}, 3},
      {"context", {"context"}, 2},
      {"export", {"export"}, 1},
      {"req status", {"req", "status", "FR-4", "In Review"}, 4, true},
      {"req create", {"req", "create", "--kind", "task", "--title", "Measure", "--parent", "FR-2"}, 4, true},
      {"defect status", {"defect", "status", "DF-1", "Fixing"}, 5, true},
      {"defect create", {"defect", "create", "--title", "Broken", "--req", "FR-2"}, 6, true},
      {"comment add", {"comment", "add", "FR-1", "--body", "agreed"}, 2, true},
      {"constraint update", {"constraint", "update", "AC-1", "--compliance", "met"}, 3, true},
      {"doc update", {"doc", "update", "DOC-1", "--body", "New text"}, 4, true},
      {"utest", {"utest", "--env", "linux-amd64"}, 1, true, goRun},
  };
}

// A free port of 127.0.0.1 for the front to listen on.
int freePort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof a;
  if (bind(fd, reinterpret_cast<sockaddr*>(&a), size) != 0 || getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size)) {
    std::perror("free port");
    std::exit(1);
  }
  close(fd);
  return ntohs(a.sin_port);
}

bool accepts(int port) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<uint16_t>(port));
  bool ok = connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  // A connection to a free port of the ephemeral range can meet itself.
  sockaddr_in self{};
  socklen_t size = sizeof self;
  if (ok && getsockname(fd, reinterpret_cast<sockaddr*>(&self), &size) == 0) ok = self.sin_port != a.sin_port;
  close(fd);
  return ok;
}

// An HTTP/2 front over TLS before a mock, as a real service stands behind
// one; it speaks HTTP/1.1 to the mock.
class Front {
 public:
  Front(const MockService& mock, const std::string& cert, const std::string& key) : port_(freePort()) {
    const std::string backend = mock.root().substr(mock.root().find("://") + 3);
    const std::string host = backend.substr(0, backend.find(':'));
    const std::string backendPort = backend.substr(backend.find(':') + 1);
    Invocation inv{.program = "/usr/sbin/nghttpx",
                   .args = {"--conf=/dev/null", "--frontend=127.0.0.1," + std::to_string(port_),
                            "--backend=" + host + "," + backendPort, "--workers=1", "--no-ocsp",
                            "--log-level=ERROR", "--errorlog-file=/dev/null", "--accesslog-file=/dev/null", key, cert},
                   .env = {{"PATH", "/usr/bin:/bin"}}};
    const int null = open("/dev/null", O_RDWR);
    pid_ = spawn(inv, null, null, null);
    close(null);
    for (int i = 0; i < 200 && !accepts(port_); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!accepts(port_)) {
      std::fprintf(stderr, "nghttpx did not start\n");
      std::exit(1);
    }
  }
  ~Front() {
    kill(pid_, SIGTERM);
    waitExit(pid_, std::chrono::seconds(5));
  }
  std::string url() const { return "https://localhost:" + std::to_string(port_); }

 private:
  int port_;
  pid_t pid_ = -1;
};

struct Target {
  std::unique_ptr<MockService> mock;
  std::unique_ptr<Front> front;
  Ruvelo ruvelo;
};

struct Options {
  int latencyMS = 20;
  int runs = 9;
  std::string cert, key;
  bool systemStore = false;
  std::string program;  // empty: this build's ruvelo
  std::vector<std::string> names;
};

Target target(const Options& o, int latencyMS) {
  Target t;
  t.mock = std::make_unique<MockService>(MockOptions{.args = {"--latency-ms=" + std::to_string(latencyMS)}});
  std::string server = t.mock->url();
  t.ruvelo.program = o.program;
  t.ruvelo.env = {{"RUVELO_TOKEN", kOwnerToken}, {"RUVELO_PRODUCT", kDemoProduct}};
  if (!o.cert.empty()) {
    t.front = std::make_unique<Front>(*t.mock, o.cert, o.key);
    server = t.front->url();
    if (!o.systemStore) t.ruvelo.env["SSL_CERT_FILE"] = o.cert;
  }
  t.ruvelo.env["RUVELO_SERVER"] = server;
  return t;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Wall times of runs of the case, in milliseconds.
std::vector<double> times(const Target& t, const Case& c, int runs) {
  std::vector<double> ms;
  for (int i = 0; i < runs; ++i) {
    if (c.write) t.mock->reset();
    const auto start = std::chrono::steady_clock::now();
    const Outcome o = t.ruvelo(c.args, c.input);
    const auto end = std::chrono::steady_clock::now();
    if (o.code != 0 && !(c.name == "utest" && o.code == 4)) {
      std::fprintf(stderr, "%s failed (%d): %s", c.name.c_str(), o.code, o.err.c_str());
      std::exit(1);
    }
    ms.push_back(std::chrono::duration<double, std::milli>(end - start).count());
  }
  return ms;
}

// The groups the requests arrived in: a request that comes half a latency
// or more after the first of its group waited for an answer.
int waves(const json::Document& requests, int latencyMS) {
  std::vector<int64_t> at;
  for (const auto& r : requests) at.push_back(r["received_us"].get<int64_t>());
  std::sort(at.begin(), at.end());
  int count = 0;
  int64_t first = 0;
  for (int64_t t : at) {
    if (count == 0 || t - first >= latencyMS * 500) {
      ++count;
      first = t;
    }
  }
  return count;
}

bool chosen(const Options& o, const Case& c) {
  if (o.names.empty()) return true;
  return std::any_of(o.names.begin(), o.names.end(), [&](const std::string& n) { return c.name.rfind(n, 0) == 0; });
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--latency" && i + 1 < argc) {
      o.latencyMS = std::atoi(argv[++i]);
    } else if (a == "--runs" && i + 1 < argc) {
      o.runs = std::atoi(argv[++i]);
    } else if (a == "--tls" && i + 2 < argc) {
      o.cert = argv[++i];
      o.key = argv[++i];
    } else if (a == "--ruvelo" && i + 1 < argc) {
      o.program = argv[++i];
    } else if (a == "--system-store") {
      o.systemStore = true;
    } else {
      o.names.push_back(a);
    }
  }
  const Target quick = target(o, 0);
  const Target slow = target(o, o.latencyMS);
  std::printf("%d ms added to each answer, %s, median of %d runs\n", o.latencyMS,
              o.cert.empty() ? "HTTP/1.1" : o.systemStore ? "HTTP/2 over TLS, system store" : "HTTP/2 over TLS",
              o.runs);
  std::printf("%-18s %8s %5s %5s %8s %8s %8s %6s\n", "COMMAND", "REQUESTS", "WAVES", "DEPTH", "START", "WALL",
              "LIMIT", "RATIO");
  double worst = 0;
  for (const Case& c : cases()) {
    if (!chosen(o, c)) continue;
    const double start = median(times(quick, c, o.runs));
    slow.mock->reset();
    times(slow, c, 1);
    const json::Document seen = slow.mock->requests();
    const double wall = median(times(slow, c, o.runs));
    const double limit = c.depth * o.latencyMS + start;
    worst = std::max(worst, wall / limit);
    std::printf("%-18s %8zu %5d %5d %8.1f %8.1f %8.1f %6.2f\n", c.name.c_str(), seen.size(),
                waves(seen, o.latencyMS), c.depth, start, wall, limit, wall / limit);
  }
  std::printf("worst ratio: %.2f\n", worst);
  return 0;
}
