/*
 * Slides a header bar into view at each activation and offers an icon that opens a short timed
 * description. OnCreated computes the two ends of the slide, sets up the close button's sound and,
 * given a description, builds the icon; OnActivated then hands those ends to the tween. The icon's
 * parts are kept in handles that are read again at each use, so a part that was not found or has
 * gone makes the step do nothing. The tap, its closing routine and OnDeactivated share the group's
 * active state.
 */
#include "ui/Header.h"

#include "platform/engine/Asset.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Template.h"
#include "platform/engine/Transform.h"
#include "platform/ui/UIEvents.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIRoot.h"
#include "platform/ui/UISprite.h"
#include "platform/ui/UITweener.h"
#include "shell/AssetLoader.h"
#include "ui/UIManager.h"
#include "ui/UIPlaySound.h"

namespace ZarnGameUI {

using zarn::engine::Handle;
using zarn::engine::SceneObject;

ZARN_COMPONENT(Header);

void Header::OnCreated() {
  const zarn::ui::UIRoot* root = zarn::ui::UIRoot::First();
  // Integer half of the UI height: 720 gives 360, so the bar slides from y 417 to y 303. Without a
  // root the half is 0 and the ends are 57 and -57.
  const int half = (root ? root->ActiveHeight() : 0) / 2;
  from = {-1.0f, static_cast<float>(half) + kSlide, 0.0f};
  to = {-1.0f, static_cast<float>(half) - kSlide, 0.0f};
  if (SceneObject* close = Object().FindChild("Close_Button")) {
    UIPlaySound* sound = close->GetComponent<UIPlaySound>();
    // A sound component already on the button is reused, so that there is no second one beside it.
    if (!sound) sound = close->AddComponent<UIPlaySound>();
    if (sound) {
      sound->audioId = kCloseSound;
      sound->Init();
      uiPlaySound = sound;
    }
  }
  // Copied once at creation; a description set in the manager later does not reach this header.
  darkAreaDesc = UIManager::DarkAreaDesc;
  if (darkAreaDesc.empty() || darkAreaIcon.Get()) return;
  MakeDarkAreaIcon();
}

// Any failure up to the instantiation is logged and leaves the handles empty; the bar itself works
// on without the icon.
void Header::MakeDarkAreaIcon() {
  SceneObject* line = Object().FindChild("Line/1");
  auto* lineSprite = line ? line->GetComponent<zarn::ui::UISprite>() : nullptr;
  if (!lineSprite) {
    zarn::engine::Log::Error("header \"{}\" has no sprite \"Line/1\" for the rule tip", Object().Name());
    return;
  }
  const auto asset = AssetBundleManagement::AssetLoader::LoadAsset<zarn::engine::TemplateAsset>(kDarkAreaTemplate);
  SceneObject* icon = asset ? zarn::engine::SceneManager::Instantiate(asset->Value(), line) : nullptr;
  if (!icon) {
    zarn::engine::Log::Error("header: the rule tip \"{}\" could not be made", kDarkAreaTemplate);
    return;
  }
  icon->GetTransform().SetLocalScale({1, 1, 1});
  // Half the line's width to the left of its origin: a sprite 400 wide puts the icon at x -200.
  icon->GetTransform().SetLocalPosition({-static_cast<float>(lineSprite->Width()) * 0.5f, 0, 0});
  darkAreaIcon = icon;
  darkAreaGroup = icon->FindChild("RuleTip");
  if (SceneObject* label = icon->FindChild("RuleTip/Label")) darkAreaDescLabel = label->GetComponent<zarn::ui::UILabel>();
  if (SceneObject* border = icon->FindChild("RuleTip/Sprite")) darkAreaBorder = border->GetComponent<zarn::ui::UISprite>();
  // The callback holds a handle and not the bare pointer, so a tap after the header has gone finds
  // null.
  zarn::ui::UIEventListener::Get(*icon).onClick = [self = Handle<Header>(this)](SceneObject&) {
    if (Header* header = self.Get()) header->OnClickDarkAreaIcon();
  };
}

void Header::OnActivated() {
  zarn::ui::TweenPosition* slide = tween.Get();
  if (!slide) {
    slide = GetComponent<zarn::ui::TweenPosition>();
    if (!slide) slide = Object().AddComponent<zarn::ui::TweenPosition>();
    tween = slide;
  }
  if (!slide) return;
  slide->animationCurve = curve;
  slide->from = from;
  slide->to = to;
  slide->delay = 0.05f;
  slide->duration = 0.15f;
  // Rewinds the tween after its values are set, so that each activation plays the whole slide.
  slide->ResetToBeginning();
  slide->PlayForward();
}

void Header::OnDeactivated() {
  // A closing routine left running could hide, too early, a tip opened after the next activation.
  StopAllRoutines();
  if (SceneObject* group = darkAreaGroup.Get()) group->SetActive(false);
}

void Header::OnClickDarkAreaIcon() {
  SceneObject* group = darkAreaGroup.Get();
  if (!group || group->ActiveSelf()) return;
  group->SetActive(true);
  if (zarn::ui::UILabel* label = darkAreaDescLabel.Get()) {
    label->SetText(darkAreaDesc);
    // The height is read after the text is set, so that the border fits the new text: a label 40
    // high gives a border of 72.
    if (zarn::ui::UISprite* border = darkAreaBorder.Get()) border->SetHeight(label->Height() + 32);
  }
  StartRoutine(CloseDarkAreaDesc());
}

zarn::engine::Routine Header::CloseDarkAreaDesc() {
  co_await zarn::engine::WaitSeconds(kTipSeconds);
  if (SceneObject* group = darkAreaGroup.Get()) group->SetActive(false);
}

}  // namespace ZarnGameUI
