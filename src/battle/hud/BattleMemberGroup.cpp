/*
 * Fills the panel's member grids with pooled copies, fetched one at a time. SetUp clears the
 * earlier copies, picks a grid and starts a chain of lists; InsertMemberButtons starts a similar
 * chain of single buttons. In both, the pool's callback binds and places its copy, then asks for
 * the next, and the end of the chain marks the grid for layout. Placement reads
 * _currentMemberGrid, so it is set before a chain starts. The callbacks hold the group weakly, so
 * it must be owned by a shared_ptr.
 */
#include "battle/hud/BattleMemberGroup.h"

#include "battle/actors/Actor.h"
#include "battle/flow/BattleManager.h"
#include "battle/heroes/Hero.h"
#include "battle/hud/BattleHudServices.h"
#include "battle/hud/HudServices.h"
#include "battle/hud/MemberButton.h"
#include "battle/hud/MemberButtonList.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"
#include "platform/io/Json.h"
#include "platform/ui/UIGrid.h"
#include "platform/ui/UITweener.h"
#include "platform/ui/UIWidget.h"

#include <algorithm>

namespace ZarnGameUI {

using ZarnGamePlay::Actor;
using ZarnGamePlay::BattleManager;
using ZarnGamePlay::BattleModules;
using zarn::engine::SceneObject;
using zarn::engine::Vector3;

// The two vectors run in parallel: owners[i] is the owner of groups[i]. Units a, b, c with owners
// 7, 9, 7 give {a, c} and {b}. A group is created with its first unit and so is never empty, which
// lets SetUp read group.front(). The actors must not be null.
std::vector<BattleMemberGroup::Actors> BattleMemberGroup::GroupByOwner(const Actors& alliance, const HudServerBattle& server) {
  std::vector<std::int64_t> owners;
  std::vector<Actors> groups;
  for (Actor* actor : alliance) {
    const std::int64_t owner = server.OwnerUID(*actor);
    if (owner == 0) continue;
    const auto at = std::find(owners.begin(), owners.end(), owner);
    if (at == owners.end()) {
      owners.push_back(owner);
      groups.push_back({actor});
    } else {
      groups[static_cast<std::size_t>(at - owners.begin())].push_back(actor);
    }
  }
  return groups;
}

// The count leaves out the player's own list, which SetUp adds separately: 3 groups mean up to 4
// lists on Grid2. 13 groups still give Grid5, 14 give Grid15.
BattleMemberGroup::MemberGrid BattleMemberGroup::LayoutFor(BattleModules module, std::size_t groups) {
  if (module == BattleModules::MPVE_Alliance_Team || module == BattleModules::MPVE_Team5p ||
      module == BattleModules::MPVE_Team5p_Challenge)
    return MemberGrid::Grid15;
  if (groups <= 3) return MemberGrid::Grid2;
  if (groups > 13) return MemberGrid::Grid15;
  return MemberGrid::Grid5;
}

std::string BattleMemberGroup::OwnerName(std::int64_t owner, const HudServerBattle& server) {
  const int team = server.GetTeamNumberByUID(owner);
  if (team < 1 || team > server.CurrentBattlePlayerCount()) return {};
  // Team numbers start at 1 and role names at 0, so team 1 reads name 0.
  return server.PlayerRoleName(team - 1);
}

void BattleMemberGroup::SetUp() {
  // The container stays transparent until ShowMembersContainer fades it in.
  if (zarn::ui::UIWidget* container = panel_.MembersContainerWidget()) {
    container->SetAlpha(0);
    zarn::ui::UITweener::Prepare<zarn::ui::TweenAlpha>(container->Object());
  }
  // The members of an earlier battle on this panel leave its grids.
  ClearMemberButtons();
  const BattleManager* manager = BattleManager::Instance.Get();
  if (!manager) return;
  const BattleModules module = manager->CurrentBattleModule();
  const std::string player = Hud::Services().View->PlayerName();
  if (manager->CurrentBattleType() == ZarnGamePlay::BattleTypes::MPVE) {
    BattleHudServices::Get().ShowTipPanel("TeamChatPanel", {});
    // Comes after the tip panel call, so these two modules still get the team chat but no lists.
    if (module == BattleModules::MPVE_ALLIANCEBOSS || module == BattleModules::MPVE_Bounty) return;
    const HudServerBattle& server = *Hud::Services().Server;
    const std::vector<Actors> groups = GroupByOwner(manager->AllianceTeam, server);
    // Set before MakeLists, because Place reads it when the copies arrive.
    _currentMemberGrid = LayoutFor(module, groups.size());
    // The player's team goes first, and the chain keeps this order in the grid.
    std::vector<ListOrder> lists{{manager->PlayerTeam, player}};
    // All units of a group have the same owner, so the first one's owner names the list.
    for (const Actors& group : groups) lists.push_back({group, OwnerName(server.OwnerUID(*group.front()), server)});
    MakeLists(std::move(lists));
  } else if (module == BattleModules::PVE_ProfessionChallenge || module == BattleModules::PVE_ENDLESS_CHALLENGE ||
             module == BattleModules::PVE_Endless_Tower) {
    _currentMemberGrid = MemberGrid::Grid2;
    MakeLists({{manager->PlayerTeam, player}, {manager->AllianceTeam, "NPC"}});
  }
}

// Empty lists are dropped before the chain starts, so each index stands for a list to be made. If
// none remain, no copy is requested and the grid is not marked.
void BattleMemberGroup::MakeLists(std::vector<ListOrder> lists) {
  std::erase_if(lists, [](const ListOrder& list) { return list.actors.empty(); });
  if (!lists.empty()) MakeNextList(std::make_shared<std::vector<ListOrder>>(std::move(lists)), 0);
}

// One step of the chain: three lists run through indexes 0, 1 and 2, and index 3 ends it with the
// layout mark. The shared pointer keeps the orders alive between callbacks. A missing copy or an
// unusable template stops the chain at that point.
void BattleMemberGroup::MakeNextList(std::shared_ptr<std::vector<ListOrder>> lists, std::size_t index) {
  if (index >= lists->size()) return MarkGridForLayout();
  Hud::Pool().Instantiate(std::string(kMemberList), Vector3::Zero(), zarn::engine::Quaternion::Identity(), nullptr, true,
                          [self = weak_from_this(), lists, index](SceneObject* copy) {
                            if (!copy) return;
                            // The group may be gone by the time the copy arrives; the copy then
                            // returns to the pool without an error, which is logged only for a
                            // faulty template.
                            const auto group = self.lock();
                            auto* list = copy->GetComponent<MemberButtonList>();
                            if (!group || !list) {
                              if (group) zarn::engine::Log::Error("member list template without a MemberButtonList");
                              Hud::Pool().Store(copy, 0);
                              return;
                            }
                            const ListOrder& order = (*lists)[index];
                            list->InitData(order.actors, order.name);
                            group->_memberButtonLists.push_back(list);
                            group->Place(*copy);
                            // Asked for only after this copy is placed, so the order holds even
                            // when the pool delivers late.
                            group->MakeNextList(lists, index + 1);
                          });
}

void BattleMemberGroup::InsertMemberButtons(const Actors& actors) {
  InsertMemberButtons(actors, static_cast<int>(actors.size()));
}

void BattleMemberGroup::InsertMemberButtons(const Actors& actors, int count) {
  // Joining units use Grid15 whatever layout SetUp chose; later placement and layout marks follow
  // it.
  _currentMemberGrid = MemberGrid::Grid15;
  // A copy, since sorting must not disturb the caller's vector and the chain needs the actors
  // after this call has returned.
  auto sorted = std::make_shared<Actors>(actors);
  // An actor without a hero sorts as job 0. The actor itself must not be null; empty entries are
  // added only after the sort.
  const auto job = [](const Actor* a) {
    const ZarnGamePlay::Hero* hero = a->GetHero().get();
    return hero ? hero->CharacterItem->JobType : 0;
  };
  // Highest job type first; equal ones keep their given order, so jobs 2, 5, 2 become 5, 2, 2.
  std::stable_sort(sorted->begin(), sorted->end(), [&job](const Actor* a, const Actor* b) { return job(a) > job(b); });
  // Three actors with a count of 5 get two null entries; with a count of 2 the last in job order
  // is dropped. A negative count becomes 0 and makes no button.
  sorted->resize(static_cast<std::size_t>(std::max(count, 0)), nullptr);
  MakeNextButton(std::move(sorted), 0);
}

// The same chain as MakeNextList, for single buttons; a null actor in the vector still gets its
// button.
void BattleMemberGroup::MakeNextButton(std::shared_ptr<Actors> actors, std::size_t index) {
  if (index >= actors->size()) return MarkGridForLayout();
  Hud::Pool().Instantiate(std::string(kMemberButton), Vector3::Zero(), zarn::engine::Quaternion::Identity(), nullptr, true,
                          [self = weak_from_this(), actors, index](SceneObject* copy) {
                            if (!copy) return;
                            const auto group = self.lock();
                            auto* button = copy->GetComponent<MemberButton>();
                            if (!group || !button) {
                              if (group) zarn::engine::Log::Error("member button template without a MemberButton");
                              Hud::Pool().Store(copy, 0);
                              return;
                            }
                            button->InitData((*actors)[index]);
                            group->_memberButtons.push_back(button);
                            group->Place(*copy);
                            group->MakeNextButton(actors, index + 1);
                          });
}

void BattleMemberGroup::Place(SceneObject& copy) {
  copy.SetParent(panel_.MemberGridObject(_currentMemberGrid), false);
  copy.GetTransform().SetLocalScale(Vector3::One());
  copy.GetTransform().SetLocalPosition(Vector3::Zero());
}

void BattleMemberGroup::MarkGridForLayout() {
  // Does nothing when the panel has no such grid or the grid has no layout component.
  if (SceneObject* grid = panel_.MemberGridObject(_currentMemberGrid)) {
    if (auto* layout = grid->GetComponent<zarn::ui::UILayout>()) layout->repositionNow = true;
  }
}

void BattleMemberGroup::RefreshMemberButtons() {
  for (MemberButtonList* list : _memberButtonLists)
    for (MemberButton* button : list->MemberButtons()) button->RefreshState();
  for (MemberButton* button : _memberButtons) button->RefreshState();
}

// True only when the local settings are an object whose "teamFrame" is the integer 1. Missing
// settings, a missing key or the string "1" give false; the type is tested before the value is
// read.
bool BattleMemberGroup::CanShowTeamFrame() {
  const std::optional<zarn::io::Json> settings = BattleHudServices::Get().LocalSettings();
  if (!settings || !settings->is_object()) return false;
  const auto found = settings->find("teamFrame");
  return found != settings->end() && found->is_number_integer() && found->get<int>() == 1;
}

void BattleMemberGroup::ShowMembersContainer(float time) {
  // A repeated call while showing does not restart the fade.
  if (_isMemberContainerShowing || !CanShowTeamFrame()) return;
  _isMemberContainerShowing = true;
  zarn::ui::UIWidget* container = panel_.MembersContainerWidget();
  if (!container) return;
  container->SetAlpha(0);
  // The start value is set by hand so that the fade runs from 0 to 1.
  if (auto* fade = zarn::ui::TweenAlpha::Begin(container->Object(), time, 1)) fade->from = 0;
}

// Hides at once, without a fade, and clears the flag so that the next show can run.
void BattleMemberGroup::HideMembersContainer() {
  if (!_isMemberContainerShowing) return;
  _isMemberContainerShowing = false;
  if (zarn::ui::UIWidget* container = panel_.MembersContainerWidget()) container->SetAlpha(0);
}

void BattleMemberGroup::ClearMemberButtons() {
  for (MemberButtonList* list : _memberButtonLists) SceneObject::Destroy(&list->Object());
  for (MemberButton* button : _memberButtons) SceneObject::Destroy(&button->Object());
  // Emptied together with the destroyed objects, because RefreshMemberButtons goes through both
  // vectors without checks.
  _memberButtonLists.clear();
  _memberButtons.clear();
}

}  // namespace ZarnGameUI
