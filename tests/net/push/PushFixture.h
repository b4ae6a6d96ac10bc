/*
 * Lets a test send a push straight to the listener and read its effects back in three places: the
 * player data store, the calls made on the host, and the events the scripts' sink received. The
 * listener, the store and the bus are shared by the whole process, so SetUp puts them into a known
 * state and TearDown takes the test's own objects out again. A test changes host or battle through
 * the fixture's pointers, which are the same objects the listener was given.
 */
#pragma once
// The push routes over the process-wide player data store, filled with a
// small first fill and an "igb_events" table, with the scripts' side and the
// services above the routes recorded.
#include "net/data/DataCenterManager.h"
#include "net/push/NetWorkEventsListener.h"
#include "net/push/PushServices.h"
#include "platform/engine/Log.h"
#include "platform/io/Json.h"
#include "platform/io/JsonNode.h"
#include "records/RecordTables.h"
#include "shell/DoOnMainThread.h"
#include "shell/ScriptEventSinkRecorder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace push_test {

using zarn::io::Json;

struct RecordedHost : ZarnGamePlay::PushHost {
  // Set to 0 before a push, it makes the listener hold the push instead of handling it, as the
  // script bindings test does.
  float progress = 1.0F;
  std::vector<std::string> calls;
  float SceneLoadProgress() override { return progress; }
  void CloseUIPanelByName(const std::string& name) override { calls.push_back("close:" + name); }
  void ResetTeamInfo() override { calls.push_back("resetTeam"); }
  // Only JSON arguments are written out, each after a space; arguments of other kinds leave no
  // trace. With null args the entry is the bare function name.
  void CallScript(const std::string& function, const ZarnNotification::ScriptArgs* args) override {
    std::string text = "lua:" + function;
    if (args)
      for (const auto& e : args->elements)
        if (const auto* j = std::get_if<Json>(&e)) text += " " + j->dump();
    calls.push_back(text);
  }
  void SendChannelCustomEventToLua(int code) override { calls.push_back("channel:" + std::to_string(code)); }
  void Request(const std::string& route) override { calls.push_back("request:" + route); }
};

// IGB events bound to some of the paths the pushes write.
inline const Json kIgbRows = Json::array({
    Json{{"id", 9001}, {"dataStruct", "chat&&team_request"}},
    Json{{"id", 9002}, {"dataStruct", "user_sns&&friendList"}},
    Json{{"id", 9003}, {"dataStruct", "iz_room_info"}},
    Json{{"id", 9004}, {"dataStruct", "user_alliance&&newApplyNum"}},
});

class PushTest : public records_test::RecordTables {
protected:
  void SetUp() override {
    RecordTables::SetUp();
    zarn::test::ResetBus();
    records_test::LoadTables({{"igb_events", kIgbRows}});
    auto& store = ZarnGamePlay::DataCenterManager::GetInstance();
    // A fatal failure here makes GoogleTest skip the test body, so no test runs on a store that
    // was not filled.
    ASSERT_TRUE(store.InitGameData(Json::parse(R"({"tableDataKeys__": []})")));
    store.ArenaReportCount = 0;
    sink = zarn::test::ScriptEventSinkRecorder::Install();
    ZarnGamePlay::NetWorkEventsListener::SetHost(host);
    ZarnGamePlay::NetWorkEventsListener::SetServerBattle(battle);
    // A push held by an earlier test would otherwise be run along with those of this one.
    ZarnGamePlay::NetWorkEventsListener::SetDelayExcuteListeners(Json::object());
  }
  void TearDown() override {
    ZarnGamePlay::NetWorkEventsListener::SetDelayExcuteListeners(Json::object());
    ZarnGamePlay::NetWorkEventsListener::SetHost(nullptr);
    ZarnGamePlay::NetWorkEventsListener::SetServerBattle(nullptr);
    // Runs what the test left in the queue, so that it cannot reach into the next test. The host
    // and the battle are already taken out by then.
    ZarnDaemon::DoOnMainThread::RunQueuedActions();
    zarn::test::ResetBus();
    RecordTables::TearDown();
  }

  static void Push(const std::string& route, const Json& message) {
    ZarnGamePlay::NetWorkEventsListener::Dispatch(route, message);
  }
  // The result is JSON text, so a stored string comes with its quotes. Steps of a path are joined
  // by "&&", as in "instance_zone&&room_info".
  static std::string Stored(std::string_view path) {
    auto node = ZarnGamePlay::DataCenterManager::GetInstance().GetUserDataByKey(path);
    return node ? node.ToJson().dump() : "missing";
  }

  // What the scripts got, oldest first: "igb:N", and for script events "N:-"
  // (no array), "N:msg" (the push itself), "N:text" (the push as JSON text)
  // or "N:" + the arguments.
  [[nodiscard]] std::vector<std::string> Events(const Json& message) const {
    std::vector<std::string> out;
    for (const auto& call : sink->calls) {
      const std::string id = std::to_string(call.eventID);
      if (call.function == "DistributeIGBEvents") {
        out.push_back("igb:" + id);
        continue;
      }
      // A missing array is kept apart from an empty one, which gives "N:[]".
      if (!call.param) {
        out.push_back(id + ":-");
        continue;
      }
      Json args = Json::array();
      for (const auto& e : call.param->elements)
        if (const auto* j = std::get_if<Json>(&e)) args.push_back(*j);
      // The push itself is tried first, then its dump as one JSON string; a text push to event 102
      // thus reads "102:text".
      if (args.size() == 1 && args[0] == message) out.push_back(id + ":msg");
      else if (args.size() == 1 && args[0] == Json(message.dump())) out.push_back(id + ":text");
      else out.push_back(id + ":" + args.dump());
    }
    return out;
  }

  zarn::engine::LogCapture log;
  std::shared_ptr<zarn::test::ScriptEventSinkRecorder> sink;
  std::shared_ptr<RecordedHost> host = std::make_shared<RecordedHost>();
  std::shared_ptr<ZarnGamePlay::ServerBattleSeam> battle = std::make_shared<ZarnGamePlay::ServerBattleSeam>();
};

}  // namespace push_test
