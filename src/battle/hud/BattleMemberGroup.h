#pragma once
// The members group of the battle panel: the lists of the units fighting on
// the player's side (one per player, or the player's team and the allied
// non-player units) and the single member buttons of units that join a boss
// battle later. The panel owns it and lends it its members container and
// grids (BattlePanelParts); the tip panel and the local settings come through
// the panel's services.
//
// Set-up: in a team instance (MPVE) the team chat tip panel opens and, except
// in alliance-boss and bounty battles, a list is made for the player's team
// and one for each other player's units (the allied units grouped by owner,
// groups in the order of their first unit); the layout is Grid15 in the
// five-player team modes, else Grid2 for at most 3 groups, Grid15 for more
// than 13, Grid5 between. Profession, endless-challenge and endless-tower
// battles get the player's list and an "NPC" list on Grid2. A list or button
// copy comes from the pool one after another, so they stand in the order
// asked; an empty actor list makes no list.
//
// A group whose owner has no team number (0, or beyond the battle's
// players) keeps its list with an empty title. A new set-up destroys the
// lists and buttons of the one before, so a second battle on the same panel
// does not show them twice.
#include "battle/hud/BattlePanelParts.h"
#include "records/vocabulary/BattleModules.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ZarnGamePlay {
class Actor;
}

namespace ZarnGameUI {

class HudServerBattle;
class MemberButton;
class MemberButtonList;

class BattleMemberGroup : public std::enable_shared_from_this<BattleMemberGroup> {
public:
  using Actors = std::vector<ZarnGamePlay::Actor*>;
  using MemberGrid = BattlePanelParts::MemberGrid;
  static constexpr std::string_view kMemberList = "ZarnTemplates/UI/BattleUI/MemberList_3";
  static constexpr std::string_view kMemberButton = "ZarnTemplates/UI/BattleUI/MemberButton";
  static constexpr int kPlayerTeamMemberNum = 5;

  // `panel` outlives the group: it owns it.
  explicit BattleMemberGroup(BattlePanelParts& panel) : panel_(panel) {}

  // The members part of the panel's set-up.
  void SetUp();
  void InsertMemberButtons(const Actors& actors);
  // The fixed-count form: `count` buttons, those beyond the actors empty.
  void InsertMemberButtons(const Actors& actors, int count);
  void RefreshMemberButtons();
  void ShowMembersContainer(float time);
  void HideMembersContainer();
  [[nodiscard]] static bool CanShowTeamFrame();
  void ClearMemberButtons();

  // The allied units grouped by owning player, owner 0 left out.
  [[nodiscard]] static std::vector<Actors> GroupByOwner(const Actors& alliance, const HudServerBattle& server);
  [[nodiscard]] static MemberGrid LayoutFor(ZarnGamePlay::BattleModules module, std::size_t groups);
  // The title of an owner's list: the "roleName" of its team number's player.
  [[nodiscard]] static std::string OwnerName(std::int64_t owner, const HudServerBattle& server);

  [[nodiscard]] MemberGrid CurrentGrid() const noexcept { return _currentMemberGrid; }
  [[nodiscard]] const std::vector<MemberButtonList*>& Lists() const noexcept { return _memberButtonLists; }
  [[nodiscard]] const std::vector<MemberButton*>& Buttons() const noexcept { return _memberButtons; }
  [[nodiscard]] bool IsMemberContainerShowing() const noexcept { return _isMemberContainerShowing; }

private:
  struct ListOrder {
    Actors actors;
    std::string name;
  };
  void MakeLists(std::vector<ListOrder> lists);
  void MakeNextList(std::shared_ptr<std::vector<ListOrder>> lists, std::size_t index);
  void MakeNextButton(std::shared_ptr<Actors> actors, std::size_t index);
  void Place(zarn::engine::SceneObject& copy);
  void MarkGridForLayout();

  BattlePanelParts& panel_;
  std::vector<MemberButtonList*> _memberButtonLists;
  std::vector<MemberButton*> _memberButtons;
  MemberGrid _currentMemberGrid = MemberGrid::Grid2;
  bool _isMemberContainerShowing = false;
};

}  // namespace ZarnGameUI
