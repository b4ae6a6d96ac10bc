/*
 * Plays actors into and out of the field as timed routines that run on the battle manager. Both
 * landing entry points go through Land, which parks the avatar and starts LandingRoutine; that
 * shows the effect, tweens the avatar down and reports the touch-down. The report goes either to a
 * shared group counter, whose last count starts the delayed group callback, or straight to a
 * single actor's callback. Flying out starts from the effect's arrival instead and reuses the same
 * tween in the other direction.
 */
#include "battle/flow/ActorLanding.h"

#include "battle/actors/Actor.h"
#include "battle/flow/BattleManager.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"

#include <algorithm>

namespace ZarnGamePlay {

using zarn::engine::Handle;
using zarn::engine::Routine;
using zarn::engine::SceneObject;
using zarn::engine::Vector3;
using zarn::engine::WaitFrame;
using zarn::engine::WaitSeconds;

namespace {

// Where a parked avatar waits, outside the world.
constexpr Vector3 kOutSideWorld(9999, 9999, 9999);

// Keeps the height and flattens the width and depth: (2, 3, 2) becomes (0, 3, 0).
Vector3 Narrow(const Vector3& scale) { return {0, scale.y, 0}; }

// The effects' paths as the environment takes them, made once: a landing
// builds no path.
const std::string kBirthPath = ActorLanding::kBirthParticle;
const std::string kDisappearPath = ActorLanding::kDisappearParticle;

}  // namespace

void ActorLanding::ActorsStartLanding(const std::vector<Actor*>& actors, LandingCallBack callBack, bool needAudioEffect) {
  auto group = std::make_shared<Group>();
  // The total is fixed before the loop because null and dead actors are counted inside it. With
  // three entries, one of them null, the null brings the count to 1 and the group still waits for
  // the other two.
  group->total = static_cast<int>(actors.size());
  group->callBack = std::move(callBack);
  for (Actor* actor : actors) {
    if (actor) Land(*actor, group, nullptr, kGroupDelay, true);
    else CountLanded(group);
  }
  // Nobody to land: the group is complete as it starts.
  if (actors.empty()) manager_.StartRoutine(GroupCompleted(group));
  // Waits the same kGroupDelay as the landings, so the sound comes as the birth effects are
  // requested.
  if (needAudioEffect) manager_.StartRoutine(LandingSound());
}

void ActorLanding::SingleActorStartLanding(Actor& actor, LandingCallBack callBack, bool isSingleActor, float delayTime,
                                           bool isNeedScale) {
  if (isSingleActor) {
    // Tested before the random delay is drawn, so a dead actor takes no number from the cosmetic
    // generator.
    if (actor.IsDead()) {
      if (callBack) callBack(&actor);
      return;
    }
    delayTime += manager_.CosmeticRandom().Range(0.0f, kSingleDelaySpread);
    Land(actor, nullptr, std::move(callBack), delayTime, isNeedScale);
    return;
  }
  auto group = std::make_shared<Group>();
  group->total = 1;
  group->callBack = std::move(callBack);
  Land(actor, group, nullptr, delayTime, isNeedScale);
}

// Exactly one of `group` and `single` is meant to report the landing. Every path out of here must
// lead to one CountLanded for a group, or its total is not reached and its callback does not come.
void ActorLanding::Land(Actor& actor, const std::shared_ptr<Group>& group, LandingCallBack single, float delayTime,
                        bool isNeedScale) {
  SceneObject* avatar = actor.Avatar();
  if (actor.IsDead() || !avatar) {
    if (!avatar && !actor.IsDead()) zarn::engine::Log::Error("landing: actor {} has no avatar; it counts as landed", actor.ActorId);
    if (group) CountLanded(group);
    else if (single) single(&actor);
    return;
  }
  zarn::engine::Transform& transform = avatar->GetTransform();
  transform.SetLocalPosition(kOutSideWorld);
  // Without this the avatar keeps its present scale, and the tween starts from that instead of
  // from a thin line.
  if (isNeedScale) transform.SetLocalScale(Narrow(actor.OldLocalScale));
  manager_.StartRoutine(LandingRoutine(Handle<Actor>(actor), group, std::move(single), delayTime));
}

Routine ActorLanding::LandingRoutine(Handle<Actor> actor, std::shared_ptr<Group> group, LandingCallBack single,
                                     float delayTime) {
  // For a group delay of 0.5 s: effect at 0.5, drop from 0.6, touch-down at about 0.75 and the
  // group's callback at about 1.25.
  co_await WaitSeconds(delayTime);
  if (actor) ShowEffect(kBirthPath, *actor, nullptr);
  co_await WaitSeconds(kEffectLead);
  // The handle is read again after each wait, since the actor may be destroyed while the routine
  // sleeps.
  if (Actor* landing = actor.Get(); landing && landing->Avatar()) {
    landing->Avatar()->GetTransform().SetLocalPosition(Vector3());
    co_await TweenAvatar(actor, landing->OldLocalScale, Vector3(0, kDropHeight, 0), Vector3(), kDropSeconds);
  }
  // The touch-down; an actor destroyed meanwhile counts as landed too.
  if (group) CountLanded(group);
  else if (single && actor) single(actor.Get());
}

void ActorLanding::CountLanded(const std::shared_ptr<Group>& group) {
  // Equality lets the completion start once, at the count that reaches the total; this relies on
  // each actor being counted a single time.
  if (++group->landed == group->total) manager_.StartRoutine(GroupCompleted(group));
}

Routine ActorLanding::GroupCompleted(std::shared_ptr<Group> group) {
  co_await WaitSeconds(kGroupCallBackDelay);
  if (group->callBack) group->callBack(nullptr);
}

Routine ActorLanding::LandingSound() {
  co_await WaitSeconds(kGroupDelay);
  manager_.Services().Environment->PlayOneShotAudio(kLandingAudio);
}

// Reads the starting scale from the avatar itself and sets the starting position at once, before
// the first frame passes. The actor and its avatar must exist at the call; afterwards they are
// checked each frame, and the tween ends early if either is gone.
Routine ActorLanding::TweenAvatar(Handle<Actor> actor, Vector3 toScale, Vector3 fromPosition, Vector3 toPosition,
                                  float seconds) {
  const Vector3 fromScale = actor->Avatar()->GetTransform().LocalScale();
  float elapsed = 0;
  actor->Avatar()->GetTransform().SetLocalPosition(fromPosition);
  // Frame times summed in floats fall a hair short of the length.
  constexpr float kTolerance = 1e-4f;
  while (elapsed + kTolerance < seconds) {
    co_await WaitFrame{};
    if (!actor || !actor->Avatar()) co_return;
    elapsed = std::min(seconds, elapsed + zarn::engine::Time::DeltaTime());
    // The last step uses exactly 1, so the avatar ends on its targets without a rounding
    // remainder. A drop from 3 over 0.15 s with frames of 0.05 s passes heights 2, 1 and 0.
    const float t = elapsed + kTolerance >= seconds ? 1.0f : elapsed / seconds;
    zarn::engine::Transform& transform = actor->Avatar()->GetTransform();
    transform.SetLocalScale(fromScale + (toScale - fromScale) * t);
    transform.SetLocalPosition(fromPosition + (toPosition - fromPosition) * t);
  }
}

void ActorLanding::SingleActorStartFlying(Actor& actor, LandingCallBack callBack) {
  if (actor.IsDead()) return;
  Handle<Actor> flying(actor);
  Handle<BattleManager> manager(&manager_);
  // The effect may arrive later, so the callback holds handles rather than references and checks
  // them then. The actor's callback runs once the tween has been started, not when it has
  // finished.
  ShowEffect(kDisappearPath, actor, [flying, manager, callBack = std::move(callBack)] {
    Actor* target = flying.Get();
    if (!target) return;
    if (target->Avatar() && manager) {
      manager->StartRoutine(TweenAvatar(flying, Narrow(target->OldLocalScale), Vector3(), Vector3(0, kDropHeight, 0), kFlySeconds));
    }
    if (callBack) callBack(target);
  });
}

void ActorLanding::HandBackEffect(SceneObject* effect) {
  if (!effect) return;
  if (BattleManager* manager = BattleManager::Instance.Get()) {
    manager->Services().Environment->StoreTemplate(effect, kEffectHandBack);
  }
}

void ActorLanding::ShowEffect(const std::string& path, const Actor& actor, std::function<void()> shown) {
  std::shared_ptr<BattleFlowEnvironment> env = manager_.Services().Environment;
  const zarn::engine::Transform& transform = actor.GetTransform();
  if (!shown) {
    // A plain function, which the callback holds without the heap: each
    // landing shows its effect.
    env->TakeTemplate(path, transform.Position(), transform.Rotation(), &HandBackEffect);
    return;
  }
  env->TakeTemplate(path, transform.Position(), transform.Rotation(),
                    [env, shown = std::move(shown)](SceneObject* effect) {
                      // Without an effect `shown` is not called, so a flight neither moves the
                      // avatar nor calls back.
                      if (!effect) return;
                      env->StoreTemplate(effect, kEffectHandBack);
                      if (shown) shown();
                    });
}

}  // namespace ZarnGamePlay
