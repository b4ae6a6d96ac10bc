// The hot update's downloads and extractions, the way the update takes them:
// a downloader (its completion handed to the thread that waits, as the main
// thread gets it) and an extractor started on an archive, each against the
// standard command-line tool on the same input, the two alternated round by
// round so that both run under the same load.
//
// Goals: extraction within 1.5x of unzip's wall time, for one 200 MB deflated
// entry and for 5,000 small entries of 50 MB in all; a 200 MB download over
// loopback at 80 % or more of curl's throughput; 150 small files downloaded
// one after the other on one downloader (one handle, one connection) in
// under 5 ms a file. The inputs are made at run time in a temporary folder;
// a benchmark whose tool (unzip, curl) is missing is skipped with a message.
#include "update/Extraction.h"
#include "update/HttpDownload.h"

#include "platform/engine/Log.h"
#include "platform/io/ZipWriter.h"

#include "../tests/platform/io/TestSupport.h"
#include "GoalReport.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using HttpDownloadManagement::DownloadResult;
using HttpDownloadManagement::HttpCompleteEventArg;
using HttpDownloadManagement::HttpDownload;
using HttpDownloadManagement::HttpDownloadSettings;
using UpdateExtraction::ExtractOutcome;
using UpdateExtraction::ExtractResult;
using UpdateExtraction::Extraction;

constexpr double kExtractGoal = 1.5;     // at most this times unzip's wall time
constexpr double kDownloadGoal = 0.8;    // at least this share of curl's throughput
constexpr double kSmallFileGoalMs = 5;   // at most, per file
constexpr std::size_t kBig = 200u << 20;
constexpr int kSmallEntries = 5000;
constexpr std::size_t kSmallEntryBytes = (50u << 20) / kSmallEntries;
constexpr int kSmallFiles = 150;

fs::path Scratch() {
  static const fs::path folder = [] {
    auto path = fs::temp_directory_path() / fmt::format("zarn-update-bench-{}", ::getpid());
    fs::create_directories(path);
    return path;
  }();
  return folder;
}

struct RemoveScratch {
  ~RemoveScratch() {
    std::error_code ec;
    fs::remove_all(Scratch(), ec);
  }
};

bool HasTool(const char* tool) { return std::system(fmt::format("command -v {} >/dev/null 2>&1", tool).c_str()) == 0; }

// Runs a command line to its end; its wall time.
Clock::duration Time(const std::string& command) {
  const auto began = Clock::now();
  if (std::system(command.c_str()) != 0) std::fprintf(stderr, "failed: %s\n", command.c_str());
  return Clock::now() - began;
}

// Bytes of about half the entropy of noise, as a mix of compressed assets and
// text deflates.
std::string Content(std::size_t size, unsigned seed) {
  std::string out(size, '\0');
  std::mt19937 random(seed);
  for (std::size_t i = 0; i < size; i += 4) {
    const auto word = random();
    for (std::size_t k = 0; k < 4 && i + k < size; ++k) out[i + k] = static_cast<char>('a' + ((word >> (8 * k)) & 15));
  }
  return out;
}

zarn::io::ZipEntryOptions Deflated() {
  zarn::io::ZipEntryOptions options;
  options.level = 6;  // zip's default
  return options;
}

fs::path BigArchive() {
  static const fs::path path = [] {
    const auto source = Scratch() / "big.bin";
    {
      std::ofstream out(source, std::ios::binary);
      for (std::size_t at = 0; at < kBig; at += 1u << 20) out << Content(1u << 20, static_cast<unsigned>(at >> 20));
    }
    const auto archive = Scratch() / "big.zip";
    auto writer = zarn::io::ZipWriter::Create(archive);
    (void)writer->AddFile("big.bin", source, Deflated());
    (void)writer->Close();
    fs::remove(source);
    return archive;
  }();
  return path;
}

fs::path SmallArchive() {
  static const fs::path path = [] {
    const auto archive = Scratch() / "small.zip";
    auto writer = zarn::io::ZipWriter::Create(archive);
    for (int i = 0; i < kSmallEntries; ++i)
      (void)writer->AddBytes(fmt::format("AssetBundles/android/b{}/e{}.bundle", i % 50, i),
                             zarn::io::AsBytes(Content(kSmallEntryBytes, static_cast<unsigned>(i))), Deflated());
    (void)writer->Close();
    return archive;
  }();
  return path;
}

