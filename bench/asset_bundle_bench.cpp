// The asset mapper and bundle loads. Goals: the 100,000-entry mapper file read
// and merged; a synchronous asset load from an open bundle within 1.1x of
// reading the same entry straight through libzip.
#include "platform/engine/Asset.h"
#include "platform/engine/AssetBundle.h"
#include "platform/engine/Engine.h"
#include "platform/io/ZipWriter.h"
#include "shell/ABExtractItemBuilder.h"
#include "shell/AssetLoader.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <zip.h>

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

void BM_SyncAssetLoadFromOpenBundle(benchmark::State& state) {
  zarn::engine::Engine engine;
  auto bundle = zarn::engine::AssetBundle::LoadFromFile(BundleFile());
  for (auto _ : state) {
    auto asset = bundle->LoadAsset(kEntry);
    benchmark::DoNotOptimize(asset);
  }
  bundle->Unload(true);
}
BENCHMARK(BM_SyncAssetLoadFromOpenBundle)->Unit(benchmark::kMicrosecond);

// The same entry read straight through libzip from an open archive.
void BM_RawLibzipEntryRead(benchmark::State& state) {
  int error = 0;
  zip_t* archive = zip_open(BundleFile().c_str(), ZIP_RDONLY, &error);
  const zip_int64_t index = zip_name_locate(archive, kEntry, 0);
  zip_stat_t stat;
  zip_stat_index(archive, index, 0, &stat);
  for (auto _ : state) {
    zip_file_t* file = zip_fopen_index(archive, index, 0);
    std::string bytes(stat.size, '\0');
    benchmark::DoNotOptimize(zip_fread(file, bytes.data(), bytes.size()));
    zip_fclose(file);
    benchmark::DoNotOptimize(bytes);
  }
  zip_close(archive);
}
BENCHMARK(BM_RawLibzipEntryRead)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
