#pragma once
// The name of the skill an actor performs, in its hero's job colour, with the
// skill's icon, kept over the actor for a given time and then given back to
// the pool. Its parts are the children "NameLabel" (label) and
// "SkillTexture" (texture); the object carries a follow-target widget.
// Hiding the battle HUD only clears its alpha: it still goes back on time.
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"

#include <any>
#include <string>
#include <string_view>

namespace ZarnNotification {
class ZarnEventArgs;
}
namespace zarn::ui {
class UILabel;
class UITexture;
class UIWidget;
}  // namespace zarn::ui

namespace ZarnGameUI {

class SkillNameFloating : public zarn::engine::Component {
public:
  void StartShow(std::string_view name, int colorIndex, std::string_view icon, zarn::engine::SceneObject* targetTransform,
                 float duration);

  [[nodiscard]] zarn::ui::UILabel* NameLabel() const { return _nameLabel.Get(); }

protected:
  void OnCreated() override;
  void OnActivated() override;
  void OnDeactivated() override;

private:
  void OnShowBattleUI(const std::any* sender, ZarnNotification::ZarnEventArgs* e);
  void OnHideBattleUI(const std::any* sender, ZarnNotification::ZarnEventArgs* e);

  zarn::engine::Handle<zarn::ui::UIWidget> _widget;
  zarn::engine::Handle<zarn::ui::UILabel> _nameLabel;
  zarn::engine::Handle<zarn::ui::UITexture> _skillTexture;
  std::string _sb;
};

}  // namespace ZarnGameUI
