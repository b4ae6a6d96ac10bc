// The skill effects on show: hiding one and steering one, with the control
// remembered for an effect whose object has not arrived yet.
#include "serverbattle/ServerBattleManager.h"

#include "platform/engine/Animator.h"
#include "platform/engine/SceneObject.h"
#include "records/skills/SkillEffectItem.h"

#include <cmath>

namespace ZarnServerBattle {

using zarn::engine::SceneObject;

// Converts only a negative percent of an item in progress mode 1; others are returned unchanged.
// An inversion of -2, a percent of -0.5 and a forward time of 4 would give -2 * -0.5 / 4 = 0.25.
float ServerBattleManager::GetProgressEffectForwardPercent(const ZarnGamePlay::SkillEffectItem& item, float percent) {
  if (percent >= 0 || item->ProgressMode != 1) return percent;
  // Without a forward time the effect starts at its beginning.
  if (std::fabs(item->ProgressForwardTime) < 1e-6f) return 0;
  return item->ProgressReverseTimeInversion * percent / item->ProgressForwardTime;
}

// True only if the object still existed and was stored. An entry whose object is gone is erased
// too, but yields false.
bool ServerBattleManager::ForgetSkillEffect(int instanceId) {
  const auto shown = _showingSkillEffects.find(instanceId);
  if (shown == _showingSkillEffects.end()) return false;
  SceneObject* object = shown->second.Get();
  _showingSkillEffects.erase(shown);
  if (object) StoreEffect(*object);
  return object != nullptr;
}

void ServerBattleManager::ControlSkillEffect(int instanceId, int controlType, float controlValue,
                                             const ZarnGamePlay::SkillEffectItem& item) {
  const auto shown = _showingSkillEffects.find(instanceId);
  SceneObject* object = shown == _showingSkillEffects.end() ? nullptr : shown->second.Get();
  if (!object) {
    // Only the control type is kept, not its value; a later control for the same id replaces it.
    NeedControlEffects[instanceId] = controlType;
    return;
  }
  auto* animator = object->GetComponent<zarn::engine::Animator>();
  if (!animator) return;
  switch (controlType) {
    case -1: {
      // Undoes the stop of control 0, since direction and pace come from the "Speed" parameter.
      animator->SetSpeed(1);
      const float speed = GetReverseSpeed(item);
      animator->SetFloat("Speed", speed);
      animator->Play(kProgressEffectState, 0, std::fabs(speed) < 1e-6f ? 0.0f : controlValue);
      break;
    }
    case 0: animator->SetSpeed(0); break;
    case 1:
      animator->SetSpeed(1);
      // Other effects simply run on from where they stopped; only progress effects are
      // repositioned.
      if (item->IsProgressEffectType) {
        animator->SetFloat("Speed", 1);
        animator->Play(kProgressEffectState, 0, GetProgressEffectForwardPercent(item, controlValue));
      }
      break;
    default: break;
  }
}

}  // namespace ZarnServerBattle
