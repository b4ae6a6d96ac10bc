// The skill effects that the server shows, hides and steers: each is a
// pooled copy of its effect's particle template, kept by the server battle
// manager under the server's instance id from its arrival.
#include "serverbattle/ServerUnitActions.h"

#include "battle/flow/BattleManager.h"
#include "battle/heroes/Hero.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "records/StaticConfigManager.h"
#include "records/skills/SkillEffectItem.h"
#include "records/skills/SkillItem.h"
#include "serverbattle/ServerActor.h"
#include "serverbattle/ServerBattleManager.h"
#include "shell/CtrlUtilities.h"
#include "shell/PoolManager.h"

#include <exception>

namespace ZarnServerBattle {

using zarn::engine::Log;
using zarn::engine::Quaternion;
using zarn::engine::SceneObject;
using zarn::engine::Vector3;
using ZarnGamePlay::BattleManager;
using ZarnGamePlay::StaticConfigManager;

namespace {

// A record of the tables; an unbuilt one (logged) when they have none.
template <class Record, class Read>
Record RecordOr(Read read, const char* what, int id) {
  // The read comes in as a callable so that GetInstance and the lookup both run inside the try.
  try {
    return read(StaticConfigManager::GetInstance());
  } catch (const std::exception& e) {
    Log::Error("server battle: {} {} cannot be read ({})", what, id, e.what());
    // Callers cannot tell a failure from the return alone: they have to ask IsBuilt before using
    // the record.
    return Record();
  }
}

ZarnGamePlay::SkillEffectItem EffectRecord(int id) {
  return RecordOr<ZarnGamePlay::SkillEffectItem>([id](StaticConfigManager& r) { return r.GetSkillEffectItemByItemID(id); },
                                                 "skill effect", id);
}

}  // namespace

void ServerUnitActions::InstantiateSkillEffect(const std::string& url, const Vector3& pos, const Quaternion& rot,
                                               EffectReady ready) {
  ZarnGamePlay::PoolManager* pool = ZarnGamePlay::PoolManager::Instance.Get();
  // Without a pool `ready` is never called, so a caller must not count on it for cleanup.
  if (!pool) {
    Log::Error("server battle: no object pool for the skill effect {}; it is not shown", url);
    return;
  }
  pool->InstantiateTemplate(std::move(ready), url, pos, rot, nullptr, true);
}

void ServerUnitActions::ShowSkillEffect(const Data::ShowSkillEffectData& record) {
  ServerBattleManager* manager = ServerBattleManager::Instance.Get();
  const BattleManager* coordinator = BattleManager::Instance.Get();
  if (!manager || !coordinator) return;
  const auto* caster = dynamic_cast<const ServerActor*>(coordinator->GetActorByActorId(record.ActorId));
  if (!caster) return;
  const ZarnGamePlay::SkillEffectItem item = EffectRecord(record.EffectID);
  const auto skill = RecordOr<ZarnGamePlay::SkillItem>(
      [&record](StaticConfigManager& r) { return r.GetSkillItemByItemID(record.SkillId); }, "skill", record.SkillId);
  // A caster without a hero uses skin 0.
  const int skin = caster->GetHero() ? caster->GetHero()->SkinId() : 0;
  // A record that could not be read and one without a template for the skin both end as an empty
  // url, so the single check below covers them.
  const std::string url = item.IsBuilt() ? item.ParticleURLBySkin(skin) : std::string();
  if (url.empty()) {
    Log::Error("server battle: skill effect {} (instance {}) has no particle template; it is not shown", record.EffectID,
               record.InstanceID);
    return;
  }
  // The record gives only x and z; the height comes from the team centre locator, or is 0 without
  // one.
  const float height = coordinator->TeamCenterLocator ? coordinator->TeamCenterLocator->GetTransform().Position().y : 0.0f;
  Vector3 pos(record.PosX, height, record.PosZ);
  Quaternion rot = Quaternion::Identity();
  // An unreadable skill does not stop the effect: it then shows at the reported position,
  // unrotated.
  if (skill.IsBuilt() && skill->EffectLocatorIsAttacker) {
    const Vector3 from = caster->GetTransform().Position();
    // The rotation needs the reported position, so it is computed before pos is replaced by the
    // caster's. If the record says (4, 2) and the caster stands at (1, 2), the rotation comes from
    // those two points and the effect appears at the caster.
    rot = ZarnAux::CtrlUtilities::LookRotationForXZ(pos, from);
    const zarn::engine::Transform* part = caster->GetActorPartByIndex(kEffectLocatorPart);
    // An avatar without that body part falls back to the caster's own position.
    pos = part ? part->Position() : from;
  }
  InstantiateSkillEffect(url, pos, rot,
                         [owner = zarn::engine::Handle<ServerBattleManager>(manager), instance = record.InstanceID,
                          item](SceneObject* effect) {
                           if (!effect) return;
                           if (ServerBattleManager* live = owner.Get()) live->SkillEffectLoaded(instance, *effect, item);
                           else SceneObject::Destroy(effect);
                         });
}

void ServerUnitActions::HideSkillEffect(const Data::HideSkillEffectData& record) {
  if (ServerBattleManager* manager = ServerBattleManager::Instance.Get()) manager->ForgetSkillEffect(record.InstanceID);
}

void ServerUnitActions::ControlSkillEffect(const Data::ControlSkillEffect& record) {
  ServerBattleManager* manager = ServerBattleManager::Instance.Get();
  if (!manager) return;
  // The effect's record is passed on even if it could not be read, so the manager may receive an
  // unbuilt one.
  manager->ControlSkillEffect(record.InstanceID, record.ControlType, record.ControlValue, EffectRecord(record.EffectID));
}

}  // namespace ZarnServerBattle
