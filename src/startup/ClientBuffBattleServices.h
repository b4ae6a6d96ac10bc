#pragma once
// The buff engine's services in the running client: the battle coordinator's
// answers (with the object pool's buff instances and effect objects and the
// actors' skill conditions), the battle's cap of the CKL value from the
// global setting "MaxCKLValue", the buffs' sounds played and stopped by the
// audio component, the buff icons on their actors' widgets (through the
// actors' HUD seam), item flights to the battle panel, and the effects scaled
// to their carrier's size by their particle scaler. The other presentation
// calls (particle shows, floating texts) are dropped: nothing is recorded, so
// a long session does not accumulate them. Main thread only.
#include "battle/flow/CoordinatorServices.h"
#include "platform/engine/Handle.h"

#include <map>
#include <memory>

namespace zarn::engine {
class AudioSource;
}

namespace ZarnDaemon {

class ClientBuffBattleServices final : public ZarnGamePlay::CoordinatorBuffServices,
                                       public std::enable_shared_from_this<ClientBuffBattleServices> {
public:
  // The setting's value; 0 (logged once) while the tables lack it.
  [[nodiscard]] float MaxCKLValue() const override;
  // "audio": the sound through the audio component, a start sound (flag) kept
  // by its buff so that "audio-stop" stops it. "icon", "boss-icon" and
  // "icon-remove": the icons of the carrying actor. Everything else is dropped.
  void Present(const ZarnGamePlay::BuffPresentationCall& call) override;
  // An item icon flies from the point to the battle panel (the HUD's item flight).
  void FlyToUIByTypeID(int itemTypeId, const zarn::engine::Vector3& from) override;
  void ScaleParticle(zarn::engine::SceneObject& object, float scale) override;

  // The start sounds playing, by buff key (tools and tests).
  [[nodiscard]] std::size_t PlayingStartSounds() const noexcept { return startSounds_.size(); }

private:
  std::map<int, zarn::engine::Handle<zarn::engine::AudioSource>> startSounds_;
  mutable bool settingMissingLogged_ = false;
};

}  // namespace ZarnDaemon
