// `ruvelo utest` over a 50 MB `go test -json` stream on its standard input,
// against the mock service: with --dry-run and recorded for real, beside
// parsing the same stream alone as the ingest benchmark does.
//
//   utest_bench [--dir DIR] [--runs N] [--junit] [--ruvelo PATH]
//
// With --junit the input is a 20 MB JUnit report instead; with --ruvelo,
// another build's executable is measured.
//
// Every measurement runs in a fresh process that this program starts for
// it, so that the peak resident memory is that of the command alone (a
// process's peak survives exec, and this one holds the generated report).
// Throughput is input size over processor time (user and system) of the
// command's process: the machine is shared, so elapsed time would measure
// the neighbours too. The first run pays for fresh memory as a command
// does; the best of N shows the steady cost.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/fd_stream.h"
#include "base/heap.h"
#include "ingest/ingest.h"
#include "reports.h"
#include "common/child.h"
#include "support/mock_service.h"

namespace {

constexpr size_t kMB = 1000 * 1000;

struct sample {
  double seconds = 0;
  long peakKB = 0;
};

// The parse alone, in this process: processor time and peak memory.
sample parseOnce(const char* path, size_t* results) {
  const int fd = open(path, O_RDONLY);
  if (fd < 0) std::exit(1);
  base::FdReader in(fd);
  timespec start{}, end{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &start);
  base::Result<ingest::Parsed> parsed = ingest::Parse(in, "auto", "package");
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &end);
  close(fd);
  if (!parsed.ok()) std::exit(1);
  *results = parsed->Report.Results.size();
  std::ifstream status("/proc/self/status");
  long peak = 0;
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("VmHWM:")) peak = std::atol(line.c_str() + 6);
  }
  return {static_cast<double>(end.tv_sec - start.tv_sec) + static_cast<double>(end.tv_nsec - start.tv_nsec) / 1e9,
          peak};
}

// One `ruvelo utest` with the file on its standard input and its output
// discarded: its processor time and peak memory from the kernel.
sample utestOnce(const std::string& ruvelo, const std::string& path, const std::string& server, bool dryRun) {
  std::vector<std::string> args = {ruvelo, "utest", "--env", "linux-amd64"};
  if (dryRun) args.push_back("--dry-run");
  const std::vector<std::string> env = {"PATH=/usr/bin:/bin",
                                        "HOME=/nonexistent",
                                        "RUVELO_CONFIG_DIR=/nonexistent/ruvelo",
                                        "RUVELO_NO_UPDATE_CHECK=1",
                                        "RUVELO_SERVER=" + server,
                                        std::string("RUVELO_TOKEN=") + testing_support::kOwnerToken,
                                        std::string("RUVELO_PRODUCT=") + testing_support::kDemoProduct};
  const bench::Usage usage = bench::RunMeasured(args, env, path);
  return {usage.seconds, usage.peakKB};
}

// The child: prints the seconds of the first run and of the best one, the
// peak KiB of the first, and the number of results (parse only).
int measure(const char* mode, const char* path, int runs, const char* server, const char* ruvelo) {
  const bool parseOnly = std::strcmp(mode, "parse") == 0;
  // As the command readies its heap before it reads reports.
  if (parseOnly) base::PrepareHeapForLargeInput();
  size_t results = 0;
  const auto once = [&] {
    if (parseOnly) return parseOnce(path, &results);
    return utestOnce(ruvelo, path, server, std::strcmp(mode, "dry-run") == 0);
  };
  const sample first = once();
  double best = first.seconds;
  for (int i = 1; i < runs; ++i) best = std::min(best, once().seconds);
  std::printf("%.6f %.6f %ld %zu\n", first.seconds, best, first.peakKB, results);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 7 && std::strcmp(argv[1], "--measure") == 0) {
    return measure(argv[2], argv[3], std::atoi(argv[4]), argv[5], argv[6]);
  }
  std::filesystem::path dir;
  int runs = 3;
  bool junit = false;
  std::string ruvelo = RUVELO_BINARY;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--junit") == 0) junit = true;
    if (i + 1 >= argc) continue;
    if (std::strcmp(argv[i], "--dir") == 0) dir = argv[i + 1];
    if (std::strcmp(argv[i], "--runs") == 0) runs = std::max(1, std::atoi(argv[i + 1]));
    if (std::strcmp(argv[i], "--ruvelo") == 0) ruvelo = argv[i + 1];
  }
  const bool temporary = dir.empty();
  if (temporary) dir = std::filesystem::temp_directory_path() / ("utest_bench." + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::filesystem::path path = dir / (junit ? "junit.xml" : "go-test.json");
  if (!std::filesystem::exists(path)) {
    const std::string text = junit ? bench::JUnitReport(20 * kMB) : bench::GoJSONReport(50 * kMB);
    std::ofstream(path, std::ios::binary).write(text.data(), static_cast<std::streamsize>(text.size()));
  }
  const double size = static_cast<double>(std::filesystem::file_size(path));

  testing_support::MockService mock;
  std::printf("%-14s %9s %9s %11s %10s %9s %8s\n", "run", "input MB", "results", "first MB/s", "best MB/s",
              "peak MB", "x input");
  size_t results = 0;
  for (const char* mode : {"parse", "dry-run", "real"}) {
    const std::string line = bench::RunSelf({argv[0], "--measure", mode, path.string(), std::to_string(runs), mock.url(), ruvelo});
    double first = 0, best = 0;
    long peakKB = 0;
    size_t n = 0;
    if (std::sscanf(line.c_str(), "%lf %lf %ld %zu", &first, &best, &peakKB, &n) != 4) return 1;
    if (n > 0) results = n;
    const double peak = static_cast<double>(peakKB) * 1024;
    const std::string label = std::strcmp(mode, "parse") == 0 ? "parse only" : std::string("utest ") + mode;
    std::printf("%-14s %9.1f %9zu %11.0f %10.0f %9.1f %8.2f\n", label.c_str(), size / kMB, results,
                size / kMB / first, size / kMB / best, peak / kMB, peak / size);
  }
  if (temporary) std::filesystem::remove_all(dir);
  return 0;
}
