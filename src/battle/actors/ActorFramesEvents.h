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

private:
  Actor* _actor = nullptr;
};

class ActorMouseEvents : public zarn::engine::Component {
public:
  void SetActor(Actor* actor) noexcept { _actor = actor; }
  [[nodiscard]] Actor* GetActor() const noexcept { return _actor; }

private:
  Actor* _actor = nullptr;
};

}  // namespace ZarnGamePlay
