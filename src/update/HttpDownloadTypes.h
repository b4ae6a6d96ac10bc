#pragma once
// The event arguments, the result and the settings of a download.
#include "platform/io/Executor.h"
#include "platform/io/HttpClient.h"

#include <chrono>
#include <cstdint>
#include <string>

namespace HttpDownloadManagement {

// Passed with every progress event; one object per downloader, reused.
struct HttpDownloadEventArg {
  float ProgressPercentage = 0;   // bytes in the file / the length the server reported, 0 to 1
  std::int64_t BytesReceived = 0; // every byte this downloader received since it was made
};

enum class DownloadResult {
  Done,       // the whole resource is in the target file
  Failed,     // see the message; the target file is not there
  Cancelled,  // stopped by Close (or by a new Start) before the end
};

struct HttpCompleteEventArg {
  DownloadResult Result = DownloadResult::Done;
  std::string Error;  // why it failed, or that it was cancelled; empty when done
};

struct HttpDownloadSettings {
  zarn::io::HttpSettings http;     // certificate authorities trusted besides the system's
  zarn::io::Executor deliver;      // where completions go; the main-thread queue when empty
  // The length probe's whole request, the wait for a connection, and the
  // longest silence of the transfer once connected.
  std::chrono::milliseconds probeTimeout{5000};
  std::chrono::milliseconds connectTimeout{5000};
  std::chrono::milliseconds readTimeout{5000};
};

}  // namespace HttpDownloadManagement
