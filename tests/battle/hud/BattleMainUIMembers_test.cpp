// The battle panel's member lists: made at set-up under the grid of the
// layout, revealed with the team frame setting, single buttons added and
// refreshed through the coordinator's link.
#include "HudFixture.h"

#include "battle/hud/BattleMemberGroup.h"
#include "battle/hud/BattlePanelLink.h"
#include "battle/hud/HudServices.h"
#include "battle/hud/MemberButton.h"
#include "battle/hud/MemberButtonList.h"

#include <gmock/gmock.h>

namespace hud_test {
namespace {

using M = BattleModules;
using ZarnGameUI::MemberButton;
using ZarnGameUI::MemberButtonList;

// Member list and button copies built in code, handed over at once.
class MemberPool : public ZarnGamePlay::ActorAvatarSource {
public:
  // Builds the copy on the spot and calls ready before returning, so a test can read the lists
  // straight after opening the panel. The object is named after the last part of the path:
  // "a/b/List" becomes "List", and a path without a slash keeps its whole name, since npos + 1 is
  // 0.
  void Instantiate(const std::string& url, const zarn::engine::Vector3&, const zarn::engine::Quaternion&, SceneObject* parent,
                   bool, Ready ready) override {
    SceneObject& root = SceneObject::Create(url.substr(url.rfind('/') + 1), parent);
    // The copy stays inactive until its children and components are in place, and is switched on
    // just before it is handed over.
    root.SetActive(false);
    // The path decides the shape: the list template gets a title and five buttons, any other path
    // a single button. The list component is added last, after the children it has to work with.
    if (url == ZarnGameUI::BattleMemberGroup::kMemberList) {
      SceneObject::Create("Name", &root).AddComponent<zarn::ui::UILabel>();
      for (int i = 0; i < 5; ++i) MakeButton(SceneObject::Create("MemberButton", &root));
      root.AddComponent<MemberButtonList>();
    } else {
      MakeButton(root);
    }
    root.SetActive(true);
    ready(&root);
  }
  void Store(SceneObject*, float) override {}

private:
  // The cover is made before the MemberButton component is added, so the component finds a
  // complete button.
  static void MakeButton(SceneObject& button) {
    button.AddComponent<zarn::ui::UIWidget>();
    SceneObject::Create("Cover", &button).AddComponent<zarn::ui::UISprite>();
    button.AddComponent<MemberButton>();
  }
};

struct NamedView : ZarnGameUI::HudView {
  std::string PlayerName() const override { return "Me"; }
};

struct OwnedUnits : ZarnGameUI::HudServerBattle {
  // A unit missing from this map counts as not being on the server, and its owner is 0.
  std::map<const Actor*, std::int64_t> owners;
  bool IsServerActor(const Actor& a) const override { return owners.contains(&a); }
  std::int64_t OwnerUID(const Actor& a) const override { return owners.contains(&a) ? owners.at(&a) : 0; }
  // Team numbers count from 1 while role names are indexed from 0: owner 70 has number 2, which
  // leads to index 1 and the name "Bo"; owner 80 has number 1 and leads to "Ann".
  int GetTeamNumberByUID(std::int64_t uid) const override { return uid == 70 ? 2 : uid == 80 ? 1 : 0; }
  int CurrentBattlePlayerCount() const override { return 2; }
  std::string PlayerRoleName(int index) const override { return index == 0 ? "Ann" : "Bo"; }
};

class MembersPanelTest : public HudTest {
protected:
  // The services are global and the panel's lists come from their pool, so they have to be set
  // before a test opens the panel.
  void SetUp() override {
    HudTest::SetUp();
    ZarnGameUI::HudServices services;
    services.View = std::make_shared<NamedView>();
    services.Server = server;
    services.Pool = std::make_shared<MemberPool>();
    ZarnGameUI::Hud::SetServices(services);
  }
  void TearDown() override {
    // Empty services replace the test's own, so the next test does not inherit this pool and
    // server.
    ZarnGameUI::Hud::SetServices({});
    HudTest::TearDown();
  }
  std::vector<Actor*> Units(int count, BattleSide side = BattleSide::Player) {
    std::vector<Actor*> units;
    for (int i = 0; i < count; ++i) units.push_back(MakeActor("Player", side));
    return units;
  }
  // Each list's title and the grid it stands in.
  std::vector<std::string> Lists() const {
    // Title and grid are joined as "title@grid", so one comparison checks the titles, the parents
    // and the order of the lists.
    std::vector<std::string> out;
    for (const MemberButtonList* list : panel->Members().Lists()) {
      out.push_back(list->Object().FindChild("Name")->GetComponent<zarn::ui::UILabel>()->Text() + "@" +
                    list->Object().Parent()->Name());
    }
    return out;
  }

