// The battle field's unit factory hands each unit to the birth of its own
// actor kind when the base template carries it, and hands out spare copies
// built before the battle as if they were built on the spot.
#include "ClientBattleFixture.h"

#include "battle/actors/StratagemActor.h"
#include "battle/actors/SummonActor.h"
#include "battle/actors/TeamSoulActor.h"
#include "battle/actors/ThiefActor.h"
#include "battle/flow/BattleUnitFactory.h"
#include "battle/heroes/TeamSoulHero.h"
#include "platform/engine/Asset.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Template.h"
#include "platform/engine/detail/World.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <limits>

namespace flow_test {

// Writes each moment of its life into `trace`, with its object's name, where
// that object stands and whether it is a root.
struct ReserveTrace : zarn::engine::Component {
  static inline std::vector<std::string>* trace = nullptr;
  std::string label;
  void Deserialize(const zarn::io::Json& fields) override { label = fields.value("label", ""); }
  void Note(const char* moment) {
    if (!trace) return;
    const zarn::engine::Vector3 at = GetTransform().Position();
    trace->push_back(fmt::format("{} {} {} @{},{},{} {}", moment, label, Object().Name(), at.x, at.y, at.z,
                                 Object().Parent() ? "child" : "root"));
  }
  void OnCreated() override { Note("created"); }
  void OnActivated() override { Note("activated"); }
  void OnFirstFrame() override { Note("first-frame"); }
  void OnFrame() override { Note("frame"); }
  void OnDeactivated() override { Note("deactivated"); }
};
ZARN_COMPONENT(ReserveTrace);

namespace {

using zarn::engine::SceneObject;

std::shared_ptr<zarn::engine::TemplateAsset> UnitTemplate(const std::string& name, const std::string& description) {
  return std::make_shared<zarn::engine::TemplateAsset>(name, zarn::engine::Template::Parse(description, name));
}

// The object tree as the battle sees it: names, tags, activity, pose and each
// component's type and state.
std::string Describe(const SceneObject& object) {
  const zarn::engine::Transform& t = object.GetTransform();
  std::string out = fmt::format("{} [{}] active {}/{} @{},{},{} rot {},{},{},{} (", object.Name(), object.Tag(),
                                object.ActiveSelf(), object.ActiveInHierarchy(), t.Position().x, t.Position().y,
                                t.Position().z, t.Rotation().x, t.Rotation().y, t.Rotation().z, t.Rotation().w);
  for (const auto& c : object.Components()) {
    out += fmt::format(" {}:{}:{}", c->TypeName(), c->Enabled(), c->IsActiveAndEnabled());
  }
  out += " )";
  for (const SceneObject* child : object.Children()) out += " {" + Describe(*child) + "}";
  return out;
}

// Spare copies still waiting: inactive roots of that name.
int SpareRoots(const std::string& name) {
  int count = 0;
  for (const SceneObject* root : zarn::engine::detail::World::Get().Roots()) {
    if (root->Name() == name && !root->ActiveSelf()) ++count;
  }
  return count;
}

// Locators made ahead of a birth: active roots without a name yet.
int UnnamedRoots() {
  int count = 0;
  for (const SceneObject* root : zarn::engine::detail::World::Get().Roots()) count += root->Name().empty() && root->ActiveSelf();
  return count;
}

constexpr const char* kTraced =
    R"({"name": "HeroBase", "components": [{"type": "ClientActor"}, {"type": "ReserveTrace", "fields": {"label": "root"}}],
        "children": [{"name": "body", "components": [{"type": "ReserveTrace", "fields": {"label": "body"}}]}]})";

