#pragma once
// Unpacks one zip archive into a folder on a background thread; can be
// paused, resumed and cancelled, and reports progress and the end through two
// events.
//
// The archive is checked whole before anything is written (see ExtractZip):
// a name that leaves the folder (absolute, a drive prefix, a ".." part, a NUL),
// a symbolic link, a name two entries share or that is a file and a folder at
// once, or a bomb fails the archive with nothing written. Entry names take
// "\" as a folder separator. Every file is written under a temporary name
// beside its target and renamed over it once complete, so a failure or a
// cancel keeps the old file; files of the folder that the archive does not
// hold are left alone. Files are read in chunks of kBufferSize bytes, and the
// progress is the bytes written over the archive's unpacked size.
//
//   Extraction extraction;                      // completions go to the main-thread queue
//   extraction.ExtractComplete.Add([](Extraction&, const ExtractOutcome& o) { ... });
//   extraction.Start(archivePath, folder);
//
// Events and threads: ExtractProgressChanged is raised on the extraction
// thread after every chunk, with one reused argument, so its handlers only
// store values. ExtractComplete is raised once per extraction through the
// executor (the main-thread queue by default), whatever races the end, unless
// the extractor was destroyed first; it is destroyed on the thread that runs
// the executor's actions, and its destructor cancels and joins the thread.
// Pause takes effect between entries: the entry being written is finished
// first. Cancel stops after the current chunk, also while paused. A Start
// while an extraction runs cancels that one first; the new thread waits for
// it to end.
#include "update/RunThread.h"
#include "update/UpdateEvent.h"

#include "platform/io/Executor.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>

namespace UpdateExtraction {

struct ExtractEventArg {
  float ProgressPercentage = 0;  // 0 to 1
};

enum class ExtractResult {
  Done,       // every entry is in the folder
  Failed,     // see the message; the entries before the failure are in the folder
  Cancelled,  // stopped by CancelExtract (or a new Start); the entries before it are in the folder
};

struct ExtractOutcome {
  ExtractResult Result = ExtractResult::Done;
  std::string Message;  // why it failed, or that it was stopped; empty when done
};

class Extraction {
public:
  static constexpr std::size_t kBufferSize = 1024;

  // deliver: where completions go; the main-thread queue when empty.
  explicit Extraction(zarn::io::Executor deliver = {});
  ~Extraction();
  Extraction(const Extraction&) = delete;
  Extraction& operator=(const Extraction&) = delete;

  ZarnAux::UpdateEvent<Extraction&, const ExtractEventArg&> ExtractProgressChanged;
  ZarnAux::UpdateEvent<Extraction&, const ExtractOutcome&> ExtractComplete;

  // Returns at once: extracts path into extractPath (replacing existing files,
  // no password) on a thread of its own, with a new, open pause gate.
  void Start(std::string path, std::string extractPath);
  // The extraction itself, on the calling thread, with a new, open pause gate
  // that Pause, Resume and CancelExtract then steer. replace false keeps files
  // that exist already. Raises both events as an extraction started by Start
  // does, and returns the outcome that ExtractComplete carries.
  ExtractOutcome ExtractZipFile(const std::string& zipPath, const std::string& extractPath, bool replace,
                                const std::string& password);
  // Any thread.
  void Pause();
  void Resume();
  void CancelExtract();

private:
  // The stop flag and the pause gate of one extraction.
  struct Run {
    std::atomic<bool> stop{false};
    std::mutex lock;  // guards open
    std::condition_variable opened;
    bool open = true;
    void SetOpen(bool value);
    void WaitUntilOpen();
  };
  std::shared_ptr<Run> BeginRun();
  ExtractOutcome Extract(Run& run, const std::string& zipPath, const std::string& extractPath, bool replace,
                         const std::string& password);
  void Deliver(ExtractOutcome outcome);

  zarn::io::Executor deliver_;
  ExtractEventArg extractProgressArg;  // written by the extracting thread only
  std::mutex runLock_;                 // guards run_
  std::shared_ptr<Run> run_;
  std::shared_ptr<int> life_ = std::make_shared<int>(0);  // held weakly by queued completions
  ZarnAux::RunThread thread_;
};

}  // namespace UpdateExtraction
