/*
 * Shows a hero that turns with the user's drag and plays a show action, requested at most once per
 * component. PlayShowAction either shows the hero at once when the saved skip flag is set, or
 * loads the performer, whose callback ends in StartPlaying; later calls go there directly. Both
 * routes start only while CurrShowHeroId equals CurrHeroId. Deactivation stops the performer, and
 * destruction removes it.
 */
#include "ui/showcase/SpinHero.h"

#include "ui/showcase/ShowcaseServices.h"

#include "battle/actors/SkillBehaviour.h"

#include "platform/engine/Animator.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Log.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "platform/io/Json.h"
#include "platform/ui/UICamera.h"
#include "platform/ui/UIFields.h"

namespace ZarnGameUI {

ZARN_COMPONENT(SpinHero);

using zarn::engine::Handle;
using zarn::engine::Log;
using zarn::engine::Quaternion;
using zarn::engine::SceneObject;

namespace {

// Turns about the vertical axis, applied before the current local rotation.
void Turn(zarn::engine::Transform& t, float degrees) {
  t.SetLocalRotation(Quaternion::AngleAxis(degrees, zarn::engine::Vector3::Up()) * t.LocalRotation());
}

}  // namespace

void SpinHero::Deserialize(const zarn::io::Json& fields) {
  const zarn::ui::Fields f(fields, "SpinHero");
  f.Read("CurrHeroId", CurrHeroId);
  f.Read("CurrShowHeroId", CurrShowHeroId);
  f.Read("Speed", Speed);
  f.Read("Stage", stagePath_);
  f.Read("ShowTypeKey", ShowTypeKey);
  f.Read("PanelName", PanelName);
}

void SpinHero::OnCreated() {
  _mTrans = &GetTransform();
  _animator = GetComponent<zarn::engine::Animator>();
  if (!stagePath_.empty()) Stage = zarn::ui::ResolvePath(Object(), stagePath_);
}

// Hides the hero until PlayShowAction or the arriving performer shows it.
void SpinHero::InitData() { Object().SetActive(false); }

// The entry is stored under the player's UID and holds one flag per ShowTypeKey. For UID 42 and
// key "intro", {"intro": true} skips the show; a missing key, 1 or "true" does not, as the flag
// must be a JSON boolean.
bool SpinHero::GetSkipState() const {
  const auto entry = ShowcaseServices::Current().ReadTempData(std::to_string(ShowcaseServices::Current().PlayerUid()));
  if (!entry) return false;  // a value that is no object holds no key either
  const auto flag = entry->find(ShowTypeKey);
  return flag != entry->end() && flag->is_boolean() && flag->get<bool>();
}

void SpinHero::PlayShowAction(int skinId) {
  // Read afresh on each call and kept for StartPlaying, which may run much later from the load
  // callback.
  _isSkip = GetSkipState();
  if (_isSkip) {
    Object().SetActive(true);
    return;
  }
  ShowcaseServices& services = ShowcaseServices::Current();
  const std::string path = services.ShowActionPath(CurrHeroId, skinId);
  if (path.empty()) return;
  // Set when the performer is requested, not when it arrives. A call in between reaches
  // StartPlaying without a performer and uses the animator's trigger.
  if (_isLoadedAsset) {
    if (CurrShowHeroId == CurrHeroId) StartPlaying();
    return;
  }
  _isLoadedAsset = true;
  services.InstantiateSkill(path, [self = Handle<SpinHero>(this), path](ZarnGamePlay::SkillBehaviour* performer) {
    SpinHero* spin = self.Get();
    if (!performer) return;
    if (!spin) {
      // The hero went before its show action arrived: nobody would release it.
      ShowcaseServices::Current().UnloadSkill(*performer);
      SceneObject::Destroy(&performer->Object());
      return;
    }
    // Stored before StartPlaying, which looks for the performer in _showAction.
    spin->_showActionPath = path;
    spin->_showAction = performer;
    ShowcaseServices::Current().RegisterPanelAsset(spin->PanelName, path);
    // If another hero is on display by now, say CurrShowHeroId 5 against CurrHeroId 3, the
    // performer is kept for a later call and nothing is shown.
    if (spin->CurrShowHeroId == spin->CurrHeroId) spin->StartPlaying();
  });
}

void SpinHero::StartPlaying() {
  Log::Message("SpinHero: the show of hero {}", CurrHeroId);
  Object().SetActive(true);
  // A skip flag set by a later PlayShowAction while the performer was loading still counts here:
  // the hero appears but does not perform.
  if (_isSkip) return;
  if (ZarnGamePlay::SkillBehaviour* performer = _showAction.Get()) {
    ShowcaseServices::Current().PerformShow(*performer, Object());
  } else if (auto* animator = _animator.Get()) {
    animator->SetTrigger(kShowTrigger);
  }
}

void SpinHero::StopSkillAttack() {
  if (ZarnGamePlay::SkillBehaviour* performer = _showAction.Get()) ShowcaseServices::Current().StopShow(*performer);
}

void SpinHero::OnDrag(zarn::engine::Vector2 delta) {
  // The press has become a drag, so it should not also count as a click.
  zarn::ui::UICamera::CancelClick();
  // Only horizontal movement counts; a purely vertical drag gives 0. Hero and stage turn by the
  // same angle and so keep in step.
  const float degrees = kDegreesPerUnit * delta.x * Speed;
  if (_mTrans) Turn(*_mTrans, degrees);
  if (SceneObject* stage = Stage.Get()) Turn(stage->GetTransform(), degrees);
}

void SpinHero::OnDeactivated() { StopSkillAttack(); }

void SpinHero::OnDestroyed() {
  ZarnGamePlay::SkillBehaviour* performer = _showAction.Get();
  // A performer still on its way is not handled here: its callback finds the handle empty and
  // disposes of it.
  if (!performer) return;
  ShowcaseServices& services = ShowcaseServices::Current();
  SceneObject::Destroy(&performer->Object());
  services.UnloadSkill(*performer);
  services.RegisterPanelAsset(PanelName, _showActionPath);
}

}  // namespace ZarnGameUI
