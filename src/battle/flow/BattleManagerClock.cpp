// The battle's life cycle on the coordinator: the start after the scene has
// loaded, the three clocks, speed and pause, the end-of-battle slow motion,
// the panel callbacks, the reset, the in-place replay and the end.
#include "battle/actors/Actor.h"
#include "battle/flow/BattleMainUI.h"
#include "battle/flow/BattleManager.h"
#include "battle/flow/BattlePreloader.h"
#include "battle/heroes/buffs/BuffBattleServices.h"
#include "battle/heroes/buffs/BuffManager.h"
#include "platform/engine/Application.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "platform/io/Json.h"
#include "shell/Events.h"
#include "shell/LevelFinishedLoading.h"
#include "shell/NotificationCenter.h"

#include <algorithm>
#include <cmath>

namespace ZarnGamePlay {

using zarn::engine::Time;
using ZarnNotification::Events;
using ZarnNotification::NotificationCenter;

namespace {

// Takes a battle from StartBattle through loading, timing and pause to its end or replay. The
// panel callback of PreloadBattleUI reports the loading as finished, StartBattleTiming raises
// isBattleStartTiming_, and from then on OnFrame or OnPhysicsStep moves BattleUsedTime towards
// BattleTotalDuration. ResetBattleState is the teardown shared by leaving, logging out and going
// on to a next level, while RestartBattle clears the field and builds it again in place. Callbacks
// that can outlive the manager hold a Handle and look it up again before touching it.
constexpr int kAllianceBossEndHour = 22;
constexpr float kEndSlowMotionScale = 0.1f;
constexpr double kEndSlowMotionSeconds = 0.1 * 1.5;
constexpr int kTier0 = 1;
constexpr int kTier2 = 3;
// Buff instances idle at the clock's start: more than the fights of the
// sample level have running at once, so that no buff is made mid-fight.
constexpr std::size_t kIdleSingleBuffsAtStart = 32;
constexpr const char* kRaceChallengeStartRoute = "connector.raceChallengeHandler.startRaceChallengeBattle";

void Post(std::string_view event) { NotificationCenter::GetInstance().PostNotification(event); }

}  // namespace

// The random source is seeded before the battle data is set up and the loading begins, so battle
// draws made from there on follow BattleSeed. SetBattleDuration reads the level item, which must
// be set by then.
void BattleManager::StartBattle() {
  const BattleTypes type = CurrentBattleType();
  if (type == BattleTypes::PVE || type == BattleTypes::PVP) services_.Environment->SetPingSignal(false);
  zarn::engine::Application::SetAutoSimulation3D(true);
  services_.Environment->SetMultiTouch(true);
  SeedBattleRandom(BattleSeed);
  // The battle's physics steps fall on the same frames whatever the frames
  // before it (the loading) left of the last step.
  zarn::engine::Time::RestartFixedSteps();
  InitBattleData();
  InitBattleStarLevel();
  SetBattleDuration();
  ConfigBattleSceneRender();
  PrepareBattleResources();
  PlayerExpAtBattleStart = services_.Environment->PlayerXP();
  PlayerLevelAtBattleStart = services_.Environment->PlayerLevel();
  InitCanRevive();
}

void BattleManager::SetBattleDuration() {
  BattleFlowEnvironment& env = *services_.Environment;
  if (CurrentBattleModule() == BattleModules::MPVE_ALLIANCEBOSS) {
    // The alliance boss closes at a fixed hour, so the duration is what is left of the day's
    // window: a start at 21:30 gives 1800 seconds. The level's own duration is not used.
    BattleTotalDuration = static_cast<float>(env.TimeStampOfHourToday(kAllianceBossEndHour) - env.ServerTime());
    return;
  }
  BattleTotalDuration = currentMapLevelItem_->BattleDuration;
  if (CurrentBattleModule() == BattleModules::PVE_World_Boss) {
    // The world boss keeps the level's duration and gets a closing time on the server clock as
    // well. RefreshClientBattleTime ends the battle at whichever comes first.
    worldBossEndTime_ = env.TimeStampOfHourToday(0) + static_cast<std::int64_t>(env.GlobalSetting("worldBossEndTime"));
  }
}

void BattleManager::ConfigBattleSceneRender() {
  SceneRenderIndex = 0;
  hasSceneRenderConsole_ = services_.Environment->HasSceneRenderConsole();
  // Without a console there is nothing to switch. The tier still gets a valid value, and the flag
  // keeps the later switches from calling the controller.
  if (!hasSceneRenderConsole_) {
    SceneRenderTiers = kTier0;
    return;
  }
  const int tier = services_.Environment->GraphicsQualityTier();
  // The best device tier draws the best scene group; Tier0..Tier2 draw their own.
  SceneRenderTiers = tier >= kTier0 && tier <= kTier2 ? tier : kTier0;
  services_.Environment->EnableSceneRenderController(SceneRenderTiers, SceneRenderIndex);
}

void BattleManager::SwitchBattleSceneRenderTiers() {
  if (hasSceneRenderConsole_) services_.Environment->EnableSceneRenderController(SceneRenderTiers, SceneRenderIndex);
}

void BattleManager::StartBattleTiming() {
  // What arrived after the loading's top-up (projectile effects are not waited for).
  preloader_->TopUpPools();
  BuffManager::BattleServices().ReserveSingleBuffs(kIdleSingleBuffsAtStart);
  isBattleStartTiming_ = true;
  if (CurrentBattleModule() == BattleModules::PVE_RaceChallenge) {
    // The end time comes with the server's reply, so the duration can only be worked out here.
    // With the end 120 seconds away, the battle gets 120.
    BattleTotalDuration = static_cast<float>(raceChallengeEndTimeStamp_ - services_.Environment->ServerTime());
  }
}

// Loading and the choice of a skill target have to go on before the clock starts, so both stand
// above the timing check.
void BattleManager::OnFrame() {
  const BattleTypes type = CurrentBattleType();
  if (type == BattleTypes::None) return;
  preloader_->Tick();
  StepSkillTargetChoice();
  if (!isBattleStartTiming_) return;
  if (IsClientBattleType(type)) RefreshClientBattleTime();
  else if (type == BattleTypes::PVP) RefreshPVPBattleTime();
}

// MPVE and RPVP count their time in fixed physics steps, so the frame rate does not change the
// size of a step.
void BattleManager::OnPhysicsStep() {
  const BattleTypes type = CurrentBattleType();
  if ((type == BattleTypes::MPVE || type == BattleTypes::RPVP) && isBattleStartTiming_) RefreshServerBattleTime();
}

// In story mode the used time stands still, but the checks for the end and for the star rule below
// still run.
void BattleManager::RefreshClientBattleTime() {
  BattleFlowEnvironment& env = *services_.Environment;
  ClientBattleRunner& client = *services_.Client;
  const BattleModules module = CurrentBattleModule();
  if (client.CurrentState() != BattleStates::StoryMode) {
    if (module == BattleModules::PVE_RaceChallenge) {
      // Read from the server clock and not summed up, so pausing or changing the speed does not
      // stretch the challenge. With a total of 120 and 45 seconds left, the used time is 75.
      BattleUsedTime = BattleTotalDuration - static_cast<float>(raceChallengeEndTimeStamp_ - env.ServerTime());
    } else {
      BattleUsedTime += Time::DeltaTime() * BattleTimingSpeed;
    }
    BattleUsedTime = std::min(BattleUsedTime, BattleTotalDuration);
  }
  // Nothing here records that the time is up, so BattleTimeOut is called again on each further
  // frame while the clock runs and the condition holds.
  if (BattleUsedTime >= BattleTotalDuration ||
      (module == BattleModules::PVE_World_Boss && env.ServerTime() >= worldBossEndTime_)) {
    client.BattleTimeOut();
  }
  if (starRuleLeftTime_ > 0 && BattleLeftTime() < starRuleLeftTime_) {
    // Zero means that no time rule is waiting. It is set before the refresh, so the rule is
    // reported once and not on every later frame.
    starRuleLeftTime_ = 0;
    RefreshBattleStarByRuleType(BattleStarRuleTypes::Time_Limited);
  }
}

// Counts plain frame time: unlike the client battle's clock, it does not apply BattleTimingSpeed.
void BattleManager::RefreshPVPBattleTime() {
  BattleUsedTime = std::min(BattleUsedTime + Time::DeltaTime(), BattleTotalDuration);
}

// Story mode is read from the client runner even though the server runs this battle.
void BattleManager::RefreshServerBattleTime() {
  if (services_.Client->CurrentState() == BattleStates::StoryMode) return;
  BattleUsedTime = std::min(BattleUsedTime + Time::FixedDeltaTime(), BattleTotalDuration);
}

// The scale is remembered as well as applied, because ResumeBattle returns to the remembered one.
// A call during a pause takes effect at once and so ends the standstill.
void BattleManager::SetBattleTimeScale(float scale) {
  BattleTimeScale = scale;
  Time::SetTimeScale(scale);
}

void BattleManager::ResetBattleTimeScale() { SetBattleTimeScale(1); }

// Only the engine's scale goes to 0 and BattleTimeScale keeps the chosen speed. A battle running
// at 2 stops here, and ResumeBattle sets it to 2 again.
void BattleManager::PauseBattle() {
  Time::SetTimeScale(0);
  services_.Environment->PauseMusic(true);
  services_.Environment->PauseSoundEffects(true);
}

// The music plays on during a guide. ResumeBattle ends this kind of pause too.
void BattleManager::PauseBattleInGuide() {
  Time::SetTimeScale(0);
  services_.Environment->PauseSoundEffects(true);
}

void BattleManager::ResumeBattle() {
  Time::SetTimeScale(BattleTimeScale);
  services_.Environment->PauseMusic(false);
  services_.Environment->PauseSoundEffects(false);
}

void BattleManager::AdjustTimeScaleForEndBattle(std::function<void()> callBack) {
  StartRoutine(EndBattleSlowMotion(std::move(callBack)));
}

// Sets the engine's scale directly and leaves BattleTimeScale alone; afterwards time runs at 1,
// whatever speed was chosen. The callback is taken by value so that it lives in the coroutine
// across the wait, and it runs once normal time is back.
zarn::engine::Routine BattleManager::EndBattleSlowMotion(std::function<void()> callBack) {
  Time::SetTimeScale(kEndSlowMotionScale);
  co_await zarn::engine::WaitSeconds(kEndSlowMotionSeconds);
  Time::SetTimeScale(1);
  if (callBack) callBack();
}

// The number is cast to Actor::States unchecked, so the caller must pass a valid state. Empty
// entries and dead actors are passed over, which keeps a dead actor in its state.
void BattleManager::SetAllActorsBattleState(int state) {
  for (const auto& [id, actor] : AllActors) {
    if (actor && !actor->IsDead()) actor->SetActorState(static_cast<Actor::States>(state));
  }
}

void BattleManager::PreloadBattleUI() {
  // The copies the fight can have out at once are made while it still loads.
  preloader_->TopUpPools();
  zarn::engine::Handle<BattleManager> self(this);
  services_.Environment->ShowBattlePanel([self] {
    BattleManager* manager = self.Get();
    if (!manager) return;
    BattleFlowEnvironment& env = *manager->services_.Environment;
    const BattleModules module = manager->CurrentBattleModule();
    if (module == BattleModules::PVE_RaceChallenge) {
      // A race challenge must first be granted by the server, so the loading is reported as
      // finished from the reply. The handle is looked up again there, as the manager may go away
      // while the request is out.
      env.Request(kRaceChallengeStartRoute, [self](bool ok, const zarn::io::Json& data) {
        if (BattleManager* owner = self.Get()) owner->OnRequestEnterRaceChallengeCallBack(ok, data);
      });
      return;
    }
    if (module == BattleModules::MPVE_ALLIANCEBOSS) manager->services_.Server->SetJoinAllianceBossBattle(false);
    env.EndingResourcesLoaded();
  });
}

void BattleManager::OnRequestEnterRaceChallengeCallBack(bool resultState, const zarn::io::Json& data) {
  if (!resultState) {
    // The loading would wait for an answer that is not coming: the player
    // is told and the battle left, as for resources that do not load.
    zarn::engine::Log::Error("the race challenge could not be started; the battle ends");
    services_.Environment->ShowBattleErrorDialog("The race challenge could not be started.");
    EndBattle();
    return;
  }
  services_.Environment->EndingResourcesLoaded();
  const auto endTime = data.find("endTime");
  if (endTime != data.end() && endTime->is_number_integer()) {
    raceChallengeEndTimeStamp_ = endTime->get<std::int64_t>();
  } else {
    zarn::engine::Log::Error("the race-challenge start reply has no integer \"endTime\"");
  }
}

// The replay's counterpart of PreloadBattleUI: once the panel is shown again, the battle goes
// straight on to its start, with no pools to top up and no race request.
void BattleManager::ResetBattleUI() {
  zarn::engine::Handle<BattleManager> self(this);
  services_.Environment->ShowBattlePanel([self] {
    BattleManager* manager = self.Get();
    if (!manager) return;
    const BattleTypes type = manager->CurrentBattleType();
    if (type == BattleTypes::PVE || type == BattleTypes::PLOT) {
      manager->services_.Client->ReadyToBattle();
    } else if (type == BattleTypes::MPVE || type == BattleTypes::RPVP) {
      manager->services_.Server->StartBattleImmediate();
      if (auto panel = manager->BattleUI()) panel->RefreshContainerState();
    }
  });
}

void BattleManager::LeaveBattle() {
  BattleHeroAttributes = zarn::io::JsonNode::Missing();
  services_.Environment->SetMultiTouch(false);
  services_.Environment->SetPingSignal(true);
  // ResetBattleState ends the client or the server runner according to the kind of battle, so the
  // battle type may be set to None only after it.
  ResetBattleState();
  SetCurrentBattleType(BattleTypes::None);
  SetCurrentFunGameType(FunGameTypes::None);
  ZarnDaemon::LevelFinishedLoading::IsShowMainScenePanel = false;
}

void BattleManager::EndBattle() {
  LeaveBattle();
  services_.Environment->LoadScene("MainScene");
  zarn::engine::Application::SetAutoSimulation3D(false);
}

// Clears up as EndBattle does but loads no scene, so the player stays in the present one. The
// start can fail before the level item is built, in which case the log shows level 0.
void BattleManager::AbandonBattleStart(const std::string& reason) {
  zarn::engine::Log::Error("battle: the start of level {} was given up ({}); the battle is cleared",
                           currentMapLevelItem_.IsBuilt() ? currentMapLevelItem_->ItemID : 0, reason);
  services_.Environment->ShowBattleErrorDialog("The battle could not be loaded.");
  LeaveBattle();
  zarn::engine::Application::SetAutoSimulation3D(false);
}

void BattleManager::ResetBattleState() {
  // Loading is cancelled before the runner and the data it would hand its results to are torn
  // down.
  preloader_->Cancel();
  if (IsClientBattle()) services_.Client->EndBattle();
  else services_.Server->EndBattle();
  ResetBattleTimeScale();
  services_.Client->SetCurrentOperationMode(OperationModes::Manually);
  // Warheads in flight and running skill effects end first and hand their
  // copies back, while their owners are still in the battle; the pools are
  // emptied below.
  Post(Events::CLEAR_ALL_BATTLE_EFFECT);
  Post(Events::BATTLE_MODE_QUIT);
  ClearBattleData(false);
  BattleFlowEnvironment& env = *services_.Environment;
  env.StopStory();
  env.ClearPools();
  env.ClearAudioSource();
  env.DeleteAllPlanarShadowCasters();
}

void BattleManager::StopAllBattleRoutines() {
  if (IsActiveAndEnabled()) StopAllRoutines();
}

// Order matters here: routines stop before the actors they may act on are destroyed, and the
// actors go before the battle data is cleared. The scene is not loaded again;
// ReinstantiateBattleEditor and the runner's reset put the field back.
void BattleManager::RestartBattle() {
  Post(Events::BATTLE_MODE_QUIT);
  Post(Events::PLAY_AGAIN);
  BattleFlowEnvironment& env = *services_.Environment;
  env.DestroyBattlePanel();
  env.ClearAudioSource();
  env.CallScript("CloseGuidePanel");
  StopAllBattleRoutines();
  env.DeleteAllPlanarShadowCasters();
  // Destroying an actor may touch the table; walk a copy.
  const std::map<int, Actor*> actors = AllActors;
  for (const auto& [id, actor] : actors) {
    if (actor) actor->DestorySelf();
  }
  ClearBattleData(true);
  env.PlayBgMusic();
  preloader_->ReinstantiateBattleEditor();
  // A server battle goes no further here: its manager takes over the reset, and the steps below
  // are for the client runner.
  if (!IsClientBattle()) {
    services_.Server->ResetBattleData();
    return;
  }
  ResetBattleTimeScale();
  env.StopStory();
  services_.Client->ClearBattleData(true);
  InitBattleStarLevel();
  zarn::engine::Handle<BattleManager> self(this);
  // The panel is shown again only after the field has been reset, since its callback starts the
  // fight.
  services_.Client->ResetBattleField([self] {
    if (BattleManager* manager = self.Get()) manager->ResetBattleUI();
  });
}

// The old battle is torn down before the new level id is set. The battle type is not cleared here
// as LeaveBattle does, so the next level can start as the same kind.
void BattleManager::StartNextEndlessBattle(int nextLevelId) {
  ResetBattleState();
  services_.Client->SetCurrentLevelId(nextLevelId);
  services_.Environment->LoadLevelScene(nextLevelId);
}

void BattleManager::StartNextInstanceZoneBattle() { ResetBattleState(); }

void BattleManager::StartAllianceBossBattle(const zarn::io::Json& data, int battleLevelId) {
  services_.Server->CreatBattleUDPClientForAllianceBoss(data, battleLevelId);
}

}  // namespace ZarnGamePlay
