#pragma once
// How the battle field makes its units: one hook, so that the actor kinds of
// the battle core (client, stratagem and team-soul actors) plug in where they
// exist. A unit is made in two steps, because the set-up names, tags and
// registers it between them: Instantiate makes the scene object from the base
// template at a pose and returns its actor; Birth gives it side, id and hero
// and loads its avatar, calling `callBack` (may be empty) when it is in.
//
// The default takes the template's own actor component, or adds a plain Actor
// when the template has none (the base templates carry the actor kinds). Each
// unit is born by its own kind's birth where its template carries that kind
// (ClientActor, StratagemActor, TeamSoulActor); any other unit gets a plain
// birth that sets the identity, makes the position locator and loads the
// avatar through Actor::InstantiateAvatar (item id -1 for the team soul, which
// loads none), logged once per kind. A wave enemy enters the checkpoint battle
// through Actor::StartCheckPointBattle; the soul's awakening reaches the
// TeamSoulActor (logged once for any other actor). Summons and traps are born
// by SummonActor, thieves by ThiefActor, which also sends them on their run;
// on any other actor the identity is set and the rest logged once.
//
// Units that enter during the battle (a later wave) can be built before its
// clock starts: ReserveUnits makes spare copies of a base template, inactive,
// so that their components are made (constructors and template fields) but not
// yet created; each spare's actor makes ahead what its birth and death would
// otherwise allocate (Actor::ReserveForBirth). Instantiate of that template takes the oldest spare copy, sets
// its pose and activates it (as far as the template's root is active):
// OnCreated, OnActivated and the first frame then come in the same order as
// for a fresh copy, and the name, tag and birth that follow are the same. With no spare copy left it builds a fresh one. Spare
// copies keep their place in the engine's creation order (taken oldest
// first), so units taken from the reserve walk the frame in the order they
// were reserved, ahead of what the battle made after the reserve.
#include "battle/flow/BattleEnums.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Vector3.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace zarn::engine {
class SceneObject;
class TemplateAsset;
}

namespace ZarnGamePlay {

class Actor;
class Hero;
enum class ActorType : std::int32_t;

enum class BattleUnitKind { Client, Stratagem, TeamSoul };

// What a summoned unit or a trap is born with.
struct SummonBirth {
  Actor* owner = nullptr;
  int heroItemId = 0;
  int actorId = 0;
  ActorType type{};
  bool isHideHp = false;
  int skillLevel = 0;
  // Seconds it lives; 0 without a limit.
  float duration = 0;
  bool isOppositeSide = false;
  bool isAffectBattleEnd = false;
};

class BattleUnitFactory {
public:
  using CallBack = std::function<void(Actor*)>;

  BattleUnitFactory() = default;
  BattleUnitFactory(const BattleUnitFactory&) = delete;
  BattleUnitFactory& operator=(const BattleUnitFactory&) = delete;
  // Spare copies still in the reserve are destroyed.
  virtual ~BattleUnitFactory();

  // Makes spare inactive copies of `baseTemplate` until `count` are waiting
  // (copies of another template still waiting are destroyed first). Meant for
  // the battle's set-up.
  virtual void ReserveUnits(const std::shared_ptr<zarn::engine::TemplateAsset>& baseTemplate, int count);
  // Spare copies waiting to be taken.
  [[nodiscard]] int ReservedUnits() const noexcept;

  // A unit object at the pose: a spare copy of the template when one waits,
  // otherwise a new one; without a template (error logged) a plain object, so
  // the battle still gets its unit. Never null.
  virtual Actor* Instantiate(const std::shared_ptr<zarn::engine::TemplateAsset>& baseTemplate,
                             const zarn::engine::Vector3& position, const zarn::engine::Quaternion& rotation);
  virtual void Birth(BattleUnitKind kind, Actor& actor, BattleSide side, int actorId, std::shared_ptr<Hero> hero,
                     bool needBirthParticleFX, CallBack callBack);
  // The team soul belongs to the player `uid`.
  virtual void AwakenSoul(Actor& soul, int uid);
  // A wave enemy that has landed joins the running checkpoint battle.
  virtual void StartCheckPointBattle(Actor& actor);
  virtual void BirthSummon(Actor& actor, const SummonBirth& birth);
  // `row` is the thief's row of the level (its path and attack type).
  virtual void BirthThief(Actor& actor, BattleSide side, int actorId, std::shared_ptr<Hero> hero,
                          const std::vector<int>& row, CallBack callBack);
  // The thief starts its run along its path.
  virtual void StartThiefMove(Actor& thief);

private:
  // The oldest spare copy of `baseTemplate` still alive, taken out of the
  // reserve; null when none waits.
  zarn::engine::SceneObject* TakeReserved(const std::shared_ptr<zarn::engine::TemplateAsset>& baseTemplate);
  void DropReserve();

  std::shared_ptr<zarn::engine::TemplateAsset> reservedTemplate_;
  // Spare copies in the order they were made; those before `nextReserved_`
  // are taken.
  std::vector<zarn::engine::Handle<zarn::engine::SceneObject>> reserve_;
  std::size_t nextReserved_ = 0;
  // The template root's own activity, which a taken copy gets back.
  bool reservedActive_ = true;
};

}  // namespace ZarnGamePlay
