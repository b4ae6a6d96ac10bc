/*
 * Holds the coordinator's set-up, its per-battle reset, its actor lookups and its settings on
 * disk. The constructor builds the helpers around the manager, OnCreated publishes the instance
 * and loads the saved settings, and InitBattleData makes the camp lists before a full
 * ClearBattleData. Battle type, module and mini-game kind are passed through to the scene flow
 * object. Actors are held as plain pointers, so a reset empties the lists without destroying
 * anything. Settings are changed by reading the whole saved object, replacing one key and writing
 * it back.
 */
#include "battle/flow/BattleManager.h"

#include "battle/actors/Actor.h"
#include "battle/flow/ActorLanding.h"
#include "battle/flow/ActorShadows.h"
#include "battle/flow/BattleMainUI.h"
#include "battle/flow/BattlePreloader.h"
#include "battle/flow/BattleSceneFlow.h"
#include "battle/flow/InsertedAllies.h"
#include "battle/flow/SkillTargetRays.h"
#include "battle/flow/TeamCircling.h"
#include "battle/skills/Skill.h"
#include "battle/heroes/Hero.h"
#include "config/FloatText.h"
#include "config/GlobalConstants.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"
#include "platform/io/Json.h"
#include "render/PellumarRenderMasterControlAgent.h"
#include "shell/DiskManager.h"
#include "shell/Events.h"
#include "shell/NotificationCenter.h"
#include "shell/ZarnEventArgs.h"

#include <chrono>
#include <cmath>
#include <exception>
#include <string>

