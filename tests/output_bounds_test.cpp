// Output that an answer or a report could make huge, through the real
// binary against the mock: the pretty-printing of `api` and the columns of
// the dry-run table stay in proportion to what came in, and so does the
// memory of the process.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "base/fs.h"
#include "support/cli.h"
#include "support/mock_product.h"

namespace {

using namespace testing_support;
using ::testing::HasSubstr;

// One run with its standard output in a file, for outputs too large to
// hold, and the peak resident memory of its process.
struct Measured {
  int code = -1;
  off_t outSize = 0;
  std::string out;  // its first 64 KiB
  std::string err;
  long peakKiB = 0;
};

class OutputBounds : public MockProductTest {
 protected:
  static Measured measure(std::vector<std::string> args, const std::string& input = "") {
    Ruvelo r;
    // Freed memory that the address sanitizer holds back would count as
    // the process's own.
    r.env = {{"RUVELO_SERVER", mock().url()},
             {"RUVELO_TOKEN", kOwnerToken},
             {"RUVELO_PRODUCT", kDemoProduct},
             {"ASAN_OPTIONS", "quarantine_size_mb=0"}};
    Invocation inv = r.invocation(std::move(args));
    const std::string dir = tempDir();
    const std::string inPath = dir + "/in", outPath = dir + "/out", errPath = dir + "/err", peakPath = dir + "/peak";
    inv.args.insert(inv.args.begin(), {peakPath, inv.program});
    inv.program = PEAK_MEMORY_BINARY;
    EXPECT_FALSE(base::WriteFile(inPath, input, 0600));
    const int in = open(inPath.c_str(), O_RDONLY | O_CLOEXEC);
    const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const pid_t pid = spawn(inv, in, out, err);
    close(in);
    close(out);
    close(err);
    Measured m;
    m.code = waitExit(pid, std::chrono::seconds(120));
    m.peakKiB = std::atol(head(peakPath).c_str());
    struct stat st{};
    if (stat(outPath.c_str(), &st) == 0) m.outSize = st.st_size;
    m.out = head(outPath);
    m.err = head(errPath);
    for (const std::string& p : {inPath, outPath, errPath, peakPath}) unlink(p.c_str());
    rmdir(dir.c_str());
    return m;
  }

  // `api /products` answered with levels of nested arrays, "[[...]]".
  static Measured apiOnBrackets(size_t levels) {
    mock().fault({.Method = "GET",
                  .Path = "/api/v1/products",
                  .Status = 200,
                  .Body = std::string(levels, '[') + std::string(levels, ']')});
    return measure({"api", "/products"});
  }

  // The memory the process needed beyond what an ordinary answer of the
  // same command needs, which takes out the sanitizers' own share.
  static long extraMiB(const Measured& m, const Measured& ordinary) {
    return (m.peakKiB - ordinary.peakKiB) / 1024;
  }

 private:
  // The first 64 KiB of a file.
  static std::string head(const std::string& path) {
    std::string text(64 * 1024, '\0');
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    size_t got = 0;
    for (ssize_t n; fd >= 0 && got < text.size() && (n = read(fd, text.data() + got, text.size() - got)) > 0;) {
      got += static_cast<size_t>(n);
    }
    if (fd >= 0) close(fd);
    text.resize(got);
    return text;
  }

  static std::string tempDir() {
    char dir[] = "/tmp/ruvelo-bounds-XXXXXX";
    EXPECT_NE(mkdtemp(dir), nullptr);
    return dir;
  }
};

TEST_F(OutputBounds, AnAnswerNestedTooDeepIsAnErrorNotACrash) {
  const Measured ordinary = measure({"api", "/products"});
  ASSERT_EQ(ordinary.code, 0) << ordinary.err;

  const Measured deep = apiOnBrackets(1000000);
  EXPECT_EQ(deep.code, 2);
  EXPECT_EQ(deep.err, "ruvelo: response from GET /products: invalid JSON: more than 10000 levels of nesting\n");
  EXPECT_EQ(deep.outSize, 0);
  EXPECT_LT(extraMiB(deep, ordinary), 64);
}

TEST_F(OutputBounds, TheDeepestAnswerTakenIsIndentedWithoutHoldingTheOutput) {
  const Measured ordinary = measure({"api", "/products"});
  ASSERT_EQ(ordinary.code, 0) << ordinary.err;

  // 20 KB of brackets at the depth limit indent to 200 MB.
  constexpr size_t kLevels = 10000;
  const Measured deepest = apiOnBrackets(kLevels);
  EXPECT_EQ(deepest.code, 0) << deepest.err;
  // Each bracket on a line of its own, indented two blanks a level, but
  // the innermost pair "[]"; 2N-1 lines with a line feed each.
  constexpr off_t n = kLevels;
  EXPECT_EQ(deepest.outSize, 2 * (n - 1) * (n - 1) + 2 * n + (2 * n - 1));
  EXPECT_THAT(deepest.out, ::testing::StartsWith("[\n  [\n    [\n"));
  EXPECT_LT(extraMiB(deepest, ordinary), 64);
}

TEST_F(OutputBounds, AHugeTestNameDoesNotWidenTheDryRunTable) {
  // 20,000 passing tests, one of them with a 100 KB name.
  const std::string longName = "TestLong" + std::string(100 * 1024, 'x');
  const auto passed = [](const std::string& name) {
    return R"({"Action":"pass","Package":"example.com/app/big","Test":")" + name + R"(","Elapsed":0.01})" "\n";
  };
  std::string report;
  for (int i = 0; i < 20000; ++i) report += passed(i == 10000 ? longName : "TestCase" + std::to_string(i));
  const Measured ordinary = measure({"utest", "--dry-run", "--quiet", "--env", "linux-amd64"}, passed("TestOne"));
  ASSERT_EQ(ordinary.code, 0) << ordinary.err;
  const Measured big = measure({"utest", "--dry-run", "--quiet", "--env", "linux-amd64"}, report);
  ASSERT_EQ(big.code, 0) << big.err;
  EXPECT_LT(big.outSize, 10 << 20);
  EXPECT_LT(extraMiB(big, ordinary), 100);
  // The other names' column is as wide as they need; the long name prints
  // whole and its line's next cell follows it.
  EXPECT_THAT(big.out, HasSubstr("\nexample.com/app/big.TestCase0      passed  -          unknown_test_case\n"));
}

}  // namespace
