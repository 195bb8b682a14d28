#include "base/signals.h"

#include <csignal>

namespace base {

namespace {

std::atomic<bool> interrupted{false};

void onSignal(int sig) {
  interrupted.store(true);
  std::signal(sig, SIG_DFL);
}

}  // namespace

const std::atomic<bool>* NotifyInterrupts() {
  struct sigaction action {};
  action.sa_handler = onSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a blocking read returns so the context is seen
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  std::signal(SIGPIPE, SIG_IGN);
  return &interrupted;
}

void StopNotifyingInterrupts() {
  std::signal(SIGINT, SIG_DFL);
  std::signal(SIGTERM, SIG_DFL);
}

}  // namespace base
