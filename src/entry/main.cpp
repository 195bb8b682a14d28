// ruvelo: the command-line client of the Ruvelo service.
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <climits>
#include <string>
#include <vector>

#include "base/context.h"
#include "base/fd_stream.h"
#include "base/temporaries.h"
#include "cli/app.h"
#include "entry/process_io.h"

namespace {

std::atomic<bool> interrupted{false};

// The first interrupt or termination request cancels the command's
// context, so what it waits for ends through the ordinary error path; a
// second one, a hang-up or a quit ends the process at once, without the
// temporary files of writes in progress.
void onSignal(int sig) {
  if ((sig == SIGINT || sig == SIGTERM) && !interrupted.exchange(true)) return;
  base::RemoveTemporaryFiles();
  std::signal(sig, SIG_DFL);
  std::raise(sig);  // delivered as the handler returns
}

constexpr int kHandledSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

void notifySignals() {
  struct sigaction action {};
  action.sa_handler = onSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a blocking read returns so the context is seen
  for (int sig : kHandledSignals) sigaction(sig, &action, nullptr);
  // A closed pipe makes writes fail instead of killing the process.
  std::signal(SIGPIPE, SIG_IGN);
}

void stopSignals() {
  for (int sig : kHandledSignals) std::signal(sig, SIG_DFL);
}

}  // namespace

int main(int argc, char** argv) {
  notifySignals();
  const base::Context ctx = base::Context().WithFlag(&interrupted);

  char cwd[PATH_MAX];
  if (::getcwd(cwd, sizeof cwd) == nullptr) {
    base::FdWriter err(STDERR_FILENO, "stderr");
    (void)err.Write("ruvelo: " + base::SystemError(errno).Message() + "\n");
    return 1;
  }
  const std::vector<std::string> args(argv + 1, argv + argc);
  const int code = cli::Run(ctx, args, entry::processIO(cwd, ctx));
  stopSignals();
  return code;
}
