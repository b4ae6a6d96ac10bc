/*
 * Puts a skill's name and icon over an actor for a set time. StartShow fills the label and the
 * texture, aims the follow-target component at the actor and books the object's return to the
 * pool, so no per-frame work is needed here. Between activation and deactivation two bus events
 * switch the widget's alpha along with the battle HUD.
 */
#include "battle/hud/SkillNameFloating.h"

#include "battle/actors/ActorServices.h"
#include "battle/hud/HudParts.h"
#include "battle/hud/HudServices.h"
#include "config/GlobalConstants.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/UIFollowTarget.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UISprite.h"
#include "shell/EventHandler.h"
#include "shell/Events.h"
#include "shell/NotificationCenter.h"

namespace ZarnGameUI {

ZARN_COMPONENT(SkillNameFloating);

using ZarnNotification::EventHandler;
using ZarnNotification::Events;
using ZarnNotification::NotificationCenter;

namespace {
// How far above its target the name floats, in the follow-target's units.
constexpr float kFollowOffset = 55;
}  // namespace

void SkillNameFloating::OnCreated() {
  _widget = Object().GetComponent<zarn::ui::UIWidget>();
  _nameLabel = PartOf<zarn::ui::UILabel>(Object(), "NameLabel");
  _skillTexture = PartOf<zarn::ui::UITexture>(Object(), "SkillTexture");
}

void SkillNameFloating::OnActivated() {
  NotificationCenter& center = NotificationCenter::GetInstance();
  center.AddEventHandler(Events::SHOW_BATTLE_UI, EventHandler::Bind<&SkillNameFloating::OnShowBattleUI>(this));
  center.AddEventHandler(Events::HIDE_BATTLE_UI, EventHandler::Bind<&SkillNameFloating::OnHideBattleUI>(this));
}

// Each removal names the same event, method and object as its counterpart in OnActivated; the two
// lists must stay in step, or the bus would keep calling an inactive name.
void SkillNameFloating::OnDeactivated() {
  NotificationCenter& center = NotificationCenter::GetInstance();
  center.RemoveEventHandler(Events::SHOW_BATTLE_UI, EventHandler::Bind<&SkillNameFloating::OnShowBattleUI>(this));
  center.RemoveEventHandler(Events::HIDE_BATTLE_UI, EventHandler::Bind<&SkillNameFloating::OnHideBattleUI>(this));
}

void SkillNameFloating::OnShowBattleUI(const std::any*, ZarnNotification::ZarnEventArgs*) {
  if (zarn::ui::UIWidget* widget = _widget.Get()) widget->SetAlpha(1);
}

// Only the alpha changes. Deactivating the object would also run OnDeactivated and drop the
// handler that has to bring the name back.
void SkillNameFloating::OnHideBattleUI(const std::any*, ZarnNotification::ZarnEventArgs*) {
  if (zarn::ui::UIWidget* widget = _widget.Get()) widget->SetAlpha(0);
}

void SkillNameFloating::StartShow(std::string_view name, int colorIndex, std::string_view icon,
                                  zarn::engine::SceneObject* targetTransform, float duration) {
  // The toolkit's inline colour markup: the name in the job colour, then the
  // colour ends. A job outside the table shows in the label's own colour.
  const auto& colours = ZarnAux::GlobalConstants::JobColorHexCode;
  // The member string is rebuilt for each show, so text from an earlier use must be cleared first.
  _sb.clear();
  // The sign is tested before the cast, which would turn -1 into a huge index. With the entry
  // "00FF00" and the name "Heal" the label gets "[00FF00]Heal[-]".
  if (colorIndex >= 0 && static_cast<std::size_t>(colorIndex) < colours.size()) {
    _sb += '[';
    _sb += colours[static_cast<std::size_t>(colorIndex)];
    _sb += ']';
    _sb += name;
    _sb += "[-]";
  } else {
    _sb += name;
  }
  if (zarn::ui::UILabel* label = _nameLabel.Get()) label->AssignText(_sb);
  if (zarn::ui::UITexture* texture = _skillTexture.Get()) texture->texture.assign(icon);
  if (auto* follow = Object().GetComponent<zarn::ui::UIFollowTarget>()) {
    // Hidden until its next placement finds the target in view.
    Hud::Services().View->Aim(*follow, targetTransform);
    follow->Offset = kFollowOffset;
    // Refreshed last, once both the new target and the offset are in place.
    follow->RefreshState();
  }
  // The return is booked whether or not the label, texture or follow component was found, so an
  // incomplete template still goes back.
  Hud::Pool().Store(&Object(), duration);
}

}  // namespace ZarnGameUI
