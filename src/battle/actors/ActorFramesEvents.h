#pragma once
// Components on the avatar template: ActorFramesEvents takes the animation
// events of the avatar's clips to its actor, ActorMouseEvents the presses.
#include "platform/engine/Animator.h"
#include "platform/engine/Component.h"

namespace ZarnGamePlay {

class Actor;

class ActorFramesEvents : public zarn::engine::Component, public zarn::engine::NamedAnimationEvents {
public:
  void SetActor(Actor* actor) noexcept { _actor = actor; }
  [[nodiscard]] Actor* GetActor() const noexcept { return _actor; }

protected:
  void OnCreated() override;
  // The avatar goes back to the pool or is hidden: its planar shadows go.
  void OnDeactivated() override;

private:
  Actor* _actor = nullptr;
};

// The press receiver of the avatar's collider: the battle input calls
// OnPressed when the player presses on it.
class ActorMouseEvents : public zarn::engine::Component {
public:
  // The sound of a chosen skill target.
  static constexpr int kChooseTargetAudio = 2081;
  void SetActor(Actor* actor) noexcept { _actor = actor; }
  [[nodiscard]] Actor* GetActor() const noexcept { return _actor; }
  // Chooses the unit as a skill target, else runs its click triggers (client
  // battles) or tells the server (server-driven battles).
  void OnPressed();
  // Ends a manual skill-target choice on the unit when it may be chosen.
  void DoChooseSkillTargetJob();

private:
  Actor* _actor = nullptr;
};

}  // namespace ZarnGamePlay
