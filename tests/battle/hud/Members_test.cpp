/*
 * Tests the members' part of the battle panel, from the grouping of allied units down to the
 * single button's taps and covers. The fixture installs a fake server battle that answers from
 * maps and records sent messages, and makes a real BattleManager whose target choice the buttons
 * follow. Tests build actors and buttons by hand, change the manager, an actor or the settings,
 * then refresh, post an event or run a frame before they look at the widgets.
 */
#include "ActorWidgetFixture.h"
#include "RecordTables.h"

#include "battle/actors/Actor.h"
#include "battle/flow/BattleManager.h"
#include "battle/heroes/Hero.h"
#include "battle/hud/BattleMemberGroup.h"
#include "battle/hud/HudServices.h"
#include "battle/hud/MemberButton.h"
#include "battle/hud/MemberButtonList.h"
#include "battle/skills/Skill.h"
#include "platform/io/Json.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UISprite.h"
#include "shell/DiskManager.h"
#include "shell/Events.h"
#include "shell/NotificationCenter.h"
#include "shell/ZarnEventArgs.h"

#include <gmock/gmock.h>

#include <map>

using namespace widgets_test;
using namespace ZarnGamePlay;
using ZarnGameUI::BattleMemberGroup;
using ZarnGameUI::MemberButton;
using ZarnGameUI::MemberButtonList;
using zarn::engine::SceneObject;
using Json = zarn::io::Json;
using Grid = ZarnGameUI::BattlePanelParts::MemberGrid;

namespace {

// `owners` decides both whether an actor is known to the server and whose it is, so an actor left
// out of it is no server actor and has owner 0.
class FakeServer : public ZarnGameUI::HudServerBattle {
public:
  std::map<const Actor*, std::int64_t> owners;
  std::map<std::int64_t, int> teams;
  std::vector<std::string> players;
  std::vector<std::string> sent;
  bool IsServerActor(const Actor& a) const override { return owners.count(&a) != 0; }
  std::int64_t OwnerUID(const Actor& a) const override {
    const auto it = owners.find(&a);
    return it == owners.end() ? 0 : it->second;
  }
  int GetTeamNumberByUID(std::int64_t uid) const override {
    const auto it = teams.find(uid);
    return it == teams.end() ? 0 : it->second;
  }
  int CurrentBattlePlayerCount() const override { return static_cast<int>(players.size()); }
  // at() throws outside the list, and -1 becomes a huge size_t, so a caller without a range check
  // fails its test instead of reading a stray name.
  std::string PlayerRoleName(int index) const override { return players.at(static_cast<std::size_t>(index)); }
  void SendAct(const Json& message) override { sent.push_back(message.dump()); }
};

class Members : public WidgetTest {
protected:
  Members() {
    ZarnGameUI::HudServices services;
    services.Server = server;
    ZarnGameUI::Hud::SetServices(services);
    manager = SceneObject::Create("daemon").AddComponent<BattleManager>();
  }
  // A destructor body runs before members and base are destroyed, so the engine goes here while
  // `server` still exists. The services are emptied first, so nothing torn down finds the fake
  // server through Hud.
  ~Members() override {
    ZarnGameUI::Hud::SetServices({});
    engine.reset();
  }

  Actor& MakeActor(int id) {
    auto* actor = SceneObject::Create("Unit" + std::to_string(id)).AddComponent<Actor>();
    actor->ActorId = id;
    actor->SetHero(std::make_shared<BarHero>(id));
    return *actor;
  }
  static MemberButton& MakeButton(SceneObject* parent = nullptr) {
    SceneObject& root = SceneObject::Create("MemberButton", parent);
    root.AddComponent<zarn::ui::UIWidget>();
    for (const char* sprite : {"BgIcon", "HpIcon", "Cover"}) SceneObject::Create(sprite, &root).AddComponent<zarn::ui::UISprite>();
    for (const char* label : {"NameLabel", "TeamNumber"}) SceneObject::Create(label, &root).AddComponent<zarn::ui::UILabel>();
    return *root.AddComponent<MemberButton>();
  }
  static void Post(std::string_view event, int actorId) {
    // The arguments live on this stack frame, so handlers have to be done with them when
    // PostNotification returns. The tests count on that too: they check covers right after Post,
    // without a frame.
    ZarnNotification::ZarnEventArgs args;
    args.Data().Add(ZarnNotification::ArgKeys::actorId, actorId);
    ZarnNotification::NotificationCenter::GetInstance().PostNotification(event, nullptr, &args);
  }

  std::shared_ptr<FakeServer> server = std::make_shared<FakeServer>();
  BattleManager* manager = nullptr;
};

TEST_F(Members, LayoutFollowsTheModeAndTheNumberOfGroups) {
  struct Case {
    BattleModules module;
    std::size_t groups;
    Grid grid;
  };
  // Outside the team modules the number of groups decides, and the rows sit on both sides of each
  // change: 3 gives Grid2, 4 and 13 give Grid5, 14 gives Grid15. In a team module even 1 group
  // gives Grid15.
  const Case cases[] = {
      {BattleModules::None, 3, Grid::Grid2},          {BattleModules::None, 4, Grid::Grid5},
      {BattleModules::None, 13, Grid::Grid5},         {BattleModules::None, 14, Grid::Grid15},
      {BattleModules::MPVE_Team5p, 1, Grid::Grid15},  {BattleModules::MPVE_Alliance_Team, 2, Grid::Grid15},
      {BattleModules::MPVE_Team5p_Challenge, 4, Grid::Grid15},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BattleMemberGroup::LayoutFor(c.module, c.groups), c.grid) << int(c.module) << " " << c.groups;
  }
}

