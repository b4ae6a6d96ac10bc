// Cancel, pause and start storms of the downloader and the extractor, and
// handlers changed while events are raised. Also built and run under
// ThreadSanitizer (tsan.UpdateStorms).
#include "DownloadFixture.h"
#include "ExtractFixture.h"

#include <filesystem>
#include <random>
#include <thread>

using namespace zarn::update::testing;
namespace fs = std::filesystem;

TEST_F(DownloadPeers, CloseRacingTheEndCompletesEachDownloadExactlyOnce) {
  HttpDownload download(Settings());
  DownloadRecord record;
  record.Attach(download);
  // A fixed seed repeats the same waits in each run of the test; the thread timing still varies.
  std::mt19937 random(85);
  const auto target = folder_ / "file.bin";
  constexpr int kRuns = 60;
  int done = 0;
  for (int i = 0; i < kRuns; ++i) {
    download.Start(http_->Url("/bytes/20000"), target.string());
    // Waits 0 to 2999 microseconds, so that Close() can fall before, during or after the end of
    // the transfer.
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 3000));
    if (i % 2) {
      download.Close();
    } else {
      // Joined at once, so this Close() has returned before the next Start().
      std::thread([&download] { download.Close(); }).join();  // from another thread
    }
    ASSERT_TRUE(WaitForCompletions(record, static_cast<std::size_t>(i + 1)));
    const auto& end = record.completions.back();
    ASSERT_NE(end.Result, DownloadResult::Failed) << end.Error;
    if (end.Result == DownloadResult::Done) {
      ++done;
      EXPECT_EQ(ReadText(target), Pattern(0, 20'000));
      EXPECT_TRUE(download.isDone());
    } else {
      // Every run uses the same path, so this also shows that a file finished by an earlier run
      // does not outlive a cancelled one.
      EXPECT_FALSE(fs::exists(target));
      EXPECT_FALSE(download.isDone());
    }
  }
  // A second completion would arrive late through the queue; the pause and the drain give it time
  // to show up in the count.
  std::this_thread::sleep_for(50ms);
  queue_.RunPending();
  EXPECT_EQ(record.Completions(), static_cast<std::size_t>(kRuns));
  // Only reported, because how many runs finish depends on timing.
  RecordProperty("done", done);
}

TEST_F(DownloadPeers, StartStormSupersedesEachRunningDownload) {
  HttpDownload download(Settings());
  DownloadRecord record;
  record.Attach(download);
  constexpr int kRuns = 30;
  // Each Start() comes without waiting for the one before, and each has its own file name so the
  // results can be told apart.
  for (int i = 0; i < kRuns; ++i) download.Start(http_->Url("/bytes/200000"), (folder_ / fmt::format("f{}.bin", i)).string());
  ASSERT_TRUE(WaitForCompletions(record, kRuns));
  std::this_thread::sleep_for(50ms);
  queue_.RunPending();
  ASSERT_EQ(record.completions.size(), static_cast<std::size_t>(kRuns));
  for (int i = 0; i < kRuns; ++i) {
    // Completions arrive in start order, so entry i belongs to file i.
    const auto& end = record.completions[static_cast<std::size_t>(i)];
    ASSERT_NE(end.Result, DownloadResult::Failed) << end.Error;
    const auto path = folder_ / fmt::format("f{}.bin", i);
    EXPECT_EQ(fs::exists(path), end.Result == DownloadResult::Done) << i;
  }
  // Nothing supersedes the last download, so it must finish.
  EXPECT_EQ(record.completions.back().Result, DownloadResult::Done);
}

TEST_F(ExtractTest, PauseResumeAndCancelStormsEndEachExtractionOnceWithWholeFiles) {
  std::vector<RawEntry> entries;
  // Each file's bytes start at a different offset, so swapped contents would show. Entry 5 is
  // "d1/f5.bin", with the pattern from 5 to 4005.
  for (int i = 0; i < 30; ++i) entries.push_back({fmt::format("d{}/f{}.bin", i % 4, i), Pattern(static_cast<std::size_t>(i), static_cast<std::size_t>(i) + 4000)});
  MakeArchive(Archive("many.zip"), entries);
  Extraction extraction(queue_.AsExecutor());
  ExtractRecord record;
  record.Attach(extraction);

  std::atomic<bool> storming{true};
  // Pauses and resumes from its own thread through all the runs, while this thread starts, cancels
  // and waits.
  std::thread storm([&] {
    std::mt19937 random(13);
    while (storming) {
      if (random() % 2) extraction.Pause();
      else extraction.Resume();
      std::this_thread::sleep_for(std::chrono::microseconds(random() % 300));
    }
    extraction.Resume();
  });
  std::mt19937 random(31);
  constexpr int kRuns = 25;
  for (int i = 0; i < kRuns; ++i) {
    fs::remove_all(target_);
    extraction.Start(Archive("many.zip"), target_.string());
    // Runs 0, 3, 6 and so on to 24 are cancelled, 9 of the 25; a cancel may also come after the
    // end.
    if (i % 3 == 0) {
      std::this_thread::sleep_for(std::chrono::microseconds(random() % 2000));
      extraction.CancelExtract();
    }
    ASSERT_TRUE(queue_.RunUntil([&] {
      if (record.Completions() > static_cast<std::size_t>(i)) return true;
      extraction.Resume();  // the storm may have left it paused
      return false;
    }));
    const auto& end = record.completions.back();
    ASSERT_NE(end.Result, ExtractResult::Failed) << end.Message;
    // Whatever is in the folder is whole; a finished run holds everything.
    std::size_t present = 0;
    for (const auto& e : entries) {
      const auto path = target_ / e.name;
      if (!fs::exists(path)) continue;
      ++present;
      EXPECT_EQ(ReadText(path), e.content) << e.name;
    }
    if (end.Result == ExtractResult::Done) {
      EXPECT_EQ(present, entries.size());
    }
    // Neither a finished nor a cancelled run may leave a temporary file behind.
    for (const auto& name : Tree(target_)) EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
  }
  storming = false;
  storm.join();
  queue_.RunPending();
  EXPECT_EQ(record.Completions(), static_cast<std::size_t>(kRuns));
}

TEST(UpdateEvent, HandlersAddedAndRemovedWhileRaisedElsewhere) {
  ZarnAux::UpdateEvent<int> event;
  std::atomic<long> calls{0};
  const auto kept = event.Add([&](int n) { calls += n; });
  std::atomic<bool> running{true};
  std::thread raiser([&] {
    while (running) event.Raise(1);
  });
  std::vector<std::thread> changers;
  for (int t = 0; t < 4; ++t) {
    changers.emplace_back([&] {
      // Each handler is removed as soon as it is added, 8000 times over four threads, while the
      // raiser goes through the list.
      for (int i = 0; i < 2000; ++i) event.Remove(event.Add([](int) {}));
    });
  }
  for (auto& t : changers) t.join();
  running = false;
  raiser.join();
  EXPECT_GT(calls.load(), 0);
  // Only the kept handler is left, and a removed one is never called again.
  long before = calls;
  // All threads have been joined, so exactly one more call is due, from the kept handler.
  event.Raise(1);
  EXPECT_EQ(calls - before, 1);
  event.Remove(kept);
  event.Raise(1);
  EXPECT_EQ(calls - before, 1);
  EXPECT_TRUE(event.Empty());
}
