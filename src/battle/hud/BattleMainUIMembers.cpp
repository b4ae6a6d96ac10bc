// The battle panel's member lists: its BattleMemberGroup does the work on the
// panel's members container and grids.
#include "battle/hud/BattleMainUI.h"
#include "battle/hud/BattleMemberGroup.h"
#include "platform/ui/UIGrid.h"

namespace ZarnGameUI {

// Passes the member list calls on to members_, which must exist before any of them except
// CanShowTeamFrame, a static question that needs no group.
void BattleMainUI::ShowMembersContainer(float time) { members_->ShowMembersContainer(time); }
void BattleMainUI::HideMembersContainer() { members_->HideMembersContainer(); }
void BattleMainUI::InsertMemberButtons(const std::vector<ZarnGamePlay::Actor*>& actors) { members_->InsertMemberButtons(actors); }
void BattleMainUI::RefreshMemberButtons() { members_->RefreshMemberButtons(); }
bool BattleMainUI::CanShowTeamFrame() const { return BattleMemberGroup::CanShowTeamFrame(); }
void BattleMainUI::ClearMemberButtons() { members_->ClearMemberButtons(); }

// Gives the group the scene object behind a grid, or null when the template lacks it. A value
// other than Grid2 and Grid5 means MemberGrid15.
BattleMainUI::SceneObject* BattleMainUI::MemberGridObject(MemberGrid grid) const {
  zarn::ui::UIGrid* layout = grid == MemberGrid::Grid2 ? MemberGrid2 : grid == MemberGrid::Grid5 ? MemberGrid5 : MemberGrid15;
  return layout ? &layout->Object() : nullptr;
}

}  // namespace ZarnGameUI
