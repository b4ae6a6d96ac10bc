#include "ClientBattleRun.h"

#include "battle/actors/Actor.h"
#include "battle/actors/ActorBuffState.h"
#include "battle/flow/BattleManager.h"
#include "battle/heroes/Hero.h"
#include "battle/skills/Skill.h"
#include "platform/engine/SceneManager.h"
#include "platform/script/State.h"
#include "platform/ui/DialogRecorder.h"
#include "records/skills/SkillItem.h"
#include "render/MainCameraController.h"
#include "shell/EventHandler.h"
#include "shell/Events.h"
#include "shell/NotificationCenter.h"
#include "shell/ZarnEventArgs.h"
#include "startup/AllBindings.h"

#include <fmt/format.h>

#include <cmath>
#include <map>
#include <memory>
#include <vector>

namespace zarn::test {

namespace {

using ZarnGamePlay::Actor;
using ZarnGamePlay::BattleManager;
using ZarnNotification::EventHandler;
using ZarnNotification::Events;
using ZarnNotification::NotificationCenter;

// The battle's log: bus events and what the frames show of the units.
struct BattleLog {
  int frame = 0;
  bool ended = false;
  bool timing = false;
  std::vector<std::string> lines;
  std::map<int, const ZarnGamePlay::Skill*> casting;
  std::map<int, bool> dead;  // the units seen, and whether they are down

  // Views the camera switched to in the frame under way: written out when
  // the frame's next line comes or the frame ends, as the harness's own lines
  // are, so that the frames (what a benchmark of this run counts) format
  // nothing.
  struct View {
    ZarnRender::CameraViewType type;
    ZarnRender::CameraUpdateMode mode;
    ZarnRender::TransformRef followed;
  };
  std::vector<View> views;

  BattleLog() { views.reserve(16); }
  void Add(const std::string& line) {
    WriteViews();
    lines.push_back(fmt::format("frame {} {}", frame, line));
  }
  void WriteViews() {
    for (const View& view : views) {
      const engine::Transform* followed = view.followed.Get();
      lines.push_back(fmt::format("frame {} camera view {} {}{}", frame, ZarnRender::ViewTypeName(view.type),
                                  ZarnRender::UpdateModeName(view.mode),
                                  followed ? " following " + followed->Object().Name() : std::string()));
    }
    views.clear();
  }
  void Win(const std::any*, ZarnNotification::ZarnEventArgs*) { Add("win"); }
  // Written after the units of the frame in which it came.
  void End(const std::any*, ZarnNotification::ZarnEventArgs*) { ended = true; }

