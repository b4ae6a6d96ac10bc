#pragma once
// The planar shadows of the battle's actors: one caster per active renderer
// of an actor's avatar, registered with the render pipeline; the first
// player actor registered in a battle also gives the reflection plane its
// height marker.
#include <vector>

namespace zarn::engine {
class SceneObject;
}

namespace ZarnGamePlay {

class Actor;
class BattleManager;

class ActorShadows {
public:
  explicit ActorShadows(BattleManager& manager) noexcept : manager_(manager) {}

  void AddShadowToSingleActor(Actor& actor);
  void AddShadowToAllActors();
  // Replaces the actor's PlanarShadowCasterIDs with one caster per renderer
  // active in the hierarchy.
  void DoAddShadowJob(Actor& actor, const std::vector<zarn::engine::SceneObject*>& renderers);
  static void DeleteSingleActorShadow(std::vector<int>& planarShadowCasterIDs);
  static void DeleteAllActorsShadow();
  // A new battle: the next player actor sets the height marker again.
  void Reset() noexcept { isSSRPlainHeightSetted_ = false; }

private:
  BattleManager& manager_;
  bool isSSRPlainHeightSetted_ = false;
};

}  // namespace ZarnGamePlay
