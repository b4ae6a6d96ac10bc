// An actor's intake of damage and healing: its shields, the triggers before a
// death, NotDie, the death modes of its character record, the floating
// numbers and the hit reaction; on actors with their real buff managers.
#include "ActorFixture.h"

#include "battle/actors/ActorBuffCarrier.h"
#include "battle/heroes/HeroAttributes.h"
#include "battle/heroes/buffs/BuffBattleServices.h"
#include "battle/actors/ActorSkillCaster.h"
#include "battle/heroes/buffs/BuffManager.h"
#include "battle/skills/BuffGivingSkill.h"
#include "battle/skills/Skill.h"
#include "records/StaticConfigManager.h"
#include "records/buffs/BuffItem.h"
#include "shell/EventHandler.h"
#include "shell/Events.h"
#include "shell/NotificationCenter.h"
#include "shell/ZarnEventArgs.h"

#include <algorithm>
#include <map>

namespace actors_test {
namespace {

using records_test::Ints;
using records_test::Json;
using ZarnNotification::ArgKeys;
using ZarnNotification::EventHandler;
using ZarnNotification::Events;
using ZarnNotification::NotificationCenter;
using ZarnNotification::ZarnEventArgs;

// Every HUD call over an actor, as text ("damage 3 20", "absorbed 3 30").
struct RecordingHud : ActorHud {
  // The calls stay in the order they were made, because the tests compare the order of bars and
  // numbers as well as their values.
  std::vector<std::string> calls;
  // Stands for the presence of the widget for floating numbers. With false the actor should make
  // no number call, while its bars are still refreshed.
  bool numbers = true;
  void Add(const Actor& a, const std::string& what, float value) {
    // Values are cut to whole numbers so that the text compares exactly. The two bar calls carry
    // no amount and are written with 0, whatever the bar would show.
    calls.push_back(what + " " + std::to_string(a.ActorId) + " " + std::to_string(static_cast<int>(value)));
  }
  bool HasStatusInfoBar(const Actor&) const override { return true; }
  void SetHPProgressValue(Actor& a) override { Add(a, "hp-bar", 0); }
  void SetSheildProgressValue(Actor& a) override { Add(a, "shield-bar", 0); }
  bool HasNumberFloating(const Actor&) const override { return numbers; }
  void DamageShow(Actor& a, float damage, BattleSide, DamageResultTypes, BuffEffectType) override { Add(a, "damage", damage); }
  void ShieldAbsorbDamageShow(Actor& a, int damage) override { Add(a, "absorbed", static_cast<float>(damage)); }
  void ShowImmuneHint(Actor& a, ImmuneTextType type) override { Add(a, "immune", static_cast<float>(type)); }
};

// The buff and death events of the bus, as text ("trigger 2 4", "interrupt 2 3", "dead 2").
struct EventLog {
  // The three kinds of event share one list, so a test can check their order among each other, for
  // example that a trigger comes before the death.
  std::vector<std::string> lines;
  void OnTrigger(const std::any*, ZarnEventArgs* e) {
    const std::any* condition = e->Data().Get(ArgKeys::triggerCondition);
    lines.push_back("trigger " + std::to_string(*e->Data().Get(ArgKeys::actorId)) + " " +
                    std::to_string(std::any_cast<int>(*condition)));
  }
  void OnInterrupt(const std::any*, ZarnEventArgs* e) {
    // The event holds the enum itself, so the cast has to name that type first and turn it into a
    // number afterwards; asking for an int directly would throw. The trigger condition above is
    // stored as an int.
    const std::any* type = e->Data().Get(ArgKeys::interruptType);
    lines.push_back("interrupt " + std::to_string(*e->Data().Get(ArgKeys::actorId)) + " " +
                    std::to_string(static_cast<int>(std::any_cast<InterruptBuffType>(*type))));
  }
  void OnDead(const std::any*, ZarnEventArgs* e) { lines.push_back("dead " + std::to_string(*e->Data().Get(ArgKeys::actorId))); }
};

// Lets units with real buff managers take hits and watches them from two sides: the HUD records
// what the player would see, the event log what the bus carries. Hit is the usual way in, and its
// result is the value left after the shields.
class ActorDamageTest : public ActorTest {
protected:
  void SetUp() override {
    ActorTest::SetUp();
    // 10 dies by its hit points; 12 by time, then by hit points; 13 only with the battle's end.
    records_test::LoadTables(
        {{"hero_character", Json::array({Json{{"id", 10}, {"heroType", 2}, {"deathMode", Ints({1})}},
                                         Json{{"id", 12}, {"heroType", 2}, {"deathMode", Ints({2, 1})}},
                                         Json{{"id", 13}, {"heroType", 2}, {"deathMode", Ints({4})}}})},
         {"hero_base", Json::array({Json{{"id", 1}, {"cid", 10}, {"attackInterval", 1.0}}})},
         {"skill_base", Json::array({Json{{"id", 900}, {"operateTypes", Ints({1})}}})},
         {"skill_effect", Json::array()},
         // 60 strikes at once with 50 spell damage; 61 lasts and ends with a broken shield.
         {"buff_base", Json::array({Json{{"id", 60}, {"effects", records_test::FloatRows({{103, 0, 50}})},
                                         {"chance", records_test::Floats({1, 0, 0, 0})}},
                                    Json{{"id", 61}, {"effects", records_test::FloatRows({{528}})},
                                         {"effectTimer", 1}, {"buffDuration", 9}, {"effectCount", 1},
                                         {"interruptCon", Ints({3})}, {"chance", records_test::Floats({1, 0, 0, 0})}}})},
         {"buff_base_skin", Json::array()}});
    Cache().InitConfigData();
    hud = std::make_shared<RecordingHud>();
    // The present services are copied and the HUD alone is exchanged, so the ones already set stay
    // in force.
    ActorServices services = Actor::Services();
    services.Hud = hud;
    Actor::SetServices(services);
    buffServices = std::make_shared<BattleOfActors>();
    BuffManager::SetBattleServices(buffServices);
    auto& bus = NotificationCenter::GetInstance();
    // The log listens before a unit exists, so it catches the events from the first hit on. The
    // handlers are bound to the shared log object.
    bus.AddEventHandler(Events::BUFF_TRIGGERED_BY_CONDITION, EventHandler::Bind<&EventLog::OnTrigger>(events));
    bus.AddEventHandler(Events::BUFF_INTERRUPT_BY_TYPE, EventHandler::Bind<&EventLog::OnInterrupt>(events));
    bus.AddEventHandler(Events::ACTOR_IS_DEAD, EventHandler::Bind<&EventLog::OnDead>(events));
  }
  void TearDown() override {
    auto& bus = NotificationCenter::GetInstance();
    // The bus is a singleton that outlives the test. A handler bound again to the same object and
    // method stands for the one added in SetUp, so the pairs here must match those there.
    bus.RemoveEventHandler(Events::BUFF_TRIGGERED_BY_CONDITION, EventHandler::Bind<&EventLog::OnTrigger>(events));
    bus.RemoveEventHandler(Events::BUFF_INTERRUPT_BY_TYPE, EventHandler::Bind<&EventLog::OnInterrupt>(events));
    bus.RemoveEventHandler(Events::ACTOR_IS_DEAD, EventHandler::Bind<&EventLog::OnDead>(events));
    BuffManager::SetBattleServices(nullptr);
    ActorTest::TearDown();
  }
  // A unit in the fight with its own buff manager, 500 of 1000 hit points.
  Actor* Unit(BattleSide side, int character = 10, const std::string& tag = "Enemy") {
    SceneObject& object = SceneObject::Create("actor" + std::to_string(nextId));
    object.SetTag(tag);
    auto* actor = object.AddComponent<Actor>();
    auto hero = InstanceDataObject::Create<Hero>(nextId);
    hero->SetItem(1);  // an attack interval of 1 s
    // Character 0 gives the hero an empty character record, which makes a unit that takes no
    // damage.
    hero->CharacterItem = character ? HeroCharacterItem(character) : HeroCharacterItem();
    actor->SetHero(hero);
    actor->Side = side;
    actor->ActorId = nextId++;
    actor->Type = ActorType::Actor;
    actor->State = Actor::States::InCheckPointBattle;
    (*hero->BattleStartAttributes)[static_cast<int>(HeroAttributes::MaxHp)] = 1000;
    // Half of the maximum leaves room both ways: a heal of 50 shows as 550 and is not cut off at
    // the top.
    hero->SetHP(500);
    // The buff managers reach a unit by its actor id through these services, so it has to be
    // entered under the id it was just given.
    buffServices->actors[actor->ActorId] = ActorBuffCarrier::Of(actor);
    return actor;
  }
  // GetDamage changes its first argument in place, and the changed value is returned here: 50
  // against a shield of 30 comes back as 20. A negative value is healing, both on the way in and
  // on the way out.
  static float Hit(Actor& actor, float damage, Actor* attacker = nullptr, BuffEffectType type = BuffEffectType::None) {
    actor.GetDamage(damage, attacker, DamageResultTypes::Normal, type);
    return damage;
  }
  static float HP(const Actor& actor) { return actor.GetHero()->HP(); }

