/*
 * Runs a zip extraction, on its own thread through Start or on the caller's through
 * ExtractZipFile, both by way of Extract and Deliver. Each extraction has its own Run with a stop
 * flag and a pause gate; run_ points at the latest, which Pause, Resume and CancelExtract steer
 * under runLock_. A new run stops the one before it.
 */
#include "update/Extraction.h"

#include "update/MainThreadExecutor.h"

#include "platform/engine/Log.h"
#include "platform/io/Files.h"
#include "platform/io/ZipExtraction.h"
#include "platform/io/ZipReader.h"

#include <algorithm>
#include <filesystem>

namespace UpdateExtraction {

using zarn::engine::Log;
namespace io = zarn::io;

void Extraction::Run::SetOpen(bool value) {
  {
    std::lock_guard guard(lock);
    open = value;
  }
  if (value) opened.notify_all();
}

void Extraction::Run::WaitUntilOpen() {
  std::unique_lock guard(lock);
  // The condition is tested again after each wake-up, so a spurious one does not end the pause.
  opened.wait(guard, [this] { return open; });
}

Extraction::Extraction(zarn::io::Executor deliver) : deliver_(ZarnAux::OrMainThread(std::move(deliver))) {}

Extraction::~Extraction() {
  // The order matters: completions still queued find life_ gone and do nothing, the cancel also
  // opens the gate so that a paused thread can end, and the join comes before the members that
  // thread uses are destroyed.
  life_.reset();
  CancelExtract();
  thread_.Join();
}

std::shared_ptr<Extraction::Run> Extraction::BeginRun() {
  auto run = std::make_shared<Run>();
  std::shared_ptr<Run> previous;
  {
    std::lock_guard guard(runLock_);
    previous = std::exchange(run_, run);
  }
  if (previous) {
    // Stop is set before the gate opens; the other way round, a paused run could wake, see no stop
    // and begin another entry.
    previous->stop = true;
    previous->SetOpen(true);
  }
  return run;
}

void Extraction::Start(std::string path, std::string extractPath) {
  auto run = BeginRun();
  // The thread shares ownership of its Run, which therefore outlives its replacement in run_.
  thread_.Start([this, run = std::move(run), path = std::move(path), extractPath = std::move(extractPath)] {
    Deliver(Extract(*run, path, extractPath, true, {}));
  });
}

ExtractOutcome Extraction::ExtractZipFile(const std::string& zipPath, const std::string& extractPath, bool replace,
                                          const std::string& password) {
  auto run = BeginRun();
  auto outcome = Extract(*run, zipPath, extractPath, replace, password);
  Deliver(outcome);
  return outcome;
}

void Extraction::Pause() {
  std::lock_guard guard(runLock_);
  if (run_) run_->SetOpen(false);
}

void Extraction::Resume() {
  std::lock_guard guard(runLock_);
  if (run_) run_->SetOpen(true);
}

void Extraction::CancelExtract() {
  std::lock_guard guard(runLock_);
  if (!run_) return;
  run_->stop = true;
  run_->SetOpen(true);
}

ExtractOutcome Extraction::Extract(Run& run, const std::string& zipPath, const std::string& extractPath, bool replace,
                                   const std::string& password) {
  Log::Message(" >>>> Extraction::ExtractZipFile {}", zipPath);
  std::error_code ec;
  const auto archiveBytes = std::filesystem::file_size(zipPath, ec);
  auto archive = io::ZipReader::OpenFile(zipPath, password);
  if (!archive) {
    Log::Error("{}", archive.error().message);
    return {ExtractResult::Failed, archive.error().message};
  }
  if (!io::Files::IsFolder(extractPath)) Log::Message(" >>>> Extraction::CreateDirectory {}", extractPath);
  Log::Message("archive \"{}\": {} bytes, stop {}", zipPath, ec ? 0 : archiveBytes, run.stop.load());

  io::ZipExtractOptions options;
  options.replaceExisting = replace;
  options.backslashIsSeparator = true;
  io::ZipExtractObserver observer;
  observer.pieceSize = kBufferSize;
  observer.beforeEntry = [&run] {
    // Tested before the wait and again after it, since a cancel during a pause wakes the thread by
    // opening the gate.
    if (run.stop) return false;
    run.WaitUntilOpen();
    return !run.stop;
  };
  observer.progress = [this, &run](std::uint64_t done, std::uint64_t total) {
    // 512 of 2048 bytes give 0.25; an archive with nothing to write counts as complete, which
    // avoids a division by zero.
    extractProgressArg.ProgressPercentage =
        total == 0 ? 1.0f : std::min(1.0f, static_cast<float>(static_cast<double>(done) / static_cast<double>(total)));
    ExtractProgressChanged.Raise(*this, extractProgressArg);
    return !run.stop.load(std::memory_order_relaxed);
  };
  auto extracted = io::ExtractZip(*archive, extractPath, options, observer);
  if (extracted) {
    Log::Message("file \"{}\" extract to \"{}\" complete", zipPath, extractPath);
    return {};
  }
  // The stop flag alone does not decide: a disk error that coincides with a cancel is still
  // reported as Failed.
  if (run.stop && extracted.error().code == std::errc::operation_canceled) {
    Log::Message(" stop extracting file \"{}\" ", zipPath);
    return {ExtractResult::Cancelled, fmt::format("extraction of \"{}\" cancelled", zipPath)};
  }
  Log::Error("{}", extracted.error().message);
  return {ExtractResult::Failed, extracted.error().message};
}

void Extraction::Deliver(ExtractOutcome outcome) {
  deliver_([this, life = std::weak_ptr<int>(life_), outcome = std::move(outcome)] {
    // A completion that outlived its extractor must not touch this.
    if (!life.lock()) return;
    ExtractComplete.Raise(*this, outcome);
  });
}

}  // namespace UpdateExtraction
