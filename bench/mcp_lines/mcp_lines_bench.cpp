// The peak memory of `ruvelo mcp` reading one line of the longest length it
// takes (16 MiB), after the handshake, beside a session of the handshake
// alone: a line of one long string, a line that is not JSON, and lines of
// many small values (which the server refuses unparsed). Each session runs
// in a process of its own, so the peak is the session's alone.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <vector>

#include "common/child.h"

namespace {

constexpr size_t kLine = size_t{16} << 20;
constexpr double kMiB = 1024 * 1024;

constexpr std::string_view kHandshake =
    R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"2025-06-18","capabilities":{},)"
    R"("clientInfo":{"name":"bench","version":"1"}}})"
    "\n";

std::string repeated(std::string_view text, size_t times) {
  std::string out;
  out.reserve(text.size() * times);
  for (size_t i = 0; i < times; ++i) out.append(text);
  return out;
}

// A ping whose parameter p holds value, padded by the caller to kLine.
std::string ping(const std::string& value) { return R"({"jsonrpc":"2.0","id":2,"method":"ping","params":{"p":)" + value + "}}"; }

}  // namespace

int main() {
  // Each line is made when its session starts, so that this process holds
  // none while the session runs: a program started from it begins with
  // its memory counted.
  const struct {
    const char* name;
    std::function<std::string()> line;
  } cases[] = {
      {"handshake only", [] { return std::string(); }},
      {"one string", [] { return ping("\"" + std::string(kLine - 64, 'x') + "\""); }},
      {"not JSON", [] { return "{\"p\":\"" + std::string(kLine - 16, 'x'); }},
      {"empty objects", [] { return ping("[{}" + repeated(",{}", kLine / 3 - 32) + "]"); }},
      {"numbers", [] { return ping("[0" + repeated(",0", kLine / 2 - 48) + "]"); }},
  };
  const std::filesystem::path input =
      std::filesystem::temp_directory_path() / ("mcp_lines_bench." + std::to_string(getpid()));
  const std::vector<std::string> env = {"PATH=/usr/bin:/bin", "HOME=/nonexistent",
                                        "RUVELO_CONFIG_DIR=/nonexistent/ruvelo", "RUVELO_NO_UPDATE_CHECK=1"};
  std::printf("%-16s %9s %9s %8s\n", "line", "line MiB", "peak MiB", "x line");
  for (const auto& c : cases) {
    size_t size = 0;
    {
      const std::string line = c.line();
      size = line.size();
      std::ofstream(input, std::ios::binary) << kHandshake << line << (line.empty() ? "" : "\n");
    }
    const bench::Usage usage = bench::RunMeasured({RUVELO_BINARY, "mcp", "--read-only"}, env, input.string());
    const double line = static_cast<double>(size) / kMiB, peak = static_cast<double>(usage.peakKB) / 1024;
    if (size == 0) {
      std::printf("%-16s %9.1f %9.1f %8s\n", c.name, line, peak, "-");
    } else {
      std::printf("%-16s %9.1f %9.1f %8.1f\n", c.name, line, peak, peak / line);
    }
  }
  std::filesystem::remove(input);
  return 0;
}
