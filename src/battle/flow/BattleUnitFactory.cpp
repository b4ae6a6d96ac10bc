#include "battle/flow/BattleUnitFactory.h"

#include "battle/actors/Actor.h"
#include "battle/actors/ClientActor.h"
#include "battle/actors/StratagemActor.h"
#include "battle/actors/TeamSoulActor.h"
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

}  // namespace ZarnGamePlay
