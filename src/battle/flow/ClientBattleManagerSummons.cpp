// The units a client battle brings in during the fight: units and traps that
// skills summon, thieves released on a schedule once a section's checkpoint
// battle starts, and the escorted units' walk; with the paths, the spot
// beside a summoner and the counters that these units and the battle panel
// ask for.
#include "battle/actors/Actor.h"
#include "battle/actors/StratagemActor.h"
#include "battle/flow/BattleManager.h"
#include "battle/flow/ClientBattleManager.h"
#include "battle/heroes/Hero.h"
#include "platform/engine/Asset.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Template.h"
#include "platform/engine/Transform.h"
#include "records/heroes/HeroCharacterItem.h"
#include "shell/AssetLoader.h"
#include "shell/CtrlUtilities.h"
#include "shell/Events.h"
#include "shell/NotificationCenter.h"
#include "shell/ZarnEventArgs.h"

#include <algorithm>
#include <optional>
#include <string>

namespace ZarnGamePlay {

using AssetBundleManagement::AssetLoader;
using AssetBundleManagement::AssetUnloadMode;
using zarn::engine::Handle;
using zarn::engine::Log;
using zarn::engine::Quaternion;
using zarn::engine::Routine;
using zarn::engine::SceneObject;
using zarn::engine::TemplateAsset;
using zarn::engine::Vector3;
using ZarnAux::CtrlUtilities;

namespace {

// How long the copy of a birth effect stays in the scene before DestroyAfter removes it.
constexpr float kBirthParticleSeconds = 3.0f;
// Answer of GetPlayerThroughPathDistance when there is no escorted unit or no living hero to
// measure from.
constexpr float kNoPlayerDistance = 10000.0f;
// Zero-based places in a thief row: the birth time in seconds, counted from the start of the
// release routine, and below it the number of the path to enter on.
constexpr std::size_t kThiefBirthColumn = 2;
constexpr std::size_t kThiefPathColumn = 3;

// Null counts as not alive, so callers can pass list entries and cast results unchecked.
bool Alive(const Actor* actor) { return actor && !actor->IsDead(); }

// A summon takes its summoner's tag; a boss's summons are plain enemies.
std::string SummonTag(const Actor& summoner) {
  const std::string& tag = summoner.Object().Tag();
  return tag == "Boss" ? "Enemy" : tag;
}

// Gap between the edges of two units on the ground, not between their centres: centres 5 apart
// with radii 0.5 and 1 give 3.5. The result is negative when the units overlap.
float GroundDistance(const Actor& a, const Actor& b) {
  return CtrlUtilities::DistanceForXZ(a.GetTransform().Position(), b.GetTransform().Position()) - a.ActorRadius() -
         b.ActorRadius();
}

// Skips null entries, units of another type and the dead, since the cast yields null for the first
// two. The list is walked directly, so f must not add to it or remove from it.
template <class F> void ForEachLivingStratagem(const std::vector<Actor*>& units, F f) {
  for (Actor* unit : units) {
    if (auto* escorted = dynamic_cast<StratagemActor*>(unit); Alive(escorted)) f(*escorted);
  }
}

}  // namespace

// --- summons and traps

void ClientBattleManager::InstantiateSummonTeam(Actor* attacker, Actor* attackTarget, const std::vector<double>& curEffects,
                                                const Vector3& warheadPos, int skillLevel, bool isAffectBattleEnd) {
  if (!attacker) {
    Log::Error("summon: a summon effect without a summoner is ignored");
    return;
  }
  // Values 1 to 5 are read without further checks, hence six. Later ones are optional and tested
  // one by one. A row of 0, 501, 2, 90, 10, 1 means hero item 501 with duration 10, born 2 units
  // from the target at an angle of 90 degrees.
  if (curEffects.size() < 6) {
    Log::Error("summon: the effect row of {} has {} values, 6 are needed; nothing is summoned", attacker->Object().Name(),
               curEffects.size());
    return;
  }
  // The id is drawn now, before the template loads, and later serves as both the unit's name
  // suffix and its key in AllActors.
  SummonBirth birth{.owner = attacker,
                    .heroItemId = static_cast<int>(curEffects[1]),
                    .actorId = GenerateActorId(),
                    .type = ActorType::Summon,
                    .isHideHp = curEffects.size() > 6 && curEffects[6] == 1,
                    .skillLevel = skillLevel,
                    .duration = static_cast<float>(curEffects[4]),
                    .isOppositeSide = curEffects.size() > 7 && curEffects[7] == 1,
                    .isAffectBattleEnd = isAffectBattleEnd};

  Vector3 position{};
  // Value 5 picks the birth spot: 2 takes the warhead's position, 1 a spot around the target.
  // Other codes leave the position at its initial value.
  switch (static_cast<int>(curEffects[5])) {
    case 2: position = warheadPos; break;
    case 1:
      if (attackTarget) {
        const zarn::engine::Transform& target = attackTarget->GetTransform();
        // The angle is measured from the target's own facing: 0 degrees is in front of it, and 180
        // degrees with a distance of 2 is 2 units behind its back.
        const Quaternion turn = target.Rotation() * Quaternion::AngleAxis(static_cast<float>(curEffects[3]), Vector3::Up());
        position = target.Position() + turn * Vector3::Forward() * static_cast<float>(curEffects[2]);
      } else {
        Log::Error("summon: {} summons beside a target it does not have; the unit is born at the origin",
                   attacker->Object().Name());
      }
      break;
    default: break;
  }
  Quaternion rotation = attacker->GetTransform().Rotation();
  // Values 8 and 9 work as a pair, so a row that ends at value 8 keeps the summoner's rotation.
  // With value 8 not zero, value 9 is an extra turn on top of the look rotation from summoner to
  // birth spot; with zero it is a heading in the world, whichever way the summoner faces.
  if (curEffects.size() > 9) {
    const Quaternion turn = Quaternion::AngleAxis(static_cast<float>(curEffects[9]), Vector3::Up());
    rotation = static_cast<int>(curEffects[8]) != 0
                   ? CtrlUtilities::LookRotationForXZ(attacker->GetTransform().Position(), position) * turn
                   : turn;
  }

  // The template arrives later, when the manager or the summoner may be gone, so both cross the
  // wait as handles. Position and rotation are captured by value: a target that moves meanwhile
  // does not shift the birth spot.
  const Handle<ClientBattleManager> self(this);
  const Handle<Actor> summoner(attacker);
  AssetLoader::Instance().LoadAssetAsync(
      kSummonBaseTemplate,
      [self, summoner, birth, position, rotation](const AssetLoader::AssetPtr& asset) mutable {
        ClientBattleManager* client = self.Get();
        Actor* owner = summoner.Get();
        if (!client || !owner) return;
        // The captured birth still holds the raw owner pointer from before the wait; it is set
        // again from the checked handle before use. This write is why the lambda is mutable.
        birth.owner = owner;
        Actor* actor = client->MakeUnit(zarn::engine::AssetAs<TemplateAsset>(asset), "Summon_" + std::to_string(birth.actorId),
                                        SummonTag(*owner).c_str(), position, rotation);
        // The birth comes before the particle, which reads the unit's hero and transform.
        client->BirthSummonUnit(*actor, birth, position);
        client->DisplaySummonBirthParticle(*actor);
        const BattleManager* manager = client->Coordinator();
        const SceneObject* boss = manager ? manager->CurrentBoss() : nullptr;
        // In mode B with a boss present, the unit also records its place relative to the boss as
        // centre.
        if (boss && manager->CurrentBattleMode == BattleModes::BattleMode_B) {
          actor->RecordPosInfoToCenter(boss->GetTransform().Position());
        }
      },
      AssetUnloadMode::Normal);
}

void ClientBattleManager::InstantiateSummonTrap(Actor* attacker, const Vector3& birthPos, const std::vector<double>& curEffects) {
  if (!attacker || curEffects.size() < 3) {
    Log::Error("summon: a trap effect needs a summoner and a row of at least 3 values (it has {}); no trap is placed",
               curEffects.size());
    return;
  }
  // Values 1 and 2 are the hero item and the duration, which is why three values are the minimum.
  // Fields not named here keep their defaults.
  const SummonBirth birth{.owner = attacker,
                          .heroItemId = static_cast<int>(curEffects[1]),
                          .actorId = GenerateActorId(),
                          .type = ActorType::Trap,
                          .duration = static_cast<float>(curEffects[2])};
  // Loaded on the spot, unlike the summon's template, so the whole birth finishes within this call
  // and the summoner needs no handle.
  const auto base = zarn::engine::AssetAs<TemplateAsset>(AssetLoader::LoadAsset(kSummonBaseTemplate));
  Actor* actor = MakeUnit(base, "Summon_" + std::to_string(birth.actorId), SummonTag(*attacker).c_str(), birthPos,
                          CtrlUtilities::LookRotationForXZ(attacker->GetTransform().Position(), birthPos));
  BirthSummonUnit(*actor, birth, birthPos);
  if (BattleManager* manager = Coordinator()) manager->InsertTargetToBattleCamp(*actor);
  DisplaySummonBirthParticle(*actor);
  if (const HeroPtr& hero = actor->GetHero()) {
    // Everything from value 3 on is an effect id: a row of 0, 40, 8, 11, 12 leaves 11 and 12, and
    // a row of three leaves the list empty. Clearing first keeps ids already in the list from
    // mixing in.
    hero->SummonTrapEffectIds.clear();
    for (std::size_t i = 3; i < curEffects.size(); ++i) hero->SummonTrapEffectIds.push_back(static_cast<int>(curEffects[i]));
  }
}

// Shared by summons and traps. The unit is entered in AllActors before the factory births it, so
// it can be found by id from then on; an entry with the same id would be overwritten, so ids must
// be unique.
Actor* ClientBattleManager::BirthSummonUnit(Actor& actor, const SummonBirth& birth, const Vector3& position) {
  if (BattleManager* manager = Coordinator()) manager->AllActors[birth.actorId] = &actor;
  unitFactory_->BirthSummon(actor, birth);
  if (actor.PositionLocator) actor.PositionLocator->SetPosition(position);
  SummonTeam.push_back(&actor);
  return &actor;
}

void ClientBattleManager::DisplaySummonBirthParticle(Actor& actor) {
  const HeroPtr& hero = actor.GetHero();
  // A unit without a hero, a built character item or an effect path simply shows no effect; a path
  // that fails to load is logged below.
  if (!hero || !hero->CharacterItem.IsBuilt() || hero->CharacterItem->BirthParticleFX.empty()) return;
  const std::string& url = hero->CharacterItem->BirthParticleFX;
  const auto effect = zarn::engine::AssetAs<TemplateAsset>(AssetLoader::LoadAsset(url));
  if (!effect) {
    Log::Error("summon: the birth effect \"{}\" of {} did not load", url, actor.Object().Name());
    return;
  }
  const zarn::engine::Transform& at = actor.GetTransform();
  // The copy gets the unit's pose at this moment and no link to the unit, so it needs its own
  // timed removal.
  if (SceneObject* copy = zarn::engine::SceneManager::Instantiate(effect->Value(), at.Position(), at.Rotation())) {
    StartRoutine(DestroyAfter(Handle<SceneObject>(copy), kBirthParticleSeconds));
  }
}

// The parameters are taken by value because the coroutine outlives the call that starts it. The
// handle is resolved after the wait, as the object may have been destroyed by then.
Routine ClientBattleManager::DestroyAfter(Handle<SceneObject> object, float seconds) {
  co_await zarn::engine::WaitSeconds(seconds);
  if (SceneObject* o = object.Get()) SceneObject::Destroy(o);
}

Vector3 ClientBattleManager::GetSummonActorPosition(const Actor& owner) const {
  const BattleManager* manager = Coordinator();
  const bool modeB = manager && manager->CurrentBattleMode == BattleModes::BattleMode_B;
  const zarn::engine::Transform& t = owner.GetTransform();
  const Vector3 base = modeB && owner.PositionLocator ? owner.PositionLocator->Position() : t.Position();
  const Quaternion turn = t.Rotation();
  // 1.5 to the left and 1 ahead in the owner's facing, about 1.8 away. In mode B the offset starts
  // from the position locator, but the facing still comes from the transform.
  return base + turn * Vector3::Left() * 1.5f + turn * Vector3::Forward() * 1.0f;
}

// --- thieves

void ClientBattleManager::StartSectionThieves() {
  // Once per section: a second start of the same fight releases nobody again.
  if (_thiefRoutine) return;
  // A section without thief rows gets a total of 0 and starts no routine.
  const auto rows = _thiefParams.find(GetEnemyIndex(_currentBattlePathIndex));
  if (rows == _thiefParams.end()) {
    _currentSectionThiefTotalCount = 0;
    return;
  }
  // Both counters are set before the routine starts, because its loop is bounded by the total and
  // it raises the birth count.
  _currentSectionThiefTotalCount = static_cast<int>(rows->second.size());
  _currentSectionThiefBirthCount = 0;
  _thiefRoutine = StartRoutine(ThiefStartToEnterBattle());
}

Routine ClientBattleManager::ThiefStartToEnterBattle() {
  // The section's key is taken once, so the routine stays with its wave even if the current path
  // changes during a wait.
  const int key = GetEnemyIndex(_currentBattlePathIndex);
  // Copies: the level's lists may be rebuilt while the routine waits.
  const auto rowsOfKey = _thiefParams.find(key);
  const auto heroesOfKey = _thiefHeros.find(key);
  const std::vector<std::vector<int>> rows = rowsOfKey != _thiefParams.end() ? rowsOfKey->second : std::vector<std::vector<int>>{};
  // Heroes pair with rows by index; a row beyond the end of this list finds no hero and is skipped
  // below.
  const HeroList heroes = heroesOfKey != _thiefHeros.end() ? heroesOfKey->second : HeroList{};
  float elapsed = 0;
  for (std::size_t i = 0; i < rows.size() && static_cast<int>(i) < _currentSectionThiefTotalCount; ++i) {
    const std::vector<int>& row = rows[i];
    // A row too short to hold a time is due together with the row before it. Since times count
    // from the start, the wait is the difference: rows at 5, 5 and 8 wait 5, 0 and 3 seconds.
    const float birthTime = row.size() > kThiefBirthColumn ? static_cast<float>(row[kThiefBirthColumn]) : elapsed;
    // Rows due together are released in the same frame; an earlier time than
    // the row before releases the thief right after it.
    if (birthTime > elapsed) co_await zarn::engine::WaitSeconds(birthTime - elapsed);
    elapsed = birthTime;

    // Looked up for each row after its wait, since the coordinator or the path's objects may have
    // gone in the meantime.
    BattleManager* manager = Coordinator();
    const HeroPtr hero = i < heroes.size() ? heroes[i] : nullptr;
    const ZarnAux::ThiefWayPointsBehaviour* path =
        row.size() > kThiefPathColumn ? GetBattleThiefPath(row[kThiefPathColumn]) : nullptr;
    // A thief enters at the first way point of its path, taking that point's position and
    // rotation.
    const SceneObject* entry = path && !path->WayPointsList.empty() ? path->WayPointsList.front().WPGo.Get() : nullptr;
    if (!manager || !hero || !entry) {
      Log::Error("thieves: row {} of wave {} has no hero or no path to enter on; that thief stays away", i, key);
      // A skipped row does not raise the birth count, which can therefore end below the total. Its
      // time has already been applied, so later rows keep their schedule.
      continue;
    }
    ++_currentSectionThiefBirthCount;
    const int id = GenerateActorId();
    Actor* actor = MakeUnit(_thiefActorBaseAsset, "Npc" + std::to_string(id), "Npc", entry->GetTransform().Position(),
                            entry->GetTransform().Rotation());
    manager->AllActors[id] = actor;
    // The factory reports back through a callback, which reaches the manager by handle in case it
    // is gone by then.
    const Handle<ClientBattleManager> self(this);
    unitFactory_->BirthThief(*actor, BattleSide::Enemy, id, hero, row, [self](Actor* born) {
      if (ClientBattleManager* client = self.Get()) client->OnThiefActorInstantiated(born);
    });
  }
}

// Last step of a thief's release. The unit is activated, set moving and put in its camp before the
// birth is announced, so listeners find it in place.
void ClientBattleManager::OnThiefActorInstantiated(Actor* actor) {
  if (!actor) return;
  actor->Object().SetActive(true);
  unitFactory_->StartThiefMove(*actor);
  if (BattleManager* manager = Coordinator()) manager->InsertTargetToBattleCamp(*actor);
  ZarnNotification::ZarnEventArgs args;
  args.Data().Add(ZarnNotification::ArgKeys::actorId, actor->ActorId);
  // The arguments live on this stack frame, so a listener must not keep the pointer after the
  // call.
  ZarnNotification::NotificationCenter::GetInstance().PostNotification(ZarnNotification::Events::ACTOR_IS_BIRTH, nullptr, &args);
}

void ClientBattleManager::AddEscapeThiefCount() {
  // Counted before the refresh, so that a star rule reading the count sees this escape too.
  ++_thiefEscapeCount;
  if (BattleManager* manager = Coordinator()) manager->RefreshBattleStarByRuleType(BattleStarRuleTypes::Thief_Escape_Count_Limited);
}

// --- escorted units

float ClientBattleManager::GetPlayerThroughPathDistance() const {
  const BattleManager* manager = Coordinator();
  // The distance is measured from the first escorted unit alone, even when there are several.
  const Actor* escorted = Stratagem.empty() ? nullptr : Stratagem.front();
  if (!manager || !escorted) return kNoPlayerDistance;
  // Left empty until a living hero is found; a number could not mark that as clearly, since
  // overlapping units give distances below zero. Living heroes at 4 and 2.5 with a dead one at 1
  // give 2.5.
  std::optional<float> nearest;
  for (const Actor* hero : manager->PlayerTeam) {
    if (Alive(hero)) nearest = std::min(nearest.value_or(GroundDistance(*escorted, *hero)), GroundDistance(*escorted, *hero));
  }
  return nearest.value_or(kNoPlayerDistance);
}

// Called by DoStartBattleJob once the battle is set to patrolling. Like the pause and resume
// below, it passes over dead units.
void ClientBattleManager::SetStratagemToMove() {
  ForEachLivingStratagem(Stratagem, [](StratagemActor& unit) { unit.WaitForMove(); });
}

void ClientBattleManager::SetStratagemPauseMove() {
  ForEachLivingStratagem(Stratagem, [](StratagemActor& unit) { unit.PauseMove(); });
}

void ClientBattleManager::SetStratagemResumeMove() {
  ForEachLivingStratagem(Stratagem, [](StratagemActor& unit) { unit.ResumeMove(); });
}

// The hero source is used without a null check, so it must be set before this is called.
int ClientBattleManager::LocalPlayerUID() const { return heroSource_->PlayerUID(); }

}  // namespace ZarnGamePlay
