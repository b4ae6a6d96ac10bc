/*
 * Turns the buff engine's presentation calls into icons and sounds. Present picks the action by
 * the text in call.what; icons go to the HUD of the carrying actor, sounds to Daemon's audio.
 * Stoppable sounds are tracked in startSounds_ by buff key, filled by the play callback and
 * emptied by "audio-stop".
 */
#include "startup/ClientBuffBattleServices.h"

#include "startup/RenderConnections.h"

#include "battle/actors/Actor.h"
#include "battle/actors/ActorBuffCarrier.h"
#include "battle/hud/ItemFlyToUIController.h"
#include "config/GlobalSetting.h"
#include "platform/engine/AudioSource.h"
#include "platform/engine/Log.h"
#include "shell/Audio.h"
#include "startup/Daemon.h"

#include <exception>
#include <utility>

namespace ZarnDaemon {

float ClientBuffBattleServices::MaxCKLValue() const {
  try {
    return ZarnAux::GlobalSetting::GetValueByName("MaxCKLValue");
  } catch (const std::exception& e) {
    // exchange returns the old flag and sets it in one step, so the first failure logs and later
    // ones stay quiet. The flag is mutable because this query is const.
    if (!std::exchange(settingMissingLogged_, true)) zarn::engine::Log::Error("buffs: no CKL cap: {}", e.what());
    return 0;
  }
}

namespace {

// The battle actor that carries a buff, or null.
ZarnGamePlay::Actor* ActorOf(ZarnGamePlay::BuffCarrier* carrier) {
  const auto* actorCarrier = dynamic_cast<ZarnGamePlay::ActorBuffCarrier*>(carrier);
  // A null carrier, or one that is not an ActorBuffCarrier, fails the cast and gives null, so the
  // icon calls skip it.
  return actorCarrier ? actorCarrier->GetActor() : nullptr;
}

}  // namespace

void ClientBuffBattleServices::Present(const ZarnGamePlay::BuffPresentationCall& call) {
  auto* audio = Daemon::Audio.Get();
  if (call.what == "icon" || call.what == "boss-icon") {
    if (ZarnGamePlay::Actor* actor = ActorOf(call.carrier)) {
      ZarnGamePlay::Actor::Services().Hud->ShowBuffIcon(*actor, call.buffKey, call.asset, call.time, call.attackerId,
                                                        call.number, call.index);
    }
  } else if (call.what == "icon-remove") {
    if (ZarnGamePlay::Actor* actor = ActorOf(call.carrier)) ZarnGamePlay::Actor::Services().Hud->RemoveBuffIcon(*actor, call.buffKey);
  } else if (call.what == "audio") {
    if (!audio) return;
    if (!call.flag) {
      audio->PlayAudioById(call.number);
      return;
    }
    // The start sound is stoppable: kept under its buff once it plays.
    std::weak_ptr<ClientBuffBattleServices> weak = weak_from_this();
    const int buffKey = call.buffKey;
    // The callback holds only a weak reference, so a sound that starts after these services are
    // gone touches nothing. This relies on a shared_ptr owning the object: otherwise the weak
    // pointer is empty and no start sound is ever recorded.
    audio->PlayAudioById(call.number, [weak, buffKey](zarn::engine::AudioSource* source) {
      if (auto self = weak.lock(); self && source) self->startSounds_[buffKey] = zarn::engine::Handle(source);
    });
  } else if (call.what == "audio-stop") {
    const auto it = startSounds_.find(call.buffKey);
    if (it == startSounds_.end()) return;
    if (audio) audio->StopSkillAudio(it->second.Get());
    // Erased after the stop, which still reads the handle through the iterator. The entry goes
    // even without an audio component, so no stale key stays behind.
    startSounds_.erase(it);
  }
}

void ClientBuffBattleServices::FlyToUIByTypeID(int itemTypeId, const zarn::engine::Vector3& from) {
  ZarnGameUI::ItemFlyToUIController::FlyToUIByTypeID(itemTypeId, from);
}

void ClientBuffBattleServices::ScaleParticle(zarn::engine::SceneObject& object, float scale) {
  SetParticleScaleOf(object, scale);
}

}  // namespace ZarnDaemon
