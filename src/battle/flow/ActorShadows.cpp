/*
 * Registers planar shadow casters for actors and removes them again, choosing on each call between
 * the render pipeline and the engine's own recorder. Adding walks an actor's renderers and stores
 * the returned ids on the actor; deleting one actor's shadow takes that id list back. A flag kept
 * for the battle lets one player actor supply the reflection height until Reset.
 */
#include "battle/flow/ActorShadows.h"

#include "battle/actors/Actor.h"
#include "battle/flow/BattleManager.h"
#include "render/PellumarRenderMasterControlAgent.h"

#include "platform/engine/ContactVolume.h"
#include "platform/engine/MeshRenderer.h"
#include "platform/engine/Presentation.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/ShadowCasterRecorder.h"

namespace ZarnGamePlay {

namespace {

using ZarnRender::PellumarRenderMasterControlAgent;

// The casters go to the render pipeline's planar shadows through the render
// facade; a process without a registered pipeline (a battle run without the
// client's main camera) keeps them in the engine's recorder instead.
bool ToPipeline() noexcept { return PellumarRenderMasterControlAgent::Pipeline() != nullptr; }

// An id belongs to the store that issued it, so the pipeline's presence has to be the same when
// the caster is deleted.
int AddCaster(zarn::engine::SceneObject& renderer, zarn::engine::SceneObject& locator, bool needClip, float radius,
              float height) {
  if (!ToPipeline()) return zarn::engine::Presentation::PlanarShadows().Add(&renderer, &locator, needClip, radius, height);
  return PellumarRenderMasterControlAgent::AddPlanarShadowCaster(renderer.GetComponent<zarn::engine::Renderer>(),
                                                                 &locator.GetTransform(), needClip, radius, height);
}

}  // namespace

void ActorShadows::AddShadowToSingleActor(Actor& actor) {
  if (!actor.SkinMeshRenders.empty()) DoAddShadowJob(actor, actor.SkinMeshRenders);
}

void ActorShadows::AddShadowToAllActors() {
  for (const auto& [id, actor] : manager_.AllActors) {
    if (actor) AddShadowToSingleActor(*actor);
  }
}

void ActorShadows::DoAddShadowJob(Actor& actor, const std::vector<zarn::engine::SceneObject*>& renderers) {
  // Only the list is emptied; casters behind the old ids stay registered unless
  // DeleteSingleActorShadow has run first.
  actor.PlanarShadowCasterIDs.clear();
  const auto* capsule = actor.Avatar() ? actor.Avatar()->GetComponent<zarn::engine::CapsuleVolume>() : nullptr;
  // True when the capsule's bottom lies below its local origin: height 2 with centre y 0.8 puts
  // the bottom at -0.2 and clips, while centre y 1 puts it at 0 and does not.
  const bool needClip = capsule && capsule->Center().y < capsule->height * 0.5f;
  for (zarn::engine::SceneObject* renderer : renderers) {
    if (!renderer || !renderer->ActiveInHierarchy()) continue;
    actor.PlanarShadowCasterIDs.push_back(AddCaster(*renderer, actor.Object(), needClip, actor.ActorRadius(), actor.ActorHeight()));
    // Placed after the skip above, so a player actor without an active renderer leaves the marker
    // to a later one.
    if (actor.Side == BattleSide::Player && !isSSRPlainHeightSetted_) {
      manager_.Services().Environment->SetSSRPlainHeightLocator(&actor.Object());
      isSSRPlainHeightSetted_ = true;
    }
  }
}

void ActorShadows::DeleteSingleActorShadow(std::vector<int>& planarShadowCasterIDs) {
  for (int id : planarShadowCasterIDs) {
    if (ToPipeline()) PellumarRenderMasterControlAgent::DeletePlanarShadowCaster(id);
    else zarn::engine::Presentation::PlanarShadows().Delete(id);
  }
  planarShadowCasterIDs.clear();
}

// The actors' own id lists are not touched and keep ids of deleted casters until they are cleared
// or refilled.
void ActorShadows::DeleteAllActorsShadow() {
  if (ToPipeline()) PellumarRenderMasterControlAgent::DeleteAllPlanarShadowCasters();
  else zarn::engine::Presentation::PlanarShadows().DeleteAll();
}

}  // namespace ZarnGamePlay
