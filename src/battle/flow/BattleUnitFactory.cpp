#include "battle/flow/BattleUnitFactory.h"

#include "battle/actors/Actor.h"
#include "battle/actors/ClientActor.h"
#include "battle/actors/StratagemActor.h"
#include "battle/actors/SummonActor.h"
#include "battle/actors/TeamSoulActor.h"
#include "battle/actors/ThiefActor.h"
#include "battle/heroes/Hero.h"
#include "platform/engine/Asset.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"

#include <set>
#include <string>
#include <string_view>

namespace ZarnGamePlay {

using zarn::engine::Log;
using zarn::engine::SceneObject;

namespace {

void Unconnected(const char* what) {
  static std::set<std::string, std::less<>> told;
  // Looked up before inserting: a call already told of allocates nothing.
  if (told.contains(std::string_view(what))) return;
  told.emplace(what);
  Log::Warning("battle field: {} is not connected; plain actors stand in", what);
}

}  // namespace

Actor* BattleUnitFactory::Instantiate(const std::shared_ptr<zarn::engine::TemplateAsset>& baseTemplate,
                                      const zarn::engine::Vector3& position, const zarn::engine::Quaternion& rotation) {
  SceneObject* object = nullptr;
  if (baseTemplate) object = zarn::engine::SceneManager::Instantiate(baseTemplate->Value(), position, rotation);
  if (!object) {
    Log::Error("battle field: no base template to make a unit from; a plain object stands in");
    object = &SceneObject::Create("unit");
    object->GetTransform().SetPositionAndRotation(position, rotation);
  }
  if (Actor* actor = object->GetComponent<Actor>()) return actor;
  Unconnected("the actor kinds' templates");
  return object->AddComponent<Actor>();
}

void BattleUnitFactory::Birth(BattleUnitKind kind, Actor& actor, BattleSide side, int actorId, std::shared_ptr<Hero> hero,
                              bool needBirthParticleFX, CallBack callBack) {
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
  const int itemId = kind == BattleUnitKind::TeamSoul || !hero ? -1 : hero->Item->ItemID;
  actor.SetHero(std::move(hero));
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