// An executor whose actions run on the thread that waits for them, as the
// main thread runs its queue.
class WaitingQueue {
public:
  zarn::io::Executor AsExecutor() {
    return [this](std::function<void()> action) {
      std::lock_guard guard(lock_);
      actions_.push_back(std::move(action));
      ready_.notify_one();
    };
  }
  // Runs actions until done() holds.
  void RunUntil(const std::function<bool()>& done) {
    while (!done()) {
      std::unique_lock guard(lock_);
      ready_.wait(guard, [&] { return !actions_.empty(); });
      auto batch = std::move(actions_);
      actions_.clear();
      guard.unlock();
      for (auto& action : batch) action();
    }
  }

private:
  std::mutex lock_;
  std::condition_variable ready_;
  std::vector<std::function<void()>> actions_;
};

// The extractor against unzip on one archive; counter "ratio" is ours / unzip's.
void ExtractAgainstUnzip(benchmark::State& state, const fs::path& archive) {
  if (!HasTool("unzip")) {
    state.SkipWithError("unzip is not installed (scripts/setup installs it)");
    return;
  }
  zarn::engine::Log::SetEnabled(false);
  WaitingQueue queue;
  Extraction extraction(queue.AsExecutor());
  std::optional<ExtractOutcome> outcome;
  extraction.ExtractComplete.Add([&](Extraction&, const ExtractOutcome& o) { outcome = o; });
  const auto ours = Scratch() / "ours";
  const auto theirs = Scratch() / "theirs";
  Clock::duration oursTime{}, theirsTime{}, theirFlushTime{};
  for (auto _ : state) {
    fs::remove_all(ours);
    fs::remove_all(theirs);
    theirsTime += Time(fmt::format("unzip -q -o '{}' -d '{}'", archive.string(), theirs.string()));
    theirFlushTime += Time(fmt::format("sync -f '{}'", theirs.string()));
    outcome.reset();
    const auto began = Clock::now();
    extraction.Start(archive.string(), ours.string());
    queue.RunUntil([&] { return outcome.has_value(); });
    oursTime += Clock::now() - began;
    if (outcome->Result != ExtractResult::Done) state.SkipWithError(outcome->Message.c_str());
  }
  state.counters["ratio"] = std::chrono::duration<double>(oursTime) / std::chrono::duration<double>(theirsTime);
  // Our extraction flushes its files to the disk before it reports them done;
  // unzip does not. Beside the goal's ratio, the one against unzip followed by
  // the same flush (sync -f).
  state.counters["ratio_flushed"] =
      std::chrono::duration<double>(oursTime) / std::chrono::duration<double>(theirsTime + theirFlushTime);
  state.counters["unzip_ms"] = std::chrono::duration<double, std::milli>(theirsTime).count() / static_cast<double>(state.iterations());
  fs::remove_all(ours);
  fs::remove_all(theirs);
}

void BM_ExtractOneBigEntryAgainstUnzip(benchmark::State& state) { ExtractAgainstUnzip(state, BigArchive()); }
BENCHMARK(BM_ExtractOneBigEntryAgainstUnzip)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ExtractSmallEntriesAgainstUnzip(benchmark::State& state) { ExtractAgainstUnzip(state, SmallArchive()); }
BENCHMARK(BM_ExtractSmallEntriesAgainstUnzip)->Unit(benchmark::kMillisecond)->Iterations(3);

// The update peer over plain HTTP on loopback.
zarn::io::testing::PeerProcess& Peer() {
  static zarn::io::testing::PeerProcess peer({"python3", zarn::io::testing::PeersDir() + "/update_peer.py"});
  return peer;
}

std::string Url(const std::string& path) { return fmt::format("http://127.0.0.1:{}{}", Peer().Port(), path); }

// A downloader whose completions reach the thread that waits for them.
struct Downloader {
  WaitingQueue queue;
  HttpDownload download{[this] {
    HttpDownloadSettings settings;
    settings.deliver = queue.AsExecutor();
    return settings;
  }()};

  // One download; false when it did not finish.
  bool Fetch(const std::string& url, const fs::path& target) {
    std::optional<DownloadResult> result;
    const auto token = download.DownloadComplete.Add([&](HttpDownload&, const HttpCompleteEventArg& e) { result = e.Result; });
    download.Start(url, target.string());
    queue.RunUntil([&] { return result.has_value(); });
    download.DownloadComplete.Remove(token);
    return *result == DownloadResult::Done;
  }
};

// Whether the peer runs; skips the benchmark when it does not.
bool PeerUp(benchmark::State& state) {
  if (Peer().Port() > 0) return true;
  state.SkipWithError("the update peer did not start");
  return false;
}

