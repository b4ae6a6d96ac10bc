// The report timeline: batches kept by key, the battle clock, the execution
// of due keys, the drift correction, the catch-up, and the records of the
// kinds that the manager handles itself (sections, the story pause).
#include "serverbattle/ServerBattleManager.h"

#include "battle/actors/Actor.h"
#include "battle/flow/BattleManager.h"
#include "battle/flow/ActorLanding.h"
#include "battle/flow/ClientBattleManager.h"
#include "battle/hud/BattleMainUI.h"
#include "battle/hud/BattlePanelLink.h"
#include "battle/actors/ActorSkillManager.h"
#include "net/connection/NetWorkConnection.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "records/skills/SkillEffectItem.h"
#include "serverbattle/ServerBattleServices.h"
#include "serverbattle/ServerUnitHandlers.h"
#include "shell/Events.h"
#include "shell/NotificationCenter.h"
#include "shell/PoolManager.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace ZarnServerBattle {

using zarn::engine::Log;
using zarn::engine::Routine;
using zarn::engine::SceneObject;
using zarn::engine::Time;
using zarn::engine::Vector3;
using zarn::engine::WaitSeconds;
using zarn::io::Json;
using ZarnGamePlay::BattleManager;
using ZarnGamePlay::BattleModules;
using ZarnGamePlay::BattleTypes;
using Placement = ServerBattleData::StartNextSectionData::Placement;

namespace {

// A report key: a battle time in whole milliseconds, as decimal text.
std::optional<int> KeyTime(const std::string& key) {
  int value = 0;
  const auto [end, ec] = std::from_chars(key.data(), key.data() + key.size(), value);
  // from_chars stops at the first character that is no digit, so the end check is what refuses
  // "12a". Text too large for an int fails through ec, and a minus sign through the range check.
  // "0100" gives 100.
  if (key.empty() || ec != std::errc() || end != key.data() + key.size() || value < 0) return std::nullopt;
  return value;
}

// Compares the times as numbers, because as text "1000" would come before "200".
bool KeyIsEarlier(const std::string& a, const std::string& b) { return KeyTime(a).value_or(0) < KeyTime(b).value_or(0); }

constexpr const char* kStatisticPanel = "BattleStatisticDataTipPanel";
constexpr const char* kFlashScreen = "ZarnTemplates/Auxiliary/flash_screen_particle";

// Takes a null coordinator, so callers can pass Coordinator() straight in and test the panel
// alone.
ZarnGameUI::BattleMainUI* HudPanel(BattleManager* coordinator) {
  return coordinator ? ZarnGameUI::BattlePanelLink::PanelOf(*coordinator) : nullptr;
}

}  // namespace

// --- storing batches

void ServerBattleManager::ManagermentBattleReports(const Json& report) {
  if (!report.is_object()) {
    Log::Error("server battle: a report is not an object of report keys; it is not kept");
    return;
  }
  for (const auto& [text, records] : report.items()) {
    const auto time = KeyTime(text);
    if (!time) {
      Log::Error("server battle: the report key \"{}\" is not a time in milliseconds; its batch is not kept", text);
      // One bad key or batch costs only itself; the remaining keys of the report are still stored.
      continue;
    }
    if (!records.is_array()) {
      Log::Error("server battle: the batch of report key {} is not an array; it is not kept", *time);
      continue;
    }
    // Keys are kept in their plain decimal form, so "0100" and "100" are one batch.
    const std::string key = std::to_string(*time);
    // The key joins the ordered list only once its batch is held, so a refused batch leaves no key
    // behind.
    if (StoreBatch(key, records)) SortReprotKeys(key);
  }
}

