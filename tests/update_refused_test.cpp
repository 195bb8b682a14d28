// A build that names no release site, or no key to check a release's
// signature with, contacts no site: every form of `ruvelo update` is
// refused before any request, and no background check runs. Copies of the
// build stamped with a site or a key play each; they run with a proxy that
// only watches as their HTTP and HTTPS proxy, so a request to any host
// would first connect to it.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <mutex>
#include <thread>

#include "buildinfo/buildinfo.h"
#include "cli/update/testdir.h"
#include "cli/update/testkeys.h"
#include "cli/update/version.h"
#include "json/json.h"
#include "support/cli.h"
#include "support/release_stamp.h"
#include "support/terminal.h"

namespace {

using namespace testing_support;

const std::string kNoSite =
    "ruvelo: this build of ruvelo names no release site to update from: set RUVELO_RELEASES_URL=https://... to name "
    "one for a single run, or build ruvelo with -DRUVELO_RELEASE_SITE=https://...; a ruvelo installed by a package "
    "manager is updated with the package manager\n";
const std::string kNoKey =
    "ruvelo: this build of ruvelo trusts no release signing key, so it cannot tell a release its makers signed from "
    "any other: build ruvelo with -DRUVELO_RELEASE_KEYS naming their public keys; a ruvelo installed by a package "
    "manager is updated with the package manager\n";
const std::string kSite = "https://releases.example.com/ruvelo";

// A proxy on 127.0.0.1 that answers nothing: it keeps the first line of
// every request made through it ("CONNECT releases.example.com:443
// HTTP/1.1") and hangs up.
class proxyWatch {
 public:
  proxyWatch() {
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{.sin_family = AF_INET, .sin_addr = {htonl(INADDR_LOOPBACK)}};
    socklen_t size = sizeof addr;
    if (bind(listener_, reinterpret_cast<sockaddr*>(&addr), size) != 0 || listen(listener_, 16) != 0 ||
        getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &size) != 0) {
      ADD_FAILURE() << "the proxy cannot listen";
    }
    url_ = "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port));
    thread_ = std::thread([this] { watch(); });
  }
  ~proxyWatch() {
    shutdown(listener_, SHUT_RDWR);  // ends the accept below
    thread_.join();
    close(listener_);
  }
  proxyWatch(const proxyWatch&) = delete;
  proxyWatch& operator=(const proxyWatch&) = delete;

  std::string url() const { return url_; }
  std::vector<std::string> requests() const {
    std::lock_guard lock(mu_);
    return requests_;
  }

 private:
  void watch() {
    for (int conn; (conn = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC)) >= 0;) {
      const timeval wait{.tv_sec = 5};
      setsockopt(conn, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
      char head[512];
      const ssize_t n = recv(conn, head, sizeof head, 0);
      const std::string text(head, n > 0 ? n : 0);
      {
        // Kept before the client learns that it was turned away.
        std::lock_guard lock(mu_);
        requests_.push_back(text.substr(0, text.find("\r\n")));
      }
      close(conn);
    }
  }

  int listener_ = -1;
  std::string url_;
  std::thread thread_;
  mutable std::mutex mu_;
  std::vector<std::string> requests_;
};

class UpdateRefused : public ::testing::Test {
 protected:
  std::map<std::string, std::string> env() const {
    return {{"PATH", "/usr/bin:/bin"},
            {"HOME", "/nonexistent"},
            {"RUVELO_CONFIG_DIR", dir / "config"},
            {"HTTPS_PROXY", proxy.url()},
            {"HTTP_PROXY", proxy.url()}};
  }

  // A copy of the build that trusts a key but names no site, unless the
  // build names one of its own.
  bool keyedWithoutASite() const {
    if (!buildinfo::ReleaseSite().empty()) return false;
    stampedCopy(keyed, {.keys = {update::testReleaseKey().publicKey()}});
    return true;
  }
  // A copy that names a site but trusts no key, unless the build trusts
  // keys of its own.
  bool siteWithoutAKey() const {
    if (!buildinfo::ReleaseKeys().empty()) return false;
    stampedCopy(unkeyed, {.site = kSite});
    return true;
  }

