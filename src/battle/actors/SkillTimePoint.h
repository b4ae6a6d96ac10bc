#pragma once
// The entries of a skill action's two timelines: a time point on the
// performance counter and the presentation event it runs then (particles on
// the caster or the targets, a sound, an animator trigger, a shuttle dash
// hold, a camera shake, lines from the caster to each target). The events
// are template data shared by every performance of their behaviour object;
// only the line objects of a running line event belong to one performance.
// SkillBehaviour runs them. Main thread only.
#include "platform/engine/Component.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zarn::engine {
class AudioClip;
class LineDrawer;
class SceneObject;
class Transform;
}  // namespace zarn::engine

namespace ZarnGamePlay {

enum class SkillEventTypes : std::int32_t {
  None = 0,
  PlayParticleFX = 1,
  SkillEffect = 2,
  PlayAudio = 3,
  TriggerAnimation = 4,
  MoveToTarget = 5,
  ShakeCamera = 6,
  PlayParticleFXAtTarget = 7,
  PlayLineEffect = 8,
};

class SkillEvent : public zarn::engine::Component {
public:
  SkillEventTypes Type = SkillEventTypes::None;
  std::shared_ptr<zarn::engine::AudioClip> AudioClip;  // kind 3
  bool IsLoop = false;
  float Volume = 1;
  bool NeedPauseBgMusic = false;
  // Template path of the particle (kinds 1, 7) or of the line object (kind 8).
  std::string ParticleFXTemplate;
  // The reference node of the last run (kinds 1, 7, 8).
  zarn::engine::Transform* ParticleFXSelfRefTrans = nullptr;
  // Child path under the caster's avatar of the reference node (kinds 1, 8).
  std::string ParticleFXSelfRefTransName;
  bool IsAttached = false;
  float DestroyTime = 0;
  bool IsDestroyed = false;
  bool IsReferenceRotation = false;
  std::string AniTriggerName;
  std::string ContinueAniTriggerName;  // empty: no channel animation
  float ShakeRange = 0.25f;
  float ShakeDuration = 0.8f;
  // Actor::Locators index of the body part of each target (kinds 7, 8); 0 none.
  int ParticleFXTargetRefLocatorType = 0;
  // Run-time of a line event: one line object per locked target and the line
  // components under each.
  std::vector<zarn::engine::SceneObject*> LineEffect;
  std::vector<std::vector<zarn::engine::LineDrawer*>> LineRenders;

  void Deserialize(const zarn::io::Json& fields) override;
};

// A sound event; the same as SkillEvent.
class SkillEventPlayAudio : public SkillEvent {};

class SkillTimePoint : public zarn::engine::Component {
public:
  float TimePoint = 0;  // seconds of the performance counter
  SkillEvent* Event = nullptr;

  void Deserialize(const zarn::io::Json& fields) override;

protected:
  // Without an event, a plain one is added to this object and kept.
  void OnActivated() override;
};

}  // namespace ZarnGamePlay