  std::shared_ptr<OwnedUnits> server = std::make_shared<OwnedUnits>();
};

TEST_F(MembersPanelTest, ATeamInstanceMakesTheTeamChatAndAListPerPlayer) {
  manager->PlayerTeam = Units(2);
  manager->AllianceTeam = Units(4);
  const auto& allies = manager->AllianceTeam;
  server->owners = {{allies[0], 70}, {allies[1], 80}, {allies[2], 70}};  // the fourth has no owner
  Open(BattleTypes::MPVE, M::MPVE_Team_Instance);
  EXPECT_THAT(CallsOf("hud.ShowTip"), ::testing::Contains("hud.ShowTip TeamChatPanel"));
  // The player's own list comes first, then one per owner in the order their units appear: 70 is
  // met first, so "Bo" precedes "Ann". The unit without an owner adds no list.
  EXPECT_THAT(Lists(), ::testing::ElementsAre("Me@MemberGrid2", "Bo@MemberGrid2", "Ann@MemberGrid2"));
  std::vector<const Actor*> firstOwner;
  // The pool makes five buttons per list, but this owner has two units, so unbound buttons are
  // skipped.
  for (const MemberButton* b : panel->Members().Lists()[1]->MemberButtons())
    if (b->BoundActor()) firstOwner.push_back(b->BoundActor());
  EXPECT_THAT(firstOwner, ::testing::ElementsAre(allies[0], allies[2]));

  // The fighting starts: the lists fade in with the team frame setting.
  EXPECT_EQ(Alpha("MembersContainer"), 0);
  // The setting is written before the refresh that starts the fade; 0.6 s is long enough for the
  // fade to finish.
  hud->localSettings = zarn::io::Json{{"teamFrame", 1}};
  panel->RefreshBattleMainUI(BattleTypes::MPVE, ZarnGamePlay::BattleStates::CheckPointBattle, false);
  Run(0.6);
  EXPECT_EQ(Alpha("MembersContainer"), 1);

  // The next battle on this panel replaces the lists instead of adding to them.
  Open(BattleTypes::MPVE, M::MPVE_Team_Instance);
  // Three children again, not six: the lists of the first battle have left the grid.
  EXPECT_EQ(At("MembersContainer/MemberGrid2").Children().size(), 3u);
}

TEST_F(MembersPanelTest, ClientListsNeedTheirModeAndTheTeamFrameSetting) {
  struct Case {
    const char* name;
    M mode;
    int allies;
    std::vector<std::string> lists;
  };
  // The player's own list depends on the mode, the "NPC" list also on having allies. The normal
  // map gets neither, even with two allies.
  const Case cases[] = {
      {"profession challenge", M::PVE_ProfessionChallenge, 2, {"Me@MemberGrid2", "NPC@MemberGrid2"}},
      {"without allies", M::PVE_ProfessionChallenge, 0, {"Me@MemberGrid2"}},
      {"endless tower", M::PVE_Endless_Tower, 1, {"Me@MemberGrid2", "NPC@MemberGrid2"}},
      {"normal map", M::PVE_Normal, 2, {}},
  };
  // With the setting off the lists are still made, but the same refresh that reveals them in the
  // test above must leave the container transparent.
  hud->localSettings = zarn::io::Json{{"teamFrame", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    manager->PlayerTeam = Units(1);
    manager->AllianceTeam = Units(c.allies);
    Open(BattleTypes::PVE, c.mode);
    EXPECT_EQ(Lists(), c.lists);
    panel->RefreshBattleMainUI(BattleTypes::PVE, ZarnGamePlay::BattleStates::CheckPointBattle, false);
    Run(0.6);
    EXPECT_EQ(Alpha("MembersContainer"), 0) << "the team frame is off";
  }
}

TEST_F(MembersPanelTest, JoiningUnitsGetButtonsThroughTheCoordinatorsLink) {
  Open(BattleTypes::PVE, M::PVE_Normal);
  ZarnGameUI::BattlePanelLink link(panel);
  const std::vector<Actor*> joining = Units(2);
  // Buttons for joining units stand alone in MemberGrid15, apart from the lists in MemberGrid2,
  // and follow the order of the units handed in.
  link.InsertMemberButtons(joining);
  ASSERT_EQ(panel->Members().Buttons().size(), 2u);
  for (const MemberButton* button : panel->Members().Buttons()) EXPECT_EQ(button->Object().Parent()->Name(), "MemberGrid15");

  // A target choice covers the units that cannot be chosen.
  manager->IsChoosingTarget = true;
  joining[1]->CanBeChoosed = true;
  link.RefreshMemberButtons();
  EXPECT_EQ(panel->Members().Buttons()[0]->CoverAlpha(), 1);
  EXPECT_EQ(panel->Members().Buttons()[1]->CoverAlpha(), 0);
}

}  // namespace
}  // namespace hud_test
