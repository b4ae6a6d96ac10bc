#pragma once
// Avatars from the object pool (PoolManager): the avatar source of a running
// client. Without a pool a request is logged and never answered.
#include "battle/actors/ActorServices.h"

namespace ZarnGamePlay {

class PoolAvatarSource : public ActorAvatarSource {
public:
  void Instantiate(const std::string& url, const zarn::engine::Vector3& pos, const zarn::engine::Quaternion& rot,
                   zarn::engine::SceneObject* parent, bool visible, Ready ready) override;
  void Store(zarn::engine::SceneObject* object, float delay) override;
  zarn::engine::SceneObject* TakeIdle(std::string_view url, const zarn::engine::Vector3& pos,
                                      const zarn::engine::Quaternion& rot, zarn::engine::SceneObject* parent,
                                      bool visible) override;
};

}  // namespace ZarnGamePlay
