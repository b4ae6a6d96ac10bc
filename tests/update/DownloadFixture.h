#pragma once
// A downloader wired to a test queue and a recorder of its events, against
// an update peer over HTTP and one over HTTPS (started once per test program
// run of a suite).
#include "UpdateTestSupport.h"

#include "update/HttpDownload.h"

#include <chrono>
#include <mutex>

namespace zarn::update::testing {

using namespace std::chrono_literals;
using HttpDownloadManagement::DownloadResult;
using HttpDownloadManagement::HttpCompleteEventArg;
using HttpDownloadManagement::HttpDownload;
using HttpDownloadManagement::HttpDownloadEventArg;
using HttpDownloadManagement::HttpDownloadSettings;

// What one downloader's events brought: progress on the download thread,
// completions where the queue runs them.
struct DownloadRecord {
  struct Progress {
    std::int64_t bytes;
    float share;
  };
  std::mutex lock;
  std::vector<Progress> progress;
  std::vector<HttpCompleteEventArg> completions;

  void Attach(HttpDownload& download) {
    download.DownloadProgressChanged.Add([this](HttpDownload&, const HttpDownloadEventArg& e) {
      std::lock_guard guard(lock);
      progress.push_back({e.BytesReceived, e.ProgressPercentage});
    });
    download.DownloadComplete.Add([this](HttpDownload&, const HttpCompleteEventArg& e) {
      std::lock_guard guard(lock);
      completions.push_back(e);
    });
  }
  std::size_t Completions() {
    std::lock_guard guard(lock);
    return completions.size();
  }
  std::vector<Progress> ProgressSeen() {
    std::lock_guard guard(lock);
    return progress;
  }
};

class DownloadPeers : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    http_ = new UpdatePeer(false);
    https_ = new UpdatePeer(true);
    ASSERT_GT(http_->Port(), 0);
    ASSERT_GT(https_->Port(), 0);
  }
  static void TearDownTestSuite() {
    delete http_;
    delete https_;
    http_ = https_ = nullptr;
  }
  void SetUp() override {
    http_->Reset();
    https_->Reset();
  }

  // Completions through the test's queue, the test authority trusted, and
  // time-outs short enough for a test that waits for them.
  HttpDownloadSettings Settings() {
    HttpDownloadSettings settings;
    settings.http = {https_->Ca()};
    settings.deliver = queue_.AsExecutor();
    settings.probeTimeout = 400ms;
    settings.readTimeout = 400ms;
    return settings;
  }

  // Runs the queue until the record holds n completions; false when the
  // (generous) time is up.
  bool WaitForCompletions(DownloadRecord& record, std::size_t n) {
    return queue_.RunUntil([&] { return record.Completions() >= n; });
  }

  static inline UpdatePeer* http_ = nullptr;
  static inline UpdatePeer* https_ = nullptr;
  TestQueue queue_;
  TempFolder folder_;
};

}  // namespace zarn::update::testing
