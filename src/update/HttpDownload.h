#pragma once
// Downloads one address into one file on a background thread, and reports
// progress and the end through two events.
//
// Each Start runs one download on a thread of its own: the target and its
// partial file are deleted first (every download starts at byte 0), the
// length is probed, the bytes are fetched into "<target>.part" in chunks of
// at most bufferSize bytes and, once all of them are there, the partial file
// is renamed over the target. So the target exists only complete; after a
// failure or a cancel the partial file holds what arrived, until the next
// Start on the path removes it. Files are not flushed to the disk one by one
// (that would cost more than a small file's transfer): whoever records a
// batch of downloads as installed (a version file) flushes the file system
// first (zarn::io::Files::FlushFileSystem), so that a crash never leaves the
// record without its files.
//
//   HttpDownload download;                       // completions go to the main-thread queue
//   download.DownloadComplete.Add([](HttpDownload&, const HttpCompleteEventArg& e) {
//     if (e.Result == DownloadResult::Done) ...  // on the main thread
//   });
//   download.Start(url, path);
//
// Events and threads: DownloadProgressChanged is raised on the download thread
// after every written chunk, with one argument object reused for the
// downloader's life (its BytesReceived counts every byte the downloader ever
// received, across downloads), so its handlers only store values. Once per
// Start, DownloadComplete is raised through the executor of the settings,
// exactly once whatever races the end (Close, a new Start), unless the
// downloader was destroyed first: a completion that arrives after that is
// dropped. The downloader is destroyed on the thread that runs the executor's
// actions (the main thread); its destructor stops the transfer and joins the
// download thread. A Start while a download runs stops that one first (its
// completion says cancelled); the new thread waits for the old one to end.
// Any thread may add and remove handlers, and read isDone, progress and
// TotaltLength, which the download thread writes whole.
#include "update/HttpDownloadTypes.h"
#include "update/RangedDownload.h"
#include "update/RunThread.h"
#include "update/UpdateEvent.h"

#include "platform/io/Result.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace HttpDownloadManagement {

class HttpDownload {
public:
  static constexpr std::size_t bufferSize = 8192;

  explicit HttpDownload(HttpDownloadSettings settings = {});
  ~HttpDownload();
  HttpDownload(const HttpDownload&) = delete;
  HttpDownload& operator=(const HttpDownload&) = delete;

  ZarnAux::UpdateEvent<HttpDownload&, const HttpDownloadEventArg&> DownloadProgressChanged;
  ZarnAux::UpdateEvent<HttpDownload&, const HttpCompleteEventArg&> DownloadComplete;

  // Returns at once; the download runs on its own thread.
  void Start(std::string url, std::string path);
  // Any thread: the running download stops after its current chunk (or at
  // once while it waits for the server) and completes as cancelled.
  void Close();
  // One blocking request to url: success when any reply arrives; otherwise
  // the failure, which is also logged.
  zarn::io::Status Connect(const std::string& url);

  // Whether the last download ended with the whole file.
  [[nodiscard]] bool isDone() const noexcept { return isDone_.load(); }
  // Bytes in the file / TotaltLength, 0 to 1; 1 once done.
  [[nodiscard]] float progress() const noexcept { return progress_.load(); }
  // The length the server reported at the last probe; -1 when it reported none.
  [[nodiscard]] std::int64_t TotaltLength() const noexcept { return totalLength_.load(); }

private:
  struct Run {
    std::atomic<bool> stop{false};
  };
  void Download(const std::shared_ptr<Run>& run, const std::string& url, const std::string& path);
  void Deliver(HttpCompleteEventArg arg);

  HttpDownloadSettings settings_;
  RangedDownload transfer_;
  HttpDownloadEventArg httpDownloadArg;  // written by the download thread only
  HttpCompleteEventArg httpCompleteArg;  // written where completions are delivered
  std::atomic<bool> isDone_{false};
  std::atomic<float> progress_{0};
  std::atomic<std::int64_t> totalLength_{0};
  std::mutex runLock_;  // guards run_
  std::shared_ptr<Run> run_;
  // Held weakly by queued completions: gone once the downloader is destroyed.
  std::shared_ptr<int> life_ = std::make_shared<int>(0);
  ZarnAux::RunThread thread_;
};

}  // namespace HttpDownloadManagement
