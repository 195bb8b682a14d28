// ruvelo-mock: the bundled stand-in for the Ruvelo service.
//
// It listens on 127.0.0.1 and prints the URL it serves as the first line
// on standard output, so a script or test can read it. It stops cleanly on
// SIGTERM, SIGINT and SIGHUP, and, when asked, when standard input ends or
// its parent process dies, so a crashed test leaves no server behind.
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "base/fs.h"
#include "mock/embedded_seed.h"
#include "mock/generate.h"
#include "mock/http_server.h"
#include "mock/seed.h"
#include "mock/service.h"

namespace {

// Turns the command line into a running server. The parse function fills Flags, the seed text is
// loaded into a model, generated items may replace that model, and it then moves into the service
// that the HTTP server is built on. A second thread runs the server while the main thread sits in
// waitForStop and afterwards stops and joins it. The order matters: signals are blocked before
// that thread starts, and the port is bound before the URL is printed. Wrong flags end the program
// with status 2 and a failed start with 1, both with a message on standard error.
constexpr std::string_view kUsage =
    "usage: ruvelo-mock [flags]\n"
    "\n"
    "Serves a demo product of the Ruvelo service on 127.0.0.1 and prints its URL.\n"
    "\n"
    "  --port N             port to listen on (default 0: any free port)\n"
    "  --base-path PATH     serve the API below PATH/api/v1\n"
    "  --latency-ms N       wait N milliseconds before every API answer\n"
    "  --api-level N        API level the version endpoint reports (default: the seed's)\n"
    "  --seed FILE          load the product model from FILE instead of the built-in seed\n"
    "  --generate SIZES     fill the seed's first product with generated items: \"large\"\n"
    "                       (2000 requirements, 2000 tasks, 100 constraints, 500 defects,\n"
    "                       1000 test cases, 50 documents, 2000 comments, 12 components,\n"
    "                       60 capabilities) or key=N,... changing some of those, with\n"
    "                       seed=N for another product of the same size\n"
    "  --exit-on-stdin-eof  stop when standard input ends\n"
    "  --exit-with-parent   stop when the parent process dies\n"
    "\n"
    "Control API, at the root and below the base path:\n"
    "  GET /_mock/requests      requests received and connections they came on\n"
    "  DELETE /_mock/requests   forget them\n"
    "  POST /_mock/faults       answer {method, path, query, times, status, headers,\n"
    "                           body, close, delay_ms} in place of the next matching requests,\n"
    "                           or with drop \"close\" or \"reset\" end their connection\n"
    "                           unanswered; skip lets that many matching requests through first\n"
    "  DELETE /_mock/faults     drop all faults\n"
    "  POST /_mock/reset        back to the seed\n";

// The values that hold when a flag is not given. An apiLevel of -1 cannot come from the command
// line, since parse accepts only 0 and up, so it marks the flag as absent.
struct Flags {
  int port = 0;
  std::string basePath;
  int64_t latencyMS = 0;
  int64_t apiLevel = -1;
  std::string seedFile;
  std::optional<mock::ProductSize> generate;
  bool exitOnEOF = false;
  bool exitWithParent = false;
};

// True only when the whole text is a number within the range: "80x" stops before the x and fails,
// as do empty and overflowing text. A number outside the range is still written to out, so out
// counts only after true.
bool number(std::string_view text, int64_t min, int64_t max, int64_t& out) {
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size() && out >= min && out <= max;
}

// Flags as --name value or --name=value. Returns an error message, or "".
std::string parse(int argc, char** argv, Flags& f) {
  for (int i = 1; i < argc; ++i) {
    std::string name = argv[i], value;
    // Splits at the first equals sign only, so "--generate=seed=2" gives the name "--generate" and
    // the value "seed=2".
    const size_t eq = name.find('=');
    const bool inlineValue = eq != std::string::npos;
    if (inlineValue) {
      value = name.substr(eq + 1);
      name.resize(eq);
    }
    // Switches are settled before any value is fetched, so they never swallow the argument after
    // them.
    if (name == "--exit-on-stdin-eof" || name == "--exit-with-parent") {
      if (inlineValue) return name + " takes no value";
      (name == "--exit-on-stdin-eof" ? f.exitOnEOF : f.exitWithParent) = true;
      continue;
    }
    // Unknown names are refused before a value is taken. The last branch below treats whatever is
    // left as --seed, so a new flag needs both an entry here and a branch of its own.
    if (name != "--port" && name != "--base-path" && name != "--latency-ms" && name != "--api-level" &&
        name != "--seed" && name != "--generate") {
      return "unknown flag " + name;
    }
    // The next argument is taken as it stands, even when it begins with dashes. Advancing i keeps
    // the loop from reading the value as a flag.
    if (!inlineValue) {
      if (i + 1 == argc) return name + " needs a value";
      value = argv[++i];
    }
    int64_t n = 0;
    if (name == "--port") {
      if (!number(value, 0, 65535, n)) return "--port needs a port number";
      f.port = static_cast<int>(n);
    } else if (name == "--latency-ms") {
      if (!number(value, 0, 600'000, f.latencyMS)) return "--latency-ms needs a number of milliseconds";
    } else if (name == "--api-level") {
      if (!number(value, 0, 1'000'000, f.apiLevel)) return "--api-level needs a whole number";
    } else if (name == "--base-path") {
      f.basePath = mock::CleanBasePath(value);
    } else if (name == "--generate") {
      base::Result<mock::ProductSize> size = mock::ParseProductSize(value);
      if (!size.ok()) return size.error().Message();
      f.generate = *size;
    } else {
      f.seedFile = value;
    }
  }
  return "";
}

// Returns when a stop signal arrives or, with eof, when standard input ends.
void waitForStop(int signals, bool eof) {
  // With eof false only the first entry is polled, so standard input is left alone.
  pollfd fds[2] = {{signals, POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
  while (true) {
    if (poll(fds, eof ? 2 : 1, -1) < 0) {
      // An interrupted poll is tried again; any other failure returns and thereby stops the
      // server.
      if (errno == EINTR) continue;
      return;
    }
    if (fds[0].revents != 0) return;
    // Input that arrives is read and dropped, because unread bytes would make poll return at once
    // again and again. A read of 0 bytes is the end of input.
    if (eof && fds[1].revents != 0) {
      char buf[256];
      const ssize_t n = read(STDIN_FILENO, buf, sizeof buf);
      if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) return;
    }
  }
}

int fail(const std::string& message) {
  std::fprintf(stderr, "ruvelo-mock: %s\n", message.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  Flags flags;
  // Help is recognised only as the sole argument; next to other flags parse reports it as unknown.
  if (argc == 2 && (std::string_view(argv[1]) == "--help" || std::string_view(argv[1]) == "-h")) {
    std::fwrite(kUsage.data(), 1, kUsage.size(), stdout);
    return 0;
  }
  if (std::string err = parse(argc, argv, flags); !err.empty()) {
    std::fprintf(stderr, "ruvelo-mock: %s\n%.*s", err.c_str(), static_cast<int>(kUsage.size()), kUsage.data());
    return 2;
  }

  std::string seed(mock::EmbeddedSeed());
  std::string seedName = "built-in seed";
  if (!flags.seedFile.empty()) {
    base::Result<std::string> text = base::ReadFile(flags.seedFile);
    if (!text.ok()) return fail(text.error().Message());
    seed = std::move(*text);
    seedName = "seed " + flags.seedFile;
  }
  base::Result<mock::Model> model = mock::LoadModel(seed);
  if (!model.ok()) return fail(seedName + ": " + model.error().Message());
  // Generation starts from the loaded model, so it works on a --seed file as well as on the
  // built-in seed.
  if (flags.generate) {
    model = mock::GenerateModel(*model, *flags.generate);
    if (!model.ok()) return fail("--generate on the " + seedName + ": " + model.error().Message());
  }

  // The stop signals are read from a signalfd, so every thread (the
  // server's workers included) must block them: block before any starts.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGTERM);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGHUP);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  const int signals = signalfd(-1, &stopSignals, SFD_CLOEXEC);
  if (signals < 0) return fail(std::string("signalfd: ") + std::strerror(errno));
  // Writing to a connection the client has closed then fails with an error instead of ending the
  // process.
  signal(SIGPIPE, SIG_IGN);
  // This comes after the signals are blocked, so the SIGTERM sent on the parent's death waits in
  // the signalfd for waitForStop. A parent that dies between the two getppid calls shows as a
  // changed parent ID.
  if (flags.exitWithParent) {
    const pid_t parent = getppid();
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent) return 0;  // the parent died before the request took effect
  }

  mock::Service service(std::move(*model), mock::Settings{.basePath = flags.basePath,
                                                          .latency = std::chrono::milliseconds(flags.latencyMS),
                                                          .apiLevel = flags.apiLevel});
  // Declared after the service, so it is destroyed before the service it was given.
  mock::HttpServer server(service);
  base::Result<int> port = server.Bind(flags.port);
  if (!port.ok()) return fail(port.error().Message());

  std::atomic<bool> finished = false;
  std::thread serving([&] {
    server.Run();
    finished = true;
  });
  // Prints the port Bind returned, not the flag, which may be 0. Standard output to a pipe is
  // buffered, so without the flush a waiting reader would not see the line.
  std::printf("http://127.0.0.1:%d%s\n", *port, flags.basePath.c_str());
  std::fflush(stdout);

  waitForStop(signals, flags.exitOnEOF);
  // A stop only takes effect once the server runs; it starts at once.
  while (!finished) {
    // A stop can arrive before the serving thread has entered Run, so this looks again every
    // millisecond until the server runs or has finished.
    if (server.Running()) {
      server.Stop();
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // The thread uses server and finished by reference, and destroying a thread that is not joined
  // would terminate the program.
  serving.join();
  return 0;
}
