// The player data store's costs: parsing and first fill of a 2 MB enter-game
// reply (goal: at most 20 ms), a 3-part key-path read (goal: at most 150 ns),
// and chat pushes appended to one history node, read, changed and written back
// each time (the cost per push must not grow with the history: 1,000 and 10,000
// pushes are run side by side).
#include "net/data/DataCenterManager.h"
#include "platform/engine/Log.h"
#include "platform/io/FastJson.h"
#include "platform/io/Json.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

using ZarnGamePlay::DataCenterManager;
using zarn::io::Json;
using zarn::io::JsonNode;

// An enter-game reply of about 2 MB, shaped like a real one: player values,
// heroes and items, missions by level, tasks, mail and chat.
std::string MakeReply() {
  Json reply = Json::object();
  reply["tableDataKeys__"] = Json::array();
  Json info = Json::object();
  for (const char* key : {"roleName", "coin", "diamond", "energy", "level", "xp", "vipLevel", "battlePoint"}) info[key] = 12345;
  reply["player_info"] = info;
  Json heroes = Json::array();
  for (int i = 0; i < 1600; ++i) {
    Json attrs = Json::array();
    for (int a = 0; a < 42; ++a) attrs.push_back(a * 1.5 + i);
    heroes.push_back(Json{{"cid", 100000 + i}, {"heroId", 1000 + i % 80}, {"level", i % 90}, {"qualityId", i % 14},
                          {"battlePoint", 5000 + i}, {"attrs", attrs}, {"plate", Json{{"equip", Json::array({1, 2, 3, 4, 5, 6})}}}});
  }
  reply["user_hero"] = heroes;
  Json items = Json::array();
  for (int i = 0; i < 1500; ++i) items.push_back(Json{{"itemId", 10000 + i}, {"count", i}});
  reply["user_item"] = items;
  Json mission = Json{{"progress", 3000}, {"starLevel", Json::object()}};
  for (int i = 0; i < 3000; ++i) mission["starLevel"][std::to_string(100000 + i)] = i % 4;
  reply["user_mission"] = mission;
  Json tasks = Json::object();
  for (int i = 0; i < 1500; ++i) tasks["task_" + std::to_string(i)] = Json{{"progress", i}, {"state", 1}, {"rewardTime", 1700000000 + i}};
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

void BM_ParseAndFirstFill2MB(benchmark::State& state) {
  zarn::engine::Log::SetEnabled(false);
  const std::string text = MakeReply();
  for (auto _ : state) {
    // A first fill meets an empty store: making it and freeing the filled one
    // afterwards are not timed. Parsing the reply and freeing it after the fill are.
    state.PauseTiming();
    auto store = std::make_unique<DataCenterManager>();
    state.ResumeTiming();
    {
      auto reply = zarn::io::ParseJsonNodeFast(text);
      if (!reply || !store->InitGameData(*reply)) state.SkipWithError("reply refused");
    }
    state.PauseTiming();
    store.reset();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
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


BENCHMARK_MAIN();
