// The preparation of a server battle (the hand-shake of the scene and the
// battle's data, the preload lists), the battle field (team-centre locator,
// camera, mirroring) and the initial report whose key "0" bears the units.
#include "serverbattle/ServerBattleManager.h"

#include "battle/flow/BattleHeroSource.h"
#include "battle/flow/BattleManager.h"
#include "battle/flow/ClientBattleManager.h"
#include "battle/heroes/Hero.h"
#include "battle/heroes/TeamSoulHero.h"
#include "net/gateway/GatewayDialogs.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "records/StaticConfigManager.h"
#include "records/heroes/HeroItem.h"
#include "records/maps/MapEnemyRecords.h"
#include "render/CameraTriggerBehaviour.h"
#include "render/MainCameraController.h"
#include "serverbattle/ServerBattleServices.h"
#include "shell/ABManager.h"

#include <cmath>
#include <exception>
#include <limits>
#include <memory>
#include <string_view>

namespace ZarnServerBattle {

using zarn::engine::Log;
using zarn::engine::SceneObject;
using zarn::io::Json;
using ZarnGamePlay::BattleManager;
using ZarnGamePlay::BattleModules;
using ZarnGamePlay::BattleTypes;

namespace {

constexpr int kActorBirth = static_cast<int>(BattleActionTypes::ActorBirth);

// The result points into the given report, so that report must outlive it. A missing key and a
// value that is not a list both give null, while an empty list is still a batch.
const Json* InitialBatch(const Json& report) {
  const Json* batch = zarn::io::JsonMember(report, "0");
  return batch && batch->is_array() ? batch : nullptr;
}

// The first sighting of an id creates its entry with a count of 1, and each further one adds 1.
// Once an own unit has used the id it stays Resident, whatever comes later, while the skin is that
// of the last call. An id counted for an enemy with skin 0 and then for an own unit with skin 3
// ends as count 2, Resident, skin 3.
void Count(std::map<int, BattleManager::PreloadTemplateData>& entries, int id, bool own, int skinId) {
  auto [entry, added] = entries.try_emplace(id);
  if (added) {
    entry->second = {1, static_cast<int>(AssetBundleManagement::AssetUnloadMode::Normal), 0};
  } else {
    ++entry->second.Count;
  }
  if (own) entry->second.UnloadMode = static_cast<int>(AssetBundleManagement::AssetUnloadMode::Resident);
  entry->second.SkinId = skinId;
}

// The battle heroes come from the client battle's hero source: the player's
// cached heroes and team, and the team soul.
const ZarnGamePlay::BattleHeroSource& HeroSource() {
  // Static, because the function returns a reference that must stay valid when there is no client
  // battle manager.
  static const ZarnGamePlay::BattleHeroSource fallback;
  const ZarnGamePlay::ClientBattleManager* client = ZarnGamePlay::ClientBattleManager::Instance.Get();
  return client ? client->HeroSource() : fallback;
}

}  // namespace

// --- the hand-shake: whichever of the scene and the battle's data comes
// second goes on with the preparation.

void ServerBattleManager::PreparePreloadResources(std::function<void()> callBackFunc) {
  // Records the scene's half of the hand-shake. A PVP replay waits for the recorded report and
  // parks its callback in a field of its own; other battles wait for
  // AssemblingPreloadResourcesDataCompleted.
  _sceneIsLoaded = true;
  BattleManager* coordinator = Coordinator();
  if (coordinator && coordinator->CurrentBattleType() == BattleTypes::PVP) {
    if (!_hasGotReport) {
      _preloadResourcesCallBack = std::move(callBackFunc);
      return;
    }
    ArrangePreloadResourcesData();
    if (callBackFunc) callBackFunc();
    return;
  }
  // Stored before the check, since PreparePreloadResourcesNext takes the callback from this field
  // and not from an argument.
  _prepareBattleLoadDataCallBack = std::move(callBackFunc);
  if (_prepareBattleLoadDataCompleted) PreparePreloadResourcesNext();
}

// The data's half of the hand-shake. If the scene is not there yet only the flag is set, and
// PreparePreloadResources continues when it comes.
void ServerBattleManager::AssemblingPreloadResourcesDataCompleted() {
  _prepareBattleLoadDataCompleted = true;
  if (_sceneIsLoaded) PreparePreloadResourcesNext();
}

void ServerBattleManager::PreparePreloadResourcesNext() {
  ArrangePreloadResourcesData();
  // A restart goes straight on to the battle field and does not call the stored callback.
  if (_isRestarted) {
    SetupBattleField();
    return;
  }
  // Taken out and cleared before the call, so that it runs once and may itself store a new
  // callback without that being wiped afterwards.
  std::function<void()> callBack = std::move(_prepareBattleLoadDataCallBack);
  _prepareBattleLoadDataCallBack = nullptr;
  if (callBack) callBack();
}

// The preload lists of the battle's module: in the alliance boss the
// player's team, the boss and the team soul; otherwise the births of the
// report's key "0" (the recorded report in a replay, else the room's connect
// reply), in a bounty battle after every map enemy of the level's waves.
void ServerBattleManager::ArrangePreloadResourcesData() {
  BattleManager* coordinator = Coordinator();
  if (!coordinator) return;
  const auto& level = coordinator->CurrentMapLevelItem();
  const BattleModules module = coordinator->CurrentBattleModule();
  if (module == BattleModules::MPVE_ALLIANCEBOSS) {
    ArrangeAllianceBossPreloads();
    return;
  }
  if (module == BattleModules::MPVE_Bounty && level.IsBuilt() && level->EnemyIds) {
    for (const std::vector<int>& wave : *level->EnemyIds) {
      for (const int enemyId : wave) ArrangeMapEnemy(enemyId, "a map enemy of the bounty");
    }
  }
  // The reference keeps the chosen value alive to the end of the function, which matters because
  // births points into it. A connect reply that is no object, or has no "report", gives null and
  // ends in the error below.
  const Json& report = coordinator->CurrentBattleType() == BattleTypes::PVP
                           ? _reportsData
                           : (_serverBattleReport.is_object() ? _serverBattleReport.value("report", Json()) : Json());
  const Json* births = InitialBatch(report);
  if (!births) {
    Log::Error("server battle: the battle's report has no batch \"0\"; no units are preloaded");
    return;
  }
  // The batch may hold other kinds of record; those, and records without a readable head, are
  // passed over.
  for (const Json& record : *births) {
    const auto head = ReadReportHead(record);
    if (head && head->kind == kActorBirth) DoArrangementHeroDataJob(record);
  }
}

// A hero, boss or soul that cannot be resolved is left out on its own; the rest of the list is
// still built.
void ServerBattleManager::ArrangeAllianceBossPreloads() {
  BattleManager* coordinator = Coordinator();
  if (!coordinator) return;
  const ZarnGamePlay::BattleHeroSource& source = HeroSource();
  for (const int cid : source.PlayerTeamIds()) {
    const std::shared_ptr<ZarnGamePlay::Hero> hero = source.OwnHero(cid);
    if (!hero || !hero->Item.IsBuilt()) {
      Log::Error("server battle: the player has no hero {}; it is not preloaded", cid);
      continue;
    }
    // The hero is initialised for the player's side before its skills and skin are read for the
    // list.
    hero->InitHeroInfo(ZarnGamePlay::BattleSide::Player, false);
    DoArrangementHeroDataJobByClient(hero->Item->ItemCID, hero->UsingSkills.value_or(std::vector<int>{}), true,
                                     hero->SkinId());
  }
  const auto& level = coordinator->CurrentMapLevelItem();
  const auto* bosses = level.IsBuilt() ? &level->AllianceBossId : nullptr;
  // Each level is checked before it is opened: the level, the optional list, its first group and
  // that group's first id. Only that one id is used, so {{501, 502}, {503}} preloads 501.
  if (bosses && *bosses && !(*bosses)->empty() && !(*bosses)->front().empty()) {
    ArrangeMapEnemy((*bosses)->front().front(), "the alliance boss");
  } else {
    Log::Error("server battle: the alliance boss's level names no boss; it is not preloaded");
  }
  ConfigTeamSoulHero();
}

// The record lookups may throw, and the catch limits the loss to this one enemy. Both lookups are
// done before anything is counted, so an enemy whose records are missing leaves no partial
// entries. The text in what serves only the log.
void ServerBattleManager::ArrangeMapEnemy(int enemyId, std::string_view what) {
  try {
    auto& records = ZarnGamePlay::StaticConfigManager::GetInstance();
    const ZarnGamePlay::MapEnemyItem enemy = records.GetMapEnemyItemByItemID(enemyId);
    std::vector<int> skills;
    // The first number of each inner list is the skill's id: {{101, 3}, {}} gives just 101.
    for (const std::vector<int>& skill : enemy->Skills)
      if (!skill.empty()) skills.push_back(skill.front());
    DoArrangementHeroDataJobByClient(records.GetHeroItemByItemID(enemy->AvatarId)->ItemCID, skills, false, 0);
  } catch (const std::exception& e) {
    Log::Error("server battle: {} ({}): {}; it is not preloaded", what, enemyId, e.what());
  }
}

// The team soul's skills; an entry already listed keeps its unload mode and skin.
void ServerBattleManager::ConfigTeamSoulHero() {
  BattleManager* coordinator = Coordinator();
  if (!coordinator) return;
  const std::shared_ptr<ZarnGamePlay::TeamSoulHero> soul = HeroSource().MakeTeamSoulHero();
  if (!soul) return;
  for (const int skillId : soul->UsingSkills.value_or(std::vector<int>{})) {
    auto [entry, added] = coordinator->PreloadSkillData.try_emplace(skillId);
    // Team soul skills start as Normal with skin 0. Count is not used here because it would
    // overwrite the skin of an entry that a hero has already set.
    if (added) entry->second = {1, static_cast<int>(AssetBundleManagement::AssetUnloadMode::Normal), 0};
    else ++entry->second.Count;
  }
}

// A birth record that would not be applied is not preloaded either.
void ServerBattleManager::DoArrangementHeroDataJob(const Json& item) {
  BattleManager* coordinator = Coordinator();
  if (!coordinator) return;
  std::string why;
  const auto record = ParseRecord<Data::ActorBirthData>(item, ReportPositions{}, &why);
  if (!record) {
    Log::Error("server battle: a birth record is malformed ({}); its unit is not preloaded", why);
    return;
  }
  // Ownership decides the unload mode: what the player's own units use is marked Resident in
  // Count.
  const bool own = record->OwnerUid == services_->PlayerUid();
  // An ItemId of -1 has no hero record to look up, so only the skills are counted. A failed lookup
  // likewise costs the avatar alone, and the skills below are still listed.
  if (record->ItemId != -1) {
    try {
      const int character = ZarnGamePlay::StaticConfigManager::GetInstance().GetHeroItemByItemID(record->ItemId)->ItemCID;
      Count(coordinator->PreloadAvatarData, character, own, record->SkinId);
    } catch (const std::exception& e) {
      Log::Error("server battle: hero {} of a birth record: {}; its avatar is not preloaded", record->ItemId, e.what());
    }
  }
  for (const std::vector<float>& skill : record->UsingSkills) {
    // A skill id is whole; a value beyond the ids' range names no skill.
    const float id = std::trunc(skill.front());
    // Written as a negated range so that NaN, which fails both comparisons, is skipped too. The
    // upper bound is strict because the largest int, 2147483647, becomes 2147483648 as a float,
    // and converting that back to int would be undefined.
    if (!(id >= static_cast<float>(std::numeric_limits<int>::min()) && id < static_cast<float>(std::numeric_limits<int>::max())))
      continue;
    Count(coordinator->PreloadSkillData, static_cast<int>(id), own, record->SkinId);
  }
}

// For heroes known on the client rather than from a birth record. The avatar counts once per call
// and a skill once per occurrence in the list.
void ServerBattleManager::DoArrangementHeroDataJobByClient(int cid, const std::vector<int>& skillIds, bool isMyHero,
                                                           int skinId) {
  BattleManager* coordinator = Coordinator();
  if (!coordinator) return;
  Count(coordinator->PreloadAvatarData, cid, isMyHero, skinId);
  for (const int skill : skillIds) Count(coordinator->PreloadSkillData, skill, isMyHero, skinId);
}

// --- the battle field

void ServerBattleManager::SetupBattleField(std::function<void()> avatarsLoaded) {
  BattleManager* coordinator = Coordinator();
  if (!coordinator) return;
  // The locator comes first because SetCameraState reads it in a bounty battle.
  ConfigTeamLocator();
  SetCameraState();
  ConfigMirrorFlag();
  // Stored before the report is initialised, since PlayInitialActors picks it up from there.
  _initialAvatarsLoaded = std::move(avatarsLoaded);
  switch (coordinator->CurrentBattleType()) {
    case BattleTypes::MPVE:
      coordinator->SetAllianceRendererState();
      // The battle mode is set before InitMPVEReport, which already applies the first units.
      coordinator->CurrentBattleMode = coordinator->CurrentBattleModule() == BattleModules::MPVE_Bounty
                                           ? ZarnGamePlay::BattleModes::BattleMode_A
                                           : ZarnGamePlay::BattleModes::BattleMode_B;
      InitMPVEReport();
      break;
    case BattleTypes::RPVP: InitMPVEReport(); break;
    case BattleTypes::PVP: InitPVPReport(); break;
    default: break;
  }
}

void ServerBattleManager::ConfigTeamLocator() {
  BattleManager* coordinator = Coordinator();
  if (!coordinator) return;
  if (coordinator->CurrentBattleModule() != BattleModules::MPVE_Bounty) {
    coordinator->ConfigTeamLocator();
    return;
  }
  // The bounty scene has one locator for each section: with SubStage 2 the path is
  // "2/teamCenterLocator".
  const std::string path = std::to_string(SubStage) + "/teamCenterLocator";
  SceneObject* locator = SceneObject::FindByPath(path);
  if (!locator) {
    Log::Error("server battle: the bounty scene has no \"{}\"; the team-centre locator stays as it is", path);
    return;
  }
  coordinator->TeamCenterLocator = locator;
  // Keeps the section's heading, the locator's turn about the vertical axis.
  SubStageRotation = locator->GetTransform().EulerAngles().y;
}

// The camera takes the view of the scene's "maincamera_position" trigger;
// in a bounty battle the section's trigger, whose view follows the team
// centre, the controller's follow point.
void ServerBattleManager::SetCameraState() {
  BattleManager* coordinator = Coordinator();
  if (!coordinator) return;
  const bool bounty = coordinator->CurrentBattleModule() == BattleModules::MPVE_Bounty;
  const std::string name = bounty ? std::to_string(SubStage) + "/maincamera_position" : "maincamera_position";
  SceneObject* marker = bounty ? SceneObject::FindByPath(name) : SceneObject::Find(name);
  SceneObject* locator = TeamCenterLocator();
  // Only a bounty battle needs the locator, whose transform is dereferenced below; elsewhere the
  // marker alone is enough.
  if (!marker || (bounty && !locator)) {
    Log::Error("server battle: the scene lacks \"{}\"{}; the camera stays as it is", name,
               bounty ? " or the team-centre locator" : "");
    return;
  }
  const CameraTrigger camera = CameraTriggerOf(*marker);
  // An empty result has already been logged by CameraTriggerOf, so nothing more is reported here.
  if (!camera) return;
  if (bounty) camera.controller->CameraFollowTarget = locator;
  camera.controller->OnCameraTriggerEntered(camera.trigger->CameraPosition.Get(), camera.trigger->ViewType,
                                            camera.trigger->Following, bounty ? &locator->GetTransform() : nullptr,
                                            camera.trigger->UpdateMode, nullptr);
}

// Gives both pointers or neither, so a caller that has tested the result may use trigger and
// controller without further checks.
ServerBattleManager::CameraTrigger ServerBattleManager::CameraTriggerOf(SceneObject& marker) const {
  const auto* trigger = marker.GetComponent<ZarnAux::CameraTriggerBehaviour>();
  if (!trigger) {
    Log::Error("server battle: \"{}\" has no camera trigger; the camera stays as it is", marker.Name());
    return {};
  }
  ZarnRender::MainCameraController* controller = services_->CameraController();
  if (!controller) {
    Log::Error("server battle: the main camera has no camera controller; the camera stays as it is");
    return {};
  }
  return {trigger, controller};
}

void ServerBattleManager::ConfigMirrorFlag() {
  BattleManager* coordinator = Coordinator();
  const BattleTypes type = coordinator ? coordinator->CurrentBattleType() : BattleTypes::None;
  if (type == BattleTypes::PVP || type == BattleTypes::RPVP) {
    // The order matters: MirrorFlag is derived from the incoming AODFlag, which the next line
    // overwrites with 1. An AODFlag of 0 gives -1, any other value gives 1.
    MirrorFlag = AODFlag != 0 ? 1 : -1;
    AODFlag = 1;
  } else {
    MirrorFlag = 1;
  }
}

void ServerBattleManager::InitMPVEReport() {
  BattleManager* coordinator = Coordinator();
  if (!coordinator) return;
  // Event handling is switched on here only while the battle is still loading; in another stage
  // the flag keeps its value.
  if (_battleStage == ZarnServerBattle::BattleStage::LoadingStage) StartHandleBattleEvents = true;
  const Json report = _serverBattleReport.is_object() ? _serverBattleReport.value("report", Json()) : Json();
  // A fresh start stores just the batch "0". A reconnect hands over the whole report, except in
  // the alliance boss, where nothing is stored here and the play below uses what BattleReports
  // already holds.
  if (!IsReconnecting) ManagermentInitActorsReport(report);
  else if (coordinator->CurrentBattleModule() != BattleModules::MPVE_ALLIANCEBOSS) ManagermentBattleReports(report);
  PlayInitialActors("0");
}

void ServerBattleManager::ManagermentInitActorsReport(const Json& report) {
  const Json* births = InitialBatch(report);
  if (!births) {
    Log::Error("server battle: the initial report has no batch \"0\"; the battle starts without units");
    return;
  }
  // Emptied first, so that a batch left from an earlier start does not add its units a second
  // time. The access also creates the key if it is missing.
  BattleReports["0"].clear();
  if (StoreBatch("0", *births)) SortReprotKeys("0");
}

// Executes the key that bears the units and waits for their avatars. The
// count is corrected to the births that were applied, so a malformed or
// refused birth, or a key without births, leaves nobody waiting.
void ServerBattleManager::PlayInitialActors(const std::string& key) {
  BattleManager* coordinator = Coordinator();
  if (!coordinator) return;
  int births = 0;
  // Looked up with find, so that a key that was never stored is not created and simply counts no
  // births.
  if (const auto batch = BattleReports.find(key); batch != BattleReports.end()) {
    for (const Json& record : batch->second) {
      const auto head = ReadReportHead(record);
      births += head && head->kind == kActorBirth;
    }
  }
  // A provisional number, set before any unit is applied because avatars may be reported while the
  // births are still being worked through. With five births of which one is refused, this is 5 and
  // the last line corrects it to 4.
  coordinator->Preload_Avatar_Count = births;
  // A restart in place resets the battle panel; a fresh battle goes on with
  // the coordinator's continuation (its panel's preload).
  std::function<void()> loaded = std::move(_initialAvatarsLoaded);
  // Cleared so that a later play of initial units does not run the same continuation again.
  _initialAvatarsLoaded = nullptr;
  zarn::engine::Handle<BattleManager> handle(coordinator);
  // A restart replaces even a continuation that was passed to SetupBattleField.
  if (_isRestarted) {
    loaded = [handle] {
      if (BattleManager* owner = handle.Get()) owner->ResetBattleUI();
    };
  } else if (!loaded) {
    loaded = [handle] {
      if (BattleManager* owner = handle.Get()) owner->PreloadBattleUI();
    };
  }
  coordinator->RegisterAvatarLoadedCallBack(std::move(loaded));
  // Must be reset before the analysis, during which the applied births are counted; the total is
  // read right after it.
  _appliedBirths = 0;
  AnalysisBattleReport(key);
  coordinator->ExpectAvatarCount(_appliedBirths);
}

// --- joining the alliance boss after a catch-up

void ServerBattleManager::RequestEnterAllianceBattle() {
  // A player who is already in the battle sends no second request.
  if (IsJoinAllianceBossBattle) return;
  BattleManager* coordinator = Coordinator();
  if (!coordinator) return;
  const std::vector<int> team = coordinator->Services().Environment->PlayerTeamIds();
  if (team.empty()) {
    Log::Error("server battle: the player has no team; the alliance-boss join is not requested");
    return;
  }
  Json body = Json::object();
  // The first hero of the team stands for the player in the request, which is why an empty team
  // was turned away above.
  body["cid"] = team.front();
  body["missionId"] = coordinator->CurrentMapLevelItem()->ItemID;
  body["diamondRevive"] = 0;
  // The reply comes later, so it holds a handle and is dropped if the manager no longer exists.
  zarn::engine::Handle<ServerBattleManager> self(this);
  coordinator->Services().End->Request(
      "connector.allianceHandler.joinBossBattle", body,
      [self](bool ok, const Json& data) {
        if (ServerBattleManager* manager = self.Get()) manager->OnRequestEnterAllianceCallBack(ok, data);
      },
      nullptr);
}

// A failed request changes nothing. A successful one is judged by its "success" member: 1 means
// joined, and another value leads to a dialog whose confirmation ends the alliance boss battle.
void ServerBattleManager::OnRequestEnterAllianceCallBack(bool resultState, const Json& data) {
  if (!resultState) return;
  AllianceBossJoinBattleResult = zarn::io::JsonMemberAs<int>(data, "success") == 1;
  BattleManager* coordinator = Coordinator();
  if (!coordinator) return;
  // Called for a refused join as well, before the dialog is shown.
  coordinator->Services().Environment->EndingResourcesLoaded();
  if (AllianceBossJoinBattleResult) return;
  ZarnGamePlay::ConfirmDialog dialog;
  dialog.key = "startupConnectUDPResult1";
  dialog.message = coordinator->Services().End->LocalText(dialog.key);
  zarn::engine::Handle<ServerBattleManager> self(this);
  dialog.confirm = [self] {
    if (ServerBattleManager* manager = self.Get()) manager->AllianceBossEnd();
  };
  coordinator->Services().End->ShowConfirmDialog(std::move(dialog));
}

}  // namespace ZarnServerBattle