TEST_F(FlowTest, TheTeamSoulAndTheStratagemAreBornAndAwakenedAsTheirOwnKinds) {
  BattleUnitFactory factory;
  auto* soul = zarn::engine::SceneObject::Create("soul").AddComponent<TeamSoulActor>();
  factory.Birth(BattleUnitKind::TeamSoul, *soul, BattleSide::Player, 41, std::make_shared<TeamSoulHero>(77), false, nullptr);
  EXPECT_EQ(soul->ActorId, 41);
  EXPECT_EQ(soul->Side, BattleSide::Player);
  EXPECT_FALSE(soul->IsAwakened());
  factory.AwakenSoul(*soul, 77);
  EXPECT_TRUE(soul->IsAwakened());

  auto* stratagem = zarn::engine::SceneObject::Create("stratagem").AddComponent<StratagemActor>();
  factory.Birth(BattleUnitKind::Stratagem, *stratagem, BattleSide::Enemy, 42, InstanceDataObject::Create<Hero>(42), false, nullptr);
  EXPECT_EQ(stratagem->ActorId, 42);
  EXPECT_EQ(stratagem->Side, BattleSide::Enemy);

  // A plain actor still gets the plain birth.
  auto* plain = zarn::engine::SceneObject::Create("plain").AddComponent<Actor>();
  factory.Birth(BattleUnitKind::TeamSoul, *plain, BattleSide::Player, 43, std::make_shared<TeamSoulHero>(77), false, nullptr);
  EXPECT_EQ(plain->ActorId, 43);
  factory.AwakenSoul(*plain, 77);  // logged, nothing else
}

TEST_F(FlowTest, SummonsTrapsAndThievesAreBornAsTheirOwnKinds) {
  records_test::LoadTables({{"hero_base", Json::array({Json{{"id", 1}, {"cid", 12}}})},
                            {"hero_character", Json::array({Json{{"id", 12}, {"heroType", 2}}})},
                            {"map_monster", Json::array({Json{{"id", 31}, {"avatarId", 1}}})},
                            {"skill_base", Json::array()},
                            {"skill_effect", Json::array()},
                            {"buff_base", Json::array()}});
  Cache().InitConfigData();
  BattleUnitFactory factory;
  Actor* boss = MakeActor("Boss", BattleSide::Enemy);
  auto* summon = zarn::engine::SceneObject::Create("Summon_50").AddComponent<SummonActor>();
  SummonBirth birth;
  birth.owner = boss;
  birth.heroItemId = 31;
  birth.actorId = 50;
  birth.type = ActorType::Trap;
  birth.duration = 4;
  birth.isOppositeSide = true;
  birth.isAffectBattleEnd = true;
  factory.BirthSummon(*summon, birth);
  EXPECT_EQ(summon->ActorId, 50);
  EXPECT_EQ(summon->Type, ActorType::Trap);
  EXPECT_EQ(summon->Owner, boss);
  EXPECT_EQ(summon->Side, BattleSide::Player);
  EXPECT_TRUE(summon->IsAffectBattleEnd);
  ASSERT_TRUE(summon->PositionLocator);

  auto* thief = zarn::engine::SceneObject::Create("Npc51").AddComponent<ThiefActor>();
  factory.BirthThief(*thief, BattleSide::Enemy, 51, InstanceDataObject::Create<Hero>(51), {4, 0, 5, 0, 900, 2}, nullptr);
  EXPECT_EQ(thief->ActorId, 51);
  EXPECT_EQ(thief->AttackType(), ThiefAttackType::ReachEndPositionAttack);
  EXPECT_EQ(thief->FormationSequence, "BackRow");

  // A plain actor on either base template still gets its identity.
  auto* plain = zarn::engine::SceneObject::Create("plain").AddComponent<Actor>();
  birth.actorId = 52;
  factory.BirthSummon(*plain, birth);
  EXPECT_EQ(plain->ActorId, 52);
  EXPECT_EQ(plain->Side, BattleSide::Player);
  factory.StartThiefMove(*plain);  // logged, nothing else
}