// Appends to the batch already waiting under the key, or opens a new one. False means that no
// batch exists for the key. A full batch still gives true, though its surplus records are dropped.
bool ServerBattleManager::StoreBatch(const std::string& key, const Json& records) {
  auto at = BattleReports.find(key);
  if (at == BattleReports.end()) {
    // Both containers are tested because they can differ in size: in a PVP replay a key stays in
    // _reportKeys after its batch has been taken out. The cap applies to new keys only, so a
    // waiting batch can still grow.
    if (BattleReports.size() >= kMaxReportKeys || _reportKeys.size() >= kMaxReportKeys) {
      Log::Error("server battle: {} report keys are waiting; the batch of key {} is not kept", kMaxReportKeys, key);
      return false;
    }
    at = BattleReports.emplace(key, std::vector<Json>()).first;
  }
  std::vector<Json>& batch = at->second;
  // The min keeps the unsigned subtraction from wrapping: a batch at or over the cap leaves room
  // 0, not a huge number.
  const std::size_t room = kMaxRecordsPerKey - std::min(batch.size(), kMaxRecordsPerKey);
  if (records.size() > room) {
    Log::Error("server battle: the batch of key {} would hold more than {} records; {} of them are not kept", key,
               kMaxRecordsPerKey, records.size() - room);
  }
  const std::size_t taken = std::min(records.size(), room);
  batch.reserve(batch.size() + taken);
  for (std::size_t i = 0; i < taken; ++i) batch.push_back(records[i]);
  return true;
}

// The keys stay ascending by time, each at most once (keys are kept in their
// plain form, so equal times are equal texts).
void ServerBattleManager::SortReprotKeys(const std::string& key) {
  // With 100 and 300 waiting, 200 is put in front of 300. A second 200 finds its equal at that
  // place and changes nothing.
  const auto at = std::lower_bound(_reportKeys.begin(), _reportKeys.end(), key, KeyIsEarlier);
  if (at != _reportKeys.end() && *at == key) return;
  _reportKeys.insert(at, key);
}

// --- the clock

void ServerBattleManager::RefreshBattleTickTimer() {
  if (!IsBattleStart) return;
  // The step is turned from seconds into milliseconds, the unit of the report keys: a fixed step
  // of 0.02 s moves the clock by 20.
  const float step = Time::FixedDeltaTime() * 1000;
  _battleTime += step;
  ExcuteBattleEvents();
  if (!IsReconnecting) return;
  _leftTimeScaleDuration -= step;
  // The catch-up lasts until the time away plus its buffer has been played and no batch is left.
  // After 8 s away the duration is 8000 and the buffer 2000, so it ends at -2000 at the earliest,
  // which is 500 steps of 20 ms.
  if (_leftTimeScaleDuration + _leftTimeScaleBuffer <= 0 && BattleReports.empty()) EndReconnectingJob();
}

// Runs at most one due key per call, the earliest; further due keys wait for the next tick or
// server message. A key whose batch is already gone is only taken off the list, and that uses up
// the call.
void ServerBattleManager::ExcuteBattleEvents() {
  if (_reportKeys.empty()) return;
  // A copy, because the analysis erases this entry from _reportKeys while it still needs the text.
  const std::string key = _reportKeys.front();
  if (static_cast<float>(KeyTime(key).value_or(0)) > _battleTime) return;
  if (BattleReports.contains(key)) AnalysisBattleReport(key);
  else _reportKeys.erase(_reportKeys.begin());
}

// Takes a battle time from the server and pulls the local clock towards it in small steps instead
// of jumping to it. The first call that gets past the gate also starts the battle.
void ServerBattleManager::HandleBattleInfoEvents(float curServerTime) {
  if (!StartHandleBattleEvents) return;
  if (!IsBattleStart) HandleBattleStartJob();
  // Recorded even while catching up, since EndReconnectingJob sets the clock to this value. The
  // drift correction below is left out during that time.
  _curServerTime = curServerTime;
  if (IsReconnecting) return;
  // The difference adds up over calls, so a small but steady drift is corrected in the end as
  // well.
  _timeDValue += curServerTime - _battleTime;
  // Whole hundreds toward zero, kept a float so that no time overflows an int.
  const float n = std::trunc(_timeDValue / 100);
  if (n != 0) {
    // Each whole 100 ms of summed difference moves the clock by 20 ms, and the rest is carried
    // over. A sum of 250 gives n = 2, so the clock gains 40 and 50 remains; -250 takes 40 off and
    // leaves -50.
    _battleTime += 20 * n;
    _timeDValue -= 100 * n;
  }
  ExcuteBattleEvents();
}