// Counter "ratio" is our throughput / curl's.
void BM_DownloadAgainstCurl(benchmark::State& state) {
  if (!HasTool("curl")) {
    state.SkipWithError("curl is not installed (scripts/setup installs it)");
    return;
  }
  if (!PeerUp(state)) return;
  zarn::engine::Log::SetEnabled(false);
  Downloader downloader;
  const std::string url = Url(fmt::format("/bytes/{}", kBig));
  const auto ours = Scratch() / "ours.bin";
  const auto theirs = Scratch() / "theirs.bin";
  Clock::duration oursTime{}, theirsTime{};
  for (auto _ : state) {
    fs::remove(theirs);
    theirsTime += Time(fmt::format("curl -s -f --noproxy '*' -o '{}' '{}'", theirs.string(), url));
    const auto began = Clock::now();
    if (!downloader.Fetch(url, ours)) state.SkipWithError("the download failed");
    oursTime += Clock::now() - began;
  }
  state.counters["ratio"] = std::chrono::duration<double>(theirsTime) / std::chrono::duration<double>(oursTime);
  state.counters["MB_per_s"] = static_cast<double>(kBig) * static_cast<double>(state.iterations()) / 1e6 /
                               std::chrono::duration<double>(oursTime).count();
  fs::remove(ours);
  fs::remove(theirs);
}
BENCHMARK(BM_DownloadAgainstCurl)->Unit(benchmark::kMillisecond)->Iterations(3);

// 150 files of table size one after the other, each started when the one
// before completed, on one downloader. Counter "ms_per_file".
void BM_SmallFilesOnOneDownloader(benchmark::State& state) {
  if (!PeerUp(state)) return;
  zarn::engine::Log::SetEnabled(false);
  Downloader downloader;
  const auto folder = Scratch() / "tables";
  fs::create_directories(folder);
  Clock::duration total{};
  for (auto _ : state) {
    const auto began = Clock::now();
    for (int i = 0; i < kSmallFiles; ++i) {
      if (!downloader.Fetch(Url(fmt::format("/bytes/{}", 20'000 + 97 * i)), folder / fmt::format("t{}.bbb", i)))
        state.SkipWithError("a download failed");
    }
    total += Clock::now() - began;
  }
  state.counters["ms_per_file"] = std::chrono::duration<double, std::milli>(total).count() /
                                  static_cast<double>(state.iterations() * kSmallFiles);
}
BENCHMARK(BM_SmallFilesOnOneDownloader)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  setenv("no_proxy", "127.0.0.1", 1);
#ifdef ZARN_SOURCE_DIR
  setenv("ZARN_SOURCE_DIR", ZARN_SOURCE_DIR, 0);
#endif
  RemoveScratch scratch;
  benchmark::Initialize(&argc, argv);
  zarn::bench::TimesReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const auto figure = [&](const char* name, int iterations, const char* counter) {
    return reporter.Counter(fmt::format("{}/iterations:{}", name, iterations), counter);
  };
  const double big = figure("BM_ExtractOneBigEntryAgainstUnzip", 3, "ratio");
  const double small = figure("BM_ExtractSmallEntriesAgainstUnzip", 3, "ratio");
  const double download = figure("BM_DownloadAgainstCurl", 3, "ratio");
  const double perFile = figure("BM_SmallFilesOnOneDownloader", 5, "ms_per_file");
  std::printf("\nextraction / unzip, one 200 MB deflated entry: %.2fx (goal within %.1fx: %s); / unzip and a flush: %.2fx\n",
              big, kExtractGoal, zarn::bench::AtMost(big, kExtractGoal), figure("BM_ExtractOneBigEntryAgainstUnzip", 3, "ratio_flushed"));
  std::printf("extraction / unzip, %d entries of 50 MB in all: %.2fx (goal within %.1fx: %s); / unzip and a flush: %.2fx\n",
              kSmallEntries, small, kExtractGoal, zarn::bench::AtMost(small, kExtractGoal),
              figure("BM_ExtractSmallEntriesAgainstUnzip", 3, "ratio_flushed"));
  std::printf("download / curl throughput, 200 MB on loopback: %.0f %% (goal at least %.0f %%: %s)\n", download * 100,
              kDownloadGoal * 100, download >= kDownloadGoal ? "met" : "missed");
  std::printf("%d small files on one downloader: %.2f ms a file (goal under %.0f ms: %s)\n", kSmallFiles, perFile,
              kSmallFileGoalMs, zarn::bench::AtMost(perFile, kSmallFileGoalMs));
  benchmark::Shutdown();
  return 0;
}
