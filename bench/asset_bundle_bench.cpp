// The asset mapper and bundle loads. Goals: the 100,000-entry mapper file read
// and merged; a synchronous asset load from an open bundle within 1.1x of
// reading the same entry straight through libzip.
#include "platform/engine/Asset.h"
#include "platform/engine/AssetBundle.h"
#include "platform/engine/Engine.h"
#include "platform/io/ZipWriter.h"
#include "shell/ABExtractItemBuilder.h"
#include "shell/AssetLoader.h"

#include "GoalReport.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <zip.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>

namespace {

namespace fs = std::filesystem;
using AssetBundleManagement::ABExtractItemBuilder;
using AssetBundleManagement::AssetLoader;
using AssetBundleManagement::AssetMapper;

fs::path Scratch() {
  static const fs::path folder = [] {
    auto path = fs::temp_directory_path() / fmt::format("zarn-asset-bench-{}", ::getpid());
    fs::create_directories(path);
    return path;
  }();
  return folder;
}

const std::string& MapperFile() {
  static const std::string path = [] {
    AssetMapper table;
    for (int i = 0; i < 100000; ++i)
      table[fmt::format("Assets/ABOriginalResources/ZarnTemplates/Hero/{}/hero_{}.prefab", i % 200, i)] =
          fmt::format("avatar/hero{}", i % 900);
    auto file = (Scratch() / "main_map").string();
    ABExtractItemBuilder::BuildMapperFile(table, file);
    return file;
  }();
  return path;
}

void BM_MapperFileReadAndMerge(benchmark::State& state) {
  const std::string& file = MapperFile();
  for (auto _ : state) {
    AssetMapper merged;
    AssetLoader::AddAdditionMapper(ABExtractItemBuilder::BuildAssetMapper(file), merged);
    benchmark::DoNotOptimize(merged);
  }
  state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_MapperFileReadAndMerge)->Unit(benchmark::kMillisecond);

constexpr const char* kEntry = "assets/aboriginalresources/config/skill_resource_table";
constexpr double kRatioGoal = 1.1;

// A bundle of one compressed JSON text of about 16 KB, among 50 others.
const std::string& BundleFile() {
  static const std::string path = [] {
    std::mt19937 random(7);
    std::string text = "[";
    while (text.size() < 16 * 1024) text += fmt::format("{{\"id\": {}, \"fx\": \"Effects/fx_{}\"}},", random() % 100000, random() % 999);
    text.back() = ']';
    auto file = (Scratch() / "config").string();
    auto writer = zarn::io::ZipWriter::Create(file);
    for (int i = 0; i < 50; ++i) (void)writer->AddBytes(fmt::format("assets/other/{}.txt", i), zarn::io::AsBytes(text));
    (void)writer->AddBytes(kEntry, zarn::io::AsBytes(text));
    (void)writer->Close();
    return file;
  }();
  return path;
}

// What a reader of one entry does at the least with libzip from an open
// archive: look the name up, stat it, open it, read it to its end (the final
// read is the one that checks the CRC) and close it.
std::string RawLibzipRead(zip_t* archive) {
  const zip_int64_t index = zip_name_locate(archive, kEntry, 0);
  zip_stat_t stat;
  if (index < 0 || zip_stat_index(archive, static_cast<zip_uint64_t>(index), 0, &stat) != 0) return {};
  zip_file_t* file = zip_fopen_index(archive, static_cast<zip_uint64_t>(index), 0);
  if (!file) return {};
  std::string bytes(stat.size, '\0');
  zip_int64_t read = zip_fread(file, bytes.data(), bytes.size());
  char end;
  if (read != static_cast<zip_int64_t>(bytes.size()) || zip_fread(file, &end, 1) != 0) bytes.clear();
  zip_fclose(file);
  return bytes;
}

// A synchronous asset load from an open bundle and the raw libzip read of the
// same entry, alternated in one loop so that both run under the same load;
// the counter "ratio" is load / raw.
void BM_SyncAssetLoadAgainstRawLibzip(benchmark::State& state) {
  zarn::engine::Engine engine;
  auto bundle = zarn::engine::AssetBundle::LoadFromFile(BundleFile());
  int error = 0;
  zip_t* archive = zip_open(BundleFile().c_str(), ZIP_RDONLY, &error);
  using Clock = std::chrono::steady_clock;
  Clock::duration load{}, raw{};
  for (auto _ : state) {
    const auto t0 = Clock::now();
    auto asset = bundle->LoadAsset(kEntry);
    benchmark::DoNotOptimize(asset);
    const auto t1 = Clock::now();
    std::string bytes = RawLibzipRead(archive);
    benchmark::DoNotOptimize(bytes);
    const auto t2 = Clock::now();
    load += t1 - t0;
    raw += t2 - t1;
  }
  zip_close(archive);
  bundle->Unload(true);
  state.counters["ratio"] = std::chrono::duration<double>(load) / std::chrono::duration<double>(raw);
}
BENCHMARK(BM_SyncAssetLoadAgainstRawLibzip)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  zarn::bench::TimesReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double ratio = reporter.Counter("BM_SyncAssetLoadAgainstRawLibzip/repeats:5", "ratio");
  std::printf("\nsynchronous asset load / raw libzip read of the same entry: %.2fx (goal within %.2fx: %s)\n", ratio,
              kRatioGoal, zarn::bench::AtMost(ratio, kRatioGoal));
  benchmark::Shutdown();
  return 0;
}
