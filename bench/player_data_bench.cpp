// The player data store's costs: parsing and first fill of a 2 MB enter-game
// reply as the client does it (the hero factory and the team-attribute
// services installed, so heroes are made; a table-form key listed in
// "tableDataKeys__"), goal: at most 20 ms on an idle machine, with its ratio
// to simdjson's parse of the same bytes; a 3-part key-path read (goal: at most 150 ns),
// and chat pushes appended to one history node, read, changed and written back
// each time (the cost per push must not grow with the history: 1,000 and 10,000
// pushes are run side by side).
#include "GoalReport.h"
#include "RecordTables.h"
#include "battle/heroes/HeroAttributes.h"
#include "battle/heroes/HeroInstanceFactory.h"
#include "net/data/DataCenterManager.h"
#include "net/data/InstanceDataManager.h"
#include "platform/engine/Log.h"
#include "platform/io/FastJson.h"
#include "platform/io/Json.h"
#include "records/StaticConfigManager.h"

#include <benchmark/benchmark.h>
#include <simdjson.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

namespace {

using ZarnGamePlay::DataCenterManager;
using zarn::io::Json;
using zarn::io::JsonNode;

// An enter-game reply of about 2 MB, shaped like a real one: player values,
// heroes and items, missions by level, tasks, mail and chat. A hero's "plate"
// maps plate places to the unique ids of the holy stones set in them; these
// heroes have none set, so the fill reads no stone and logs nothing.
std::string MakeReply() {
  Json reply = Json::object();
  reply["tableDataKeys__"] = Json::array({"user_task"});
  Json info = Json::object();
  for (const char* key : {"roleName", "coin", "diamond", "energy", "level", "xp", "vipLevel", "battlePoint"}) info[key] = 12345;
  reply["player_info"] = info;
  Json heroes = Json::array();
  for (int i = 0; i < 1600; ++i) {
    Json attrs = Json::array();
    for (int a = 0; a < 42; ++a) attrs.push_back(a * 1.5 + i);
    heroes.push_back(Json{{"cid", 100000 + i}, {"heroId", 1000 + i % 80}, {"level", i % 90}, {"qualityId", 1 + i % 14},
                          {"battlePoint", 5000 + i}, {"soulId", 0}, {"xp", i}, {"attrs", attrs},
                          {"plate", Json::object()}});
  }
  reply["user_hero"] = heroes;
  Json items = Json::array();
  for (int i = 0; i < 1500; ++i) items.push_back(Json{{"itemId", 10000 + i}, {"count", i}});
  reply["user_item"] = items;
  Json mission = Json{{"progress", 3000}, {"starLevel", Json::object()}};
  for (int i = 0; i < 3000; ++i) mission["starLevel"][std::to_string(100000 + i)] = i % 4;
  reply["user_mission"] = mission;
  // A table-form key: row 0 the column names, every further row one record.
  Json tasks = Json::array({Json::array({"id", "progress", "state", "rewardTime"})});
  for (int i = 0; i < 1500; ++i) tasks.push_back(Json::array({"task_" + std::to_string(i), i, 1, 1700000000 + i}));
  reply["user_task"] = tasks;
  Json mail = Json::array();
  for (int i = 0; i < 2200; ++i)
    mail.push_back(Json{{"id", i}, {"title", "A letter of some length " + std::to_string(i)},
                        {"body", std::string(400, 'x')}, {"items", Json::array({Json{{"itemId", 1}, {"count", 2}}})}});
  reply["user_mail"] = mail;
  Json chat = Json::object();
  chat["zone_chat"] = Json::array();
  for (int i = 0; i < 500; ++i) chat["zone_chat"].push_back(Json{{"from", i}, {"text", std::string(120, 'c')}, {"time", i}});
  reply["chat"] = chat;
  return reply.dump();
}

// The records the reply's heroes are made from, and the services the client
// installs on the store; undone at the end.
class ClientStore {
public:
  ClientStore() {
    zarn::engine::Log::SetEnabled(false);
    ZarnGamePlay::StaticConfigManager::GetInstance().InitConfigData();
    Json forms = Json::array(), characters = Json::array(), qualities = Json::array(), attributes = Json::array();
    for (int i = 0; i < 80; ++i) {
      forms.push_back(Json{{"id", 1000 + i}, {"cid", 1 + i}, {"starLevel", 1 + i % 5}, {"hp", 1000}, {"attackDamage", 100}});
      characters.push_back(Json{{"id", 1 + i}, {"damageType", 1 + i % 2}});
    }
    for (int q = 1; q <= 14; ++q) qualities.push_back(Json{{"id", q}, {"quality", q}, {"attributeBonus", {{"1", q}}}});
    for (int k = 0; k < ZarnGamePlay::kAttributesCount; ++k) attributes.push_back(Json{{"id", k}, {"format", 1}});
    Json items = Json::array();
    for (int i = 0; i < 1500; ++i) items.push_back(Json{{"id", 10000 + i}});
    records_test::LoadTables({{"hero_base", forms}, {"hero_character", characters}, {"hero_upgrade", qualities},
                              {"hero_attribute", attributes}, {"item_base", items}, {"item_consumable", Json::array()}});
    ZarnGamePlay::InstanceDataManager::GetInstance().SetHeroInstances(std::make_shared<ZarnGamePlay::HeroInstanceFactory>());
  }
  ~ClientStore() {
    ZarnGamePlay::InstanceDataManager::GetInstance().OnLogoutGame();
    ZarnGamePlay::InstanceDataManager::GetInstance().SetHeroInstances(nullptr);
  }
  // An empty store as the client has it before the first fill.
  static std::unique_ptr<DataCenterManager> MakeStore() {
    auto store = std::make_unique<DataCenterManager>();
    store->SetServices(std::make_shared<ZarnGamePlay::HeroTeamAttributeServices>(nullptr));
    return store;
  }
  // The fill: parse, merge with the heroes made, and the parsed reply freed.
  static bool Fill(DataCenterManager& store, const std::string& text) {
    auto reply = zarn::io::ParseJsonNodeFast(text);
    return reply && store.InitGameData(*reply);
  }
};

double gFillMs = 0, gFillRatio = 0;

// The first fill and simdjson's parse of the same bytes, alternated in one
// loop so that both run under the same load. Making the empty store, and
// freeing the filled one with its heroes, are not timed.
void BM_ParseAndFirstFill2MB(benchmark::State& state) {
  ClientStore client;
  const std::string text = MakeReply();
  const simdjson::padded_string padded(text);
  simdjson::dom::parser parser;
  using Clock = std::chrono::steady_clock;
  Clock::duration fill{}, parse{};
  std::size_t heroes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto store = ClientStore::MakeStore();
    ZarnGamePlay::InstanceDataManager::GetInstance().OnLogoutGame();
    state.ResumeTiming();
    const auto t0 = Clock::now();
    if (!ClientStore::Fill(*store, text)) state.SkipWithError("reply refused");
    const auto t1 = Clock::now();
    benchmark::DoNotOptimize(parser.parse(padded).value_unsafe());
    const auto t2 = Clock::now();
    fill += t1 - t0;
    parse += t2 - t1;
    state.PauseTiming();
    heroes = ZarnGamePlay::InstanceDataManager::GetInstance().AllHeros().size();
    store.reset();
    state.ResumeTiming();
  }
  gFillMs = std::chrono::duration<double, std::milli>(fill).count() / static_cast<double>(state.iterations());
  gFillRatio = std::chrono::duration<double>(fill) / std::chrono::duration<double>(parse);
  state.counters["fill_ms"] = gFillMs;
  state.counters["fill_per_simdjson_parse"] = gFillRatio;
  state.counters["heroes_made"] = static_cast<double>(heroes);
  state.counters["reply_MB"] = static_cast<double>(text.size()) / 1e6;
}