  // Units that came or fell, and the skills they begin (a unit's current
  // skill changes to another), in id order.
  void Units(const BattleManager& manager) {
    for (const auto& [id, actor] : manager.AllActors) {
      if (!actor) continue;
      const bool down = actor->IsDead();
      if (const auto seen = dead.find(id); seen == dead.end()) Add(fmt::format("birth actor {} {}", id, actor->Object().Tag()));
      else if (down && !seen->second) Add(fmt::format("dead actor {}", id));
      dead[id] = down;
      const ZarnGamePlay::Skill* now = actor->CurrentSkill ? actor->CurrentSkill.get() : nullptr;
      const ZarnGamePlay::Skill*& before = casting[id];
      if (now && now != before) Add(fmt::format("cast actor {} skill {}", id, now->Item->ItemID));
      before = now;
    }
  }
  // Every unit's hit points, shield, control state and place, in id order.
  void HitPoints(const BattleManager& manager) {
    std::string line = "units";
    for (const auto& [id, actor] : manager.AllActors) {
      const auto hero = actor ? actor->GetHero() : nullptr;
      if (!hero) continue;
      line += fmt::format(" {}:{:.0f}", id, std::round(hero->HP()));
      if (hero->ShieldData.ShieldValue > 0) line += fmt::format("+{:.0f}", hero->ShieldData.ShieldValue);
      // "!": held by a control state (it may not attack).
      if (const auto* buffs = actor->BuffState(); buffs && buffs->IsCanNotAttack()) line += "!";
      const auto p = actor->GetTransform().Position();
      line += fmt::format("@{:.1f},{:.1f}", p.x, p.z);
    }
    Add(line);
  }
  // Where the battle camera stands.
  void CameraPlace() {
    const engine::SceneObject* camera = engine::SceneObject::Find("camera_main");
    if (!camera) return;
    const auto p = camera->GetTransform().Position();
    Add(fmt::format("camera @{:.1f},{:.1f},{:.1f}", p.x, p.y, p.z));
  }
  // A view the battle camera switched to, and what it follows.
  void CameraView(const ZarnRender::MainCameraController& camera) {
    views.push_back({camera.ViewType, camera.UpdateMode, camera.FollowingSingleTransform});
  }
};

}  // namespace

ClientBattleRunResult RunClientBattle(const ClientBattleRunOptions& options) {
  ClientBattleRunResult result;
  auto log = std::make_shared<BattleLog>();
  auto& center = NotificationCenter::GetInstance();
  const std::pair<std::string_view, EventHandler> handlers[] = {
      {Events::BATTLE_IS_WIN, EventHandler::Bind<&BattleLog::Win>(log)},
      {Events::BATTLE_IS_END, EventHandler::Bind<&BattleLog::End>(log)},
  };
  for (const auto& [name, handler] : handlers) center.AddEventHandler(name, handler);
  ZarnRender::MainCameraController::OnSwitched = [log](const ZarnRender::MainCameraController& camera) {
    log->CameraView(camera);
  };

  // The scripts start the battle as the level panel does.
  script::State scripts;
  ZarnDaemon::RegisterAllBindings(scripts.L());
  result.started = scripts.Run(fmt::format(R"(
    local B = ZarnGamePlay.BattleManager.Instance
    B.CurrentBattleType = {2}
    B.CurrentBattleModule = ZarnGamePlay.BattleModules.PVE_Normal
    B.BattleSeed = {0}
    -- The remembered automatic battle, and the level the level widget names.
    B:SetAutoBattleStateOnDisk(true)
    ZarnGamePlay.ClientBattleManager.Instance:InitMapLevelInfo({1})
    started = ZarnDaemon.AsyncLoadSceneManager.Instance:AsyncLoadScene({1})
    assert(started, "the scene change was refused")
  )", options.seed, options.levelId, options.battleType), "start battle");

  const double secondFrames = std::round(1.0 / options.dt);
  bool leftMain = false;
  for (int i = 0; result.started && !log->ended && i < options.maxFrames; ++i) {
    options.frame(options.dt);
    log->WriteViews();
    const bool inMain = engine::SceneManager::ActiveSceneName() == "MainScene";
    leftMain = leftMain || !inMain;
    if (leftMain && inMain) {
      result.abandoned = true;
      break;
    }
    const BattleManager* manager = BattleManager::Instance.Get();
    const bool fighting = manager && !manager->AllActors.empty();
    // Frame 0 is the one in which the battle's clock starts: how long the
    // loading takes before it is not the battle's.
    if (fighting && !log->timing && manager->IsBattleStartTiming()) {
      log->timing = true;
      log->Add("clock starts");
    }
    if (fighting) log->Units(*manager);
    if (log->ended) {
      log->Add("end");
      ++log->frame;
      break;
    }
    if (!fighting || !log->timing) continue;
    ++log->frame;
    if (std::fmod(log->frame, secondFrames) == 0) {
      log->HitPoints(*manager);
      log->CameraPlace();
    }
  }
  result.ended = log->ended;
  result.frames = log->frame;
  for (const auto& [name, handler] : handlers) center.RemoveEventHandler(name, handler);
  ZarnRender::MainCameraController::OnSwitched = nullptr;
  log->WriteViews();
  result.log = log->lines;

  // The result panel's way out, as its script leaves the battle once its
  // button is pressed.
  if (result.ended && (!options.afterEnd || options.afterEnd())) {
    ui::DialogRecorder::Closed();
    scripts.Run("ZarnGamePlay.BattleManager.Instance:EndBattle()", "leave battle");
    for (int i = 0; i < options.maxFrames && engine::SceneManager::ActiveSceneName() != "MainScene"; ++i) options.frame(options.dt);
    result.backInMain = engine::SceneManager::ActiveSceneName() == "MainScene";
  }
  return result;
}

}  // namespace zarn::test
