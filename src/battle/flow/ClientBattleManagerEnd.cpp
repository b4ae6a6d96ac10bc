// The end of a client battle on the client battle: the mode's end-of-battle
// request, its reply, the wait for the last death, the story after a win and
// the result panel; and the clearing when the battle is left.
//
// The built request is kept until its reply has been handled. A request that
// fails (an error code) or whose reply never comes (the session's time-out)
// opens a dialog: retry sends the same body again, leave opens the defeat
// panel. So a result is never lost without the player being told.
#include "battle/actors/Actor.h"
#include "battle/actors/ActorSkillManager.h"
#include "battle/flow/BattleMainUI.h"
#include "battle/flow/BattleEndServices.h"
#include "battle/flow/BattleManager.h"
#include "battle/flow/BattleResultPanel.h"
#include "battle/flow/ClientBattleManager.h"
#include "battle/heroes/Hero.h"
#include "battle/skills/Skill.h"
#include "net/data/DataCenterManager.h"
#include "platform/engine/Log.h"
#include "platform/engine/Routine.h"
#include "records/StaticConfigManager.h"
#include "records/maps/MapProgressRecords.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <exception>
#include <limits>

namespace ZarnGamePlay {

using zarn::engine::Log;
using zarn::io::Json;

namespace {

// A floor in seconds, not the full wait: ResultDelay raises it to a longer boss death. A
// DeathDuration of 3.5 gives 3.5, one of 1.2 still gives 2.
constexpr float kResultDelay = 2.0f;
constexpr const char* kBattleEndStory = "battle_end";
constexpr const char* kLevelUpPanel = "PlayerLevelUpPanel";

// Player data as stored (null when missing).
Json Stored(const char* path) {
  // The lookup may throw. The error is logged and turned into null here, so that a mode's missing
  // data cannot stop the end-of-battle request from being built.
  try {
    return DataCenterManager::GetInstance().GetUserDataByKey(path).ToJson();
  } catch (const std::exception& e) {
    Log::Error("end of battle: player data \"{}\": {}", path, e.what());
    return Json();
  }
}

// A missing value and one that is not convertible to int both give 0, so callers cannot tell
// either from a stored 0.
int StoredInt(const char* path) { return zarn::io::JsonAs<int>(Stored(path)).value_or(0); }

// 1 + the mission's place in the player's training instance; 0 when the
// instance or the mission is not found.
int TrainingDifficulty(int missionId) {
  const int trainingId = StoredInt("trainingData&&id");
  try {
    const std::vector<int>& levels = StaticConfigManager::GetInstance().GetMapTrainingItemByItemID(trainingId)->MapLevelId;
    // The first match counts. With levels {301, 305, 309}, mission 305 is found at offset 1 and
    // gives 2; the added 1 keeps the first level apart from "not found".
    const auto found = std::find(levels.begin(), levels.end(), missionId);
    return found == levels.end() ? 0 : 1 + static_cast<int>(found - levels.begin());
  } catch (const std::exception& e) {
    Log::Error("end of battle: training instance {}: {}", trainingId, e.what());
    return 0;
  }
}

// Seconds times 100, cut toward zero.
int Hundredths(float seconds) { return static_cast<int>(std::trunc(static_cast<double>(seconds) * 100.0)); }

// The actor's HP as a percentage of its maximum (0 without a hero or a maximum).
double HpPercent(const Actor& actor) {
  const std::shared_ptr<Hero>& hero = actor.GetHero();
  // A missing hero gives a maximum of 0, and the test on the next line then keeps the null hero
  // from being dereferenced. It also rules out a division by zero.
  const float maxHp = hero ? hero->MaxHP() : 0.0f;
  return maxHp > 0 ? static_cast<double>(hero->HP()) / maxHp * 100.0 : 0.0;
}

// {skill id: remaining cool-down in hundredths} of the actor's small and big skills.
Json SkillCoolDowns(const Actor& actor) {
  // The keys are skill ids as text, because JSON object keys are strings. An actor without a skill
  // manager yields an empty object, not null.
  Json skills = Json::object();
  const ActorSkillManager* manager = ActorSkillManager::Of(actor);
  if (!manager) return skills;
  for (const auto& [id, skill] : manager->Skills()) {
    if (!skill) continue;
    const SkillReleaseTypes type = skill->Item->ReleaseType;
    // Skills of other release types are left out altogether. One with 1.239 seconds left is
    // written as 123.
    if (type == SkillReleaseTypes::SmallSkill || type == SkillReleaseTypes::BigSkill) {
      skills[std::to_string(id)] = Hundredths(skill->GetCurrentLeftCD());
    }
  }
  return skills;
}

bool Contains(const std::vector<Actor*>& list, const Actor* actor) {
  return std::find(list.begin(), list.end(), actor) != list.end();
}

}  // namespace

// A coordinator set on this object wins over the global instance. Both may be null, so callers
// test the result before using it.
BattleManager* ClientBattleManager::Coordinator() const {
  return coordinator_ ? coordinator_ : BattleManager::Instance.Get();
}

BattleEndServices& ClientBattleManager::EndServices() const {
  // One shared object stands in when there is no coordinator, so callers get a usable reference
  // without a null check. With a coordinator, its End service must be set, as it is dereferenced
  // unchecked.
  static BattleEndServices fallback;
  const BattleManager* coordinator = Coordinator();
  return coordinator ? *coordinator->Services().End : fallback;
}

int ClientBattleManager::EnemyDeathCount() const {
  // InstantiateEnemies takes the dead out of a section's list when it adds a wave there and adds
  // them to this counter. With 3 dropped and 2 dead still listed the result is 5; counting the
  // lists alone would lose the 3.
  int dead = _droppedDeadEnemies;
  for (const auto& [section, enemies] : _enemies) {
    dead += static_cast<int>(std::count_if(enemies.begin(), enemies.end(), [](const Actor* a) { return a && a->IsDead(); }));
  }
  return dead;
}

int ClientBattleManager::PlayerTeamDamage() const {
  const BattleManager* coordinator = Coordinator();
  if (!coordinator) return 0;
  // Summed in 64 bits because several int totals can exceed an int. Two heroes at 1,500,000,000
  // each make 3,000,000,000, which the clamp returns as 2,147,483,647 instead of letting it wrap.
  std::int64_t damage = 0;
  for (const Actor* hero : coordinator->PlayerTeam) {
    if (hero) damage += BattleDamageStatisticAsInt(hero->ActorId, 0);
  }
  return static_cast<int>(std::clamp<std::int64_t>(damage, 0, std::numeric_limits<int>::max()));
}

int ClientBattleManager::EnemyTotalCount() const {
  // Counts the level table, not the actors made, so waves that never entered are included. Rows of
  // 3, 2 and 4 ids give 9; a level without the table gives 0.
  int total = 0;
  if (const auto& rows = MapLevel()->EnemyIds) {
    for (const auto& row : *rows) total += static_cast<int>(row.size());
  }
  return total;
}

// Takes one snapshot of the battle for BattleEndRequest::Build. Without a coordinator the star
// levels, time, revives, damage and dead heroes keep the defaults of BattleEndFacts.
BattleEndFacts ClientBattleManager::GatherBattleEndFacts() const {
  BattleEndFacts facts;
  facts.Module = Module();
  facts.Status = _currentStatus;
  facts.IsEscape = _isEscape;
  facts.MissionId = CurrentLevelId;
  facts.EnemyDeathCount = EnemyDeathCount();
  facts.BigSecretNodeId = BigSecretNodeID;
  facts.CrusadeGridId = CrusadeGridID;
  if (const BattleManager* coordinator = Coordinator()) {
    // Both readings are taken because EndBattleRequest chooses between them by mode and escape.
    facts.StarLevel = coordinator->GetBattleStarLevel(false);
    facts.StarLevelIgnoringResult = coordinator->GetBattleStarLevel(true);
    facts.BattleTime = coordinator->BattleUsedTime;
    facts.ReviveCount = coordinator->ReviveCount;
    facts.Damage = PlayerTeamDamage();
    // Hostages fight beside the team but are none of its heroes.
    for (const Actor* hero : coordinator->PlayerTeam) {
      if (hero && hero->IsDead() && !Contains(HostageTeam, hero) && !Contains(BossBattleHostageTeam, hero)) {
        ++facts.DeadHeroCount;
      }
    }
  }
  // Adds what a single mode needs on top of the common facts. For other modes these fields stay at
  // their defaults, so a new mode with data of its own needs a case here.
  switch (facts.Module) {
    case BattleModules::PVE_Training: facts.TrainingDifficulty = TrainingDifficulty(CurrentLevelId); break;
    case BattleModules::PVE_UltimateChallenge: facts.RaceBuffIndex = Stored("RaceChallengeData&&buff"); break;
    case BattleModules::PVE_Guide:
      facts.GuideEndAllowed = EndServices().CheckEndBattleGuide();
      facts.CompletedGuideIds = Stored("extra_data&&clientData&&completedGuideIds");
      break;
    case BattleModules::PVE_Crusade_Monster:
    case BattleModules::PVE_Crusade_Hero:
      facts.CrusadeEnemyInfo = GetCrusadeBattleEnemyState();
      facts.CrusadeHerosInfo = GetCrusadeBattleHerosState();
      facts.CrusadeArtifactInfo = GetCrusadeArtifactState();
      break;
    case BattleModules::PVE_World_Boss: facts.WorldBossGroup = Stored("world_boss_group"); break;
    case BattleModules::PVE_AllianceBattle:
      facts.AllianceTargetId = Stored("alliance_resources&&targetId");
      facts.AllianceBossId = Stored("alliance_resources&&bossId");
      break;
    default: break;
  }
  return facts;
}

Json ClientBattleManager::GetCrusadeBattleEnemyState() const {
  Json enemies = Json::array();
  const BattleManager* coordinator = Coordinator();
  // The array has one entry per id, in the order of the ids, and carries no id itself. An actor
  // that is gone therefore still gets an entry with HP 0; skipping it would shift those after it.
  for (int id : CrusadeEnemyActorIds) {
    const Actor* enemy = coordinator ? coordinator->GetActorByActorId(id) : nullptr;
    if (!enemy) {
      enemies.push_back(Json{{"HP", 0}});
      continue;
    }
    // Cut down, where the heroes' state rounds up: 0.7 percent is written as 0 for an enemy and as
    // 1 for a hero.
    Json state{{"HP", static_cast<int>(std::trunc(HpPercent(*enemy)))}};
    Json skills = SkillCoolDowns(*enemy);
    // The key is left out when there is nothing to tell, while a hero's entry keeps an empty
    // "skills" object.
    if (!skills.empty()) state["skills"] = std::move(skills);
    enemies.push_back(std::move(state));
  }
  return enemies;
}

Json ClientBattleManager::GetCrusadeBattleHerosState() const {
  Json heroes = Json::object();
  const BattleManager* coordinator = Coordinator();
  if (!coordinator) return heroes;
  for (const Actor* actor : coordinator->PlayerTeam) {
    // Entries are keyed by the hero's instance id, so a slot without a hero can be skipped without
    // disturbing the others.
    if (!actor || !actor->GetHero()) continue;
    heroes[std::to_string(actor->GetHero()->InstanceID())] =
        Json{{"HP", static_cast<int>(std::ceil(HpPercent(*actor)))}, {"skills", SkillCoolDowns(*actor)}};
  }
  return heroes;
}

Json ClientBattleManager::GetCrusadeArtifactState() const {
  Json artifacts = Json::object();
  const ActorSkillManager* manager = TeamSoulActor ? ActorSkillManager::Of(*TeamSoulActor) : nullptr;
  if (!manager) return artifacts;
  BattleManager* coordinator = Coordinator();
  const std::shared_ptr<BattleMainUI> panel = coordinator ? coordinator->BattleUI() : nullptr;
  for (const auto& [id, skill] : manager->Skills()) {
    if (!skill) continue;
    // The cast mark is read from the battle panel, not from the skill. Without a panel each
    // artifact is reported with castFlag 0, whatever its cool-down.
    const bool cast = panel && panel->IsArtifactSkillDisabled(id);
    artifacts[std::to_string(id)] = Json{{"cd", Hundredths(skill->GetCurrentLeftCD())}, {"castFlag", cast ? 1 : 0}};
  }
  return artifacts;
}

BattleEndOutcome ClientBattleManager::GatherBattleEndOutcome() const {
  BattleEndOutcome outcome;
  outcome.Module = Module();
  outcome.Status = _currentStatus;
  outcome.IsEscape = _isEscape;
  outcome.MissionId = CurrentLevelId;
  // Uses the level EndBattleRequest stored, so this must run after that routine has set it. A
  // reply is then judged by the same stars as the request.
  outcome.StarLevel = _battleStarLevel;
  outcome.MapType = MapLevel()->MapType;
  outcome.ChapterId = MapLevel()->ChapterId;
  outcome.MapItemId = MapLevel()->ItemID;
  outcome.CrusadeGridId = CrusadeGridID;
  outcome.PlayerTeamIds = heroSource_->PlayerTeamIds();
  return outcome;
}

void ClientBattleManager::StartEndBattleRequest(bool isEscape) {
  // Set before the routine starts, because the routine and the steps after it read the flag
  // instead of taking it as a parameter.
  _isEscape = isEscape;
  StartRoutine(EndBattleRequest());
}

zarn::engine::Routine ClientBattleManager::EndBattleRequest() {
  // The facts are gathered after this wait, so changes made in the rest of the ending frame are
  // still counted.
  co_await zarn::engine::WaitFrame();
  // Clears an earlier reply; the PanelAtOnce path stores none of its own and would otherwise show
  // the old one.
  _battleEndRequestResult = Json();
  const BattleEndFacts facts = GatherBattleEndFacts();
  BattleEndRequest request = BattleEndRequest::Build(facts);
  // The star level the server is told is the one the result shows.
  _battleStarLevel = facts.Module == BattleModules::PVE_UltimateTraining && !facts.IsEscape
                         ? facts.StarLevelIgnoringResult
                         : facts.StarLevel;
  // Despite the name this holds the plain kill count: 12 kills store 12.0, with no division by a
  // total.
  _resourcesBattleRatio = static_cast<float>(facts.EnemyDeathCount);
  switch (request.Send) {
    case BattleEndSend::Request:
      // Stored before sending, since SendEndBattleRequest reads the member and returns at once
      // when it is empty.
      _endRequest = std::move(request);
      SendEndBattleRequest();
      break;
    // This path still has the death wait and the story, with a null reply; PanelAtOnce skips both.
    case BattleEndSend::ResultAtOnce: StartRoutine(OnRequestBattleComplete(Json())); break;
    case BattleEndSend::PanelAtOnce: ShowEndBattlePanel(); break;
    case BattleEndSend::Nothing: break;
  }
}

void ClientBattleManager::SendEndBattleRequest() {
  if (!_endRequest) return;
  // The callbacks hold a handle, not a raw this: a reply or time-out can come after this object is
  // gone, and Get() then gives null and nothing runs.
  zarn::engine::Handle<ClientBattleManager> self(this);
  EndServices().Request(
      _endRequest->Route, _endRequest->Body,
      [self](bool ok, const Json& data) {
        if (ClientBattleManager* client = self.Get()) client->OnEndBattleReply(ok, data);
      },
      [self] {
        if (ClientBattleManager* client = self.Get()) client->OnEndBattleRequestFailed();
      });
}

void ClientBattleManager::OnEndBattleReply(bool ok, const Json& data) {
  // The kept request doubles as the "still waiting" mark. Once it is cleared, by a handled reply
  // or by the player leaving, a late reply ends here.
  if (!_endRequest) {
    Log::Warning("end of battle: a reply came after the battle was left; it is ignored");
    return;
  }
  // The request is not cleared on an error code, or the retry in the dialog would have nothing to
  // send.
  if (!ok) {
    OnEndBattleRequestFailed();
    return;
  }
  const BattleEndRequest answered = std::move(*_endRequest);
  // Moving from an optional does not empty it, so the reset is needed. It comes before the reply
  // is applied, so a second reply finds no request and is dropped.
  _endRequest.reset();
  Json reply = data;
  // Apply gets the local copy of the reply, and its verdict picks the next step. In the first case
  // that copy, as Apply left it, becomes the result the panel shows.
  switch (BattleEndReplies::Apply(answered.Reply, GatherBattleEndOutcome(), answered, reply)) {
    case AfterBattleEndReply::ResultWithReply: StartRoutine(OnRequestBattleComplete(std::move(reply))); break;
    case AfterBattleEndReply::ResultWithoutReply: StartRoutine(OnRequestBattleComplete(Json())); break;
    // Opens the panel directly, without the blur and the silencing that ShowResultPanel does and
    // without the death wait.
    case AfterBattleEndReply::EscapeDefeatPanel: EndServices().ShowUIPanel("BattleDefeatPanel", true, {Json(true)}); break;
  }
}

void ClientBattleManager::OnEndBattleRequestFailed() {
  // A failure reported after the request was settled opens no dialog.
  if (!_endRequest) return;
  Log::Error("end of battle: \"{}\" was not answered; the player may send it again or leave", _endRequest->Route);
  BattleEndServices& services = EndServices();
  zarn::engine::Handle<ClientBattleManager> self(this);
  ConfirmDialog dialog;
  dialog.key = "battle_end_request_failed";
  dialog.message = services.LocalText(dialog.key);
  dialog.confirmLabel = services.LocalText("battle_end_request_retry");
  dialog.cancelLabel = services.LocalText("battle_end_request_leave");
  // The request is still held while the dialog is open, so the retry sends the same route and
  // body. If it was settled meanwhile, the call does nothing.
  dialog.confirm = [self] {
    if (ClientBattleManager* client = self.Get()) client->SendEndBattleRequest();
  };
  dialog.cancel = [self] {
    ClientBattleManager* client = self.Get();
    if (!client || !client->_endRequest) return;
    // Cleared before the panel opens, so that a reply still under way cannot start a second result
    // on top of the defeat.
    client->_endRequest.reset();
    const BattleResultPanel defeat = BattleResultPanel::Defeat();
    client->ShowResultPanel(defeat.Name, defeat.Parameters);
  };
  services.ShowConfirmDialog(std::move(dialog));
}

float ClientBattleManager::ResultDelay() const {
  float delay = kResultDelay;
  const BattleManager* coordinator = Coordinator();
  const Actor* boss = coordinator ? coordinator->CurrentBossActor() : nullptr;
  // Lets a boss finish its death animation time before the result covers the field. Without a
  // boss, or one without a hero, the default wait stands.
  if (boss && boss->GetHero()) delay = std::max(delay, boss->GetHero()->CharacterItem->DeathDuration);
  return delay;
}

// The reply is taken by value, so the routine owns it across its waits; a reference could outlive
// the caller's object.
zarn::engine::Routine ClientBattleManager::OnRequestBattleComplete(Json data) {
  _battleEndRequestResult = std::move(data);
  // An escape has no last death to wait for and goes on at once.
  if (!_isEscape) co_await zarn::engine::WaitSeconds(ResultDelay());
  const int* story = MapLevel()->StoryLine.Find(kBattleEndStory);
  if (_currentStatus == BattleStatus::Win && story) {
    zarn::engine::Handle<ClientBattleManager> self(this);
    // The panel waits for the story's callback here. In the other branch, after a defeat or on a
    // level without such a story, it opens directly.
    EndServices().PlayStory(*story, [self] {
      if (ClientBattleManager* client = self.Get()) client->ShowEndBattlePanel();
    });
  } else {
    ShowEndBattlePanel();
  }
}

void ClientBattleManager::ShowResultPanel(const std::string& name, const std::vector<Json>& parameters) {
  BattleEndServices& services = EndServices();
  services.BlurMainCamera(true);
  services.StopBgMusic();
  services.StopSoundEffect();
  // An empty name means no panel was chosen. The blur, the silence and the level-up tip below
  // still take place.
  if (!name.empty()) services.ShowUIPanel(name, true, parameters);
  if (DataCenterManager::GetInstance().IsPlayerLevelUp) services.ShowTipPanel(kLevelUpPanel, {});
}

void ClientBattleManager::ShowEndBattlePanel() {
  BattleResultFacts facts;
  facts.Module = Module();
  facts.Status = _currentStatus;
  facts.IsEscape = _isEscape;
  facts.Result = _battleEndRequestResult;
  facts.StarLevel = _battleStarLevel;
  facts.MissionId = CurrentLevelId;
  // Counted again when the panel opens, not taken from the request, so an enemy that died during
  // the wait is included and the number can exceed the one sent.
  facts.EnemyDeathCount = EnemyDeathCount();
  facts.EnemyTotalCount = EnemyTotalCount();
  facts.Damage = PlayerTeamDamage();
  if (const BattleManager* coordinator = Coordinator()) facts.BattleTime = coordinator->BattleUsedTime;
  const std::optional<BattleResultPanel> panel = BattleResultPanel::Choose(facts);
  ShowResultPanel(panel ? panel->Name : std::string(), panel ? panel->Parameters : std::vector<Json>{});
}

std::vector<int> ClientBattleManager::GetBattleStarState(int starLevel) {
  return BattleResultPanel::GetBattleStarState(starLevel);
}

void ClientBattleManager::EndBattle() {
  // The order is camera state first, then the clearing, and last the blur that ShowResultPanel
  // switched on. The services are looked up anew after the clearing instead of being held across
  // it.
  EndServices().ResetCameraState();
  EndOfBattle();
  EndServices().BlurMainCamera(false);
}

}  // namespace ZarnGamePlay