TEST_F(Members, AlliedUnitsAreGroupedByOwnerInTheOrderOfTheirFirstUnit) {
  Actor& a = MakeActor(1);
  Actor& b = MakeActor(2);
  Actor& c = MakeActor(3);
  Actor& d = MakeActor(4);
  Actor& e = MakeActor(5);
  // Owner 70 has b and d with c between them, so units must be gathered by owner and not by
  // neighbours. That group comes first because b is the earliest owned unit.
  server->owners = {{&b, 70}, {&c, 80}, {&d, 70}, {&e, 90}};  // a has no owner
  const auto groups = BattleMemberGroup::GroupByOwner({&a, &b, &c, &d, &e}, *server);
  ASSERT_EQ(groups.size(), 3u);
  EXPECT_THAT(groups[0], ::testing::ElementsAre(&b, &d));
  EXPECT_THAT(groups[1], ::testing::ElementsAre(&c));
  EXPECT_THAT(groups[2], ::testing::ElementsAre(&e));

  // A team number of 0 or beyond the players gives an empty title, never entry -1.
  server->players = {"Ann", "Bo"};
  // Team numbers count from 1: owner 70 has team 2, the player at index 1, Bo. With two players, 0
  // and 3 are the nearest numbers out of range.
  server->teams = {{70, 2}, {80, 0}, {90, 3}};
  EXPECT_EQ(BattleMemberGroup::OwnerName(70, *server), "Bo");
  EXPECT_EQ(BattleMemberGroup::OwnerName(80, *server), "");
  EXPECT_EQ(BattleMemberGroup::OwnerName(90, *server), "");
}

TEST_F(Members, ATapInATeamInstanceSendsTheChoiceToTheRoomAndEndsItWithoutACast) {
  records_test::LoadTables({{"skill_base", Json::array({Json{{"id", 501}}})}});
  StaticConfigManager::GetInstance().InitConfigData();
  Actor& caster = MakeActor(3);
  Actor& member = MakeActor(8);
  MemberButton& button = MakeButton();
  button.InitData(&member);
  // The skill is made with 1 and given item 501. The numbers differ so that the message shows
  // which one is sent: 501.
  auto skill = std::make_shared<Skill>(1);
  skill->SetItem(501);
  manager->SetCurrentBattleType(BattleTypes::MPVE);
  manager->ReadyToChooseSkillTarget(caster, skill);
  // Set after the choice has started, so that the start cannot change the flag again before the
  // tap.
  member.CanBeChoosed = true;
  button.OnClick();
  // A single expected text demands exactly one message. cid is the caster's id 3, targetId the
  // tapped member's id 8.
  EXPECT_THAT(server->sent, ::testing::ElementsAre(R"({"act":6,"cid":3,"skillId":501,"targetId":8})"));
  EXPECT_FALSE(manager->IsChoosingTarget);
  StaticConfigManager::GetInstance().InitConfigData();
}

TEST_F(Members, OutsideTeamInstancesATapEndsTheChoiceOnTheMember) {
  Actor& caster = MakeActor(3);
  caster.CanNotCastSkill = true;  // the release itself is the skills' business
  Actor& member = MakeActor(8);
  MemberButton& button = MakeButton();
  button.InitData(&member);
  manager->SetCurrentBattleType(BattleTypes::PVE);
  manager->ReadyToChooseSkillTarget(caster, nullptr);
  button.OnClick();  // not choosable: nothing
  EXPECT_TRUE(manager->IsChoosingTarget);
  member.CanBeChoosed = true;
  button.OnClick();
  EXPECT_FALSE(manager->IsChoosingTarget);
  EXPECT_TRUE(server->sent.empty());
}