  // Every form of update, run by program, ends with exit code 1 and err
  // (RUVELO_RELEASES_URL set to releasesURL), before any request.
  void expectRefused(const std::string& program, const std::string& releasesURL, const std::string& err) const {
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"update"}, {"update", "--check"}, {"update", "v1.2.3"}, {"update", "--check", "v1.2.3"},
             {"update", "--force"}}) {
      SCOPED_TRACE(::testing::PrintToString(args) + " " + releasesURL);
      Ruvelo r;
      r.program = program;
      r.env = env();
      r.env["RUVELO_RELEASES_URL"] = releasesURL;
      const Outcome o = r(args);
      EXPECT_EQ(o.code, 1);
      EXPECT_EQ(o.err, err);
      EXPECT_EQ(o.out, "");
    }
    EXPECT_EQ(proxy.requests(), std::vector<std::string>{});
    EXPECT_FALSE(std::filesystem::exists(dir / "config"));
  }

  update::TestDir dir;
  std::string keyed = dir / "keyed";
  std::string unkeyed = dir / "unkeyed";
  proxyWatch proxy;
};

TEST_F(UpdateRefused, WithoutAReleaseSite) {
  if (!keyedWithoutASite()) GTEST_SKIP() << "this build names the release site " << buildinfo::ReleaseSite();
  expectRefused(keyed, "", kNoSite);
  expectRefused(keyed, "http://releases.example.com",
                "ruvelo: RUVELO_RELEASES_URL \"http://releases.example.com\" is not a release site: give an https:// "
                "URL (plain http:// only for this machine)\n");
}

// RUVELO_RELEASES_URL names another site, but it cannot stand in for a key.
TEST_F(UpdateRefused, WithoutAKey) {
  if (!siteWithoutAKey()) GTEST_SKIP() << "this build trusts release keys of its own";
  expectRefused(unkeyed, "", kNoKey);
  expectRefused(unkeyed, "https://mirror.example.com/ruvelo", kNoKey);
}

TEST_F(UpdateRefused, NoBackgroundCheckOnAConsole) {
  if (UnderWindows()) GTEST_SKIP() << kNoPseudoTerminals;
  const auto version = json::Parse(Ruvelo()({"version", "-o", "json"}).out);
  ASSERT_TRUE(version.ok());
  const std::string current = (*version)["client"]["version"].get<std::string>();
  if (!update::Valid(current)) GTEST_SKIP() << "a development build (" << current << ") never checks";
  const std::string output = "Client:  " + current + " (API level 1)\n";

  Invocation inv{.args = {"version"}, .env = env()};
  if (siteWithoutAKey()) {
    inv.program = unkeyed;
    EXPECT_EQ(runOnTerminal(inv).terminal, output);
    inv.env["RUVELO_RELEASES_URL"] = "https://mirror.example.com/ruvelo";
    EXPECT_EQ(runOnTerminal(inv).terminal, output);
    EXPECT_EQ(proxy.requests(), std::vector<std::string>{});
    inv.env.erase("RUVELO_RELEASES_URL");
  }
  if (!keyedWithoutASite()) return;
  inv.program = keyed;
  const TerminalOutcome o = runOnTerminal(inv);
  EXPECT_EQ(o.code, 0);
  EXPECT_EQ(o.terminal, output);
  EXPECT_EQ(proxy.requests(), std::vector<std::string>{});
  EXPECT_FALSE(std::filesystem::exists(dir / "config"));

  // The same invocation with a site named for it checks, and the proxy sees it.
  inv.env["RUVELO_RELEASES_URL"] = "https://releases.example.com/ruvelo";
  const TerminalOutcome named = runOnTerminal(inv);
  EXPECT_EQ(named.terminal, o.terminal);
  EXPECT_EQ(proxy.requests(), std::vector<std::string>{"CONNECT releases.example.com:443 HTTP/1.1"});
}

}  // namespace
