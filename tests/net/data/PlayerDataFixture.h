#pragma once
// A player data store of its own over small real tables ("igb_events", items),
// with the bus's script side recorded and the services above the store
// replaced by a recorder.
#include "net/data/DataCenterManager.h"
#include "net/data/InstanceDataManager.h"
#include "net/data/PlayerDataServices.h"
#include "platform/engine/Log.h"
#include "platform/io/Json.h"
#include "records/RecordTables.h"
#include "shell/ScriptEventSinkRecorder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace playerdata_test {

using zarn::io::Json;
using zarn::io::JsonNode;
using zarn::io::ParseJson;

// What the store asked of the subsystems above it, in order.
struct RecordedServices : ZarnGamePlay::PlayerDataServices {
  std::vector<std::string> calls;
  std::vector<std::pair<std::string, Json>> notifies;
  void CalculatePanelTeamAttributes() override { calls.push_back("team"); }
  void RefreshStarSoulAttributes() override { calls.push_back("starSoul"); }
  void OnInitLocalSettings() override { calls.push_back("localSettings"); }
  Json ApplyDeviceSpecificGraphicsConfig(const std::optional<std::vector<int>>& settings) override {
    calls.push_back(settings ? "gfx:" + Json(*settings).dump() : "gfx:none");
    return Json{{"tier", 1}};
  }
  void SendChannelCustomEventToLua(int code) override { calls.push_back("channel:" + std::to_string(code)); }
  void AskAppRating() override { calls.push_back("rating"); }
  void SetAskRatingToggle(bool on) override { calls.push_back(on ? "ratingOn" : "ratingOff"); }
  void Notify(std::string_view route, const Json& body) override { notifies.emplace_back(std::string(route), body); }
};

class PlayerDataTest : public records_test::RecordTables {
protected:
  void SetUp() override {
    RecordTables::SetUp();
    zarn::test::ResetBus();
    sink = zarn::test::ScriptEventSinkRecorder::Install();
    records_test::LoadTables({
        {"igb_events", Json::array({Json{{"id", 7001}, {"dataStruct", "player_info&&coin"}},
                                    Json{{"id", 7002}, {"dataStruct", "player_info"}},
                                    Json{{"id", 7003}, {"dataStruct", ""}},
                                    Json{{"id", 7004}, {"dataStruct", "user_task"}}})},
        {"item_base", Json::array({Json{{"id", 1001}}, Json{{"id", 1002}}})},
    });
    store.SetServices(services);
    ZarnGamePlay::InstanceDataManager::GetInstance().OnLogoutGame();
  }
  void TearDown() override {
    zarn::test::ResetBus();
    ZarnGamePlay::InstanceDataManager::GetInstance().OnLogoutGame();
    RecordTables::TearDown();
  }

  // A first-fill reply: the given members after an empty "tableDataKeys__".
  static Json Reply(std::string_view members, std::string_view tableKeys = "[]") {
    std::string text = "{\"tableDataKeys__\":" + std::string(tableKeys);
    if (!members.empty()) text += "," + std::string(members);
    return *ParseJson(text + "}");
  }

  // The IGB and script events the scripts got, as "igb:id" and "cs:id[args]".
  [[nodiscard]] std::vector<std::string> Events() const {
    std::vector<std::string> out;
    for (const auto& call : sink->calls) {
      std::string text = (call.function == "DistributeIGBEvents" ? "igb:" : "cs:") + std::to_string(call.eventID);
      if (call.function == "DistributeCSEvents") {
        if (!call.param) text += "-";
        else {
          Json args = Json::array();
          for (const auto& e : call.param->elements)
            if (const auto* j = std::get_if<Json>(&e)) args.push_back(*j);
          text += args.dump();
        }
      }
      out.push_back(text);
    }
    return out;
  }
  [[nodiscard]] std::string LogText() const {
    std::string text;
    for (const auto& line : log.Lines()) text += line.text + "\n";
    return text;
  }
  [[nodiscard]] std::string Text(std::string_view path) { return zarn::io::DumpJson(store.GetUserDataByKey(path).ToJson()); }

  zarn::engine::LogCapture log;
  std::shared_ptr<zarn::test::ScriptEventSinkRecorder> sink;
  std::shared_ptr<RecordedServices> services = std::make_shared<RecordedServices>();
  ZarnGamePlay::DataCenterManager store;
};

}  // namespace playerdata_test
