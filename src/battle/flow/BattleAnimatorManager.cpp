/*
 * Loads a table of animator triggers from scene fields, binds each trigger to its animator, and
 * can play the table through as one routine. Deserialize stores the triggers and, in a separate
 * flat list, their animator paths; OnCreated later walks both in the same order to resolve them.
 * The follower is independent and copies a hero's pose each frame.
 */
#include "battle/flow/BattleAnimatorManager.h"

#include "battle/actors/Actor.h"
#include "battle/flow/BattleManager.h"
#include "battle/flow/MarkerFields.h"
#include "platform/engine/Animator.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/SceneObject.h"
#include "platform/io/Json.h"

namespace ZarnGamePlay {

ZARN_COMPONENT(BattleAnimatorManager);
ZARN_COMPONENT(FollowTeamMember);

using zarn::io::Json;

void AnimatorData::Fire() const {
  if (zarn::engine::Animator* animator = Anim.Get()) animator->SetTrigger(Trigger);
}

// A wait of zero is skipped, so the next triggers fire in the same frame. With waits of 2 and 1
// the second entry starts about 3 seconds after the first.
zarn::engine::Routine BattleAnimatorManager::PreView() {
  for (const BattleAnimator& entry : AnimatorList) {
    for (const AnimatorData& data : entry.StartAnimatorDataList) data.Fire();
    if (entry.StartBattleWiatTime > 0) co_await zarn::engine::WaitSeconds(entry.StartBattleWiatTime);
    for (const AnimatorData& data : entry.EndAnimatorDataList) data.Fire();
    if (entry.EndBattleWiatTime > 0) co_await zarn::engine::WaitSeconds(entry.EndBattleWiatTime);
  }
}

void BattleAnimatorManager::Deserialize(const Json& fields) {
  const auto list = fields.find("AnimatorList");
  // A missing or malformed list leaves the present table as it is.
  if (list == fields.end() || !list->is_array()) return;
  AnimatorList.clear();
  animPaths_.clear();
  auto readTriggers = [this](const Json& entry, const char* key, std::vector<AnimatorData>& out) {
    const auto triggers = entry.find(key);
    if (triggers == entry.end() || !triggers->is_array()) return;
    for (const Json& data : *triggers) {
      if (!data.is_object()) continue;
      out.emplace_back(data.value("Trigger", std::string()));
      // One path is stored for each trigger kept, even an empty one, since OnCreated pairs them by
      // position alone.
      animPaths_.push_back(MarkerFields::Path(data, "Anim"));
    }
  };
  for (const Json& entry : *list) {
    if (!entry.is_object()) continue;
    BattleAnimator& animator = AnimatorList.emplace_back();
    // Start before end is the order OnCreated reads the paths in; swapping these calls would bind
    // triggers to the wrong animators.
    readTriggers(entry, "StartAnimatorDataList", animator.StartAnimatorDataList);
    readTriggers(entry, "EndAnimatorDataList", animator.EndAnimatorDataList);
    animator.IsFold = entry.value("IsFold", animator.IsFold);
    animator.StartBattleWiatTime = entry.value("StartBattleWiatTime", animator.StartBattleWiatTime);
    animator.EndBattleWiatTime = entry.value("EndBattleWiatTime", animator.EndBattleWiatTime);
  }
}

void BattleAnimatorManager::OnCreated() {
  std::size_t next = 0;
  // An entry with two start triggers and one end trigger uses paths 0, 1 and 2, so the next entry
  // begins at 3.
  for (BattleAnimator& entry : AnimatorList) {
    for (auto* list : {&entry.StartAnimatorDataList, &entry.EndAnimatorDataList}) {
      for (AnimatorData& data : *list) {
        if (next >= animPaths_.size()) return;
        const std::string& path = animPaths_[next++];
        // An animator that is already set is kept, but its path has been consumed above, which
        // keeps later triggers aligned.
        if (!data.Anim) data.Anim = MarkerFields::ResolveComponent<zarn::engine::Animator>(Object(), path, "Anim");
      }
    }
  }
}

void FollowTeamMember::Deserialize(const Json& fields) { _smooth = fields.value("_smooth", _smooth); }

void FollowTeamMember::OnFrame() {
  const BattleManager* manager = BattleManager::Instance.Get();
  if (!manager) return;
  for (const Actor* actor : manager->PlayerTeam) {
    // Null and inactive members are passed over, so the follower moves to the next active hero in
    // team order when the leading one is deactivated.
    if (!actor || !actor->Object().ActiveInHierarchy()) continue;
    const zarn::engine::Transform& hero = actor->GetTransform();
    GetTransform().SetPositionAndRotation(hero.Position(), hero.Rotation());
    return;
  }
}

}  // namespace ZarnGamePlay
