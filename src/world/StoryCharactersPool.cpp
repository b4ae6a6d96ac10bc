/*
 * Keeps one model per story character and shows or hides it by moving it between its mount and a
 * far-off position. InitCharacters loads models ahead of time, hidden, while ShowCharacter brings
 * the speaker into view and loads it when the pool lacks it. Both loads go through LoadCharacter
 * and end in OnCharacterLoaded, which adds the model to the list that all other methods search.
 * Services must be in place before characters are shown; OnCreated supplies default ones if none
 * were set.
 */
#include "world/StoryCharactersPool.h"

#include "world/StoryServices.h"

#include "shell/Tags.h"

#include "platform/engine/Animator.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Template.h"
#include "platform/engine/Transform.h"
#include "platform/ui/UIFields.h"

#include <algorithm>

namespace ZarnGamePlay {

using zarn::engine::Handle;
using zarn::engine::Quaternion;
using zarn::engine::SceneObject;
using zarn::engine::Vector3;
using ZarnRender::CameraSpaceLightingSetupFlags;

ZARN_COMPONENT(StoryCharactersPool);

namespace {

// Setting the layer on the root alone would leave its children on their old layers, so the whole
// tree is walked.
void SetLayerRecursively(SceneObject& object, int layer) {
  object.SetLayer(layer);
  for (SceneObject* child : object.Children()) SetLayerRecursively(*child, layer);
}

}  // namespace

void StoryCharactersPool::Deserialize(const zarn::io::Json& fields) {
  const zarn::ui::Fields f(fields, "StoryCharactersPool");
  f.Read("Left", leftPath_);
  f.Read("Right", rightPath_);
}

// The mount paths start out as "Left" and "Right", so the mounts are looked up even when the scene
// data names none. Mounts or services set beforehand are kept.
void StoryCharactersPool::OnCreated() {
  if (!Left && !leftPath_.empty()) Left = zarn::ui::ResolvePath(Object(), leftPath_);
  if (!Right && !rightPath_.empty()) Right = zarn::ui::ResolvePath(Object(), rightPath_);
  if (!services_) services_ = std::make_shared<StoryServices>();
}

// Null means either that the id has no entry or that its model no longer exists.
SceneObject* StoryCharactersPool::Model(int id) const {
  const auto found = std::find_if(_characters.begin(), _characters.end(), [id](const auto& entry) { return entry.first == id; });
  return found == _characters.end() ? nullptr : found->second.Get();
}

SceneObject* StoryCharactersPool::MountOf(const StoryCommand& command) const {
  return command.Dir == StoryCommand::Direction::RIGHT ? Right : Left;
}

// The side is decided by the mount's object name, not by comparing it with the Left member. The
// left mount must therefore be named exactly "Left"; any other name, or no mount, selects the
// right-hand light.
void StoryCharactersPool::SetLightFor(const SceneObject* mount) {
  services_->ChangeCameraSpaceLightSetup(mount && mount->Name() == "Left" ? CameraSpaceLightingSetupFlags::OSDLeft
                                                                           : CameraSpaceLightingSetupFlags::OSDRight);
}

void StoryCharactersPool::InitCharacters(const std::vector<std::shared_ptr<StoryCommand>>& commands) {
  if (!services_) services_ = std::make_shared<StoryServices>();
  for (const auto& command : commands) {
    // Skips ids that are already pooled, so calling this again with overlapping commands does not
    // reload those models.
    if (!command || Model(command->ID)) continue;
    const auto speaker = services_->FindSpeaker(command->ID);
    if (!speaker || speaker->TemplateURL.empty()) continue;
    LoadCharacter(speaker->TemplateURL, *command, MountOf(*command), false);
  }
}

void StoryCharactersPool::LoadCharacter(const std::string& url, const StoryCommand& command, SceneObject* mount, bool active) {
  if (!services_) services_ = std::make_shared<StoryServices>();
  SetLightFor(mount);
  // The callback may run after this call has returned, so it holds its own copy of the command and
  // handles instead of raw pointers. If the pool is gone by then, the loaded template is ignored.
  services_->LoadTemplate(url, [self = Handle<StoryCharactersPool>(this), command, mount = Handle<SceneObject>(mount),
                                active](const zarn::engine::Template& asset) {
    if (StoryCharactersPool* pool = self.Get()) pool->OnCharacterLoaded(asset, command, mount, active);
  });
}

void StoryCharactersPool::OnCharacterLoaded(const zarn::engine::Template& asset, const StoryCommand& command,
                                            const Handle<SceneObject>& mount, bool active) {
  // The same id can be requested twice before the first load arrives. The later arrival then makes
  // no second model and, if it was meant to be seen, only moves the pooled one to the mount's
  // origin.
  if (SceneObject* pooled = Model(command.ID)) {
    if (active) pooled->GetTransform().SetLocalPosition(Vector3(0.0f, 0.0f, 0.0f));
    return;
  }
  if (!asset) return;  // the loader has logged it
  SceneObject* model = zarn::engine::SceneManager::Instantiate(asset, mount.Get());
  if (!model) return;
  SetLayerRecursively(*model, static_cast<int>(ZarnAux::LayersID::OSD));
  if (command.IsCanChangePSR) SetSceneObjectPSR(*model, command);
  else ResetSceneObject(*model);
  _characters.emplace_back(command.ID, Handle<SceneObject>(model));
  // The position is settled last and replaces the one set above: the mount's origin for an active
  // model, kHidePos for a preloaded one. Rotation and particle scale from the command remain.
  model->GetTransform().SetLocalPosition(active ? Vector3(0.0f, 0.0f, 0.0f) : kHidePos);
}

// All models are moved away first, so the previous speaker is out of view even when the new one
// still has to load or has no template.
void StoryCharactersPool::ShowCharacter(const StoryCommand& command) {
  for (auto& [id, model] : _characters) {
    if (SceneObject* m = model.Get()) m->GetTransform().SetLocalPosition(kHidePos);
  }
  SceneObject* mount = MountOf(command);
  if (SceneObject* model = Model(command.ID)) {
    // The same character may speak from the other side this time, so its model is moved to the
    // mount of this command and the light follows.
    model->SetParent(mount, false);
    SetLightFor(mount);
    // Brings the model back from kHidePos to its mount, with no rotation.
    ResetSceneObject(*model);
    return;
  }
  const auto speaker = services_->FindSpeaker(command.ID);
  if (speaker && !speaker->TemplateURL.empty()) LoadCharacter(speaker->TemplateURL, command, mount, true);
}

// Hidden models stay active and pooled, so the next ShowCharacter needs no load for them.
void StoryCharactersPool::HideCharacters() {
  for (auto& [id, model] : _characters) {
    SceneObject* m = model.Get();
    if (!m) return;
    m->GetTransform().SetLocalPosition(kHidePos);
  }
}

// Clearing the list makes every id count as new, so a later command loads its character again.
void StoryCharactersPool::DestroyCharacters() {
  for (auto& [id, model] : _characters) SceneObject::Destroy(model.Get());
  _characters.clear();
}

void StoryCharactersPool::PlayerCharacterAnimation(const StoryCommand& command) {
  SceneObject* model = Model(command.ID);
  if (!model) return;
  auto animators = model->GetComponentsInChildren<zarn::engine::Animator>(true);
  // Only the first animator found under the model gets the trigger; a model without one is left as
  // it is.
  if (!animators.empty()) animators.front()->SetTrigger(command.Animation);
}

void StoryCharactersPool::PlayStoryAudio(const StoryCommand& command) {
  if (command.Audio.empty()) return;
  services_->PlayStoryVoice(command.Audio);
}

void StoryCharactersPool::ResetSceneObject(SceneObject& model) {
  model.GetTransform().SetLocalPosition(Vector3(0.0f, 0.0f, 0.0f));
  // A zero quaternion is no rotation at all; the rest pose is the identity.
  model.GetTransform().SetLocalRotation(Quaternion::Identity());
}

// Only Scale.x is used, and it goes to the services as a particle scale; the transform's own scale
// is not touched.
void StoryCharactersPool::SetSceneObjectPSR(SceneObject& model, const StoryCommand& command) {
  model.GetTransform().SetLocalPosition(command.Position);
  model.GetTransform().SetLocalRotation(Quaternion::Euler(command.Rotation.x, command.Rotation.y, command.Rotation.z));
  services_->SetParticleScale(model, command.Scale.x);
}

}  // namespace ZarnGamePlay