TEST_F(FlowTest, AUnitTakenFromTheReserveIsMadeAndBornAsAFreshOneIs) {
  struct Case {
    const char* what;
    std::string description;
    // The first moment of its life, at its pose.
    std::string first;
  };
  const std::vector<Case> cases = {
      {"a plain unit", kTraced, "created root HeroBase @3,0,22 root"},
      {"a disabled component",
       R"({"name": "HeroBase", "components": [{"type": "ClientActor"}, {"type": "ReserveTrace", "enabled": false}],
           "children": [{"name": "body", "components": [{"type": "ReserveTrace", "fields": {"label": "body"}}]}]})",
       "created  HeroBase @3,0,22 root"},
      {"an inactive root",
       R"({"name": "HeroBase", "active": false, "components": [{"type": "ClientActor"}, {"type": "ReserveTrace"}]})",
       "made HeroBase"},
      {"an inactive child",
       R"({"name": "HeroBase", "components": [{"type": "ClientActor"}, {"type": "ReserveTrace", "fields": {"label": "root"}}],
           "children": [{"name": "body", "active": false, "components": [{"type": "ReserveTrace"}]}]})",
       "created root HeroBase @3,0,22 root"},
  };
  const zarn::engine::Vector3 at{3, 0, 22};
  const zarn::engine::Quaternion facing = zarn::engine::Quaternion::AngleAxis(180, zarn::engine::Vector3::Up());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto base = UnitTemplate("HeroBase", c.description);
    // What a unit goes through from its making over its birth to two frames of the battle.
    auto make = [&](BattleUnitFactory& factory, int id) {
      std::vector<std::string> trace;
      ReserveTrace::trace = &trace;
      Actor* actor = factory.Instantiate(base, at, facing);
      trace.push_back("made " + Describe(actor->Object()));
      int born = 0;
      factory.Birth(BattleUnitKind::Client, *actor, BattleSide::Enemy, id, std::make_shared<TestHero>(1, false), true,
                    [&born](Actor*) { ++born; });
      engine->Frame(kDt);
      engine->Frame(kDt);
      trace.push_back(fmt::format("born {} id {} side {} mover {}", born, actor->ActorId, static_cast<int>(actor->Side),
                                  SceneObject::Find("actor_move_" + std::to_string(id)) != nullptr));
      trace.push_back("after " + Describe(actor->Object()));
      // Its two locators: plain roots named for its id, the actor's own.
      for (SceneObject* locator : {SceneObject::Find(std::to_string(id) + "_PositionLocator"),
                                   SceneObject::Find("actor_move_" + std::to_string(id))}) {
        trace.push_back(locator ? fmt::format("locator {} {}", Describe(*locator), locator->Parent() ? "child" : "root")
                                : "no locator");
      }
      EXPECT_EQ(actor->PositionLocator, &SceneObject::Find(std::to_string(id) + "_PositionLocator")->GetTransform());
      EXPECT_EQ(dynamic_cast<ClientActor&>(*actor).MoveTransform, &SceneObject::Find("actor_move_" + std::to_string(id))->GetTransform());
      ReserveTrace::trace = nullptr;
      SceneObject::Destroy(&actor->Object());
      SceneObject::Destroy(SceneObject::Find("actor_move_" + std::to_string(id)));
      SceneObject::Destroy(SceneObject::Find(std::to_string(id) + "_PositionLocator"));
      engine->Frame(kDt);
      return trace;
    };
    BattleUnitFactory fresh;
    const std::vector<std::string> made = make(fresh, 7);
    ASSERT_FALSE(made.empty());
    EXPECT_EQ(made.front().substr(0, c.first.size()), c.first);

    BattleUnitFactory reserving;
    std::vector<std::string> atReserve;
    ReserveTrace::trace = &atReserve;
    reserving.ReserveUnits(base, 1);
    engine->Frame(kDt);
    ReserveTrace::trace = nullptr;
    // The copy waits without a single moment of its life.
    EXPECT_TRUE(atReserve.empty()) << atReserve.front();
    EXPECT_EQ(reserving.ReservedUnits(), 1);
    EXPECT_EQ(SpareRoots("HeroBase"), 1);
    EXPECT_EQ(SceneObject::Find("HeroBase"), nullptr);

    EXPECT_EQ(make(reserving, 7), made);
    EXPECT_EQ(reserving.ReservedUnits(), 0);
    // A unit of another id (the longest an id can be) from a later reserve is named for its own id.
    reserving.ReserveUnits(base, 1);
    BattleUnitFactory freshAgain;
    EXPECT_EQ(make(reserving, std::numeric_limits<int>::min()), make(freshAgain, std::numeric_limits<int>::min()));
  }
}