void BM_KeyPathRead3Parts(benchmark::State& state) {
  zarn::engine::Log::SetEnabled(false);
  DataCenterManager store;
  store.InitGameData(*zarn::io::ParseJsonNodeFast(MakeReply()));
  for (auto _ : state) benchmark::DoNotOptimize(store.GetUserDataByKey("user_mission&&starLevel&&101500"));
}

void BM_ChatPushesAppended(benchmark::State& state) {
  zarn::engine::Log::SetEnabled(false);
  const int pushes = static_cast<int>(state.range(0));
  const JsonNode message = JsonNode::FromJson(Json{{"from", 1}, {"text", "hello"}, {"time", 2}});
  for (auto _ : state) {
    DataCenterManager store;
    store.UpdateUserDataByKey("chat&&zone_chat", Json::array());
    for (int i = 0; i < pushes; ++i) {
      JsonNode history = store.GetUserDataByKey("chat&&zone_chat");
      history.Append(JsonNode::FromJson(message.ToJson()));
      store.UpdateUserDataByKey("chat&&zone_chat", history);
    }
  }
  state.SetItemsProcessed(state.iterations() * pushes);
}

BENCHMARK(BM_ParseAndFirstFill2MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeyPathRead3Parts);
BENCHMARK(BM_ChatPushesAppended)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  std::printf("\nenter-game first fill (2 MB, heroes made): %.1f ms (goal at most 20 ms on an idle machine: %s), "
              "%.1fx simdjson's parse of the same bytes\n",
              gFillMs, zarn::bench::AtMost(gFillMs, 20), gFillRatio);
  benchmark::Shutdown();
  return 0;
}