namespace ZarnGamePlay {

ZARN_COMPONENT(BattleManager);

using zarn::engine::Log;
using zarn::io::Json;

namespace {

constexpr const char* kSettingsKey = "Settings";
constexpr int kFloatingConfigParam = 7;
constexpr int kReviveCoinItem = 14;

// The "Settings" object of the temporary data; a new object when missing.
Json ReadSettings() {
  std::optional<Json> settings = DiskManager::ReadTempDataFromDisk(kSettingsKey);
  return settings && settings->is_object() ? std::move(*settings) : Json::object();
}

// "battleTimeScale" is kept as the float's text; a number is read as well.
std::optional<float> ParseTimeScale(const Json& value) {
  if (value.is_number()) return value.get<float>();
  if (!value.is_string()) return std::nullopt;
  try {
    return std::stof(value.get<std::string>());
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace

BattleManager::BattleManager()
    : sceneFlow_(std::make_shared<BattleSceneFlow>(zarn::engine::Handle<BattleManager>(this))),
      skillTargetRays_(std::make_shared<SkillTargetRays>()),
      landing_(std::make_unique<ActorLanding>(*this)),
      shadows_(std::make_unique<ActorShadows>(*this)),
      allies_(std::make_unique<InsertedAllies>(*this)),
      circling_(std::make_unique<TeamCircling>(*this)),
      preloader_(std::make_unique<BattlePreloader>(nullptr, [] {
        // A steady clock in seconds, so changing the system time cannot shift the preload
        // deadlines.
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
      })) {
  TeamBuffAffectAttributes.assign(kTeamBuffAttributeCount, 0.0f);
  // Runs in the body because the hooks need preloader_, which the initializer list has just built.
  InstallPreloaderHooks();
}

// Defined here, where the helper types are complete; the header only declares them, and unique_ptr
// needs the full type to delete them.
BattleManager::~BattleManager() = default;

// Every member is replaced on each call. One left null goes back to its default rather than
// keeping the service set earlier, so a later call must pass all the services it wants to keep.
void BattleManager::SetServices(BattleFlowServices services) {
  BattleFlowServices defaults;
  services_.Client = services.Client ? std::move(services.Client) : defaults.Client;
  services_.Server = services.Server ? std::move(services.Server) : defaults.Server;
  services_.Environment = services.Environment ? std::move(services.Environment) : defaults.Environment;
  services_.End = services.End ? std::move(services.End) : defaults.End;
}

void BattleManager::OnCreated() {
  Instance = this;
  if (zarn::engine::SceneObject* camera = zarn::engine::SceneObject::Find(ZarnAux::GlobalConstants::MainCameraObjectName)) {
    RenderMasterControlAgent = camera->GetComponent<ZarnRender::PellumarRenderMasterControlAgent>();
  }
  GetBattleSettingFromDisk();
}

void BattleManager::OnDestroyed() {
  // Only the registered instance clears the handle, so destroying another manager leaves the
  // current one reachable.
  if (Instance.Get() == this) Instance.Reset();
}

BattleTypes BattleManager::CurrentBattleType() const { return sceneFlow_->CurrentBattleType; }
void BattleManager::SetCurrentBattleType(BattleTypes type) { sceneFlow_->CurrentBattleType = type; }
BattleModules BattleManager::CurrentBattleModule() const {
  return static_cast<BattleModules>(sceneFlow_->CurrentBattleModule);
}
void BattleManager::SetCurrentBattleModule(BattleModules module) {
  sceneFlow_->CurrentBattleModule = static_cast<int>(module);
}
FunGameTypes BattleManager::CurrentFunGameType() const { return sceneFlow_->CurrentFunGameType; }
void BattleManager::SetCurrentFunGameType(FunGameTypes type) { sceneFlow_->CurrentFunGameType = type; }
void BattleManager::SetCurrentMapLevelItem(MapLevelItem item) {
  currentMapLevelItem_ = std::move(item);
  // Read from the member, since item has just been moved from.
  sceneFlow_->CurrentMapLevelItemID = currentMapLevelItem_->ItemID;
}

// The cache is weak and does not keep the panel alive by itself. A null result is not remembered
// either: the next call asks the environment again.
std::shared_ptr<BattleMainUI> BattleManager::BattleUI() {
  if (auto cached = battleMainUI_.lock()) return cached;
  auto panel = services_.Environment->FindBattlePanel();
  battleMainUI_ = panel;
  return panel;
}

void BattleManager::MakeCampLists() {
  auto makeCamps = [] {
    auto camps = std::make_unique<CampMap>();
    (*camps)[BattleSide::Player].reserve(10);
    (*camps)[BattleSide::Enemy].reserve(10);
    (*camps)[BattleSide::AllSide].reserve(20);
    return camps;
  };
  // Made only when missing, so later battles reuse the same maps and the room already reserved in
  // their lists.
  if (!playerBattleCampTargets_) playerBattleCampTargets_ = makeCamps();
  if (!enemyBattleCampTargets_) enemyBattleCampTargets_ = makeCamps();
}

void BattleManager::InitBattleData() {
  MakeCampLists();
  FillFloatingConfig();
  // A full reset also drops the stars and preload tables, so those must be filled after this call.
  ClearBattleData(false);
}

void BattleManager::FillFloatingConfig() {
  const std::vector<float> values = services_.Environment->LevelParam2Values(kFloatingConfigParam);
  if (values.size() < battleFloatingConfig_.size()) {
    Log::Error("level parameter {} holds {} values, the floating-number table needs {}", kFloatingConfigParam,
               values.size(), battleFloatingConfig_.size());
  }
  // An entry is on only if its value truncates to 1: 1.0 and 1.9 turn it on, 0.9 and 2.0 do not.
  // Entries beyond the supplied values are switched off, so a short table is logged but never read
  // past its end.
  for (std::size_t i = 0; i < battleFloatingConfig_.size(); ++i) {
    battleFloatingConfig_[i] = i < values.size() && static_cast<int>(values[i]) == 1;
  }
}

// With isRePlay true, the timing speed, the stars and the preload tables survive for the repeated
// battle; everything else here is reset either way.
void BattleManager::ClearBattleData(bool isRePlay) {
  BattleTimeScale = 1;
  battleSurvivalScore_ = 100;
  BattleUsedTime = 0;
  IsInChooseTargetGuide = false;
  IsChoosingTarget = false;
  Preload_Avatar_Count = 0;
  Loaded_Avatar_Count = 0;
  isBattleStartTiming_ = false;
  skillCaster_ = nullptr;
  castingSkill_.reset();
  choosingSkillTimer_ = 0;
  starRuleLeftTime_ = 0;
  shadows_->Reset();
  CanRendererAlliance = true;
  currentBoss_ = nullptr;
  currentBossActor_ = nullptr;
  TeamCenterLocator = nullptr;
  ReviveCount = 0;
  // Both references go: the weak cache and the owning one from SetBattleUI, which may release the
  // panel if nothing else holds it.
  battleMainUI_.reset();
  heldBattleUI_.reset();
  canBeChoosedActors_.clear();
  for (CampMap* camps : {playerBattleCampTargets_.get(), enemyBattleCampTargets_.get()}) {
    if (!camps) continue;
    // Clears the lists but keeps the map entries, so all three sides stay present and the vectors
    // keep their capacity.
    for (auto& [side, list] : *camps) list.clear();
  }
  AverageDamageLinkedCount.clear();
  AllActors.clear();
  PlayerTeam.clear();
  AllianceTeam.clear();
  NPCActors.clear();
  targets_.clear();
  playerPrecedenceCampTargets_.clear();
  enemyPrecedenceCampTargets_.clear();
  CurrentBattleMode = BattleModes::None;
  TeamBuffAffectAttributes.assign(kTeamBuffAttributeCount, 0.0f);
  // Both counts are taken at the moment of the reset, replays included, so a reset after spending
  // would move the baseline.
  DiamondBeforeBattle = services_.Environment->PlayerDiamonds();
  ReviveCoinBeforeBattle = services_.Environment->InventoryCount(kReviveCoinItem);
  if (!isRePlay) {
    BattleTimingSpeed = 1;
    CurrentBattleStar.reset();
    PreloadAvatarData.clear();
    PreloadSkillData.clear();
  }
}

Actor* BattleManager::GetActorByActorId(int id) const {
  auto it = AllActors.find(id);
  return it == AllActors.end() ? nullptr : it->second;
}

// Skips null and dead actors and those without a hero; results come in ascending actor id, the
// order of the map.
std::vector<Actor*> BattleManager::GetActorsByMonsterId(int monsterId) const {
  std::vector<Actor*> found;
  for (const auto& [id, actor] : AllActors) {
    if (actor && !actor->IsDead() && actor->GetHero() && actor->GetHero()->InstanceID() == monsterId) found.push_back(actor);
  }
  return found;
}

// Needs the battle scene loaded, and must be called again after each reset, which sets the locator
// to null.
void BattleManager::ConfigTeamLocator() {
  TeamCenterLocator = zarn::engine::SceneObject::FindByPath("enemy_locations/teamCenterLocator");
}

// Null forgets the boss and leaves star progress alone. The stars must exist before the boss is
// set, or their progress gets no starting value here.
void BattleManager::SetCurrentBossActor(Actor* boss) {
  currentBossActor_ = boss;
  currentBoss_ = boss ? &boss->Object() : nullptr;
  if (!boss || !CurrentBattleStar) return;
  // The boss star judges the HP the boss has when it becomes the boss, so a
  // first hit that takes it below the limit completes the star.
  const float percent = BossHpPercent();
  for (BattleStarLevelState& star : *CurrentBattleStar) {
    if (star.RuleType == BattleStarRuleTypes::Boss_HP_Limited) star.Progress = percent;
  }
}

void BattleManager::GetBattleSettingFromDisk() {
  std::optional<Json> settings = DiskManager::ReadTempDataFromDisk(kSettingsKey);
  if (!settings || !settings->is_object()) {
    AutoBattleOnDisk = false;
    TimeScaleBattleOnDisk = 1;
    return;
  }
  auto autoBattle = settings->find("autoBattle");
  // A stored value other than 0 or 1 matches neither branch and leaves the current flag unchanged.
  if (autoBattle == settings->end() || *autoBattle == 0) AutoBattleOnDisk = false;
  else if (*autoBattle == 1) AutoBattleOnDisk = true;
  auto scale = settings->find("battleTimeScale");
  TimeScaleBattleOnDisk = scale == settings->end() ? 1.0f : ParseTimeScale(*scale).value_or(1.0f);
}

void BattleManager::SetAutoBattleStateOnDisk(bool isAuto) {
  // An unchanged choice costs no disk access.
  if (isAuto == AutoBattleOnDisk) return;
  Json settings = ReadSettings();
  settings["autoBattle"] = isAuto ? 1 : 0;
  AutoBattleOnDisk = isAuto;
  DiskManager::WriteTempDataToDisk(kSettingsKey, settings);
}

void BattleManager::SetTimeScaleStateOnDisk(float scale) {
  Json settings = ReadSettings();
  // Stored as text, which ParseTimeScale turns back into a float on the next load.
  settings["battleTimeScale"] = DoubleText(FloatToDouble7(scale));
  TimeScaleBattleOnDisk = scale;
  DiskManager::WriteTempDataToDisk(kSettingsKey, settings);
}

// Allies are shown by default; only an MPVE battle looks at the saved choice, and only a numeric 0
// hides them. Nothing is posted, unlike ConfigAllianceRendererState.
void BattleManager::SetAllianceRendererState() {
  CanRendererAlliance = true;
  if (CurrentBattleType() != BattleTypes::MPVE) return;
  const Json settings = ReadSettings();
  auto show = settings.find("showTeamates");
  if (show != settings.end() && show->is_number()) CanRendererAlliance = *show != 0;
}

// Changes the running state and notifies listeners, but does not save the choice to disk.
void BattleManager::ConfigAllianceRendererState(bool isRenderer) {
  CanRendererAlliance = isRenderer;
  ZarnNotification::ZarnEventArgs args;
  args.Data().Add(ZarnNotification::ArgKeys::isRenderer, isRenderer);
  ZarnNotification::NotificationCenter::GetInstance().PostNotification(
      ZarnNotification::Events::CHANGE_ALLIANCE_RENDERER_STATE, nullptr, &args);
}

// One seed feeds two separate streams, so extra cosmetic draws do not shift the simulation's
// sequence, and the same seed restarts both identically.
void BattleManager::SeedBattleRandom(std::uint64_t seed) {
  random_.seed = seed;
  random_.simulation.Seed(seed, zarn::engine::Random::kSimulationStream);
  random_.cosmetic.Seed(seed, zarn::engine::Random::kCosmeticStream);
  // The battle core below the coordinator (hit rolls, buff draws) draws from
  // the engine's streams: they restart from the same seed.
  zarn::engine::Random::Seed(seed);
}

}  // namespace ZarnGamePlay
