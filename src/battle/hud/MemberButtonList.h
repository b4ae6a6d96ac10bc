#pragma once
// The member buttons of one team (one player in a multiplayer battle) under a
// title. Its buttons are the MemberButtons placed in the template, in
// hierarchy order; its parts are the children "Name" and "NameFor15"
// (labels, the title and the title of five-player team maps) and
// "BgSprite". The layout follows the map level's type: five-player team
// maps title the list with NameFor15 and empty the members' names, team and
// challenge maps stand it upright on a tall background, any other map turns
// it by the scale (-1, -1, 1) on a short one.
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "records/vocabulary/MapLevelTypes.h"

#include <string>
#include <vector>

namespace ZarnGamePlay {
class Actor;
}
namespace zarn::ui {
class UILabel;
class UISprite;
}  // namespace zarn::ui

namespace ZarnGameUI {

class MemberButton;

class MemberButtonList : public zarn::engine::Component {
public:
  static constexpr int kTallBackground = 428;
  static constexpr int kShortBackground = 246;

  // Binds the first actors to the buttons; buttons beyond the actors are
  // deactivated, actors beyond the buttons not shown. The layout is that of
  // the map type given (the running map level's when none is given).
  void InitData(const std::vector<ZarnGamePlay::Actor*>& actors, const std::string& name);
  void InitData(const std::vector<ZarnGamePlay::Actor*>& actors, const std::string& name, ZarnGamePlay::MapLevelTypes mapType);

  [[nodiscard]] const std::vector<MemberButton*>& MemberButtons() const noexcept { return memberButtons; }

protected:
  void OnCreated() override;

private:
  std::vector<MemberButton*> memberButtons;
  zarn::engine::Handle<zarn::ui::UILabel> _name;
  zarn::engine::Handle<zarn::ui::UILabel> _nameFor15;
  zarn::engine::Handle<zarn::ui::UISprite> _bgSprite;
};

}  // namespace ZarnGameUI
