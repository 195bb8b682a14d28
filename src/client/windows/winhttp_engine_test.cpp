// The engine's promises that a server which never answers, or hangs up on
// every request, is enough to show: the engines' shared tests need an HTTP
// server library that has no Windows build.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "client/http.h"

namespace client {
namespace {

using namespace std::chrono_literals;

// A server on 127.0.0.1 that reads each request whole and then either
// keeps silent or closes the connection without a word.
class MuteServer {
 public:
  enum class After { kSilence, kHangUp };

  // sin_port stays 0 from the designated initializer, so bind lets the system pick a free port and
  // getsockname reads it back for url(). The thread starts last because serve() uses listener_
  // from its first line.
  explicit MuteServer(After after) : after_(after) {
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    listener_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{.sin_family = AF_INET};
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(listener_, SOMAXCONN);
    int size = sizeof address;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size);
    port_ = ntohs(address.sin_port);
    acceptor_ = std::thread([this] { serve(); });
  }

  // The order matters: closing the listener makes the blocked accept fail, which ends serve(), and
  // only then can join return. The silent connections are closed after that, when no thread can
  // add another one to open_.
  ~MuteServer() {
    closesocket(listener_);
    acceptor_.join();
    std::lock_guard lock(mu_);
    for (SOCKET s : open_) closesocket(s);
    WSACleanup();
  }

  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/item"; }
  int requests() const { return requests_.load(); }

 private:
  void serve() {
    while (true) {
      const SOCKET s = accept(listener_, nullptr, nullptr);
      if (s == INVALID_SOCKET) return;
      readRequest(s);
      // Counted before the hang-up, so a client that sees its connection close already finds its
      // request in requests().
      ++requests_;
      if (after_ == After::kHangUp) {
        closesocket(s);
        continue;
      }
      // Holding the socket in open_ keeps the connection up until the destructor runs; the client
      // gets neither an answer nor an end.
      std::lock_guard lock(mu_);
      open_.push_back(s);
    }
  }

  // The header, and as much body as Content-Length announces.
  static void readRequest(SOCKET s) {
    std::string in;
    char buf[4096];
    // npos means the end of the header has not been seen yet. With the blank line found at offset
    // 80 and "Content-Length: 2", want becomes 80 + 4 + 2 = 86 and reading goes on until 86 bytes
    // are in.
    size_t want = std::string::npos;
    while (want == std::string::npos || in.size() < want) {
      const int n = recv(s, buf, sizeof buf, 0);
      if (n <= 0) return;
      in.append(buf, static_cast<size_t>(n));
      const size_t end = in.find("\r\n\r\n");
      if (want == std::string::npos && end != std::string::npos) {
        const size_t field = in.find("Content-Length: ");
        // The field counts only when it lies before the blank line, so the same text inside a body
        // is ignored. 16 is the length of "Content-Length: "; without the field the body is taken
        // as empty.
        const size_t length = field != std::string::npos && field < end ? std::stoul(in.substr(field + 16)) : 0;
        want = end + 4 + length;
      }
    }
  }

  const After after_;
  SOCKET listener_ = INVALID_SOCKET;
  int port_ = 0;
  std::thread acceptor_;
  std::atomic<int> requests_{0};
  std::mutex mu_;
  std::vector<SOCKET> open_;
};

TEST(WinHttpEngine, TimeLimitAndCancellationEndASilentWait) {
  MuteServer silent(MuteServer::After::kSilence);
  Engine engine(Engine::Options{});

  auto start = base::Clock::now();
  base::Result<Response> res =
      engine.Perform(base::Context(), {.method = "GET", .url = silent.url(), .timeout = 200ms});
  auto took = base::Clock::now() - start;
  ASSERT_FALSE(res.ok());
  EXPECT_EQ(res.error().Message(), "timed out after 200ms");
  EXPECT_TRUE(res.error().Is(base::ErrDeadlineExceeded()));
  EXPECT_GE(took, 200ms);
  EXPECT_LT(took, 1s);

  const base::Context ctx = base::Context().WithCancel();
  // Perform blocks this thread, so the cancellation has to come from another one while the POST is
  // waiting.
  std::thread canceller([&] {
    std::this_thread::sleep_for(150ms);
    ctx.Cancel();
  });
  start = base::Clock::now();
  res = engine.Perform(ctx, {.method = "POST", .url = silent.url(), .body = "{}"});
  took = base::Clock::now() - start;
  // Joined before the assertions: ASSERT_FALSE returns from the test on failure, and destroying a
  // thread that is still joinable ends the process.
  canceller.join();
  ASSERT_FALSE(res.ok());
  EXPECT_TRUE(res.error().Is(base::ErrCanceled()));
  // The write had gone out: whether the server acted on it is unknown.
  EXPECT_NE(res.error().As<MaybeReceivedError>(), nullptr);
  // Cancelled at about 150ms, the call has 100ms more to return.
  EXPECT_LT(took, 150ms + 100ms);
}

TEST(WinHttpEngine, AWriteWhoseConnectionEndsUnansweredGoesOutOnce) {
  MuteServer hangUp(MuteServer::After::kHangUp);
  Engine engine(Engine::Options{});
  struct Case {
    std::string method;
    bool maybeReceived;
  };
  for (const Case& c : std::vector<Case>{{"POST", true}, {"PATCH", true}, {"DELETE", true}, {"GET", false}}) {
    const int before = hangUp.requests();
    const base::Result<Response> res =
        engine.Perform(base::Context(), {.method = c.method, .url = hangUp.url(), .body = "{}"});
    ASSERT_FALSE(res.ok()) << c.method;
    EXPECT_EQ(res.error().As<MaybeReceivedError>() != nullptr, c.maybeReceived) << c.method;
    // The count is checked for writes only, which leaves the engine free to send a GET again.
    if (c.maybeReceived) {
      EXPECT_EQ(hangUp.requests() - before, 1) << c.method;
    }
  }
}

TEST(WinHttpEngine, AWriteThatFoundNoServerIsNoMaybe) {
  std::string url;
  {
    // The server lives just long enough to be given a port. Its destructor has closed the listener
    // by the end of this block, so the POST below meets a port where nobody accepts and cannot
    // have reached a server.
    MuteServer gone(MuteServer::After::kHangUp);
    url = gone.url();
  }
  Engine engine(Engine::Options{});
  const base::Result<Response> res = engine.Perform(base::Context(), {.method = "POST", .url = url, .body = "{}"});
  ASSERT_FALSE(res.ok());
  EXPECT_EQ(res.error().Message(), "connection refused");
  EXPECT_EQ(res.error().As<MaybeReceivedError>(), nullptr);
}

}  // namespace
}  // namespace client
