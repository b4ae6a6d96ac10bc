#pragma once
// A bare position marker used as a lock target: no handlers, no physics step,
// no avatar; every body-part locator is its own transform. Target searches
// take them from LocatingActorPool, which hands them back when the battle ends.
#include "battle/actors/Actor.h"

#include <vector>

namespace ZarnGamePlay {

class LocatingActor : public Actor {
public:
  [[nodiscard]] zarn::engine::Transform* GetActorPartByIndex(int) const override { return &GetTransform(); }

protected:
  void OnCreated() override {}
  void OnActivated() override {}
  void OnDeactivated() override {}
  void OnPhysicsStep() override {}
};

// The markers of one battle, reused across searches.
class LocatingActorPool {
public:
  // A marker at `position`: an idle one when there is one, else a new object.
  LocatingActor* Take(const zarn::engine::Vector3& position);
  // Every marker handed out goes idle again (the battle's end).
  void ReturnAll();
  // Destroys the markers (the pool's owner goes away).
  void Clear();
  [[nodiscard]] std::size_t InUse() const noexcept { return used_; }
  [[nodiscard]] std::size_t Size() const noexcept { return markers_.size(); }

private:
  std::vector<LocatingActor*> markers_;
  std::size_t used_ = 0;
};

}  // namespace ZarnGamePlay