void ServerBattleManager::HandleBattleStartJob() {
  // Set before the coordinator is looked up, so the clock runs and this job is not repeated by
  // later server times even when there is no coordinator.
  IsBattleStart = true;
  BattleManager* coordinator = Coordinator();
  if (!coordinator) return;
  coordinator->StartBattleTiming();
  // The loop walks a copy, so a change to PlayerTeam while skills start up cannot invalidate the
  // iteration.
  const std::vector<Actor*> team = coordinator->PlayerTeam;
  for (Actor* actor : team) {
    if (!actor || actor->IsDead()) continue;
    if (auto* skills = ZarnGamePlay::ActorSkillManager::Of(*actor)) skills->StartUpSkills();
  }
  // The map holds soul actors by player id; only the signed-in player's own one is started here.
  const auto soul = TeamSoulActors.find(services_->PlayerUid());
  if (soul != TeamSoulActors.end() && soul->second) units_->StartUpSkills(*soul->second);
}

// --- executing a batch

bool ServerBattleManager::IsRecordHandled(int key, int reportId) const {
  // Report ids are compared within one key only, so the same id under another battle time counts
  // as a different record.
  const auto it = _handledReportsId.find(key);
  return it != _handledReportsId.end() && std::find(it->second.begin(), it->second.end(), reportId) != it->second.end();
}

void ServerBattleManager::RememberHandled(int key, int reportId) {
  auto it = _handledReportsId.find(key);
  if (it == _handledReportsId.end()) {
    // The oldest battle time is forgotten first: the room repeats only recent batches.
    if (_handledReportsId.size() >= kMaxReportKeys) _handledReportsId.erase(_handledReportsId.begin());
    it = _handledReportsId.emplace(key, std::vector<int>()).first;
  }
  // AnalysisBattleReport asks IsRecordHandled first, so it adds an id at most once per key.
  it->second.push_back(reportId);
}

// Takes the batch of one key out of the store and executes its records in order. Outside PVP,
// records already executed under this key are skipped, so a batch that the room repeats has no
// second effect.
void ServerBattleManager::AnalysisBattleReport(const std::string& key) {
  BattleManager* coordinator = Coordinator();
  const bool replay = coordinator && coordinator->CurrentBattleType() == BattleTypes::PVP;
  const int k = KeyTime(key).value_or(0);
  _currentAnalysisReportKey = k;
  std::vector<Json> batch;
  if (const auto it = BattleReports.find(key); it != BattleReports.end()) {
    // The batch leaves the store before a record runs, so records that arrive for this key
    // meanwhile open a new batch and do not alter the one being walked.
    batch = std::move(it->second);
    BattleReports.erase(it);
  }
  // In a replay the key stays listed. The next ExcuteBattleEvents that reaches it finds no batch
  // and drops it then.
  if (!replay) {
    if (const auto it = std::find(_reportKeys.begin(), _reportKeys.end(), key); it != _reportKeys.end()) _reportKeys.erase(it);
  }
  for (const Json& record : batch) {
    const auto head = ReadReportHead(record);
    if (!head) {
      Log::Error("server battle: a record of key {} has no integer report id and kind; it is skipped", k);
      continue;
    }
    // If record 7 of key 1200 arrives again in a later batch, it stops here. A replay does not
    // filter and runs what it is given.
    if (!replay && IsRecordHandled(k, head->id)) continue;
    ExecuteRecord(record, head->kind, static_cast<float>(k));
    if (!replay) RememberHandled(k, head->id);
  }
}

// --- fast-forward and the catch-up

void ServerBattleManager::AdjustReconnectingTimeScale() {
  Time::SetTimeScale(TIME_SCALE_VALUE);
  if (ZarnGameUI::BattleMainUI* panel = HudPanel(Coordinator())) panel->SetMaskState(true);
}

void ServerBattleManager::EndReconnectingJob() {
  // Without this guard, a call outside a catch-up would reset the time scale and move the battle
  // clock.
  if (!IsReconnecting) return;
  Time::SetTimeScale(1);
  IsReconnecting = false;
  _leftTimeScaleDuration = _leftTimeScaleBuffer = 0;
  // Jumps to the last server time heard. RefreshBattleTickTimer calls this only when no batch is
  // waiting, so on that path the jump passes over no stored record.
  _battleTime = _curServerTime;
  BattleManager* coordinator = Coordinator();
  if (ZarnGameUI::BattleMainUI* panel = HudPanel(coordinator)) panel->SetMaskState(false);
  if (coordinator && coordinator->CurrentBattleModule() == BattleModules::MPVE_ALLIANCEBOSS) RequestEnterAllianceBattle();
}

