/*
 * Downloads one address to one file on a background thread and reports through events. Start
 * replaces the current Run and launches Download, which clears old files, lets transfer_ do the
 * transfer and hands the outcome to Deliver. A Run carries the stop flag of one download, and
 * runLock_ guards which Run is current.
 */
#include "update/HttpDownload.h"

#include "update/MainThreadExecutor.h"

#include "platform/engine/Log.h"
#include "platform/io/Files.h"

#include <algorithm>

namespace HttpDownloadManagement {

using zarn::engine::Log;
namespace io = zarn::io;

HttpDownload::HttpDownload(HttpDownloadSettings settings)
    : settings_(std::move(settings)), transfer_(settings_) {
  // Filled in here so that Deliver can call it without testing for an empty executor.
  settings_.deliver = ZarnAux::OrMainThread(std::move(settings_.deliver));
}

HttpDownload::~HttpDownload() {
  // Completions already queued become harmless first; then the transfer is stopped and woken, and
  // the join keeps the members alive until the thread has left them.
  life_.reset();
  Close();
  thread_.Join();
}

void HttpDownload::Start(std::string url, std::string path) {
  auto run = std::make_shared<Run>();
  {
    std::lock_guard guard(runLock_);
    if (run_) run_->stop = true;
    run_ = run;
  }
  // Woken after the flag is set, so that a waiting transfer finds the stop when it looks.
  transfer_.Wake();
  thread_.Start([this, run = std::move(run), url = std::move(url), path = std::move(path)] { Download(run, url, path); });
}

void HttpDownload::Close() {
  {
    std::lock_guard guard(runLock_);
    if (run_) run_->stop = true;
  }
  transfer_.Wake();
}

io::Status HttpDownload::Connect(const std::string& url) {
  // Uses a RangedDownload of its own, apart from transfer_, which may be busy with a download.
  RangedDownload probe(settings_);
  auto reply = probe.Probe(url);
  if (!reply) {
    Log::Error("{}", reply.error().message);
    return reply.error();
  }
  return {};
}

void HttpDownload::Download(const std::shared_ptr<Run>& run, const std::string& url, const std::string& path) {
  isDone_ = false;
  progress_ = 0;
  const io::Path target(path);
  const io::Path partial(path + ".part");
  auto prepared = io::Files::CreateFolders(target.has_parent_path() ? target.parent_path() : io::Path("."));
  // The old file goes before the transfer begins, so a failed download does not leave an earlier
  // version that looks like its result. Removing the partial file as well means no bytes of an
  // earlier attempt are reused.
  if (prepared) prepared = io::Files::RemoveFile(target);
  if (prepared) prepared = io::Files::RemoveFile(partial);

  RangedDownload::Outcome outcome;
  if (!prepared) {
    outcome = {DownloadResult::Failed, prepared.error().message, true};
  } else {
    RangedDownload::Observer observer;
    observer.stop = &run->stop;
    observer.length = [this](std::int64_t length) { totalLength_ = length; };
    observer.chunk = [this](std::uint64_t fileLength, std::size_t chunk) {
      const std::int64_t total = totalLength_.load();
      // 300 of 1200 bytes give 0.25. With no known length the share stays 0, and a file longer
      // than announced is capped at 1.
      const float share = total > 0 ? std::min(1.0f, static_cast<float>(static_cast<double>(fileLength) / static_cast<double>(total))) : 0.0f;
      progress_ = share;
      httpDownloadArg.BytesReceived += static_cast<std::int64_t>(chunk);
      httpDownloadArg.ProgressPercentage = share;
      DownloadProgressChanged.Raise(*this, httpDownloadArg);
    };
    outcome = transfer_.Run(url, partial, target, observer);
  }

  if (outcome.result == DownloadResult::Done) {
    // Set explicitly because a download of unknown length has reported 0 until now.
    progress_ = 1;
    isDone_ = true;
  } else if (outcome.fileError) {
    Log::Error("Http download error : {}", outcome.error);
  } else if (outcome.result == DownloadResult::Failed) {
    // A cancelled download without a file error is not logged, but its completion is still
    // delivered.
    Log::Error("{}", outcome.error);
  }
  Deliver({outcome.result, outcome.result == DownloadResult::Done ? std::string() : std::move(outcome.error)});
}

void HttpDownload::Deliver(HttpCompleteEventArg arg) {
  settings_.deliver([this, life = std::weak_ptr<int>(life_), arg = std::move(arg)]() mutable {
    if (!life.lock()) return;
    // Stored inside the queued action, so the argument is written on the thread that runs the
    // handlers and not on the download thread.
    httpCompleteArg = std::move(arg);
    DownloadComplete.Raise(*this, httpCompleteArg);
  });
}

}  // namespace HttpDownloadManagement
