#include "apps/client/Signals.h"

#include <csignal>

namespace zarn::client {
namespace {

volatile std::sig_atomic_t g_stopSignal = 0;

extern "C" void RecordStopSignal(int signal) { g_stopSignal = signal; }

}  // namespace

void InstallStopSignals() {
  struct sigaction action {};
  action.sa_handler = &RecordStopSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

int StopSignal() noexcept { return g_stopSignal; }

const char* SignalName(int signal) noexcept {
  switch (signal) {
    case SIGINT: return "SIGINT";
    case SIGTERM: return "SIGTERM";
    default: return "a signal";
  }
}

}  // namespace zarn::client
