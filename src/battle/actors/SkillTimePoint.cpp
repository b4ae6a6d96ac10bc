/*
 * Loads the events and time points of a skill's timelines from template data, and gives an
 * activated time point an event to run. A key missing from the data leaves its member at the
 * current value, so on a first read the header's defaults stand.
 */
#include "battle/actors/SkillTimePoint.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/SceneObject.h"

#include <nlohmann/json.hpp>

namespace ZarnGamePlay {

ZARN_COMPONENT(SkillEvent);
ZARN_COMPONENT(SkillEventPlayAudio);
ZARN_COMPONENT(SkillTimePoint);

void SkillEvent::Deserialize(const zarn::io::Json& fields) {
  // The kind is stored as a number, so the default passes through int and back; a stored 6 becomes
  // ShakeCamera.
  Type = static_cast<SkillEventTypes>(fields.value("Type", static_cast<int>(Type)));
  IsLoop = fields.value("IsLoop", IsLoop);
  Volume = fields.value("Volume", Volume);
  NeedPauseBgMusic = fields.value("NeedPauseBgMusic", NeedPauseBgMusic);
  ParticleFXTemplate = fields.value("ParticleFXTemplate", ParticleFXTemplate);
  ParticleFXSelfRefTransName = fields.value("ParticleFXSelfRefTransName", ParticleFXSelfRefTransName);
  IsAttached = fields.value("IsAttached", IsAttached);
  DestroyTime = fields.value("DestroyTime", DestroyTime);
  IsDestroyed = fields.value("IsDestroyed", IsDestroyed);
  IsReferenceRotation = fields.value("IsReferenceRotation", IsReferenceRotation);
  AniTriggerName = fields.value("AniTriggerName", AniTriggerName);
  ContinueAniTriggerName = fields.value("ContinueAniTriggerName", ContinueAniTriggerName);
  ShakeRange = fields.value("ShakeRange", ShakeRange);
  ShakeDuration = fields.value("ShakeDuration", ShakeDuration);
  ParticleFXTargetRefLocatorType = fields.value("ParticleFXTargetRefLocatorType", ParticleFXTargetRefLocatorType);
}

void SkillTimePoint::Deserialize(const zarn::io::Json& fields) { TimePoint = fields.value("TimePoint", TimePoint); }

void SkillTimePoint::OnActivated() {
  // An Event set earlier is kept, so activating again neither replaces it nor adds another.
  if (!Event) Event = Object().GetComponent<SkillEvent>();
  // The added event keeps Type None.
  if (!Event) Event = Object().AddComponent<SkillEvent>();
}

}  // namespace ZarnGamePlay