TEST_F(FlowTest, TheReserveHandsOutItsCopiesOldestFirstAndThenFreshOnes) {
  const auto base = UnitTemplate("HeroBase", kTraced);
  const auto other = UnitTemplate("ThiefBase", R"({"name": "ThiefBase", "components": [{"type": "ClientActor"}]})");
  BattleUnitFactory factory;
  factory.ReserveUnits(base, 2);
  factory.ReserveUnits(base, 1);  // enough are waiting
  EXPECT_EQ(factory.ReservedUnits(), 2);
  // Something the battle makes after the reserve walks the frame after the reserved units.
  SceneObject::Create("later").AddComponent<ReserveTrace>()->label = "later";

  // Another template is built fresh and leaves the reserve alone.
  Actor* thief = factory.Instantiate(other, {}, zarn::engine::Quaternion::Identity());
  EXPECT_EQ(thief->Object().Name(), "ThiefBase");
  EXPECT_EQ(factory.ReservedUnits(), 2);

  std::vector<Actor*> units;
  for (int k = 0; k < 3; ++k) {
    units.push_back(factory.Instantiate(base, {static_cast<float>(k), 0, 0}, zarn::engine::Quaternion::Identity()));
    units.back()->Object().SetName("u" + std::to_string(k));
  }
  EXPECT_EQ(factory.ReservedUnits(), 0);
  EXPECT_EQ(SpareRoots("HeroBase"), 0);
  for (int k = 0; k < 3; ++k) {
    // The third is fresh: a copy like the others, at its own pose.
    ASSERT_TRUE(dynamic_cast<ClientActor*>(units[static_cast<std::size_t>(k)])) << k;
    EXPECT_EQ(units[static_cast<std::size_t>(k)]->GetTransform().Position(), zarn::engine::Vector3(static_cast<float>(k), 0, 0));
  }
  engine->Frame(kDt);
  std::vector<std::string> trace;
  ReserveTrace::trace = &trace;
  engine->Frame(kDt);
  ReserveTrace::trace = nullptr;
  const std::vector<std::string> frame = {"frame root u0 @0,0,0 root", "frame body body @0,0,0 child",
                                          "frame root u1 @1,0,0 root", "frame body body @1,0,0 child",
                                          "frame later later @0,0,0 root", "frame root u2 @2,0,0 root",
                                          "frame body body @2,0,0 child"};
  EXPECT_EQ(trace, frame);
}

TEST_F(FlowTest, SpareCopiesGoWithTheFactoryOrWhenAnotherTemplateIsReserved) {
  const auto base = UnitTemplate("HeroBase", kTraced);
  const auto other = UnitTemplate("ThiefBase", R"({"name": "ThiefBase", "components": [{"type": "ClientActor"}]})");
  int unnamedWithTheSpares = 0;
  {
    BattleUnitFactory factory;
    factory.ReserveUnits(base, 3);
    factory.ReserveUnits(other, 1);
    EXPECT_EQ(factory.ReservedUnits(), 1);
    engine->Frame(kDt);
    EXPECT_EQ(SpareRoots("HeroBase"), 0);
    EXPECT_EQ(SpareRoots("ThiefBase"), 1);
    // A copy of the other template is no copy of the first.
    Actor* unit = factory.Instantiate(base, {}, zarn::engine::Quaternion::Identity());
    EXPECT_EQ(factory.ReservedUnits(), 1);
    EXPECT_TRUE(unit->Object().ActiveSelf());
    // Spare copies destroyed with the scene are passed over.
    factory.ReserveUnits(other, 2);
    for (SceneObject* root : zarn::engine::detail::World::Get().Roots()) {
      if (root->Name() == "ThiefBase" && !root->ActiveSelf()) {
        SceneObject::Destroy(root);
        break;
      }
    }
    engine->Frame(kDt);
    EXPECT_EQ(factory.ReservedUnits(), 1);
    EXPECT_TRUE(factory.Instantiate(other, {}, zarn::engine::Quaternion::Identity())->Object().ActiveSelf());
    EXPECT_EQ(factory.ReservedUnits(), 0);
    EXPECT_TRUE(factory.Instantiate(other, {}, zarn::engine::Quaternion::Identity())->Object().ActiveSelf());
    factory.ReserveUnits(other, 2);
    unnamedWithTheSpares = UnnamedRoots();
  }
  engine->Frame(kDt);
  EXPECT_EQ(SpareRoots("ThiefBase"), 0);
  // The locators made ahead for the two spare copies still waiting went with them.
  EXPECT_EQ(UnnamedRoots(), unnamedWithTheSpares - 4);
  // Without a template there is nothing to reserve.
  BattleUnitFactory empty;
  empty.ReserveUnits(nullptr, 2);
  EXPECT_EQ(empty.ReservedUnits(), 0);
}

}  // namespace
}  // namespace flow_test
