/*
 * Turns the server's add, effect and delete reports into sounds, particles and state rows on one
 * unit. An add takes a mirror, fills it and keeps it in the map; a delete or a clear takes it out
 * of the map, undoes the rows the add applied and hands it to the pool. An effect report borrows a
 * mirror for one call and leaves the map alone. TakeMirror has to fill a mirror before it plays
 * anything, because a pooled one may have served another buff.
 */
#include "serverbattle/ServerBuffManager.h"

#include "battle/actors/ActorBuffCarrier.h"
#include "battle/flow/BattleManager.h"
#include "battle/heroes/Hero.h"
#include "platform/engine/Log.h"
#include "records/StaticConfigManager.h"
#include "records/buffs/BuffItem.h"
#include "serverbattle/ServerActor.h"
#include "serverbattle/ServerSingleBuff.h"
#include "shell/PoolManager.h"
#include "shell/ZarnEventArgs.h"

#include <exception>

namespace ZarnServerBattle {

using zarn::engine::Log;
using ZarnGamePlay::ActorBuffCarrier;
using ZarnGamePlay::BuffCarrier;
using ZarnGamePlay::BuffItem;

namespace {

constexpr int kImmuneFirst = 1;  // Immune_Physical
constexpr int kImmuneLast = 3;   // Immune_Single

// The carrier of the unit with this actor id; null for none.
BuffCarrier* CarrierOf(int actorId) {
  const ZarnGamePlay::BattleManager* coordinator = ZarnGamePlay::BattleManager::Instance.Get();
  return coordinator ? ActorBuffCarrier::Of(coordinator->GetActorByActorId(actorId)) : nullptr;
}

// The skin the presentation of a buff given by `actorId` is chosen for.
int SkinOf(int actorId) {
  const BuffCarrier* carrier = CarrierOf(actorId);
  const auto hero = carrier ? carrier->GetHero() : nullptr;
  // A giver without a carrier or a hero yields skin 0, so its report is still shown.
  return hero ? hero->SkinId() : 0;
}

// The buff's record; an unbuilt one (logged) when the tables have none.
BuffItem RecordOf(int buffId, int unitId, const char* what) {
  try {
    return ZarnGamePlay::StaticConfigManager::GetInstance().GetBuffItemByItemID(buffId);
  } catch (const std::exception& e) {
    Log::Error("server unit {}: buff {} cannot be read ({}); its {} is not shown", unitId, buffId, e.what(), what);
    // The failure ends here, so one bad id does not stop the report handling; callers must test
    // IsBuilt before they read the item.
    return {};
  }
}

}  // namespace

ServerBuffManager::ServerBuffManager(BuffCarrier* carrier) : BuffManager(carrier) {}

// The carrier clears the mirrors before it goes; whatever is left is only
// dropped, without touching a carrier that may be half gone.
ServerBuffManager::~ServerBuffManager() = default;

ServerActor* ServerBuffManager::GetServerActor() const {
  // Null as well when the carrier's actor is of another type, so callers test the result.
  return dynamic_cast<ServerActor*>(ActorBuffCarrier::ActorOf(Actor()));
}

ServerBuffManager::Mirror* ServerBuffManager::FindMirror(int attackerId, int buffId) const {
  const auto found = _allServerBuffs.find({attackerId, buffId});
  return found == _allServerBuffs.end() ? nullptr : found->second.get();
}

std::shared_ptr<ServerBuffManager::Mirror> ServerBuffManager::TakeMirror(const BuffItem& item, int attackerId) {
  std::shared_ptr<Mirror> mirror;
  ZarnGamePlay::PoolManager* pool = ZarnGamePlay::PoolManager::Instance.Get();
  // The pool makes none of its own while no battle data objects are connected.
  if (pool && (pool->QueuedCounts().serverBuffs > 0 || ZarnGamePlay::PoolManager::DataObjects))
    mirror = pool->GetServerSingleBuff();
  // Covers a missing pool and one that gave nothing: the caller gets a usable mirror either way.
  if (!mirror) mirror = std::make_shared<Mirror>();
  mirror->SetBuffManager(this);
  mirror->SetBuffItem(item);
  mirror->SetBuffKey({attackerId, item->ItemID}, GenerateBuffKey(attackerId, item->ItemID));
  mirror->SetActor(Actor());
  // The giver may have no carrier in the battle; its actor id is kept separately on the next line.
  mirror->SetAttacker(CarrierOf(attackerId));
  mirror->AttackerActorId = attackerId;
  mirror->ResetMirror();
  return mirror;
}

void ServerBuffManager::StoreMirror(std::shared_ptr<Mirror> mirror) {
  if (ZarnGamePlay::PoolManager* pool = ZarnGamePlay::PoolManager::Instance.Get())
    pool->StoreServerSingleBuff(std::move(mirror));
}

// --- reports

void ServerBuffManager::AddBuff(const ServerBattleData::ActorAddBuffData& record) {
  DoAddBuffJob(record.BuffId, record.AttackerId, record.BuffLayers, record.BuffLevel);
}

void ServerBuffManager::DoAddBuffJob(int buffId, int attackerId, int layer, int level) {
  const BuffItem item = RecordOf(buffId, Actor() ? Actor()->ActorId() : 0, "add");
  // The pair is tested before a mirror is taken, so a repeated add neither replays the sound nor
  // raises the state rows twice. With attackers 7 and 8 both giving buff 30, two mirrors are kept;
  // a second add from 7 stops here.
  if (!item.IsBuilt() || _allServerBuffs.contains({attackerId, item->ItemID})) return;
  const std::shared_ptr<Mirror> mirror = TakeMirror(item, attackerId);
  mirror->SetLayerCount(layer);
  mirror->BuffLevel = level;
  mirror->SetStartState(true);
  _allServerBuffs.emplace(MirrorKey{attackerId, item->ItemID}, mirror);
  const int skin = SkinOf(attackerId);
  mirror->PlayEffectAudio(item.Audio1BySkin(skin), true);
  mirror->PlayBuffParticleFx(item.ParticleURL1BySkin(skin).get(), true);
  mirror->HandleBuffEffects(true);
}

void ServerBuffManager::EffectBuff(const ServerBattleData::ActorEffectBuffData& record) {
  if (record.ImmuneState >= kImmuneFirst && record.ImmuneState <= kImmuneLast) {
    if (ServerActor* unit = GetServerActor()) unit->ShowImmuneBuffFloating(record.BuffId);
    return;
  }
  // Immune state 2 has shown its hint and returned above; a state such as 4 or -1 is dropped here,
  // and only state 0 with a real buff id goes on.
  if (record.ImmuneState != 0 || record.BuffId == 0) return;
  const BuffItem item = RecordOf(record.BuffId, record.ActorId, "effect");
  if (!item.IsBuilt()) return;
  // A transient mirror: it shows this one application and goes back at once.
  const std::shared_ptr<Mirror> mirror = TakeMirror(item, record.AttackerId);
  const int skin = SkinOf(record.AttackerId);
  mirror->PlayEffectAudio(item.Audio2BySkin(skin), false);
  mirror->PlayBuffParticleFx(item.ParticleURL2BySkin(skin).get(), false);
  mirror->HandleDirectBuffEffect(record.EffectValue);
  StoreMirror(mirror);
}

void ServerBuffManager::DeleteBuff(const ServerBattleData::ActorDeleteBuffData& record) {
  const auto found = _allServerBuffs.find({record.AttackerId, record.BuffId});
  if (found == _allServerBuffs.end()) return;
  const std::shared_ptr<Mirror> mirror = found->second;
  // The local pointer keeps the mirror alive after the erase. Lasting sounds and particles are
  // stopped before the end ones start, otherwise the stop calls would come after the end
  // presentation and could cut it off.
  _allServerBuffs.erase(found);
  mirror->ClearParticleFx(false);
  mirror->StopPlayingAudioes();
  // This refers into the mirror, so the mirror goes back to the pool only after the last use.
  const BuffItem& item = mirror->GetBuffItem();
  const int skin = SkinOf(record.AttackerId);
  mirror->PlayEffectAudio(item.Audio3BySkin(skin), false);
  mirror->PlayBuffParticleFx(item.ParticleURL3BySkin(skin).get(), false);
  mirror->HandleBuffEffects(false);
  mirror->SetStartState(false);
  mirror->RemoveBuffIcon();
  StoreMirror(mirror);
}

// --- death and clearing

void ServerBuffManager::OnActorIsDead(const std::any*, ZarnNotification::ZarnEventArgs* e) {
  if (!e || !Actor()) return;
  const int* actorId = e->Data().Get(ZarnNotification::ArgKeys::actorId);
  // The event may concern another unit, so the ids are compared before anything is cleared.
  if (actorId && *actorId == Actor()->ActorId()) ClearAllBuffs();
}

// The same undoing as in DeleteBuff, but without the end sound and particles.
void ServerBuffManager::EndMirror(Mirror& mirror) {
  mirror.StopPlayingAudioes();
  mirror.ClearParticleFx(false);
  mirror.HandleBuffEffects(false);
  mirror.SetStartState(false);
  mirror.RemoveBuffIcon();
}

void ServerBuffManager::ClearAllBuffs() {
  // Undoing a mirror may post events that reach this manager again: the map
  // is emptied first.
  auto mirrors = std::move(_allServerBuffs);
  // A moved-from map is valid but its content is unspecified; clearing it makes it surely empty.
  _allServerBuffs.clear();
  for (auto& [key, mirror] : mirrors) {
    EndMirror(*mirror);
    StoreMirror(std::move(mirror));
  }
  BuffManager::ClearAllBuffs();
}

}  // namespace ZarnServerBattle
