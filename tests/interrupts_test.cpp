// Interrupts and termination requests through the real binary: what a
// command waits for ends through its ordinary error path, no cancelled
// command reports success, and an export leaves whole files behind.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "base/fs.h"
#include "base/fs_testing.h"
#include "support/child.h"
#include "support/cli.h"
#include "support/mock_product.h"

namespace {

using namespace testing_support;
using Clock = std::chrono::steady_clock;

class Interrupts : public MockProductTest {
 protected:
  static Invocation command(std::vector<std::string> args, const std::string& cwd = "/") {
    Ruvelo r;
    r.env = {{"RUVELO_SERVER", mock().url()}, {"RUVELO_TOKEN", kOwnerToken}, {"RUVELO_PRODUCT", kDemoProduct}};
    r.cwd = cwd;
    return r.invocation(std::move(args));
  }
};

TEST_F(Interrupts, EndAReadOfStandardInputThatStaysOpen) {
  const std::string event = R"({"Action":"pass","Package":"example.com/app","Test":"TestA","Elapsed":0.1})";
  const struct {
    std::vector<std::string> args;
    bool echoes;  // what it read comes back, so the read is known to be under way
    std::string err;
  } cases[] = {
      {{"utest"}, true, "ruvelo: stdin: context canceled\n"},
      {{"comment", "add", "FR-1", "--body-file", "-"}, false, "ruvelo: --body-file: context canceled\n"},
  };
  for (const auto& c : cases) {
    // Windows has Ctrl+C where POSIX has SIGINT; under Wine a SIGTERM ends
    // the process at once, as a Windows process has no such request.
    const std::vector<int> signals = UnderWindows() ? std::vector<int>{SIGINT} : std::vector<int>{SIGTERM, SIGINT};
    for (const int sig : signals) {
      mock().clearRequests();
      Child child(command(c.args));
      child.write(event + "\n");
      if (c.echoes) {
        ASSERT_EQ(child.readLine(), event) << c.args[0];
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
      }
      const auto start = Clock::now();
      child.signal(sig);
      const int code = child.wait(std::chrono::seconds(1));
      EXPECT_EQ(code, 2) << c.args[0] << " after signal " << sig;
      EXPECT_LT(Clock::now() - start, std::chrono::seconds(1));
      EXPECT_EQ(child.err(), c.err);
      // Nothing half-read is sent.
      EXPECT_EQ(writes(), std::vector<std::string>()) << c.args[0];
    }
  }
}

TEST_F(Interrupts, LeaveAnExportsDocumentFilesWholeAndNoTemporaryFiles) {
  // Many small documents, so that much is left to write when the first is
  // written, however late the interrupts come on a busy machine; and a few
  // large ones, so that a write is under way when the second one comes.
  const struct {
    int documents;
    size_t size;
    bool workLeft;  // the interrupts surely come before the export is done
  } shapes[] = {{2000, 4 << 10, true}, {6, 2 << 20, false}};
  for (const auto& shape : shapes) {
    SCOPED_TRACE(std::to_string(shape.documents) + " documents");
    const auto body = [&](int i) { return std::string(shape.size, static_cast<char>('a' + i % 26)); };
    std::string list = R"({"data":[)";
    for (int i = 1; i <= shape.documents; ++i) {
      if (i > 1) list += ",";
      list += R"({"id":"d)" + std::to_string(i) + R"(","identifier":"DOC-)" + std::to_string(i) +
              R"(","state":"current","format":"markdown","body":")" + body(i) + R"("})";
    }
    list += "]}";
    const std::string dir = base::testing::TempDir();
    const auto file = [&](int i) { return base::JoinPath(dir, "DOC-" + std::to_string(i) + ".md"); };
    for (int i = 1; i <= shape.documents; ++i) base::testing::WriteTextFile(file(i), "old");
    mock().fault({.Method = "GET", .Path = productPath("/documents"), .Status = 200, .Body = list});

    Child child(command({"export", "--documents", dir}, dir));
    // Twice, as an impatient user does, once the first file is written.
    const auto started = Clock::now();
    int code = -1;
    for (int look = 1; code < 0 && Clock::now() - started < std::chrono::seconds(60); ++look) {
      struct stat st {};
      if (::stat(file(1).c_str(), &st) == 0 && static_cast<size_t>(st.st_size) == shape.size) break;
      if (look % 256 == 0) code = child.wait(std::chrono::milliseconds(0));  // a wait takes a few milliseconds
    }
    if (shape.workLeft) {
      ASSERT_LT(code, 0) << "the export ended before its first file was written: " << child.err();
    }
    // A few large files can all be written between two looks on a busy
    // machine; then there is nothing left to interrupt, and what is left to
    // check is that the files are whole.
    if (code >= 0) {
      EXPECT_EQ(code, 0) << child.err();
    } else {
      child.signal(SIGINT);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      child.signal(SIGINT);
      code = child.wait();
    }
    EXPECT_NE(code, -1);
    if (shape.workLeft) {
      EXPECT_NE(code, 0) << child.err();
    }

    std::vector<std::string> names = base::testing::DirEntries(dir);
    EXPECT_EQ(std::count_if(names.begin(), names.end(), [](const std::string& n) { return n.starts_with("."); }), 0);
    EXPECT_EQ(names.size(), static_cast<size_t>(shape.documents));
    int renewed = 0;
    for (int i = 1; i <= shape.documents; ++i) {
      const base::Result<std::string> text = base::ReadFile(file(i));
      ASSERT_TRUE(text.ok());
      EXPECT_TRUE(*text == "old" || *text == body(i)) << "DOC-" << i << " holds " << text->size() << " bytes";
      renewed += *text == body(i) ? 1 : 0;
    }
    if (shape.workLeft) {
      EXPECT_LT(renewed, shape.documents);
    }
    mock().clearFaults();
  }
}

}  // namespace
