// The replay of a recorded PVP battle: the scripts hand over the whole
// report, the scene's preparation and the report meet in either order, key
// "0" bears the units, and a routine plays every later key after the recorded
// gap to the key before it, less 30 ms. In a replay an executed key stays in
// the key list, so the routine's positions in it stay valid.
#include "serverbattle/ServerBattleManager.h"

#include "battle/actors/Actor.h"
#include "battle/flow/ActorLanding.h"
#include "battle/flow/BattleMainUI.h"
#include "battle/flow/BattleManager.h"
#include "battle/hud/BattleMainUI.h"
#include "battle/hud/BattlePanelLink.h"
#include "platform/engine/Log.h"

#include <charconv>

namespace ZarnServerBattle {

using zarn::engine::Log;
using zarn::engine::Routine;
using zarn::engine::WaitSeconds;
using zarn::io::Json;
using ZarnGamePlay::BattleManager;

namespace {

float KeySeconds(const std::string& key) {
  int value = 0;
  std::from_chars(key.data(), key.data() + key.size(), value);
  return static_cast<float>(value) * 0.001f;
}

}  // namespace

void ServerBattleManager::RecieveReportData(const Json& data) {
  _reportsData = data;
  _hasGotReport = true;
  if (!_sceneIsLoaded) return;
  ArrangePreloadResourcesData();
  std::function<void()> callBack = std::move(_preloadResourcesCallBack);
  _preloadResourcesCallBack = nullptr;
  if (callBack) callBack();
}

void ServerBattleManager::InitPVPReport() {
  if (!_sceneIsLoaded || !_hasGotReport) return;
  MyCamp = 1;
  InitBattleData();
  _reportsCounter = 0;
  ManagermentBattleReports(_reportsData);
  _reportsTotalCount = static_cast<int>(_reportKeys.size());
  PreloadPVPAvatars();
}

void ServerBattleManager::PreloadPVPAvatars() {
  if (_reportsCounter >= static_cast<int>(_reportKeys.size())) {
    // Nothing to replay: the battle ends as one whose resources did not load.
    Log::Error("server battle: the recorded report has no keys; the replay ends");
    _reportsCounter = _reportsTotalCount = 0;
    if (BattleManager* coordinator = Coordinator()) {
      coordinator->Services().Environment->ShowBattleErrorDialog("The battle could not be loaded.");
      coordinator->EndBattle();
    }
    return;
  }
  PlayInitialActors(_reportKeys[static_cast<std::size_t>(_reportsCounter)]);
  _reportsCounter = 1;
}

void ServerBattleManager::ReadyToPVPBattle() {
  BattleManager* coordinator = Coordinator();
  if (!coordinator) return;
  std::vector<Actor*> actors;
  actors.reserve(20);
  actors.insert(actors.end(), coordinator->PlayerTeam.begin(), coordinator->PlayerTeam.end());
  const std::vector<Actor*>& enemies = coordinator->EnemyTeam();
  actors.insert(actors.end(), enemies.begin(), enemies.end());
  if (auto panel = coordinator->BattleUI()) panel->PlayBattleStartEffect(nullptr);
  zarn::engine::Handle<ServerBattleManager> self(this);
  coordinator->Landing().ActorsStartLanding(
      actors,
      [self](Actor* actor) {
        if (ServerBattleManager* manager = self.Get()) manager->DoStartBattleJob(actor);
      },
      true);
}

void ServerBattleManager::DoStartBattleJob(Actor*) {
  _pvpRoutine = StartRoutine(WaitForPlayReport());
  BattleManager* coordinator = Coordinator();
  if (!coordinator) return;
  coordinator->StartBattleTiming();
  if (ZarnGameUI::BattleMainUI* panel = ZarnGameUI::BattlePanelLink::PanelOf(*coordinator)) panel->ShowPVPContaier();
}

Routine ServerBattleManager::WaitForPlayReport() {
  while (_reportsCounter < _reportsTotalCount && _reportsCounter < static_cast<int>(_reportKeys.size())) {
    const auto at = static_cast<std::size_t>(_reportsCounter);
    const float gap = KeySeconds(_reportKeys[at]) - (at > 0 ? KeySeconds(_reportKeys[at - 1]) : KeySeconds(_reportKeys[at]));
    co_await WaitSeconds(gap - kReplayLeadSeconds);
    // The keys may have been reset while waiting (a new battle's data).
    if (static_cast<std::size_t>(_reportsCounter) >= _reportKeys.size()) co_return;
    const std::string key = _reportKeys[static_cast<std::size_t>(_reportsCounter)];
    AnalysisBattleReport(key);
    ++_reportsCounter;
  }
}

void ServerBattleManager::SkipPVPBattle() {
  if (BattleResult != ZarnServerBattle::BattleResult::None) return;
  _isSkipingPVPBattle = true;
  if (_pvpRoutine) StopRoutine(_pvpRoutine);
  _pvpRoutine = {};
  const int last = _reportsTotalCount - 1;
  if (last < 0 || last >= static_cast<int>(_reportKeys.size())) {
    Log::Error("server battle: the replay has no last key to skip to");
    return;
  }
  const std::string key = _reportKeys[static_cast<std::size_t>(last)];
  AnalysisBattleReport(key);
}

}  // namespace ZarnServerBattle
