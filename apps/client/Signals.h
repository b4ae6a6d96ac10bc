#pragma once
// SIGINT and SIGTERM ask the run to stop. The handler only records which
// signal came; the frame loop checks it between frames and ends the run the
// clean way (the network disconnected, output flushed, the summary line),
// with exit code 128 + the signal's number. SIGXFSZ and SIGPIPE are ignored,
// so a file-size limit or a closed socket fails the call instead of ending
// the process.

namespace zarn::client {

void InstallStopSignals();
// The signal that asked the run to stop, 0 while none did.
[[nodiscard]] int StopSignal() noexcept;
// "SIGINT", "SIGTERM", or "a signal".
[[nodiscard]] const char* SignalName(int signal) noexcept;

}  // namespace zarn::client
