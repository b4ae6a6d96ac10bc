/*
 * Jitters an object's local position for a limited time and then puts it back. Deserialize
 * supplies the settings, and the first frame starts a routine that resumes once per frame until
 * the time is used up.
 */
#include "world/DialogEffect.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Random.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/ui/UIFields.h"

namespace ZarnGamePlay {

using zarn::engine::Vector3;

ZARN_COMPONENT(DialogEffect);

void DialogEffect::Deserialize(const zarn::io::Json& fields) {
  const zarn::ui::Fields f(fields, "DialogEffect");
  f.Read("Time", Time);
  f.Read("Range", Range);
  f.ReadEnum("Type", Type, {"Normal", "Shake"});
}

void DialogEffect::OnFirstFrame() { StartRoutine(Shake()); }

zarn::engine::Routine DialogEffect::Shake() {
  co_await zarn::engine::WaitSeconds(kStartDelay);
  // Type is tested after the delay, so a change made during the wait still counts.
  if (Type != DialogEffectType::Shake) co_return;
  zarn::engine::Transform& t = Object().GetTransform();
  // Each offset is taken from this point, so the jitter does not drift.
  const Vector3 origin = t.LocalPosition();
  auto& random = zarn::engine::Random::Cosmetic();
  // With Time 0.8 and Range 0.1, the amplitude at 0.4 seconds is 0.05. A Time of 0 or less skips
  // the loop, and so the division too.
  for (float elapsed = 0.0f; elapsed < Time;) {
    // The jitter fades out towards the end of the shake.
    const float amplitude = Range * (1.0f - elapsed / Time);
    t.SetLocalPosition(Vector3(origin.x + random.Range(-amplitude, amplitude), origin.y + random.Range(-amplitude, amplitude), origin.z));
    co_await zarn::engine::WaitFrame();
    elapsed += zarn::engine::Time::DeltaTime();
  }
  t.SetLocalPosition(origin);
}

}  // namespace ZarnGamePlay
