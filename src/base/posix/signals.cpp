#include "base/signals.h"

#include <csignal>

#include "base/temporaries.h"

namespace base {

namespace {

std::atomic<bool> interrupted{false};

void onSignal(int sig) {
  if ((sig == SIGINT || sig == SIGTERM) && !interrupted.exchange(true)) return;
  RemoveTemporaryFiles();
  std::signal(sig, SIG_DFL);
  std::raise(sig);  // delivered as the handler returns
}

constexpr int kHandledSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

}  // namespace

const std::atomic<bool>* NotifyInterrupts() {
  struct sigaction action {};
  action.sa_handler = onSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a blocking read returns so the context is seen
  for (int sig : kHandledSignals) sigaction(sig, &action, nullptr);
  // A closed pipe makes writes fail instead of killing the process.
  std::signal(SIGPIPE, SIG_IGN);
  return &interrupted;
}

void StopNotifyingInterrupts() {
  for (int sig : kHandledSignals) std::signal(sig, SIG_DFL);
}

}  // namespace base
