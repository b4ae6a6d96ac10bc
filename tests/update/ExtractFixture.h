#pragma once
// An extractor wired to a test queue and a recorder of its events, with a
// target folder that holds a file of its own and a file beside it that no
// extraction may touch.
#include "UpdateTestSupport.h"

#include "update/Extraction.h"

#include <atomic>
#include <memory>
#include <mutex>

namespace zarn::update::testing {

using UpdateExtraction::ExtractEventArg;
using UpdateExtraction::Extraction;
using UpdateExtraction::ExtractOutcome;
using UpdateExtraction::ExtractResult;

struct ExtractRecord {
  std::mutex lock;
  std::vector<float> progress;
  std::vector<ExtractOutcome> completions;

  void Attach(Extraction& extraction) {
    extraction.ExtractProgressChanged.Add([this](Extraction&, const ExtractEventArg& e) {
      std::lock_guard guard(lock);
      progress.push_back(e.ProgressPercentage);
    });
    extraction.ExtractComplete.Add([this](Extraction&, const ExtractOutcome& o) {
      std::lock_guard guard(lock);
      completions.push_back(o);
    });
  }
  std::size_t Completions() {
    std::lock_guard guard(lock);
    return completions.size();
  }
  std::size_t ProgressEvents() {
    std::lock_guard guard(lock);
    return progress.size();
  }
};

// Pauses the extraction from its first progress event, on its own thread.
inline void PauseAtTheFirstChunk(Extraction& extraction) {
  auto paused = std::make_shared<std::atomic<bool>>(false);
  extraction.ExtractProgressChanged.Add([paused](Extraction& sender, const ExtractEventArg&) {
    if (!paused->exchange(true)) sender.Pause();
  });
}

class ExtractTest : public ::testing::Test {
protected:
  void SetUp() override {
    WriteText(target_ / "keep.txt", "kept");
    WriteText(folder_ / "outside.txt", "outside");
  }
  bool WaitForCompletions(ExtractRecord& record, std::size_t n) {
    return queue_.RunUntil([&] { return record.Completions() >= n; });
  }
  [[nodiscard]] std::string Archive(const std::string& name) const { return (folder_ / name).string(); }

  TempFolder folder_;
  std::filesystem::path target_ = folder_ / "target";
  TestQueue queue_;
};

}  // namespace zarn::update::testing
