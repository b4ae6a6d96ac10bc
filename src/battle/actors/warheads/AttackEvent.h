#pragma once
// One event of a projectile launcher (template data): the flying visual
// effect with its flight settings and explosion, or a flight sound.
#include "battle/actors/warheads/WarHeadTypes.h"
#include "platform/engine/Component.h"

#include <memory>
#include <string>

namespace zarn::engine {
class AudioClip;
}

namespace ZarnGamePlay {

class AttackEvent : public zarn::engine::Component {
public:
  AttackEventTypes Type = AttackEventTypes::None;
  BallisticCurveType BallisticType = BallisticCurveType::None;
  // The flight sound (PlayAudio), started WaitTime seconds after the launch.
  std::shared_ptr<zarn::engine::AudioClip> AudioClip;
  float WaitTime = 0;
  float Volume = 1;
  bool IsLoop = false;
  // The flying visual effect (PlayParticleFX) and the explosion the warhead spawns.
  std::string ParticleFXTemplate;
  std::string ExplosionFXTemplate;
  std::shared_ptr<zarn::engine::AudioClip> ExplosionAudioClip;
  float ExplosionVolume = 1;
  bool ExplosionIsLoop = false;
  float FlyingSpeed = 5;
  bool Rotate = true;

  void Deserialize(const zarn::io::Json& fields) override;
};

}  // namespace ZarnGamePlay
