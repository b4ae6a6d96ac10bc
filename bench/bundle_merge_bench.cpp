// The bundle-version merge of one extracted archive, the way the update takes
// it: the archive's "bundle_version" read from disk, merged into the
// workspace table held in memory (every bundle the archive raises listed once
// for the move), and the merged table recorded (flushed, temporary file,
// rename).
//
// Goal: 20,000 bundles merged and written in under 100 ms an archive. The
// merge without the record, at 2,000 and 20,000 bundles, gives the cost per
// bundle at both sizes: a list search per bundle would make the larger one
// about ten times dearer a bundle.
#include "update/BundleVersionTable.h"
#include "update/VersionFiles.h"

#include "GoalReport.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using ZarnAux::BundleVersionTable;
using ZarnAux::VersionFiles;

constexpr double kGoalMs = 100;  // at most, an archive of 20,000 bundles
constexpr int kLarge = 20000;
constexpr int kSmall = 2000;

fs::path Scratch() {
  static const fs::path folder = [] {
    auto path = fs::temp_directory_path() / fmt::format("zarn-bundle-merge-bench-{}", ::getpid());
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

// A workspace table of n bundles, and an archive's table of n bundles of
// which half are raised, a quarter are new and a quarter are unchanged.
struct Tables {
  BundleVersionTable workspace;
  fs::path archive;
};

Tables Make(int n) {
  Tables out;
  for (int i = 0; i < n; ++i) out.workspace.Set(fmt::format("ui/panels/bundle_{:05}.ab", i), 3);
  BundleVersionTable archive;
  for (int i = 0; i < n; ++i) {
    if (i % 4 == 3) archive.Set(fmt::format("scenes/new_{:05}.ab", i), 4);
    else archive.Set(fmt::format("ui/panels/bundle_{:05}.ab", i), i % 4 == 2 ? 3 : 4);
  }
  out.archive = Scratch() / fmt::format("archive_{}", n);
  std::ofstream(out.archive) << archive.Dump();
  return out;
}

void BM_MergeAndRecordOneArchive(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const Tables tables = Make(n);
  const fs::path record = Scratch() / fmt::format("bundle_version_{}", n);
  std::size_t raised = 0;
  for (auto _ : state) {
    state.PauseTiming();
    BundleVersionTable workspace = tables.workspace;
    std::vector<std::string> moves;
    state.ResumeTiming();
    auto archive = BundleVersionTable::Load(tables.archive);
    if (!archive) {
      state.SkipWithError(archive.error().message.c_str());
      return;
    }
    raised = workspace.MergeNewer(*archive, [&](const std::string& name) { moves.push_back(name); });
    if (auto written = VersionFiles::Record(record, workspace.Dump()); !written) {
      state.SkipWithError(written.error().message.c_str());
      return;
    }
  }
  state.counters["raised"] = static_cast<double>(raised);
}
BENCHMARK(BM_MergeAndRecordOneArchive)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond)->Iterations(20);

// The same without the record, whose file-system flush costs the same at any
// size: the cost that grows with the bundles.
void BM_MergeOneArchive(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const Tables tables = Make(n);
  for (auto _ : state) {
    state.PauseTiming();
    BundleVersionTable workspace = tables.workspace;
    std::vector<std::string> moves;
    state.ResumeTiming();
    auto archive = BundleVersionTable::Load(tables.archive);
    if (!archive) {
      state.SkipWithError(archive.error().message.c_str());
      return;
    }
    workspace.MergeNewer(*archive, [&](const std::string& name) { moves.push_back(name); });
    benchmark::DoNotOptimize(workspace.Dump());
  }
}
BENCHMARK(BM_MergeOneArchive)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

int main(int argc, char** argv) {
  RemoveScratch scratch;
  benchmark::Initialize(&argc, argv);
  zarn::bench::TimesReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const auto ms = [&](int n) { return reporter.Time(fmt::format("BM_MergeAndRecordOneArchive/{}/iterations:20", n)); };
  const double large = ms(kLarge);
  const auto unrecorded = [&](int n) { return reporter.Time(fmt::format("BM_MergeOneArchive/{}/iterations:20", n)); };
  const double mergeLarge = unrecorded(kLarge);
  const double mergeSmall = unrecorded(kSmall);
  std::printf("\n%d bundles merged and recorded: %.2f ms an archive (goal under %.0f ms: %s)\n", kLarge, large, kGoalMs,
              zarn::bench::AtMost(large, kGoalMs));
  std::printf("without the record: %.2f ms at %d bundles, %.2f ms at %d; cost a bundle %.2fx at the larger size "
              "(a list search a bundle would give about 10x)\n",
              mergeLarge, kLarge, mergeSmall, kSmall, (mergeLarge / kLarge) / (mergeSmall / kSmall));
  benchmark::Shutdown();
  return 0;
}
