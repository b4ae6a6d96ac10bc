// The record cache: a cached SkillItem and BuffItem request (goal: under 150 ns
// each: one dictionary look-up and one shared reference), and the first build
// of a SkillItem with the collection of its skin-0 resources.
#include "records/StaticConfigManager.h"
#include "records/buffs/BuffItem.h"
#include "records/skills/SkillItem.h"

#include "TableJsonCompiler.h"
#include "config/BinLoader.h"
#include "config/RegionTextFile.h"
#include "config/RegionTextLoader.h"
#include "config/TableSchema.h"
#include "platform/io/JsonFwd.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using ZarnGamePlay::BuffItem;
using ZarnGamePlay::SkillItem;
using ZarnGamePlay::StaticConfigManager;
using Json = zarn::io::Json;

constexpr int kSkill = 1001;
constexpr int kBuff = 3001;

Json Table(const std::string& name, Json rows) {
  Json columns = Json::array({"id"});
  for (const ColumnSchema& column : FindKnownTable(name)->columns) {
    if (IsKindFixed(column))
      columns.push_back(std::string(column.name));
    else
      columns.push_back(Json{{"name", std::string(column.name)}, {"kind", "IntArray1D"}});
  }
  return Json{{"name", name}, {"columns", columns}, {"rows", std::move(rows)}};
}

// A skill of typical size: three effects, each with two buffs carrying
// particle lists and sounds.
void LoadTables() {
  Json effects = Json::array(), buffs = Json::array();
  for (int e = 0; e < 3; ++e) {
    effects.push_back(Json{{"id", 2001 + e},
                           {"particleURL", "fx/effect_" + std::to_string(e)},
                           {"startBuffs", Json::array({kBuff + 2 * e})},
                           {"effectBuffs", Json::array({kBuff + 2 * e + 1})}});
    for (int b = 0; b < 2; ++b) {
      buffs.push_back(
          Json{{"id", kBuff + 2 * e + b},
               {"particleURL1", Json::array({Json::array({"fx/buff_start_" + std::to_string(e), "0"})})},
               {"particleURL2", Json::array({Json::array({"fx/buff_tick", "1"})})},
               {"audio1", 10 + b},
               {"effects", Json::array({Json::array({101, 0.5, 100, 0.05, 10}), Json::array({701, 9000 + e})})},
               {"chance", Json::array({0.5, 0.05})},
               {"effectConditions", Json::array({Json::array({1}), Json::array({11, 12})})}});
    }
  }
  const Json skill{{"id", kSkill},
                   {"cdTime", 12.5},
                   {"skillAction", Json::array({"skills/hero/attack_01", "skills/hero/attack_02"})},
                   {"commonEffect", Json::array({Json::array({2001, 2002})})},
                   {"warheadDisEffect", Json::array({Json::array({2003})})},
                   {"condition", Json::array({Json::array({2}), Json::array({5, 6})})},
                   {"operationHint", Json::array({Json::array({1, 1})})},
                   {"specialArgs",
                    Json::array({Json::array({2}), Json::array({-30, 30}), Json::array({1, 2}), Json::array({5, 15})})},
                   {"descComCalParams", Json::array({Json::array({"1", "skill_base", "0", "7"})})},
                   {"skin", Json{{"5", 1}}}};
  const Json file{{"tables", Json::array({Table("skill_base", Json::array({skill})), Table("skill_effect", effects),
                                          Table("buff_base", buffs), Table("skill_effect_skin", Json::array()),
                                          Table("buff_base_skin", Json::array())})}};
  const std::string path =
      (std::filesystem::temp_directory_path() / ("zarn_records_bench_" + std::to_string(::getpid()) + ".bbb")).string();
  CompileTableFile(file.dump(), path);
  const std::vector<std::string> files{path};
  BinLoader::Instance().LoadTableFiles(files);
  std::filesystem::remove(path);

  RegionTextFileBuilder texts;
  texts.Add("skill_base_name_" + std::to_string(kSkill), "A skill with a long enough name");
  (void)RegionTextLoader::Instance().LoadBytes(texts.Bytes(), "bench.bbb");
  StaticConfigManager::GetInstance().InitConfigData();
}

void BM_CachedSkillItem(benchmark::State& state) {
  LoadTables();
  StaticConfigManager& cache = StaticConfigManager::GetInstance();
  (void)cache.GetSkillItemByItemID(kSkill);
  for (auto _ : state) {
    SkillItem skill = cache.GetSkillItemByItemID(kSkill);
    benchmark::DoNotOptimize(skill);
  }
}
BENCHMARK(BM_CachedSkillItem);

void BM_CachedBuffItem(benchmark::State& state) {
  LoadTables();
  StaticConfigManager& cache = StaticConfigManager::GetInstance();
  (void)cache.GetBuffItemByItemID(kBuff);
  for (auto _ : state) {
    BuffItem buff = cache.GetBuffItemByItemID(kBuff);
    benchmark::DoNotOptimize(buff);
  }
}
BENCHMARK(BM_CachedBuffItem);

// The same through GetInstance, which takes the class's lock on every call.
void BM_CachedSkillItemThroughGetInstance(benchmark::State& state) {
  LoadTables();
  (void)StaticConfigManager::GetInstance().GetSkillItemByItemID(kSkill);
  for (auto _ : state) {
    SkillItem skill = StaticConfigManager::GetInstance().GetSkillItemByItemID(kSkill);
    benchmark::DoNotOptimize(skill);
  }
}
BENCHMARK(BM_CachedSkillItemThroughGetInstance);

// A new SkillItem from its row: cells, packed cells, special arguments and the
// skin-0 collection (its effects and buffs already cached, as in a battle that
// has loaded other skills first).
void BM_FirstSkillItemBuild(benchmark::State& state) {
  LoadTables();
  (void)StaticConfigManager::GetInstance().GetSkillItemByItemID(kSkill);
  for (auto _ : state) {
    SkillItem skill(kSkill);
    benchmark::DoNotOptimize(skill);
  }
}
BENCHMARK(BM_FirstSkillItemBuild);

// The same from an empty cache: the three effects and six buffs are built too.
void BM_FirstSkillItemBuildEmptyCache(benchmark::State& state) {
  LoadTables();
  StaticConfigManager& cache = StaticConfigManager::GetInstance();
  for (auto _ : state) {
    cache.InitConfigData();
    SkillItem skill = cache.GetSkillItemByItemID(kSkill);
    benchmark::DoNotOptimize(skill);
  }
}
BENCHMARK(BM_FirstSkillItemBuildEmptyCache);

// The resources of a skin not yet collected (a copy of the record made fresh
// each time, so that every iteration collects).
void BM_ResourcesOfANewSkin(benchmark::State& state) {
  LoadTables();
  (void)StaticConfigManager::GetInstance().GetSkillItemByItemID(kSkill);
  for (auto _ : state) {
    state.PauseTiming();
    const SkillItem skill(kSkill);
    state.ResumeTiming();
    benchmark::DoNotOptimize(skill.ResourcesURLBySkin(5).size());
  }
}
BENCHMARK(BM_ResourcesOfANewSkin);

}  // namespace

BENCHMARK_MAIN();