TEST_F(Members, CoversMarkTheDeadAndTheUnchoosable) {
  Actor& member = MakeActor(8);
  MemberButton& button = MakeButton();
  button.InitData(&member);
  EXPECT_EQ(button.CoverAlpha(), 0);
  EXPECT_EQ(button.Object().FindChild("TeamNumber")->GetComponent<zarn::ui::UILabel>()->Text(), "1");
  // The flag is set directly, without an event, so RefreshState has to be called for the button to
  // take it in.
  manager->IsChoosingTarget = true;
  button.RefreshState();
  EXPECT_EQ(button.CoverAlpha(), 1);  // cannot be chosen
  member.CanBeChoosed = true;
  button.RefreshState();
  EXPECT_EQ(button.CoverAlpha(), 0);

  // The event names an actor id, and the button reacts to its own member's: 9 leaves member 8
  // uncovered.
  Post(ZarnNotification::Events::ACTOR_IS_DEAD, 9);  // another actor
  EXPECT_EQ(button.CoverAlpha(), 0);
  member.SetActorToDead();  // posts its death
  EXPECT_EQ(button.CoverAlpha(), 1);
  // The dead member keeps its cover when the choice ends, and its gauge empties.
  manager->IsChoosingTarget = false;
  button.RefreshState();
  EXPECT_EQ(button.CoverAlpha(), 1);
  // The gauge is checked after a frame, while the cover already changed with the death event.
  Frame(0);
  EXPECT_EQ(button.Object().FindChild("HpIcon")->GetComponent<zarn::ui::UISprite>()->FillAmount(), 0);
  // Its own birth takes the cover off.
  Post(ZarnNotification::Events::ACTOR_IS_BIRTH, 8);
  EXPECT_EQ(button.CoverAlpha(), 0);

  // An empty slot is invisible and never reacts.
  MemberButton& empty = MakeButton();
  empty.InitData(nullptr);
  EXPECT_EQ(empty.Object().GetComponent<zarn::ui::UIWidget>()->Alpha(), 0);
  empty.OnClick();
  Post(ZarnNotification::Events::ACTOR_IS_DEAD, 8);
  EXPECT_EQ(empty.CoverAlpha(), 1);  // its cover never changed from the template's
}

TEST_F(Members, AListOnAGeneralMapIsTurnedAndShowsOnlyItsActors) {
  SceneObject& root = SceneObject::Create("MemberList_3");
  // The object stays inactive until its labels, background, five buttons and list component exist,
  // so activation meets the finished tree.
  root.SetActive(false);
  SceneObject::Create("Name", &root).AddComponent<zarn::ui::UILabel>();
  SceneObject::Create("NameFor15", &root).AddComponent<zarn::ui::UILabel>();
  SceneObject::Create("BgSprite", &root).AddComponent<zarn::ui::UISprite>();
  for (int i = 0; i < 5; ++i) MakeButton(&root);
  auto* list = root.AddComponent<MemberButtonList>();
  root.SetActive(true);
  std::vector<Actor*> actors{&MakeActor(1), &MakeActor(2), &MakeActor(3)};
  list->InitData(actors, "Ann", MapLevelTypes::Map_General);
  EXPECT_EQ(root.GetTransform().LocalScale(), zarn::engine::Vector3(-1, -1, 1));
  EXPECT_EQ(root.FindChild("BgSprite")->GetComponent<zarn::ui::UISprite>()->Height(), 246);
  EXPECT_EQ(root.FindChild("Name")->GetComponent<zarn::ui::UILabel>()->Text(), "Ann");
  std::vector<bool> active;
  for (MemberButton* b : list->MemberButtons()) active.push_back(b->Object().ActiveSelf());
  EXPECT_THAT(active, ::testing::ElementsAre(true, true, true, false, false));

  // The same list is filled again for another map type, so InitData also has to undo the first
  // call: "Name" is emptied and the background turns invisible.
  list->InitData(actors, "Bo", MapLevelTypes::Map_Team5p_Instance);
  EXPECT_EQ(root.FindChild("NameFor15")->GetComponent<zarn::ui::UILabel>()->Text(), "Bo");
  EXPECT_EQ(root.FindChild("Name")->GetComponent<zarn::ui::UILabel>()->Text(), "");
  EXPECT_EQ(root.FindChild("BgSprite")->GetComponent<zarn::ui::UISprite>()->Alpha(), 0);
}

TEST_F(Members, TheContainerShowsOnlyWithTheTeamFrameSetting) {
  SceneObject& container = SceneObject::Create("MembersContainer");
  auto* widget = container.AddComponent<zarn::ui::UIWidget>();
  struct Parts : ZarnGameUI::BattlePanelParts {
    zarn::ui::UIWidget* container = nullptr;
    zarn::ui::UIWidget* MembersContainerWidget() const override { return container; }
  };
  // Declared before the group, so it is destroyed after it and stays valid for the group's whole
  // life.
  Parts parts;
  parts.container = widget;
  auto group = std::make_shared<BattleMemberGroup>(parts);
  // A missing key counts like 0. The row that shows the container comes last because the fade
  // checked below starts from it.
  for (const auto& [setting, shows] : std::vector<std::pair<Json, bool>>{{Json{{"teamFrame", 0}}, false},
                                                                         {Json::object(), false},
                                                                         {Json{{"teamFrame", 1}}, true}}) {
    ASSERT_TRUE(DiskManager::WriteTempDataToDisk("Settings", setting));
    group->ShowMembersContainer(0.5f);
    EXPECT_EQ(group->IsMemberContainerShowing(), shows) << setting.dump();
  }
  // The frames add up to 0.25 + 0.25 + 0.1 = 0.6 seconds, just past the fade of 0.5, so alpha has
  // reached 1 and must not exceed it.
  Frame(0, 0.25);
  Frame(0, 0.25);
  Frame(0, 0.1);
  EXPECT_EQ(widget->Alpha(), 1);
  group->HideMembersContainer();
  EXPECT_EQ(widget->Alpha(), 0);
}

}  // namespace
