#include "battle/flow/ActorShadows.h"

#include "battle/actors/Actor.h"
#include "battle/flow/BattleManager.h"
#include "platform/engine/ContactVolume.h"
#include "platform/engine/Presentation.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/ShadowCasterRecorder.h"

namespace ZarnGamePlay {

void ActorShadows::AddShadowToSingleActor(Actor& actor) {
  if (!actor.SkinMeshRenders.empty()) DoAddShadowJob(actor, actor.SkinMeshRenders);
}

void ActorShadows::AddShadowToAllActors() {
  for (const auto& [id, actor] : manager_.AllActors) {
    if (actor) AddShadowToSingleActor(*actor);
  }
}

void ActorShadows::DoAddShadowJob(Actor& actor, const std::vector<zarn::engine::SceneObject*>& renderers) {
  actor.PlanarShadowCasterIDs.clear();
  const auto* capsule = actor.Avatar() ? actor.Avatar()->GetComponent<zarn::engine::CapsuleVolume>() : nullptr;
  const bool needClip = capsule && capsule->Center().y < capsule->height * 0.5f;
  for (zarn::engine::SceneObject* renderer : renderers) {
    if (!renderer || !renderer->ActiveInHierarchy()) continue;
    actor.PlanarShadowCasterIDs.push_back(zarn::engine::Presentation::PlanarShadows().Add(
        renderer, &actor.Object(), needClip, actor.ActorRadius(), actor.ActorHeight()));
    if (actor.Side == BattleSide::Player && !isSSRPlainHeightSetted_) {
      manager_.Services().Environment->SetSSRPlainHeightLocator(&actor.Object());
      isSSRPlainHeightSetted_ = true;
    }
  }
}

void ActorShadows::DeleteSingleActorShadow(std::vector<int>& planarShadowCasterIDs) {
  for (int id : planarShadowCasterIDs) zarn::engine::Presentation::PlanarShadows().Delete(id);
  planarShadowCasterIDs.clear();
}

void ActorShadows::DeleteAllActorsShadow() { zarn::engine::Presentation::PlanarShadows().DeleteAll(); }

}  // namespace ZarnGamePlay
