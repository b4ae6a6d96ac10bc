/*
 * Stands in for the services a battle's end calls, so a test can drive that flow by hand. Actions
 * append a line of text to a shared list, in call order; queries leave no line and answer from
 * fields the test sets beforehand. Callbacks are stored rather than run, so the flow goes on only
 * when the test invokes them.
 */
#pragma once
// The end-of-battle services for the battle flow's tests.
#include "FlowFixture.h"

#include "battle/flow/BattleEndServices.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace flow_test {

// Records every call into the fixture's list; keeps the last request's
// callbacks and the last dialog so the test can answer them.
struct FakeEnd : BattleEndServices {
  // Not owned; must point at a list before the first recorded call, which dereferences it
  // unchecked.
  Calls* calls = nullptr;
  Reply reply;
  std::function<void()> timedOut;
  std::optional<ConfirmDialog> dialog;
  std::function<void()> storyDone;
  bool guideAllows = false;
  bool constraintGuide = false;
  std::string topPanel;
  std::map<std::string, Reply> replies;  // the last reply callback of each route

  void Request(const std::string& route, const Json& body, Reply r, std::function<void()> t) override {
    calls->push_back("end.Request " + route + " " + zarn::io::DumpJson(body));
    // Copied before the move below, which would leave nothing dependable to store; a repeated
    // route replaces its earlier entry.
    replies[route] = r;
    reply = std::move(r);
    timedOut = std::move(t);
  }
  // The unnamed flag is left out of the log, so a test can't tell its value.
  void ShowUIPanel(const std::string& name, bool, const std::vector<Json>& parameters) override {
    calls->push_back("end.Panel " + name + " " + zarn::io::DumpJson(Json(parameters)));
  }
  void ShowTipPanel(const std::string& name, const std::vector<Json>&) override { calls->push_back("end.Tip " + name); }
  void ShowConfirmDialog(ConfirmDialog d) override {
    // Reads the dialog before it is moved from: key "quit" with oneButton set logs "end.Dialog
    // quit one button".
    calls->push_back("end.Dialog " + d.key + (d.oneButton ? " one button" : ""));
    dialog = std::move(d);
  }
  void CloseAllTipPanels() override { calls->push_back("end.CloseAllTipPanels"); }
  void BackUIPanel() override { calls->push_back("end.BackUIPanel"); }
  std::string TopPanelName() override { return topPanel; }
  void CloseUIPanelByName(const std::string& name) override { calls->push_back("end.Close " + name); }
  void BlurMainCamera(bool on) override { calls->push_back(std::string("end.Blur ") + (on ? "on" : "off")); }
  void StopBgMusic() override { calls->push_back("end.StopBgMusic"); }
  void StopSoundEffect() override { calls->push_back("end.StopSoundEffect"); }
  void ResetCameraState() override { calls->push_back("end.ResetCameraState"); }
  void EnterCameraTrigger(zarn::engine::SceneObject& trigger, zarn::engine::Transform& target) override {
    calls->push_back("end.CameraTrigger " + trigger.Name() + " " + target.Object().Name());
  }
  void FollowSingleTarget(zarn::engine::Transform* target, const zarn::engine::Vector3& at) override {
    // Only z is logged, cut toward zero: 6.9 gives 6 and -6.9 gives -6. A null target logs "-".
    calls->push_back("end.CameraFollow " + (target ? target->Object().Name() : std::string("-")) + " " +
                     std::to_string(static_cast<int>(at.z)));
  }
  void PlayStory(int id, std::function<void()> done) override {
    calls->push_back("end.Story " + std::to_string(id));
    storyDone = std::move(done);
  }
  bool CheckEndBattleGuide() override { return guideAllows; }
  bool IsInConstraintGuide() override { return constraintGuide; }
  std::string LocalText(const std::string& key) override { return "text:" + key; }
};

}  // namespace flow_test
