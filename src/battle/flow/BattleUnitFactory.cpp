/*
 * Makes battle units and starts their life. ReserveUnits prepares inactive copies of one base
 * template ahead of time; Instantiate takes one of these when the template matches, and otherwise
 * makes a fresh copy. The Birth methods then hand the actor to the birth of its own class, or set
 * up a plain actor by hand when the template carries another class. The reserve is a list with a
 * cursor, nextReserved_: entries before it have been handed out and belong to the battle, entries
 * from it on are still spare.
 */
#include "battle/flow/BattleUnitFactory.h"

#include "battle/actors/Actor.h"
#include "battle/actors/ClientActor.h"
#include "battle/actors/StratagemActor.h"
#include "battle/actors/SummonActor.h"
#include "battle/actors/TeamSoulActor.h"
#include "battle/actors/ThiefActor.h"
#include "battle/heroes/Hero.h"
#include "platform/engine/Asset.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"

#include <algorithm>
#include <set>
#include <string>
#include <string_view>

namespace ZarnGamePlay {

using zarn::engine::Log;
using zarn::engine::SceneObject;

namespace {

// Warns once per distinct text for the life of the process, so a wave of units with the same gap
// gives one line.
void Unconnected(const char* what) {
  static std::set<std::string, std::less<>> told;
  // Looked up before inserting: a call already told of allocates nothing.
  if (told.contains(std::string_view(what))) return;
  told.emplace(what);
  Log::Warning("battle field: {} is not connected; plain actors stand in", what);
}

}  // namespace

BattleUnitFactory::~BattleUnitFactory() { DropReserve(); }

// Tops the reserve up to `count` live spares of one template; surplus spares are kept. With five
// copies, two taken and one of the rest destroyed, a count of 4 leaves two and makes two more.
void BattleUnitFactory::ReserveUnits(const std::shared_ptr<zarn::engine::TemplateAsset>& baseTemplate, int count) {
  if (baseTemplate != reservedTemplate_) {
    DropReserve();
    reservedTemplate_ = baseTemplate;
  }
  // Entries already handed out must leave the list before the cursor returns to zero, or units in
  // battle would be handed out a second time.
  reserve_.erase(reserve_.begin(), reserve_.begin() + static_cast<std::ptrdiff_t>(nextReserved_));
  nextReserved_ = 0;
  std::erase_if(reserve_, [](const zarn::engine::Handle<SceneObject>& spare) { return !spare; });
  if (!baseTemplate || count <= ReservedUnits()) return;
  // Copies made under an inactive holder are never active, so none of their
  // components is created; each is then made an inactive root of its own, as
  // a fresh copy is a root.
  SceneObject& holder = SceneObject::Create("UnitReserve");
  holder.SetActive(false);
  reserve_.reserve(static_cast<std::size_t>(count));
  while (ReservedUnits() < count) {
    SceneObject* spare = zarn::engine::SceneManager::Instantiate(baseTemplate->Value(), &holder);
    // Without a copy the live count would not grow and the loop would not end; the reserve stays
    // smaller and Instantiate makes up the difference with fresh copies.
    if (!spare) break;
    // The copy's own active flag is kept before it is switched off, so that Instantiate can
    // restore what the template authored.
    reservedActive_ = spare->ActiveSelf();
    // Switched off before it leaves the holder: an active copy would wake and have its components
    // created as soon as it had no inactive parent.
    spare->SetActive(false);
    spare->SetParent(nullptr, false);
    // Undone by DropReservedForBirth in DropReserve for a copy that is not taken.
    if (Actor* actor = spare->GetComponent<Actor>()) actor->ReserveForBirth();
    reserve_.emplace_back(spare);
  }
  SceneObject::Destroy(&holder);
}

int BattleUnitFactory::ReservedUnits() const noexcept {
  // Spares can be destroyed from outside while they wait, so live handles are counted rather than
  // the length of the list.
  const auto alive = std::count_if(reserve_.begin() + static_cast<std::ptrdiff_t>(nextReserved_), reserve_.end(),
                                   [](const zarn::engine::Handle<SceneObject>& spare) { return static_cast<bool>(spare); });
  return static_cast<int>(alive);
}

// Moves the cursor past destroyed spares until a live one is found. Null, for another template or
// a used-up reserve, tells the caller to make a fresh copy.
SceneObject* BattleUnitFactory::TakeReserved(const std::shared_ptr<zarn::engine::TemplateAsset>& baseTemplate) {
  if (!baseTemplate || baseTemplate != reservedTemplate_) return nullptr;
  while (nextReserved_ < reserve_.size()) {
    if (SceneObject* spare = reserve_[nextReserved_++].Get()) return spare;
  }
  return nullptr;
}

void BattleUnitFactory::DropReserve() {
  // Without a current engine the copies went with its world.
  if (zarn::engine::Engine::Current()) {
    // Starts at the cursor, so units already handed out are left alone.
    for (std::size_t i = nextReserved_; i < reserve_.size(); ++i) {
      SceneObject* spare = reserve_[i].Get();
      if (!spare) continue;
      if (Actor* actor = spare->GetComponent<Actor>()) actor->DropReservedForBirth();
      SceneObject::Destroy(spare);
    }
  }
  reserve_.clear();
  nextReserved_ = 0;
}

// Tries a spare, then a fresh copy, then a plain object, so the caller gets an actor at the wanted
// pose even without a template.
Actor* BattleUnitFactory::Instantiate(const std::shared_ptr<zarn::engine::TemplateAsset>& baseTemplate,
                                      const zarn::engine::Vector3& position, const zarn::engine::Quaternion& rotation) {
  SceneObject* object = TakeReserved(baseTemplate);
  if (object) {
    // The pose first, then the activation that creates its components, as a
    // fresh copy is posed before they are created.
    object->GetTransform().SetPosition(position);
    object->GetTransform().SetRotation(rotation);
    object->SetActive(reservedActive_);
  } else if (baseTemplate) {
    object = zarn::engine::SceneManager::Instantiate(baseTemplate->Value(), position, rotation);
  }
  if (!object) {
    Log::Error("battle field: no base template to make a unit from; a plain object stands in");
    object = &SceneObject::Create("unit");
    object->GetTransform().SetPositionAndRotation(position, rotation);
  }
  // An object without an Actor gets a plain one, which Birth then sets up through its fallback.
  if (Actor* actor = object->GetComponent<Actor>()) return actor;
  Unconnected("the actor kinds' templates");
  return object->AddComponent<Actor>();
}

void BattleUnitFactory::Birth(BattleUnitKind kind, Actor& actor, BattleSide side, int actorId, std::shared_ptr<Hero> hero,
                              bool needBirthParticleFX, CallBack callBack) {
  // Class and kind must both match, here and in the two branches below; a ClientActor passed with
  // kind Stratagem is not born as a client.
  if (auto* client = dynamic_cast<ClientActor*>(&actor); client && kind == BattleUnitKind::Client) {
    client->Birth(side, actorId, std::move(hero), needBirthParticleFX, std::move(callBack));
    return;
  }
  if (auto* stratagem = dynamic_cast<StratagemActor*>(&actor); stratagem && kind == BattleUnitKind::Stratagem) {
    stratagem->BirthStratagemPlayer(side, actorId, std::move(hero), std::move(callBack));
    return;
  }
  if (auto* soul = dynamic_cast<TeamSoulActor*>(&actor); soul && kind == BattleUnitKind::TeamSoul) {
    soul->Birth(side, actorId, std::move(hero), std::move(callBack));
    return;
  }
  // A base template without the unit's own kind: a plain actor stands in.
  if (kind != BattleUnitKind::Client) Unconnected("a stratagem or team-soul actor on the base template");
  else Unconnected("a client actor on the base template");
  actor.Type = ActorType::Actor;
  actor.Side = side;
  actor.ActorId = actorId;
  // Read before the hero is moved away on the next line. A team soul, or a unit without a hero,
  // uses -1.
  const int itemId = kind == BattleUnitKind::TeamSoul || !hero ? -1 : hero->Item->ItemID;
  actor.SetHero(std::move(hero));
  // A locator the actor already has is kept; otherwise one is made, named "7_PositionLocator" for
  // actor id 7.
  if (!actor.PositionLocator) {
    actor.PositionLocator = &SceneObject::Create(std::to_string(actorId) + "_PositionLocator").GetTransform();
  }
  actor.SetActorState(Actor::States::Born);
  actor.InstantiateAvatar(itemId, true, std::move(callBack), needBirthParticleFX);
}

void BattleUnitFactory::AwakenSoul(Actor& soul, int uid) {
  if (auto* teamSoul = dynamic_cast<TeamSoulActor*>(&soul)) teamSoul->AwakenSoul(uid);
  else Unconnected("a team-soul actor on the base template");
}

void BattleUnitFactory::StartCheckPointBattle(Actor& actor) { actor.StartCheckPointBattle(); }

// A SummonActor takes over its whole birth. The fallback for other actors sets type, id, owner,
// side and locator directly.
void BattleUnitFactory::BirthSummon(Actor& actor, const SummonBirth& birth) {
  if (auto* summon = dynamic_cast<SummonActor*>(&actor)) {
    summon->Birth(birth.owner, birth.heroItemId, birth.actorId, birth.type, nullptr, birth.isHideHp, birth.skillLevel,
                  birth.duration, birth.isOppositeSide, birth.isAffectBattleEnd);
    return;
  }
  Unconnected("a summon actor on the summon base template");
  actor.Type = birth.type;
  actor.ActorId = birth.actorId;
  actor.Owner = birth.owner;
  // The side comes from the owner, or is the one opposite when the summon fights against it;
  // without an owner the actor's side is left as it was.
  if (birth.owner) actor.Side = birth.isOppositeSide ? birth.owner->GetOppositeSide() : birth.owner->Side;
  if (!actor.PositionLocator) {
    actor.PositionLocator = &SceneObject::Create(actor.Object().Name() + "_PositionLocator").GetTransform();
  }
}

void BattleUnitFactory::BirthThief(Actor& actor, BattleSide side, int actorId, std::shared_ptr<Hero> hero,
                                   const std::vector<int>& row, CallBack callBack) {
  if (auto* thief = dynamic_cast<ThiefActor*>(&actor)) {
    thief->BirthThiefPlayer(side, actorId, std::move(hero), row, false, std::move(callBack));
    return;
  }
  Unconnected("a thief actor on the thief base template");
  Birth(BattleUnitKind::Client, actor, side, actorId, std::move(hero), false, std::move(callBack));
}

void BattleUnitFactory::StartThiefMove(Actor& thief) {
  if (auto* runner = dynamic_cast<ThiefActor*>(&thief)) runner->StartMove();
  else Unconnected("a thief actor on the thief base template");
}

}  // namespace ZarnGamePlay
