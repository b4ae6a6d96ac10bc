#pragma once
// The small portrait of one team member on the battle screen: the hero's
// name, a team number, an HP gauge coloured by the hero's job (the gauge's
// sprite is named after the job number) and a cover over a dead member or,
// while a skill target is chosen by hand, over a member that cannot be
// chosen. A tap on a choosable member picks it as the target; in a team
// instance the pick goes to the battle room (act 6) and the choice ends
// locally without a cast.
//
// Parts: the children "BgIcon", "HpIcon" (filled sprite), "Cover" (sprite),
// "NameLabel" and "TeamNumber" (labels), and the button's own widget, whose
// alpha 0 marks an empty slot.
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/ui/UIEvents.h"

#include <any>

namespace ZarnNotification {
class ZarnEventArgs;
}
namespace ZarnGamePlay {
class Actor;
}
namespace zarn::ui {
class UILabel;
class UISprite;
class UIWidget;
}  // namespace zarn::ui

namespace ZarnGameUI {

class MemberButton : public zarn::engine::Component, public zarn::ui::UIEventHandler {
public:
  // Binds a member; none marks an empty slot.
  void InitData(ZarnGamePlay::Actor* actor);
  void RefreshState();
  void OnClick() override;

  [[nodiscard]] ZarnGamePlay::Actor* BoundActor() const;
  [[nodiscard]] float CoverAlpha() const;

protected:
  void OnCreated() override;
  void OnActivated() override;
  void OnDeactivated() override;
  void OnFrame() override;

private:
  void OnActorIsDead(const std::any* sender, ZarnNotification::ZarnEventArgs* e);
  void OnActorIsBirth(const std::any* sender, ZarnNotification::ZarnEventArgs* e);
  [[nodiscard]] bool IsMine(const ZarnNotification::ZarnEventArgs* e) const;
  void RefreshProgress();

  zarn::engine::Handle<zarn::ui::UIWidget> _widget;
  zarn::engine::Handle<zarn::ui::UISprite> _hpIcon;
  zarn::engine::Handle<zarn::ui::UISprite> _cover;
  zarn::engine::Handle<zarn::ui::UILabel> _nameLabel;
  zarn::engine::Handle<zarn::ui::UILabel> _teamNumber;
  zarn::engine::Handle<ZarnGamePlay::Actor> _actor;
  bool _needRefreshProgress = false;
};

}  // namespace ZarnGameUI