  std::shared_ptr<RecordingHud> hud;
  std::shared_ptr<BattleOfActors> buffServices;
  std::shared_ptr<EventLog> events = std::make_shared<EventLog>();
  // Declared after the log it refers to, since members are initialised in the order of their
  // declaration. Clearing the lines keeps the reference valid.
  std::vector<std::string>& log = events->lines;
};

TEST_F(ActorDamageTest, ADamageShieldAbsorbsByItsTypesAndMayTurnTheAbsorbedPartIntoHealing) {
  // One row is one hit of 50. A negative value reached means that the unit gains hit points. With
  // damage type 2 the absorbed part is also taken off what passes: 50 - 30 = 20, then 20 - 30 =
  // -10. With type 0 a hit that leaves some of the shield standing turns into healing as a whole.
  const struct {
    float shield;
    int shieldType, damageType;
    BuffEffectType effect;
    float reached, shieldLeft;
  } cases[] = {
      {30, 1, 1, BuffEffectType::Single_Physical_Damage, 20, 0},    // 20 passes, the shield breaks
      {50, 1, 1, BuffEffectType::Single_Physical_Damage, 0, 0},     // a shield equal to the hit breaks too
      {50, 1, 0, BuffEffectType::Single_Physical_Damage, 0, 0},     // and heals nothing
      {30, 1, 2, BuffEffectType::Single_Physical_Damage, -10, 0},   // the absorbed 30 heals as well
      {80, 1, 0, BuffEffectType::Single_Physical_Damage, -50, 30},  // the absorbed hit heals
      {80, 1, 1, BuffEffectType::Single_Physical_Damage, 0, 30},
      {30, 2, 1, BuffEffectType::Single_Physical_Damage, 50, 30},   // a spell shield ignores physical
      {30, 2, 1, BuffEffectType::AOE_Holy_Damage, 50, 30},          // and holy damage
      {30, 2, 1, BuffEffectType::AOE_Spell_Damage, 20, 0},
  };
  for (const auto& c : cases) {
    // A new unit for each row starts with 500 hit points and no trace of the shield before.
    Actor* unit = Unit(BattleSide::Enemy);
    unit->GetHero()->ShieldData = {c.shield, c.shield, c.shieldType, c.damageType};
    log.clear();
    const float reached = Hit(*unit, 50, nullptr, c.effect);
    SCOPED_TRACE(testing::Message() << "shield " << c.shield << " type " << c.shieldType << " damage type " << c.damageType);
    EXPECT_FLOAT_EQ(reached, c.reached);
    EXPECT_FLOAT_EQ(HP(*unit), 500 - c.reached);
    EXPECT_FLOAT_EQ(unit->GetHero()->ShieldData.ShieldValue, c.shieldLeft);
    // A shield that ends at 0 must post interruption 3 exactly once. The rows in which the shield
    // ignores the hit keep their 30 and must post nothing.
    const bool broke = c.shieldLeft == 0;
    EXPECT_EQ(log, broke ? std::vector<std::string>{"interrupt " + std::to_string(unit->ActorId) + " 3"}
                               : std::vector<std::string>{});
  }
}

TEST_F(ActorDamageTest, ASpentShieldAbsorbsNothingAndEndsNoBuffAgain) {
  Actor* unit = Unit(BattleSide::Enemy);
  // The shield has a maximum of 100 but nothing left. It is treated as absent: no absorbed number,
  // no call for the shield bar and no second interruption 3.
  unit->GetHero()->ShieldData = {0, 100, 1, 1};
  EXPECT_FLOAT_EQ(Hit(*unit, 50), 50);
  EXPECT_TRUE(log.empty());
  const std::string id = std::to_string(unit->ActorId);
  EXPECT_EQ(hud->calls, (std::vector<std::string>{"hp-bar " + id + " 0", "damage " + id + " 50"}));
}

TEST_F(ActorDamageTest, ACountShieldStopsItsNumberOfHitsWhateverTheirSize) {
  Actor* unit = Unit(BattleSide::Enemy);
  // Two charges, and a hit takes one whether it is 400 or 1. Interruption 8 comes with the last
  // charge and not with the first, and the third hit goes through in full: 500 - 50 = 450.
  unit->GetHero()->CountShieldData = {2, 2, 0};
  EXPECT_FLOAT_EQ(Hit(*unit, 400), 0);
  EXPECT_TRUE(log.empty());
  EXPECT_FLOAT_EQ(Hit(*unit, 1), 0);
  EXPECT_EQ(log, std::vector<std::string>{"interrupt " + std::to_string(unit->ActorId) + " 8"});
  EXPECT_FLOAT_EQ(Hit(*unit, 50), 50) << "no charge left";
  EXPECT_FLOAT_EQ(HP(*unit), 450);
  const std::string id = std::to_string(unit->ActorId);
  EXPECT_EQ(hud->calls, (std::vector<std::string>{"absorbed " + id + " 400", "hp-bar " + id + " 0", "absorbed " + id + " 1",
                                                  "hp-bar " + id + " 0", "hp-bar " + id + " 0", "damage " + id + " 50"}))
      << "a hit absorbed completely shows only the absorbed number";
}

TEST_F(ActorDamageTest, AHealingAbsorbingShieldSoaksUpOnlyHealingOfTheHealCodes) {
  Actor* unit = Unit(BattleSide::Enemy);
  unit->GetHero()->ShieldSuckCureData = {25, 25};
  // The shield takes 25 of the 40 points of healing, and the remaining 15 raise the unit from 500
  // to 515.
  EXPECT_FLOAT_EQ(Hit(*unit, -40, nullptr, BuffEffectType::AOE_Increase_HP), -15);
  EXPECT_FLOAT_EQ(HP(*unit), 515);
  EXPECT_FLOAT_EQ(unit->GetHero()->ShieldSuckCureData.ShieldValue, 0);
  EXPECT_EQ(log, std::vector<std::string>{"interrupt " + std::to_string(unit->ActorId) + " 10"});

  log.clear();
  unit->GetHero()->ShieldSuckCureData = {25, 25};
  EXPECT_FLOAT_EQ(Hit(*unit, -25, nullptr, BuffEffectType::Single_Increase_HP), 0);
  EXPECT_FLOAT_EQ(unit->GetHero()->ShieldSuckCureData.ShieldValue, 0);
  EXPECT_EQ(log, std::vector<std::string>{"interrupt " + std::to_string(unit->ActorId) + " 10"})
      << "a heal equal to the shield uses it up and ends its buffs";

  unit->GetHero()->ShieldSuckCureData = {25, 25};
  // A heal smaller than the shield is swallowed whole: 25 - 10 = 15 stay for the next one and the
  // unit remains at 515. The heal of 40 after it has no heal code and arrives in full, which gives
  // 555.
  EXPECT_FLOAT_EQ(Hit(*unit, -10, nullptr, BuffEffectType::Single_Increase_HP), 0);
  EXPECT_FLOAT_EQ(unit->GetHero()->ShieldSuckCureData.ShieldValue, 15);
  EXPECT_FLOAT_EQ(Hit(*unit, -40, nullptr, BuffEffectType::None), -40) << "healing of another code passes";
  EXPECT_FLOAT_EQ(HP(*unit), 555);
}

TEST_F(ActorDamageTest, ThePreDeathTriggersWeighTheDamageThatPassedTheShields) {
  const struct {
    float hp, shield, hit;
    bool triggers;
  } cases[] = {
      {50, 200, 150, false},  // 150 of a 200 shield: nothing reaches the hit points
      {50, 100, 150, true},   // 50 passes: exactly the hit points left
      {50, 100, 149, false},  // 49 passes
      {50, 0, 50, true},
  };
  for (const auto& c : cases) {
    Actor* unit = Unit(BattleSide::Enemy);
    unit->GetHero()->SetHP(c.hp);
    unit->GetHero()->ShieldData = {c.shield, c.shield, 1, 1};
    log.clear();
    Hit(*unit, c.hit);
    const std::string u = std::to_string(unit->ActorId);
    // A broken shield and a death write lines of their own, so only trigger 4 is counted here. It
    // is due when the damage behind the shield is at least the hit points left: 150 - 100 = 50
    // meets 50, while 49 does not.
    EXPECT_EQ(std::count(log.begin(), log.end(), "trigger " + u + " 4"), c.triggers ? 1 : 0)
        << "hp " << c.hp << " shield " << c.shield << " hit " << c.hit;
  }
}

TEST_F(ActorDamageTest, AFatalHitFiresThePreDeathTriggersAndNotDieKeepsTheUnitAtOne) {
  Actor* attacker = Unit(BattleSide::Player);
  Actor* unit = Unit(BattleSide::Enemy);
  unit->GetHero()->SetHP(50);
  // The counter is raised by hand in place of a buff. The hit of 100 would take the unit well
  // below 0, and it is held at 1.
  ActorBuffCarrier::Of(unit)->Manager()->NotDie_Counter = 1;
  Hit(*unit, 100, attacker);
  const std::string a = std::to_string(attacker->ActorId), u = std::to_string(unit->ActorId);
  EXPECT_FLOAT_EQ(HP(*unit), 1);
  EXPECT_FALSE(unit->IsDead());
  // Trigger 4 and interruption 9 are posted although the unit survives, because they come before
  // it is settled whether it dies.
  EXPECT_EQ(log, (std::vector<std::string>{"trigger " + u + " 4", "interrupt " + u + " 9"}));

  log.clear();
  // Without the counter the same hit takes the last hit point. The value stops at 0 and does not
  // go below.
  ActorBuffCarrier::Of(unit)->Manager()->NotDie_Counter = 0;
  Hit(*unit, 100, attacker);
  EXPECT_FLOAT_EQ(HP(*unit), 0);
  EXPECT_TRUE(unit->IsDead());
  EXPECT_EQ(unit->State, Actor::States::Dying);
  // Neither unit carries a buff, and the events are posted all the same. Trigger 22 goes to the
  // killer ahead of the death; the lines after the death are the answers to it, first the killer's
  // and then the victim's.
  EXPECT_EQ(log, (std::vector<std::string>{"trigger " + u + " 4", "interrupt " + u + " 9", "trigger " + a + " 22",
                                           "dead " + u, "trigger " + a + " 2", "interrupt " + a + " 5", "trigger " + u + " 5",
                                           "interrupt " + u + " 5"}))
      << "the killer's trigger once, then the death and both managers' reactions to it";
  // The battle has been told of one death after two fatal hits, so the one that NotDie stopped was
  // not reported.
  EXPECT_EQ(battle->deaths, 1);

  log.clear();
  // The value comes back unchanged because a dead unit leaves before the shields and the hit
  // points are looked at. Healing therefore cannot bring it back.
  EXPECT_FLOAT_EQ(Hit(*unit, -300), -300) << "a dead unit ignores every value, healing too";
  EXPECT_FLOAT_EQ(HP(*unit), 0);
  EXPECT_TRUE(log.empty());
}

TEST_F(ActorDamageTest, EveryHitOnTheBossRefreshesTheBossHealthStarAndOnOthersNone) {
  // The two units share side and character; the tag is what makes this one the boss.
  Actor* boss = Unit(BattleSide::Enemy, 10, "Boss");
  Actor* enemy = Unit(BattleSide::Enemy);
  Hit(*enemy, 10);
  EXPECT_TRUE(battle->starRefreshes.empty());
  Hit(*boss, 10);
  Hit(*boss, -5);
  EXPECT_EQ(battle->starRefreshes, (std::vector<int>{7, 7})) << "the boss-health star rule, healing too";
}

TEST_F(ActorDamageTest, TheCharacterRecordsDeathModesDecideWhetherAUnitAtZeroDies) {
  const struct {
    int character;
    float survival;
    bool battleEnd;
    // The modes of a record are tried in turn, and one that holds is enough. Character 12 still
    // has 5 s left, so its first mode fails and the second, hit points, decides. Character 13 has
    // a single mode and lives on until the battle's end is set.
    bool dies;
  } cases[] = {
      {10, 0, false, true},  // by hit points
      {12, 5, false, true},  // time left: the next mode, hit points, holds
      {13, 0, false, false}, // only the battle's end: alive at 0
      {13, 0, true, true},
  };
  for (const auto& c : cases) {
    Actor* unit = Unit(BattleSide::Enemy, c.character);
    // Time and battle end are set before the hit, since the decision about the death falls within
    // it.
    unit->SetLeftSurvivalTime(c.survival);
    unit->SetCurrentBattleEnd(c.battleEnd);
    Hit(*unit, 600);
    EXPECT_EQ(unit->IsDead(), c.dies) << "character " << c.character;
    // The hit of 600 empties the 500 hit points in each case, the surviving one included, so 0 hit
    // points alone do not mean that a unit is dead.
    EXPECT_FLOAT_EQ(HP(*unit), 0);
  }
}

TEST_F(ActorDamageTest, AUnitWithoutCharacterTakesNoDamageHoweverItIsReached) {
  Actor* soul = Unit(BattleSide::Player, 0, "Player");
  ASSERT_TRUE(soul->IsTeamSoulUnit());
  Hit(*soul, 900);
  float damage = 900;
  // Buffs come in through the carrier and not through the actor's own method, so the refusal has
  // to hold on both ways. Not even the bar is refreshed, as the empty HUD list below shows.
  ActorBuffCarrier::Of(soul)->GetDamage(damage, nullptr, 0, 103);  // the way buffs reach it
  EXPECT_FLOAT_EQ(HP(*soul), 500);
  EXPECT_FALSE(soul->IsDead());
  EXPECT_TRUE(log.empty());
  EXPECT_TRUE(hud->calls.empty());
}

TEST_F(ActorDamageTest, TheFloatingNumberShowsAZeroAndWhatPassedAShieldButNotAFullyAbsorbedHit) {
  Actor* unit = Unit(BattleSide::Enemy);
  const std::string id = std::to_string(unit->ActorId);
  Hit(*unit, 0);
  unit->GetHero()->ShieldData = {100, 100, 1, 1};
  // The shield takes all 60 and keeps 40, so the absorbed number appears and no damage number
  // follows.
  Hit(*unit, 60);
  EXPECT_EQ(hud->calls, (std::vector<std::string>{"hp-bar " + id + " 0", "damage " + id + " 0", "absorbed " + id + " 60",
                                                  "shield-bar " + id + " 0", "hp-bar " + id + " 0"}));
  hud->calls.clear();
  hud->numbers = false;
  // The 40 left in the shield break and 30 pass. That would give two numbers, but without the
  // widget only the bars are refreshed.
  Hit(*unit, 70);
  EXPECT_EQ(hud->calls, (std::vector<std::string>{"shield-bar " + id + " 0", "hp-bar " + id + " 0"}))
      << "without a widget no number";
}

TEST_F(ActorDamageTest, TheImmunityHintNamesTheKindOfTheRefusedCode) {
  Actor* unit = Unit(BattleSide::Enemy);
  const std::string id = std::to_string(unit->ActorId);
  // The codes sit at the edges of the groups: 399 still counts as control and 400 does not. A code
  // outside the named groups, even a negative one, gets the normal hint.
  const std::pair<int, ImmuneTextType> cases[] = {
      {301, ImmuneTextType::Control},  {399, ImmuneTextType::Control}, {101, ImmuneTextType::Physical},
      {102, ImmuneTextType::Physical}, {104, ImmuneTextType::Spell},   {109, ImmuneTextType::Interrupt},
      {105, ImmuneTextType::Normal},   {400, ImmuneTextType::Normal},  {-1, ImmuneTextType::Normal},
  };
  for (const auto& [code, type] : cases) {
    hud->calls.clear();
    ActorBuffCarrier::Of(unit)->ShowImmuneBuffFloating(code);  // the way the buffs show it
    EXPECT_EQ(hud->calls, std::vector<std::string>{"immune " + id + " " + std::to_string(static_cast<int>(type))})
        << "code " << code;
  }
}

TEST_F(ActorDamageTest, TheHitReactionPlaysOnlyInTheAttackIntervalAloneAndWhenTheIntervalLeavesTimeForIt) {
  // The reaction takes 0.8 s and must fit into the attack interval, which is 1 s divided by the
  // attack speed. A bonus of 1 leaves 0.5 s, too little. A second state bit next to the interval
  // also prevents it.
  const struct {
    Actor::InCheckPointBattleState bits;
    float speedBonus;  // the attack speed 1 + bonus
    bool plays;
  } cases[] = {
      {Actor::InCheckPointBattleState::InAttackinterval, 0, true},
      {Actor::InCheckPointBattleState::InAttackinterval, 1, false},  // an interval of 0.5 s
      {Actor::InCheckPointBattleState::InAttackinterval | Actor::InCheckPointBattleState::FindTarget, 0, false},
  };
  for (const auto& c : cases) {
    Actor* unit = Unit(BattleSide::Enemy);
    // Equal limits pin the bonus to one value, so the length of the interval is known exactly.
    unit->SetAttackIntervalLimits(c.speedBonus, c.speedBonus);
    unit->TurnOnBattleState(c.bits);
    Hit(*unit, 10);
    EXPECT_EQ(unit->IsBeHitting(), c.plays) << "state bits " << static_cast<int>(c.bits);
  }

  Actor* unit = Unit(BattleSide::Enemy);
  unit->SetAttackIntervalLimits(0, 0);
  unit->TurnOnBattleState(Actor::InCheckPointBattleState::InAttackinterval);
  Hit(*unit, 10);
  ASSERT_TRUE(unit->IsBeHitting());
  // A step is 0.02 s. The checks fall at 0.78 s and 0.82 s, on either side of the end, so rounding
  // at exactly 40 steps cannot decide the result.
  Steps(39);  // 0.78 s
  EXPECT_TRUE(unit->IsBeHitting());
  Steps(2);
  EXPECT_FALSE(unit->IsBeHitting()) << "the reaction ends after 0.8 s";
  unit->SetIntervalTimecounter(0.3f);
  Hit(*unit, 10);
  EXPECT_FALSE(unit->IsBeHitting()) << "0.7 s of the interval left is too short";
}

TEST_F(ActorDamageTest, ASkillsDamageBuffBreaksTheTargetsShieldAndKillsItByItsDeathMode) {
  Actor* caster = Unit(BattleSide::Player, 10, "Player");
  Actor* target = Unit(BattleSide::Enemy);
  (*caster->GetHero()->BattleStartAttributes)[static_cast<int>(HeroAttributes::HitChancePercent)] = 1;
  // The hit points equal what will pass the shield: 50 - 30 = 20. The strike is fatal without a
  // point to spare, so a mistake in the absorbed amount would let the target live.
  target->GetHero()->SetHP(20);
  target->GetHero()->ShieldData = {30, 30, 1, 1};
  auto skillBattle = std::make_shared<SkillsOfActors>();
  skillBattle->actors[caster->ActorId] = caster;
  // InitSkillData is given nothing but an actor id and finds the caster through these services, so
  // they have to be set before it is called.
  Skill::SetBattleServices(skillBattle);
  auto skill = InstanceDataObject::Create<Skill>(900);
  skill->InitSkillData(caster->ActorId);
  ASSERT_NE(skill->Caster(), nullptr);
  ASSERT_EQ(ActorSkillCaster::ActorOf(*skill->Caster()), caster) << "the skill's caster is the actor";

  BuffManager& buffs = *ActorBuffCarrier::Of(target)->Manager();
  const auto give = [&](int buffId) {
    buffs.HandleBuffEffect(SkillEffectTypes::Spell, StaticConfigManager::GetInstance().GetBuffItemByItemID(buffId),
                           ActorBuffCarrier::Of(caster), BuffGivingSkill::Of(skill), 1, {}, 0);
  };
  // The lasting buff goes on first, because its record names interruption 3 and the breaking
  // shield is meant to end it. The log is cleared afterwards, so the lines below belong to the
  // strike alone.
  give(61);
  ASSERT_EQ(buffs.BuffCount(), 1u);
  log.clear();
  hud->calls.clear();
  give(60);

  EXPECT_FLOAT_EQ(target->GetHero()->ShieldData.ShieldValue, 0);
  EXPECT_FLOAT_EQ(HP(*target), 0);
  EXPECT_TRUE(target->IsDead());
  EXPECT_EQ(target->State, Actor::States::Dying);
  EXPECT_EQ(buffs.BuffCount(), 0u) << "the shield's buff ended, then the death cleared the rest";
  const std::string a = std::to_string(caster->ActorId), t = std::to_string(target->ActorId);
  // The damage triggers come before the shield is touched, and the whole death runs inside the
  // hit. Trigger 20 is therefore last, posted for a target that is already dead.
  EXPECT_EQ(log, (std::vector<std::string>{
                     "interrupt " + t + " 1",   // a single hit
                     "trigger " + t + " 10",    // damage taken
                     "trigger " + t + " 16",    // spell damage taken
                     "interrupt " + t + " 3",   // the shield breaks: 20 of 50 pass
                     "trigger " + t + " 4",     // the coming death
                     "interrupt " + t + " 9",
                     "trigger " + a + " 22",    // the kill
                     "dead " + t,
                     "trigger " + a + " 2", "interrupt " + a + " 5", "trigger " + t + " 5", "interrupt " + t + " 5",
                     "trigger " + t + " 20",    // the hit points changed
                 }));
  // The absorbed 30 is shown before the bars and the 20 that passed after them. Together they make
  // up the strike of 50.
  EXPECT_EQ(hud->calls, (std::vector<std::string>{"absorbed " + t + " 30", "shield-bar " + t + " 0", "hp-bar " + t + " 0",
                                                  "damage " + t + " 20"}));
  // The skill services are static as well, and the fixture's TearDown clears those of the buffs,
  // so this test removes its own.
  Skill::SetBattleServices(nullptr);
}

}  // namespace
}  // namespace actors_test