void ServerBattleManager::BattleResumeEnterForeground() {
  // Outside the battling stage there is no running timeline to catch up with, so the time away is
  // not counted.
  if (_battleStage != ZarnServerBattle::BattleStage::BattlingStage) return;
  IsReconnecting = true;
  const ZarnGamePlay::NetWorkConnection* connection = ZarnGamePlay::NetWorkConnection::Instance();
  // Added rather than assigned, so going away again during a catch-up lengthens it. The connection
  // counts in seconds and the timeline in milliseconds; without a connection nothing is added.
  _leftTimeScaleDuration += (connection ? connection->GameInBackendDuration : 0.0f) * 1000;
  // A quarter on top as reserve: 6 s away give 6000 and a buffer of 1500.
  _leftTimeScaleBuffer = _leftTimeScaleDuration / 4;
  StartHandleBattleEvents = true;
  AdjustReconnectingTimeScale();
}

// --- kind 29: the next section of a bounty battle

void ServerBattleManager::StartNextSection(const Json& item) {
  const auto record = Parse<Data::StartNextSectionData>(item);
  if (!record) return;
  SubStage = record->SubStage;
  StartRoutine(WaitForResetActorPosition(record->Placements));
}

// The placements are taken by value because the routine lives on across its waits, after the
// caller's record is gone.
Routine ServerBattleManager::WaitForResetActorPosition(std::vector<Placement> placements) {
  co_await WaitSeconds(0.7);
  ZarnNotification::NotificationCenter::GetInstance().PostNotification(ZarnNotification::Events::HIDE_BATTLE_UI);
  // Looked up after the wait, as the coordinator may have gone in the meantime.
  BattleManager* coordinator = Coordinator();
  if (!coordinator) co_return;
  coordinator->Services().End->CloseUIPanelByName(kStatisticPanel);
  for (const Placement& placement : placements) {
    Actor* actor = coordinator->GetActorByActorId(placement.ActorId);
    if (!actor) continue;
    actor->SetActorState(Actor::States::StandBy);
    // A dead unit is put in the standby state but does not take off; DoResetActorPositionJob skips
    // it as well, so it stays where it fell.
    if (actor->IsDead()) continue;
    // Running attacks and moves are stopped before the take-off, so they do not go on steering a
    // unit that is in the air.
    actor->StopSkillAttack();
    units_->InterruptSimpleMove(*actor);
    coordinator->Landing().SingleActorStartFlying(*actor, nullptr);
  }
  co_await WaitSeconds(0.5);
  ResetSectionPlacements(std::move(placements));
}

// The screen flash; the units are placed once it is in.
void ServerBattleManager::ResetSectionPlacements(std::vector<Placement> placements) {
  ZarnGamePlay::PoolManager* pool = ZarnGamePlay::PoolManager::Instance.Get();
  if (!pool) {
    Log::Error("server battle: no object pool for the section's screen flash; the units are placed without it");
    StartRoutine(DoResetActorPositionJob(std::move(placements)));
    return;
  }
  // The flash may be delivered after this manager is destroyed, so the callback holds a handle and
  // gives up when it resolves to null.
  zarn::engine::Handle<ServerBattleManager> self(this);
  pool->InstantiateTemplate(
      [self, placements = std::move(placements)](SceneObject* flash) mutable {
        ServerBattleManager* manager = self.Get();
        if (!manager) return;
        // The flash may be null; the units are placed all the same, only without the effect.
        if (flash) flash->GetTransform().SetLocalScale(Vector3::One());
        manager->StartRoutine(manager->DoResetActorPositionJob(std::move(placements)));
        if (flash) ZarnGamePlay::PoolManager::Instance->Store(flash, 1.5f);
      },
      kFlashScreen, Vector3::Zero(), zarn::engine::Quaternion::Identity(), services_->WidgetContainer(), true);
}

