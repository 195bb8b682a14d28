// Throughput and peak memory of the report parsers.
//
//   ingest_bench [--dir DIR] [--runs N]
//
// Writes a 50 MB `go test -json` stream, 50 MB of `go test -v` text, a
// 20 MB JUnit document and 20 MB of each other format (TRX, NUnit 3,
// xUnit.net v2, Cucumber JSON, TAP; TAP and TRX again at 2 MB, to see
// peak memory against input size) to DIR (a temporary folder by default), then parses
// each in a fresh process of its own, reading the file as `ruvelo` reads
// its standard input, so that the peak resident memory is that of one
// parse. Throughput is input size over processor time (user and system):
// of the first parse, which pays for fresh memory as a command does, and of
// the best of N parses in the same process. The heap is readied for a large
// input first, as `ruvelo` does before it reads reports. JUnit is measured
// twice more: with the streaming reader on a heap left as it is
// ("junit-plain"), and with the DOM parser the streaming reader replaced
// ("junit-dom"), as the command ran it then.
#include <fcntl.h>
#include <unistd.h>

#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/fd_stream.h"
#include "base/heap.h"
#include "ingest/ingest.h"
#include "junit_dom.h"
#include "reports.h"
#include "common/child.h"

namespace {

constexpr size_t kMB = 1000 * 1000;

struct input {
  const char* row;
  const char* format;  // the parser's, or "dom" for the old JUnit one
  bool readyHeap;
  const char* file;
  size_t bytes;
  std::string (*generate)(size_t);
};

const input kInputs[] = {
    {"go-json", "go-json", true, "go-test.json", 50 * kMB, bench::GoJSONReport},
    {"go-text", "go-text", true, "go-test.txt", 50 * kMB, bench::GoTextReport},
    {"junit", "junit", true, "junit.xml", 20 * kMB, bench::JUnitReport},
    {"junit-plain", "junit", false, "junit.xml", 20 * kMB, bench::JUnitReport},
    {"junit-dom", "dom", false, "junit.xml", 20 * kMB, bench::JUnitReport},
    {"trx", "trx", true, "run.trx", 20 * kMB, bench::TRXReport},
    {"nunit3", "nunit3", true, "nunit3.xml", 20 * kMB, bench::NUnit3Report},
    {"xunit2", "xunit2", true, "xunit2.xml", 20 * kMB, bench::XUnit2Report},
    {"cucumber", "cucumber", true, "cucumber.json", 20 * kMB, bench::CucumberReport},
    {"tap", "tap", true, "node.tap", 20 * kMB, bench::TAPReport},
    {"tap-small", "tap", true, "node-small.tap", 2 * kMB, bench::TAPReport},
    {"trx-small", "trx", true, "run-small.trx", 2 * kMB, bench::TRXReport},
};

const input& inputOf(std::string_view row) {
  for (const input& in : kInputs) {
    if (in.row == row) return in;
  }
  std::exit(1);
}

// The parse of one input: the parser of the format, or the old JUnit one.
base::Result<size_t> parseResults(base::Reader& in, std::string_view format) {
  if (format == "dom") {
    base::Result<report::Report> r = bench::ParseJUnitDOM(in, true);
    if (!r.ok()) return r.error();
    return r->Results.size();
  }
  base::Result<ingest::Parsed> parsed = ingest::Parse(in, format, "package");
  if (!parsed.ok()) return parsed.error();
  return parsed->Report.Results.size();
}

// The process's peak resident memory in KiB. Not getrusage: its maximum
// survives exec, so a child would report the generator's peak.
long peakKB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with("VmHWM:")) return std::atol(line.c_str() + 6);
  }
  return 0;
}

// Processor time of this process, user and system, in seconds: the machine
// is shared, so elapsed time would measure the neighbours too.
double cpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// One parse of the file, as a command reads it from its standard input.
double parseOnce(const char* format, const char* path, size_t* results) {
  const int fd = open(path, O_RDONLY);
  if (fd < 0) {
    std::perror(path);
    std::exit(1);
  }
  base::FdReader in(fd);
  const double start = cpuSeconds();
  base::Result<size_t> parsed = parseResults(in, format);
  const double elapsed = cpuSeconds() - start;
  close(fd);
  if (!parsed.ok()) {
    std::fprintf(stderr, "%s: %s\n", path, parsed.error().Message().c_str());
    std::exit(1);
  }
  *results = *parsed;
  return elapsed;
}

// The child: prints the seconds of the first parse and of the best one, the
// peak KiB before and after the first parse, and the number of results.
int measure(const char* row, const char* path, int runs) {
  const input& in = inputOf(row);
  if (in.readyHeap) base::PrepareHeapForLargeInput();
  const long before = peakKB();
  size_t results = 0;
  const double first = parseOnce(in.format, path, &results);
  const long peak = peakKB();
  double best = first;
  for (int i = 1; i < runs; ++i) best = std::min(best, parseOnce(in.format, path, &results));
  std::printf("%.6f %.6f %ld %ld %zu\n", first, best, before, peak, results);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::strcmp(argv[1], "--measure") == 0) return measure(argv[2], argv[3], std::atoi(argv[4]));

  std::filesystem::path dir;
  int runs = 5;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--dir") == 0) dir = argv[i + 1];
    if (std::strcmp(argv[i], "--runs") == 0) runs = std::max(1, std::atoi(argv[i + 1]));
  }
  const bool temporary = dir.empty();
  if (temporary) dir = std::filesystem::temp_directory_path() / ("ingest_bench." + std::to_string(getpid()));
  std::filesystem::create_directories(dir);

  std::printf("%-11s %9s %9s %11s %10s %9s %9s %8s\n", "format", "input MB", "results", "first MB/s", "best MB/s",
              "peak MB", "idle MB", "x input");
  for (const input& in : kInputs) {
    const std::filesystem::path path = dir / in.file;
    if (!std::filesystem::exists(path)) {
      const std::string text = in.generate(in.bytes);
      std::ofstream(path, std::ios::binary).write(text.data(), static_cast<std::streamsize>(text.size()));
    }
    const double size = static_cast<double>(std::filesystem::file_size(path));
    const std::string line = bench::RunSelf({argv[0], "--measure", in.row, path.string(), std::to_string(runs)});
    double first = 0, best = 0;
    long idleKB = 0, peakKB = 0;
    size_t results = 0;
    if (std::sscanf(line.c_str(), "%lf %lf %ld %ld %zu", &first, &best, &idleKB, &peakKB, &results) != 5) return 1;
    const double peak = static_cast<double>(peakKB) * 1024;
    std::printf("%-11s %9.1f %9zu %11.0f %10.0f %9.1f %9.1f %8.2f\n", in.row, size / kMB, results,
                size / kMB / first, size / kMB / best, peak / kMB, static_cast<double>(idleKB) * 1024 / kMB,
                peak / size);
  }
  if (temporary) std::filesystem::remove_all(dir);
  return 0;
}
