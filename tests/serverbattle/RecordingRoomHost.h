/*
 * Takes the place of the game around the room client: each action the client asks for becomes a
 * line in one list, in the order it came, so a test can compare a whole exchange with a list of
 * strings. The two questions, PlayerUid() and InTeam(), are answered from public fields and leave
 * no line. Nothing is carried out, and a dialog's confirm action is only held until the test runs
 * it.
 */
#pragma once
// A room host that writes every call it gets as one line, for the room
// client's tests; the player id and the team are the test's to choose.
#include "platform/io/Json.h"
#include "serverbattle/ServerBattleRoomHost.h"

#include <fmt/core.h>

#include <functional>
#include <string>
#include <vector>

namespace ZarnServerBattle::testing {

class RecordingRoomHost : public ServerBattleRoomHost {
public:
  int PlayerUid() override { return uid; }
  void Request(const std::string& route) override { calls.push_back("Request " + route); }
  bool InTeam() override { return inTeam; }
  void SetLoadingCircle(bool shown) override { calls.push_back(shown ? "circle on" : "circle off"); }
  // A later dialog replaces the held action. It is empty until the first dialog, and calling an
  // empty std::function throws.
  void ShowConfirmDialog(const std::string& textKey, std::function<void()> confirm) override {
    calls.push_back("confirm " + textKey);
    confirmAction = std::move(confirm);
  }
  void ShowTipPanel(const std::string& panel, const std::string& textKey) override {
    calls.push_back("tip " + panel + (textKey.empty() ? "" : " " + textKey));
  }
  void BackUIPanel() override { calls.emplace_back("back"); }
  void PostScriptEvent(int id, const zarn::io::Json& message) override {
    calls.push_back(fmt::format("script {} {}", id, zarn::io::DumpJson(message)));
  }
  void SetAutoBattleState(bool on) override { calls.push_back(on ? "auto on" : "auto off"); }
  // Only the stage is written down; a test that needs the reply itself will not find it in the
  // line.
  void OnConnectAccepted(const zarn::io::Json& reply, int areaStage) override {
    calls.push_back(fmt::format("accepted {}", areaStage));
  }
  void StartBattleCountDown() override { calls.emplace_back("count-down"); }
  void ManagermentBattleReports(const zarn::io::Json& report) override { calls.push_back("reports " + zarn::io::DumpJson(report)); }
  void HandleBattleInfoEvents(float key) override { calls.push_back(fmt::format("clock {}", key)); }
  void InitialDataComplete(const zarn::io::Json& reply) override { calls.push_back("initial " + zarn::io::DumpJson(reply)); }
  void ShowReconnectDialog() override { calls.emplace_back("reconnect dialog"); }
  void LeaveLoadingBattle() override { calls.emplace_back("leave loading battle"); }

  // Drops the waiting-circle lines, which most tests do not look at.
  [[nodiscard]] std::vector<std::string> Calls() const {
    std::vector<std::string> out;
    // A search backwards from position 0 can match only at the start, so "circle on" is dropped
    // while a line with "circle" further in stays.
    for (const auto& c : calls)
      if (c.rfind("circle", 0) != 0) out.push_back(c);
    return out;
  }

  int uid = 1001;
  bool inTeam = false;
  std::vector<std::string> calls;
  std::function<void()> confirmAction;
};

}  // namespace ZarnServerBattle::testing