Routine ServerBattleManager::DoResetActorPositionJob(std::vector<Placement> placements) {
  co_await WaitSeconds(0.7);
  // The team locator is set up before the loop because each landed unit takes its rotation from
  // it.
  ConfigTeamLocator();
  SetCameraState();
  ZarnNotification::NotificationCenter::GetInstance().PostNotification(ZarnNotification::Events::SHOW_BATTLE_UI);
  BattleManager* coordinator = Coordinator();
  if (!coordinator) co_return;
  if (ZarnGameUI::BattleMainUI* panel = HudPanel(coordinator)) panel->RefreshBountySectionLabel();
  coordinator->Services().End->ShowTipPanel(kStatisticPanel, {});
  SceneObject* locator = TeamCenterLocator();
  for (const Placement& placement : placements) {
    Actor* actor = coordinator->GetActorByActorId(placement.ActorId);
    if (!actor || actor->IsDead()) continue;
    zarn::engine::Transform& transform = actor->GetTransform();
    // Position and rotation are set before the landing starts, so the unit comes down at its new
    // place and not at the old one.
    transform.SetPosition(CalculateBattlePosition(placement.X, placement.Z));
    if (locator) transform.SetRotation(locator->GetTransform().Rotation());
    coordinator->Landing().SingleActorStartLanding(*actor, nullptr, true, 0, true);
    actor->SetActorState(Actor::States::InCheckPointBattle);
  }
}

// --- kind 97: the story pause

void ServerBattleManager::SetServerBattleState(const Json& item) {
  const auto record = Parse<Data::ServerBattleStateData>(item);
  // State 1 clears the client's state and 0 puts it in story mode; another value is ignored and
  // leaves the state as it is.
  if (!record || (record->State != 0 && record->State != 1)) return;
  if (auto* client = ZarnGamePlay::ClientBattleManager::Instance.Get())
    client->CurrentState = record->State == 1 ? ZarnGamePlay::BattleStates::None : ZarnGamePlay::BattleStates::StoryMode;
}

// --- a shown skill effect's object is in

float ServerBattleManager::GetReverseSpeed(const ZarnGamePlay::SkillEffectItem& item) {
  if (!item->IsProgressEffectType) return -1;
  // A reverse time of practically zero would divide by zero. The 0 returned instead makes
  // SkillEffectLoaded put the effect at its start at once.
  if (std::fabs(item->ProgressReverseTime) < 1e-6f) return 0;
  return -item->ProgressForwardTime / item->ProgressReverseTime;
}

void ServerBattleManager::SkillEffectLoaded(int instanceId, SceneObject& effect, const ZarnGamePlay::SkillEffectItem& item) {
  if (const auto shown = _showingSkillEffects.find(instanceId); shown != _showingSkillEffects.end()) {
    // A second object for the same instance replaces the first, which is stored away. When the
    // same object is reported again it must not be stored, because it is still on show.
    if (SceneObject* old = shown->second.Get(); old && old != &effect) StoreEffect(*old);
    _showingSkillEffects.erase(shown);
  }
  _showingSkillEffects[instanceId] = &effect;
  auto* animator = effect.GetComponent<zarn::engine::Animator>();
  const bool progress = item->IsProgressEffectType;
  // A progress effect stands still until a control value tells it which way to run.
  if (progress && animator) animator->SetSpeed(0);
  // A control can be noted before the object has loaded; it is applied here, and without one the
  // effect keeps its state.
  const auto control = NeedControlEffects.find(instanceId);
  if (control == NeedControlEffects.end() || !animator) return;
  // Read before Play restarts the state, so the effect goes on from where it stood.
  const float now = animator->GetCurrentState(0).normalizedTime;
  switch (control->second) {
    case 1:
      animator->SetSpeed(1);
      if (progress) {
        animator->SetFloat("Speed", 1);
        animator->Play(kProgressEffectState, 0, now);
      }
      break;
    case 0: animator->SetSpeed(0); break;
    case -1:
      animator->SetSpeed(1);
      if (progress) {
        const float speed = GetReverseSpeed(item);
        // The animator itself runs at speed 1; the direction and rate go in through the "Speed"
        // parameter.
        animator->SetFloat("Speed", speed);
        animator->Play(kProgressEffectState, 0, std::fabs(speed) < 1e-6f ? 0.0f : now);
      }
      break;
    default: break;
  }
}

}  // namespace ZarnServerBattle
