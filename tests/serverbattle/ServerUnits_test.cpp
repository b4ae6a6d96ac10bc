// The server units: the birth tags, revivals, deaths and moves of server
// actors, the team centres and team circling, the server hero and the team
// soul's touch input, on the server battle fixture with the real unit
// handlers, small record tables and fakes of the actors' battle, HUD and
// movement services.
#include "ServerBattleFixture.h"
#include "RecordTables.h"

#include "battle/actors/ActorDamageTypes.h"
#include "battle/actors/ActorSkillManager.h"
#include "battle/hud/BattlePanelParts.h"
#include "battle/hud/HudServices.h"
#include "battle/heroes/HeroAttributes.h"
#include "battle/heroes/buffs/BuffBattleServices.h"
#include "battle/heroes/buffs/BuffManager.h"
#include "battle/skills/HeroSkills.h"
#include "battle/skills/Skill.h"
#include "platform/engine/AnimationClipTable.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "records/skills/SkillEffectItem.h"
#include "serverbattle/ServerActor.h"
#include "serverbattle/ServerBuffManager.h"
#include "serverbattle/ServerSingleBuff.h"
#include "serverbattle/ServerHero.h"
#include "serverbattle/ServerTeamSoulActor.h"
#include "serverbattle/ServerUnitActions.h"
#include "shell/EventHandler.h"
#include "shell/Events.h"
#include "shell/NotificationCenter.h"
#include "shell/ZarnEventArgs.h"

#include <cmath>

namespace serverbattle_test {
namespace {

using records_test::FloatRows;
using records_test::Ints;
using zarn::engine::SceneObject;
using zarn::engine::Vector2;
using zarn::engine::Vector3;
using ZarnGamePlay::Actor;
using ZarnGamePlay::ActorType;
using ZarnGamePlay::BattleModes;
using ZarnGamePlay::BattleSide;
using Data = ServerBattleData;
using Bit = Actor::InCheckPointBattleState;

// SetUp's hero_base table has its single row under this id, pointing at character 10, and Record
// gives the id to each unit it builds. A birth with another item id would find no hero row in
// these tables.
constexpr int kHeroItem = 5;
// An owner UID that has to differ from kPlayer: tags, team lists and team centres are told apart
// by comparing owners, so equal values would turn the allied cases into own-unit cases.
constexpr int kOtherPlayer = 77;

// Answers the battle questions of the actors from plain fields that a test can change at any time,
// and writes the team commands into the fixture's shared call log as "battle." lines, where
// CallsOf picks them out by prefix.
struct FakeBattle : ZarnGamePlay::ActorBattleServices {
  // Borrowed from the fixture and null until SetUp assigns it. The two team commands write through
  // it unchecked, so the fake must not be called before that.
  Calls* calls = nullptr;
  // The drag test depends on these numbers: steering with direction flag 1 gives a soul speed of
  // 3.5, which is 3 + 0.5, and the end of the drag falls back to the initial 0.5 alone. Changing a
  // value here changes what that test has to expect.
  float clockwise = 3, anticlockwise = -3, initial = 0.5f;
  float ClockwiseTeamMoveSpeed() const override { return clockwise; }
  float AnticlockwiseTeamMoveSpeed() const override { return anticlockwise; }
  float InitialMovepeed() const override { return initial; }
  Actor* boss = nullptr;
  Actor* CurrentBossActor() const override { return boss; }
  void MoveTeamInBattleModeB(float speed) override { calls->push_back("battle.MoveTeam " + std::to_string(speed)); }
  void StopMoveTeamInModeB() override { calls->push_back("battle.StopTeam"); }
  // One flag answers both InBattle and IsChoosingTarget, so a test cannot set up a battle in which
  // no target is being chosen without adding a second field.
  bool choosing = false;
  // Mutable because CastSceneRay is const in the interface, yet each pointer position has to be
  // recorded.
  mutable std::vector<Vector2> rays;
  bool InBattle() const override { return choosing; }
  bool IsChoosingTarget() const override { return choosing; }
  // Reports that the ray hit nothing, so whatever follows a hit stays out of the test and just the
  // pointer positions are checked.
  SceneObject* CastSceneRay(Vector2 pointer) const override {
    rays.push_back(pointer);
    return nullptr;
  }
};

// Records the movement orders without carrying them out. The actor keeps the position the handler
// gave it and the arrival callback is dropped, so no test on this fake sees an arrival. The timed
// move test relies on that: the unit still stands at x = 1 after it was ordered to x = 4.
struct FakeMovement : ZarnGamePlay::ActorLocomotion {
  Calls* calls = nullptr;
  std::vector<std::pair<Vector3, float>> moves;
  void Move(Actor&, const Vector3& point, float speed, std::function<void()>) override { moves.emplace_back(point, speed); }
  // Goes to the shared call log with the actor's id, unlike Move, whose orders are kept in the
  // fake's own list.
  void StopArrival(Actor& actor) override { calls->push_back("move.StopArrival " + std::to_string(actor.ActorId)); }
};

// Keeps each kind of HUD call in a list of its own, in call order, so that a test can compare
// whole lists and thereby also prove that no further call was made.
struct FakeHud : ZarnGamePlay::ActorHud {
  std::vector<float> barAlphas, numberAlphas;
  std::vector<int> absorbed;
  bool SetStatusBarAlpha(Actor&, float alpha) override {
    barAlphas.push_back(alpha);
    return true;
  }
  bool SetNumberFloatingAlpha(Actor&, float alpha) override {
    numberAlphas.push_back(alpha);
    return true;
  }
  // Claims a floating number for each actor, so that code asking first still goes on to the alpha
  // call; the birth test with the hidden bar expects that call to arrive.
  bool HasNumberFloating(const Actor&) const override { return true; }
  std::vector<ZarnGamePlay::ImmuneTextType> immuneHints;
  void ShowImmuneHint(Actor&, ZarnGamePlay::ImmuneTextType type) override { immuneHints.push_back(type); }
  void ShieldAbsorbDamageShow(Actor&, int damage) override { absorbed.push_back(damage); }
  // Each floating damage number as (amount, result type).
  std::vector<std::pair<float, int>> damages;
  void DamageShow(Actor&, float damage, BattleSide, ZarnGamePlay::DamageResultTypes type,
                  ZarnGamePlay::BuffEffectType) override {
    damages.emplace_back(damage, static_cast<int>(type));
  }
};

// Avatars arrive at once, as bare objects; those put back are listed.
struct FakeAvatars : ZarnGamePlay::ActorAvatarSource {
  // Addresses for comparison only. Store destroys the object right after listing it, so a pointer
  // taken from this list must not be dereferenced.
  std::vector<const SceneObject*> stored;
  void Instantiate(const std::string& url, const Vector3& pos, const zarn::engine::Quaternion&, SceneObject*, bool,
                   Ready ready) override {
    SceneObject& copy = SceneObject::Create(url);
    copy.GetTransform().SetPosition(pos);
    // The callback runs inside Instantiate, before it returns. That is why WithAvatar can expect
    // the unit to be instantiated straight after the birth, without running a frame.
    ready(&copy);
  }
  void Store(SceneObject* object, float) override {
    stored.push_back(object);
    SceneObject::Destroy(object);
  }
};

// The player's purse as the revival test reads it back: 321 diamonds and 9 revive coins. Any other
// item id counts 0, so asking for the wrong item would show as 0 in place of 9.
struct UnitServices : FakeServices {
  int PlayerDiamonds() const override { return 321; }
  int InventoryCount(int itemId) const override { return itemId == ServerUnitActions::kReviveCoinItem ? 9 : 0; }
};

// The fixture for unit tests: it puts small record tables and the fakes above in place, hands the
// real ServerUnitActions to the manager, and offers builders for the reports a server sends. Tests
// feed reports through `actions` and then read the units, the manager, the coordinator and the
// fakes. The defaults are an MPVE battle in which camp 1 is the player's own.
class ServerUnitsTest : public ServerBattleTest {
protected:
  // The order matters. The base fixture comes first because manager, coordinator and calls belong
  // to it; the tables come next; then the services are saved before they are replaced, so that
  // TearDown can put the saved ones back.
  void SetUp() override {
    ServerBattleTest::SetUp();
    // StaticConfigManager is a singleton shared by the tests of the process, so it is initialised
    // before this fixture's tables go in and again in TearDown once they are no longer wanted.
    ZarnGamePlay::StaticConfigManager::GetInstance().InitConfigData();
    // Tests treat skill release type 1 as a job skill, 2 as a small skill, 3 as a big one, 5 as a
    // buff skill and 7 as an artifact. A row leaves out what it has no use for: 1400 has an action
    // time but no cool-down, 1203 a cool-down but no action time. The release, talent and effect
    // tests compute with these numbers, so a changed row changes their expectations.
    records_test::LoadTables(
        {{"hero_base", Json::array({Json{{"id", kHeroItem}, {"cid", 10}}})},
         {"hero_character", Json::array({Json{{"id", 10}, {"canMove", 1}}})},
         {"skill_base", Json::array({Json{{"id", 1203}, {"releaseType", 2}, {"cdTime", 9}},
                                     Json{{"id", 1301}, {"releaseType", 3}, {"cdTime", 20}},
                                     Json{{"id", 1302}, {"releaseType", 3}, {"cdTime", 30}},
                                     Json{{"id", 1400}, {"releaseType", 1}, {"actionDuration", 1}},
                                     Json{{"id", 1500}, {"releaseType", 2}, {"cdTime", 6}, {"actionDuration", 2}},
                                     Json{{"id", 1600}, {"releaseType", 5}, {"cdTime", 4}},
                                     Json{{"id", 1700}, {"releaseType", 7}, {"cdTime", 4}},
                                     Json{{"id", 1800}, {"releaseType", 2}, {"cdTime", 9}, {"initTime", 3}},
                                     Json{{"id", 1900}, {"releaseType", 2}, {"specialEffectArgs", Ints({2})}}})},
         {"skill_effect", Json::array({Json{{"id", 51}, {"particleURL", "fx/51"}, {"specialArgs", FloatRows({{4, 2, 0, 0}})}},
                                       Json{{"id", 52}, {"particleURL", "fx/52"},
                                            {"specialArgs", FloatRows({{4, 2, 4, 1, 1, 3}})}},
                                       Json{{"id", 54}, {"particleURL", "fx/54"},
                                            {"specialArgs", FloatRows({{4, 0, 4, 1, 1, 3}})}},
                                       Json{{"id", 53}, {"particleURL", "fx/53"}}})},
         {"buff_base", MirroredBuffs()},
         // Item flights that fly nowhere.
         {"item_fly_to_ui",
          Json::array({Json{{"id", 900}, {"flyTargetType", 5}}, Json{{"id", 901}, {"flyTargetType", 5}}})},
         {"hero_talent", Json::array({Json{{"id", 7}, {"effect", FloatRows({{4, 1203, 2, 3}})}},
                                      Json{{"id", 8}, {"effect", FloatRows({{3, 1203, 2, 3}})}}})},
         {"friendship_skill", Json::array({Json{{"id", 9}, {"effect", FloatRows({{4, 1301, 2, -5}})}}})}});
    ZarnGamePlay::InstallHeroSkillSets();
    // Actor::Services is shared by all actors. The old set is kept here, and the new one starts as
    // a copy of it, so services the test does not replace stay as the base fixture left them.
    saved = Actor::Services();
    ZarnGamePlay::ActorServices services = saved;
    // Both fakes write into the fixture's one log, so their lines stand in the order in which the
    // calls were made.
    battle->calls = movement->calls = &calls;
    services.Battle = battle;
    services.Movement = movement;
    services.Hud = hud;
    Actor::SetServices(services);
    // Hands over whatever `actions` points at by now. A derived fixture that wants another handler
    // has to assign it in its constructor, as ServerSkillEffectsTest does; an assignment after
    // this line would leave the manager with the old one.
    manager->SetUnits(actions);
    manager->SetServices(std::make_shared<UnitServices>());
    Battle(BattleTypes::MPVE);
    // Makes camp 1 the own camp and camp 2 the enemy's. The camp numbers passed to Record
    // throughout the tests are chosen against this value.
    manager->MyCamp = 1;
  }
  // Puts back the process-wide state that SetUp changed: the actor services, the maker of hero
  // skill sets and the config tables. Whatever is left out here would leak into the next test of
  // the process.
  void TearDown() override {
    Actor::SetServices(saved);
    ZarnGamePlay::HeroSkillSet::SetMaker(nullptr);
    ServerBattleTest::TearDown();
    ZarnGamePlay::StaticConfigManager::GetInstance().InitConfigData();
  }

  // The buffs the mirror tests use: a stun with its sounds, particles, icon
  // and floating name; a team move-speed buff; a shield; a circling buff; a
  // buff that only applies effect rows.
  static Json MirroredBuffs() {
    using records_test::TextLists;
    using records_test::Texts;
    // The numbers in the effect rows follow the effect's code. A 532 row is [code, team attribute,
    // value, step per level], so {532, 1, 0.2, 0.1} at level 3 gives (3 - 1) x 0.1 + 0.2 = 0.4 for
    // entry 1. The last two numbers of the 501 row become shield type 2 and damage type 1, and
    // {535, -1, 3} circles with direction -3.
    return Json::array(
        {Json{{"id", kStunBuff}, {"effects", FloatRows({{301}})}, {"audio1", 11}, {"audio2", 12}, {"audio3", 13},
              {"particleURL1", TextLists({{"fx/start", "0"}})}, {"particleURL2", TextLists({{"fx/hit", "2"}})},
              {"particleURL3", TextLists({{"fx/end", "1"}})}, {"buffIcon", "stun"}, {"floatingEffect", Texts({"dizzy"})}},
         Json{{"id", kTeamSpeedBuff}, {"effects", FloatRows({{532, 1, 0.2, 0.1}})}},
         Json{{"id", kTeamStartSpeedBuff}, {"effects", FloatRows({{532, 3, 0.5, 0}})}},
         Json{{"id", kTeamNoneBuff}, {"effects", FloatRows({{532, 0, 0.5, 0}})}},
         Json{{"id", kTeamPastEndBuff}, {"effects", FloatRows({{532, 4, 0.5, 0}})}},
         Json{{"id", kTeamNegativeBuff}, {"effects", FloatRows({{532, -1, 0.5, 0}})}},
         Json{{"id", kShieldBuff}, {"effects", FloatRows({{501, 0, 0, 0, 0, 0, 2, 1}})}},
         Json{{"id", kCirclingBuff}, {"effects", FloatRows({{535, -1, 3}})}},
         Json{{"id", kEffectBuff}, {"effects", FloatRows({{101}})}, {"audio2", 22}, {"floatingEffect", Texts({"hit"})}}});
  }
  // The ids need only be distinct and absent from the other buff ids the tests use, such as the
  // unknown 9999. MirroredBuffs may use them above this line because a member function's body sees
  // the whole class.
  static constexpr int kStunBuff = 7001, kTeamSpeedBuff = 7002, kShieldBuff = 7003, kCirclingBuff = 7004,
                       kEffectBuff = 7005, kTeamStartSpeedBuff = 7006, kTeamNoneBuff = 7007, kTeamPastEndBuff = 7008,
                       kTeamNegativeBuff = 7009;

  // A living unit of level 3 with 100 of 200 hit points. Health below the maximum lets a test tell
  // a report that sets the health from one that sets the maximum. Passing hp = 0 gives a unit that
  // is dead from its birth.
  static Data::ActorBirthData Record(int actorId, int owner, int camp, float hp = 100) {
    Data::ActorBirthData r;
    r.ActorId = actorId;
    r.ItemId = kHeroItem;
    r.Level = 3;
    r.OwnerUid = owner;
    r.Camp = camp;
    r.MaxHP = 200;
    r.HP = hp;
    return r;
  }
  // The birth as the manager hands it on: the record stored first.
  ServerActor* Born(const Data::ActorBirthData& r) {
    // Must precede the birth. A ServerHero is created from the actor id alone and takes its data
    // from this stored record, so a birth without it would have nothing of the report to read.
    manager->AllActorsData[r.ActorId] = r;
    actions->InstantiateActor(r);
    // Null when no unit is listed under the id or when it is not a ServerActor. Most tests
    // dereference the result directly, so a refused birth would end them here.
    return dynamic_cast<ServerActor*>(coordinator->GetActorByActorId(r.ActorId));
  }
  ServerTeamSoulActor* Soul(int owner, int actorId = 900) {
    Data::ActorBirthData r = Record(actorId, owner, 1);
    // Item id -1 is what makes this birth a team soul; with the hero item that Record fills in,
    // the same call would give an ordinary unit.
    r.ItemId = -1;
    manager->AllActorsData[actorId] = r;
    actions->InstantiateActor(r);
    // The soul is looked up by its owner and not by its actor id. A second birth for the same
    // owner therefore returns the first soul, which the test of the ignored second birth makes use
    // of.
    const auto soul = manager->TeamSoulActors.find(owner);
    return soul == manager->TeamSoulActors.end() ? nullptr : soul->second;
  }
  // Sets just the shown position. The server's position, the moving flag and the turning angle
  // keep their defaults, so a test that needs a matching server position has to fill ServerPosX
  // and ServerPosZ itself.
  static Data::TeamMoveData Centre(Vector3 pos) {
    Data::TeamMoveData state;
    state.Pos = pos;
    return state;
  }
  // A circling report for one player's team. The x and z given here are the server's team centre,
  // which the handler keeps as ServerPosX and ServerPosZ beside the shown centre.
  static Data::ActorAroundMoveData Around(int uid, float speed, int mode, float x, float z) {
    Data::ActorAroundMoveData r;
    r.UserId = uid;
    r.Speed = speed;
    r.MoveMode = mode;
    r.TeamCenterPosX = x;
    r.TeamCenterPosZ = z;
    return r;
  }
  // From now on the units' avatars arrive at once.
  void AvatarsArrive() {
    // Copies the current services, changes two of them and sets them again, so the battle,
    // movement and HUD fakes stay in place. Units born earlier do not get an avatar through this;
    // call it before the birth.
    ZarnGamePlay::ActorServices services = Actor::Services();
    services.Avatars = avatars;
    // Gives every actor the same look. The template name ends up as the name of the bare object
    // that FakeAvatars creates.
    services.LookOf = [](const Actor&, int) {
      ZarnGamePlay::AvatarLook look;
      look.TemplateURL = "avatar";
      return look;
    };
    Actor::SetServices(services);
  }
  // A unit whose avatar is in, with the skills of `skills` ([id, cool-down left]).
  ServerActor* WithAvatar(int actorId, std::vector<std::vector<float>> skills) {
    // The avatar source has to be in place before Born, since the avatar is asked for during the
    // birth.
    AvatarsArrive();
    Data::ActorBirthData r = Record(actorId, kPlayer, 1);
    r.UsingSkills = std::move(skills);
    ServerActor* unit = Born(r);
    EXPECT_TRUE(unit->IsInstantiated());
    return unit;
  }
  // By default the release names no targets. Targets are given as actor ids, which the unit
  // resolves to living objects when it shows the release.
  static Data::ActorReleaseSkillData Release(int actorId, int skillId, std::vector<int> targets = {}) {
    Data::ActorReleaseSkillData r;
    r.ActorId = actorId;
    r.SkillId = skillId;
    r.LockedTargets = std::move(targets);
    return r;
  }
  // Dereferences the hero and its skill set unchecked, so the unit must have been born with a
  // hero. The result may be null for a skill the hero lacks.
  static std::shared_ptr<ZarnGamePlay::Skill> SkillOf(const Actor& unit, int id) {
    return ZarnGamePlay::HeroSkills::Of(*unit.GetHero())->GetSkillByItemId(id);
  }
  // A boss at the scene origin.
  void BossAtOrigin() { Born(Record(1, 0, 2)); }

  ZarnGamePlay::ActorServices saved;
  std::shared_ptr<FakeBattle> battle = std::make_shared<FakeBattle>();
  std::shared_ptr<FakeMovement> movement = std::make_shared<FakeMovement>();
  std::shared_ptr<FakeHud> hud = std::make_shared<FakeHud>();
  std::shared_ptr<FakeAvatars> avatars = std::make_shared<FakeAvatars>();
  // Created with the fixture object, before SetUp runs, which leaves a derived constructor time to
  // replace it.
  std::shared_ptr<ServerUnitActions> actions = std::make_shared<ServerUnitActions>();
};

// --- births

TEST_F(ServerUnitsTest, BirthTagsFollowTheBattleTypeTheCampAndTheOwner) {
  struct Case {
    const char* name;
    BattleTypes type;
    int actorId, owner, camp;
    const char* tag;
    int campUsed;
    BattleSide side;
  };
  const Case cases[] = {
      {"own unit of the own camp", BattleTypes::MPVE, 3, kPlayer, 1, "Player", 1, BattleSide::Player},
      {"another player's unit of the own camp", BattleTypes::MPVE, 4, kOtherPlayer, 1, "Alliance", 1, BattleSide::Player},
      {"a unit of nobody in the own camp", BattleTypes::MPVE, 5, 0, 1, "Npc", 1, BattleSide::Player},
      {"actor 1 of the other camp in MPVE", BattleTypes::MPVE, 1, 0, 2, "Boss", 2, BattleSide::Enemy},
      {"actor 2 of the other camp in MPVE", BattleTypes::MPVE, 2, 0, 2, "Enemy", 2, BattleSide::Enemy},
      {"actor 1 of the other camp in RPVP", BattleTypes::RPVP, 1, kOtherPlayer, 2, "Enemy", 2, BattleSide::Enemy},
      {"own unit in PVP, whatever camp was sent", BattleTypes::PVP, 6, kPlayer, 2, "Player", 1, BattleSide::Player},
      {"another unit in PVP, whatever camp was sent", BattleTypes::PVP, 7, kOtherPlayer, 1, "Enemy", 2, BattleSide::Enemy},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Battle(c.type);
    // GetActorTag takes the record by reference and may rewrite its camp: in PVP an own unit sent
    // with camp 2 comes back with camp 1, and another player's unit sent with camp 1 comes back
    // with camp 2.
    Data::ActorBirthData r = Record(c.actorId, c.owner, c.camp);
    EXPECT_EQ(ServerUnitActions::GetActorTag(r, *manager, *coordinator), c.tag);
    EXPECT_EQ(r.Camp, c.campUsed);
    // The cases use actor id 1 more than once. Without this the later birth would find the earlier
    // unit and run as a revival.
    coordinator->AllActors.clear();
    // Builds a fresh record, because the call to GetActorTag may have changed the camp in `r`.
    ServerActor* unit = Born(Record(c.actorId, c.owner, c.camp));
    ASSERT_NE(unit, nullptr);
    EXPECT_TRUE(unit->Object().CompareTag(c.tag));
    EXPECT_EQ(unit->Object().Name(), std::string(c.tag) + "_" + std::to_string(c.actorId));
    EXPECT_EQ(unit->Side, c.side);
    // The stored record keeps the camp as sent.
    EXPECT_EQ(manager->AllActorsData[c.actorId].Camp, c.camp);
  }
}

TEST_F(ServerUnitsTest, BirthListsAndMarksTheUnitsByTheirTag) {
  ServerActor* own = Born(Record(3, kPlayer, 1));
  ServerActor* ally = Born(Record(4, kOtherPlayer, 1));
  ServerActor* npc = Born(Record(5, 0, 1));
  ServerActor* boss = Born(Record(1, 0, 2));
  ServerActor* enemy = Born(Record(2, 0, 2));
  Data::ActorBirthData summoned = Record(6, kPlayer, 1);
  // A survival time above zero makes the unit a summon. It has the player as owner but stays out
  // of PlayerTeam and TeamActors, which the list checks below prove by naming `own` alone.
  summoned.SurvivalTime = 10;
  ServerActor* summon = Born(summoned);
  EXPECT_EQ(coordinator->PlayerTeam, (std::vector<Actor*>{own}));
  EXPECT_EQ(coordinator->AllianceTeam, (std::vector<Actor*>{ally, npc}));
  EXPECT_EQ(manager->Enemies, (std::vector<Actor*>{boss, enemy}));
  EXPECT_EQ(coordinator->CurrentBossActor(), boss);
  EXPECT_EQ(manager->TeamActors()[kPlayer], (std::vector<Actor*>{own}));
  EXPECT_EQ(manager->TeamActors()[kOtherPlayer], (std::vector<Actor*>{ally}));
  // Owner 0 gets no team entry at all. The check uses contains, since indexing a standard map with
  // 0 would add the very entry whose absence is to be shown.
  EXPECT_FALSE(manager->TeamActors().contains(0));
  EXPECT_TRUE(own->IsMyActor);
  EXPECT_TRUE(ally->IsAlliance);
  EXPECT_EQ(summon->Type, ActorType::Summon);
  EXPECT_EQ(own->Type, ActorType::Actor);
  EXPECT_EQ(own->State, Actor::States::InCheckPointBattle);
  EXPECT_EQ(own->GetOwnerUID(), kPlayer);
}

// A second birth under a known actor id revives: the same object is returned, moved to the new
// position and given the new record, and no list gains a second entry for it. The revive count
// rises for the player's own unit alone.
TEST_F(ServerUnitsTest, ARevivalReusesTheUnitAndCountsOneReviveForThePlayersUnit) {
  ServerActor* own = Born(Record(3, kPlayer, 1));
  ServerActor* enemy = Born(Record(2, 0, 2));
  ASSERT_NE(own, nullptr);
  own->SetActorDead();
  // Health, level and position all differ from the first record, so each later check tells the
  // newest record from the old one.
  Data::ActorBirthData again = Record(3, kPlayer, 1, 150);
  again.Level = 4;
  again.PosX = 6;
  again.PosZ = -2;
  EXPECT_EQ(Born(again), own);
  EXPECT_EQ(coordinator->ReviveCount, 1);
  // The purse is noted at the revival, with the numbers UnitServices reports.
  EXPECT_EQ(coordinator->DiamondBeforeBattle, 321);
  EXPECT_EQ(coordinator->ReviveCoinBeforeBattle, 9);
  EXPECT_EQ(coordinator->PlayerTeam.size(), 1u);
  EXPECT_EQ(manager->TeamActors()[kPlayer].size(), 1u);
  EXPECT_TRUE(own->IsRevive());
  EXPECT_FALSE(own->IsDead());
  EXPECT_EQ(own->GetTransform().Position().x, 6);
  EXPECT_EQ(own->GetTransform().Position().z, -2);
  // The same hero, refreshed from the newest record.
  EXPECT_EQ(own->GetHero()->Level(), 4);
  EXPECT_EQ(own->GetHero()->HP(), 150);
  // Another unit's revival counts nothing, and the enemy is listed once.
  EXPECT_EQ(Born(Record(2, 0, 2)), enemy);
  EXPECT_EQ(coordinator->ReviveCount, 1);
  EXPECT_EQ(manager->Enemies.size(), 1u);
}

TEST_F(ServerUnitsTest, ARevivalOfADyingOrDeadUnitFirstPutsItsOldAvatarBack) {
  struct Case {
    const char* name;
    int actorId;
    Actor::States stateAtRevival;
  };
  const Case cases[] = {{"still dying", 3, Actor::States::Dying}, {"dead", 4, Actor::States::Dead}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ServerActor* unit = WithAvatar(c.actorId, {{1203}});
    const SceneObject* old = unit->Avatar();
    ASSERT_NE(old, nullptr);
    unit->SetActorDead();
    // Sets the state by hand after the death, so both the dying and the dead state are reached
    // without running the time between them.
    unit->SetActorState(c.stateAtRevival);
    // Cleared so that the list compared below holds just what the revival itself puts back.
    avatars->stored.clear();
    EXPECT_EQ(Born(Record(c.actorId, kPlayer, 1)), unit);
    // Exactly one object went back, the old avatar. Only the address is compared, as the object
    // has already been handed to Destroy.
    EXPECT_EQ(avatars->stored, std::vector<const SceneObject*>{old});
    ASSERT_NE(unit->Avatar(), nullptr);
    EXPECT_EQ(unit->State, Actor::States::InCheckPointBattle);
  }
}

TEST_F(ServerUnitsTest, ARevivedUnitDropsInAloneAfterTheSingleLandingsRandomDelayWithoutSquash) {
  ServerActor* unit = WithAvatar(3, {{1203}});
  unit->SetActorDead();
  // The delay of a single landing is drawn from the coordinator's cosmetic
  // stream: 0 to 0.8 s. This seed draws one long enough that a landing
  // without it would be over before the drop starts.
  coordinator->SeedBattleRandom(7);
  // This is a copy of the stream, so drawing from it leaves the coordinator's own stream where it
  // was. The revival below then draws the same first number, and the test knows the delay in
  // advance.
  zarn::engine::RandomStream draws = coordinator->CosmeticRandom();
  const float delay = draws.Range(0.0f, 0.8f);
  // Without a delay the landing would be over after 0.1 + 0.15 = 0.25 s. With a delay above 0.35 s
  // the first check runs later than 0.4 s, so a unit that ignored the delay would be caught
  // standing at its place already.
  ASSERT_GT(delay, 0.35f);
  Born(Record(3, kPlayer, 1));
  const SceneObject* avatar = unit->Avatar();
  ASSERT_NE(avatar, nullptr);
  // Where the avatar waits, far out of view, until its drop starts. The position is local, so the
  // unit itself already stands at its birth place.
  const Vector3 parked(9999, 9999, 9999);
  EXPECT_EQ(avatar->GetTransform().LocalPosition(), parked);
  EXPECT_EQ(avatar->GetTransform().LocalScale(), unit->OldLocalScale);
  // The landing effect leads the drop by 0.1 s; the drop takes 0.15 s.
  Run(delay + 0.05);
  EXPECT_EQ(avatar->GetTransform().LocalPosition(), parked);
  // Brings the total to delay + 0.35 s, while the drop ends at delay + 0.25 s; the 0.1 s to spare
  // absorbs the rounding to whole frames.
  Run(0.1 + 0.15 + 0.05);
  EXPECT_EQ(avatar->GetTransform().LocalPosition(), Vector3());
  EXPECT_EQ(avatar->GetTransform().LocalScale(), unit->OldLocalScale);
}

TEST_F(ServerUnitsTest, AUnitBornWithNoHealthIsDeadAndStillCountsItsAvatarAndHidesItsBar) {
  Data::ActorBirthData r = Record(3, kPlayer, 1, 0);
  r.IsHideHp = true;
  // A skill row is [skill id, cool-down left in milliseconds]: 4500 becomes the 4.5 s expected at
  // the end, although the unit is dead and has no avatar.
  r.UsingSkills = {{1203, 4500}};
  ServerActor* unit = Born(r);
  ASSERT_NE(unit, nullptr);
  EXPECT_TRUE(unit->IsDead());
  EXPECT_EQ(unit->State, Actor::States::Dead);
  EXPECT_EQ(unit->Avatar(), nullptr);
  EXPECT_EQ(coordinator->Loaded_Avatar_Count, 1);
  // One call with alpha 0 for the bar, and below one for the floating numbers. Comparing the whole
  // lists also shows that nothing made them visible again.
  EXPECT_EQ(hud->barAlphas, std::vector<float>{0});
  EXPECT_EQ(hud->numberAlphas, std::vector<float>{0});
  const auto skill = ZarnGamePlay::HeroSkills::Of(*unit->GetHero())->GetSkillByItemId(1203);
  ASSERT_NE(skill, nullptr);
  EXPECT_FLOAT_EQ(skill->GetCurrentLeftCD(), 4.5f);
}

// A birth angle of -1 stands for none sent. The facing then follows from the battle type: an MPVE
// enemy turns to 180 degrees, and an RPVP unit turns along x towards the centre, to 90 degrees
// from x = -3 and to -90 degrees from x = 3.
TEST_F(ServerUnitsTest, BirthFacingByBattleType) {
  struct Case {
    const char* name;
    BattleTypes type;
    int camp;
    float posX, birthAngle, yaw;
  };
  const Case cases[] = {
      {"MPVE with a birth angle", BattleTypes::MPVE, 2, 4, 30, 30},
      {"MPVE enemy without one", BattleTypes::MPVE, 2, 4, -1, 180},
      {"RPVP left of the centre", BattleTypes::RPVP, 2, -3, -1, 90},
      {"RPVP right of the centre", BattleTypes::RPVP, 1, 3, -1, -90},
  };
  int id = 10;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Battle(c.type);
    // A new id for each case, so that each birth is a first one and no facing is carried over by a
    // revival.
    Data::ActorBirthData r = Record(++id, 0, c.camp);
    r.PosX = c.posX;
    r.BirthAngle = c.birthAngle;
    ServerActor* unit = Born(r);
    const Vector3 forward = unit->GetTransform().Rotation() * Vector3::Forward();
    // A yaw of a degrees turns the forward vector to (sin a, 0, cos a). For 90 that is (1, 0, 0),
    // for 180 it is (0, 0, -1). Comparing vectors avoids the ambiguity of angles such as -90 and
    // 270.
    const float radians = c.yaw * 3.14159265f / 180;
    EXPECT_NEAR(forward.x, std::sin(radians), 1e-4);
    EXPECT_NEAR(forward.z, std::cos(radians), 1e-4);
    // A turn about the vertical only: the unit stands upright.
    const Vector3 up = unit->GetTransform().Rotation() * Vector3::Up();
    EXPECT_NEAR(up.x, 0, 1e-6);
    EXPECT_NEAR(up.y, 1, 1e-6);
    EXPECT_NEAR(up.z, 0, 1e-6);
  }
}

TEST_F(ServerUnitsTest, OnlyTeamBattlesGiveAUnitAPositionLocatorOfItsOwn) {
  struct Case {
    BattleTypes type;
    bool locator;
  };
  const Case cases[] = {{BattleTypes::MPVE, true}, {BattleTypes::RPVP, false}, {BattleTypes::PVP, false}};
  int id = 20;
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    Battle(c.type);
    Data::ActorBirthData r = Record(++id, kPlayer, 1);
    r.PosX = 3;
    r.PosZ = -4;
    ServerActor* unit = Born(r);
    ASSERT_NE(unit, nullptr);
    // An assertion and not an expectation, since the lines below dereference the locator whenever
    // the case says there is one.
    ASSERT_EQ(unit->PositionLocator != nullptr, c.locator);
    if (!c.locator) continue;
    EXPECT_EQ(unit->PositionLocator->Object().Name(), std::to_string(id) + "_PositionLocator");
    EXPECT_EQ(unit->PositionLocator->Position(), unit->GetTransform().Position());
    EXPECT_EQ(unit->PositionLocator->Position().x, 3);
    // A revival stands the unit elsewhere, with a locator there.
    r.PosX = -6;
    // The same actor id again makes this a revival. The locator must follow to x = -6; one left at
    // x = 3 would keep describing the place of the first birth.
    Born(r);
    ASSERT_NE(unit->PositionLocator, nullptr);
    EXPECT_EQ(unit->PositionLocator->Position().x, -6);
  }
}

// --- deaths

TEST_F(ServerUnitsTest, TheDeathOfAnOwnHeroInTheAllianceBossBattleStopsTheTeamAndOpensTheTip) {
  Battle(BattleTypes::MPVE, BattleModules::MPVE_ALLIANCEBOSS);
  // The soul is born first, so that the player's team has its marker when the own hero dies and
  // the team has to be stopped.
  ServerTeamSoulActor* soul = Soul(kPlayer);
  ASSERT_NE(soul, nullptr);
  Born(Record(3, kPlayer, 1));
  Born(Record(4, kOtherPlayer, 1));
  // Drops what the births logged, so that the lines found below come from the deaths.
  calls.clear();
  Data::ActorDeadData other;
  other.ActorId = 4;
  // The ally's death is reported first on purpose: after the own hero's death the reviving state
  // would already be set and this check could show nothing.
  actions->ActorDead(other);
  EXPECT_TRUE(CallsOf("end.Tip").empty());
  EXPECT_FALSE(manager->IsInRevivingState);
  Data::ActorDeadData own;
  own.ActorId = 3;
  actions->ActorDead(own);
  EXPECT_TRUE(manager->IsInRevivingState);
  EXPECT_EQ(CallsOf("end.Tip"), Calls{"end.Tip AllianceBossPlayerDeadPanel"});
  EXPECT_FALSE(CallsOf("battle.StopTeam").empty());
  // A reported death leaves the unit dying and not yet dead, so that the death can still be shown.
  // A revival has to cope with both states.
  EXPECT_EQ(coordinator->GetActorByActorId(3)->State, Actor::States::Dying);
  // A death report for no unit changes nothing.
  Data::ActorDeadData none;
  none.ActorId = 99;
  actions->ActorDead(none);
}

// --- moves

TEST_F(ServerUnitsTest, ATimedMoveWithoutDurationStandsAtItsTargetAtOnce) {
  ServerActor* unit = Born(Record(3, kPlayer, 1));
  // Both a zero and a negative duration must take the branch without a speed. Distance over a zero
  // time would give infinity, or not-a-number for a distance of zero, and a negative time a
  // negative speed.
  for (const float time : {0.0f, -1.0f}) {
    Data::ActorMoveData move;
    move.ActorId = 3;
    move.CurrentPosX = 1;
    move.TargetPosX = 5;
    move.TargetPosZ = 2;
    move.MoveTime = time;
    movement->moves.clear();
    actions->ActorMove(move);
    const Vector3 at = unit->GetTransform().Position();
    EXPECT_EQ(at.x, 5);
    EXPECT_EQ(at.z, 2);
    EXPECT_FALSE(std::isnan(unit->MoveSpeedOfTimedMove()));
    // No order reached the movement service: the unit is placed directly, so nothing later pulls
    // it on.
    EXPECT_TRUE(movement->moves.empty());
  }
}

TEST_F(ServerUnitsTest, ATimedMoveRunsAtDistanceOverTimeAndIsGivenAgainAfterItsDuration) {
  for (const BattleTypes type : {BattleTypes::RPVP, BattleTypes::MPVE}) {
    SCOPED_TRACE(static_cast<int>(type));
    Battle(type);
    // Actor 3 is born once for each battle type. Clearing the list makes the second birth a new
    // unit with no timed move left from the first round.
    coordinator->AllActors.clear();
    ServerActor* unit = Born(Record(3, kPlayer, 1));
    Data::ActorMoveData move;
    move.ActorId = 3;
    // From (1, 0) to (4, 4) the unit covers 3 along x and 4 along z, a distance of 5. In 0.1 s
    // that is a speed of 50.
    move.CurrentPosX = 1;
    move.TargetPosX = 4;
    move.TargetPosZ = 4;
    move.MoveTime = 0.1f;
    movement->moves.clear();
    actions->ActorMove(move);
    ASSERT_EQ(movement->moves.size(), 1u);
    EXPECT_FLOAT_EQ(movement->moves[0].second, 50);  // 5 units in 0.1 s
    // The unit is first set to the position the server reports as current. It stays there because
    // the fake records the order and moves nothing.
    EXPECT_EQ(unit->GetTransform().Position().x, 1);
    // Four frames of 0.02 s stay within the 0.1 s of the move, so there is still one order. The
    // two frames after them reach 0.12 s, and the order is given a second time to the same target.
    Run(0.08, 0.02);
    EXPECT_EQ(movement->moves.size(), 1u);
    Run(0.04, 0.02);
    ASSERT_EQ(movement->moves.size(), 2u);
    EXPECT_EQ(movement->moves[1].first.x, 4);
    // The speed is still the 50 computed at the start. Worked out anew from the distance left, it
    // would depend on where the unit stands by now.
    EXPECT_FLOAT_EQ(movement->moves[1].second, 50);
  }
}

TEST_F(ServerUnitsTest, StopsTurnTowardTheirTargetAndMovesOfDeadUnitsAreIgnored) {
  ServerActor* unit = Born(Record(3, kPlayer, 1));
  Data::ActorBirthData target = Record(2, 0, 2);
  target.PosX = 10;
  Born(target);
  Data::ActorStopMoveData stop;
  stop.ActorId = 3;
  stop.TargetPosX = 0;
  stop.TargetPosZ = 0;
  // The unit stops at the origin and its target stands at x = 10, so turning towards it gives a
  // forward vector of (1, 0, 0).
  stop.TowardsId = 2;
  actions->ActorStopMove(stop);
  EXPECT_EQ(CallsOf("move.StopArrival"), Calls{"move.StopArrival 3"});
  EXPECT_NEAR((unit->GetTransform().Rotation() * Vector3::Forward()).x, 1, 1e-4);
  // From here on the unit is dead, and the simple move below must not reach the movement service.
  // The list is cleared first so that being empty proves it.
  unit->SetActorDead();
  movement->moves.clear();
  Data::ActorSimpleMoveData simple;
  simple.ActorId = 3;
  simple.Speed = 2;
  actions->ActorSimpleMove(simple);
  EXPECT_TRUE(movement->moves.empty());
}

// --- circling

TEST_F(ServerUnitsTest, PlainCirclingHalvesTheDirectionAndBuffCirclingKeepsIt) {
  ServerActor* unit = Born(Record(3, kPlayer, 1));
  // The two ways to start circling differ in scale: for the same argument 1, this one stores 0.5
  // and the speed variant stores 1. Swapping them would halve or double the turning.
  unit->StartAroundTarget(1);
  EXPECT_FLOAT_EQ(unit->AroundDirection, 0.5f);
  unit->StartAroundTargetBySpeed(1);
  EXPECT_FLOAT_EQ(unit->AroundDirection, 1);
  EXPECT_TRUE(unit->IsAroundingTarget());
  // Ending the circling also places the unit, with the arguments taken as x and z.
  unit->StopAroundTarget(2, 3);
  EXPECT_FALSE(unit->IsAroundingTarget());
  EXPECT_EQ(unit->GetTransform().Position().x, 2);
  EXPECT_EQ(unit->GetTransform().Position().z, 3);
}

TEST_F(ServerUnitsTest, TheOwnAndAlliedUnitsRecordTheirOffsetToTheirOwnersTeamCentre) {
  Born(Record(1, 0, 2));
  // The fake answers CurrentBossActor from its own field, separately from the coordinator's, so
  // the boss has to be set here by hand before any angle can be measured.
  battle->boss = coordinator->GetActorByActorId(1);
  ASSERT_NE(battle->boss, nullptr);
  const auto at = [&](int actorId, int owner, int camp, float x, float z) {
    Data::ActorBirthData r = Record(actorId, owner, camp);
    r.PosX = x;
    r.PosZ = z;
    ServerActor* unit = Born(r);
    EXPECT_NE(unit->PositionLocator, nullptr) << actorId;
    return unit;
  };
  ServerActor* own = at(3, kPlayer, 1, 0, 6);
  ServerActor* allied = at(4, kOtherPlayer, 1, 8, 0);
  ServerActor* npc = at(5, 0, 1, -5, 0);
  // This enemy belongs to a player whose team does have a centre. Its zero angle and radius
  // therefore come from its side and not from a missing centre.
  ServerActor* enemy = at(6, kOtherPlayer, 2, 0, -7);
  ASSERT_EQ(coordinator->PlayerTeam, std::vector<Actor*>{own});
  ASSERT_EQ(coordinator->AllianceTeam, (std::vector<Actor*>{allied, npc}));
  manager->RecordAllActorsPosInfo();  // no team centres yet: nothing
  EXPECT_EQ(own->AroundRadius(), 0);
  auto& centres = manager->AllianceMovingState.emplace();
  // Seen from the boss at the origin, this centre lies at a yaw of 90 degrees and the own unit at
  // (0, 0, 6) at 0, which gives -90. The other centre lies at 0 and the allied unit at (8, 0, 0)
  // at 90, which gives +90. The radius is the unit's own distance to the boss, 6 and 8, and not
  // that of the centre.
  centres[kPlayer].Pos = {10, 0, 0};
  centres[kOtherPlayer].Pos = {0, 0, 10};
  manager->RecordAllActorsPosInfo();
  struct Case {
    const char* name;
    const ServerActor* unit;
    float angle, radius;
  };
  // The angle from the owner's centre to the unit, seen from the boss, and the unit's distance to the boss.
  const Case cases[] = {
      {"own unit, to the player's centre", own, -90, 6},
      {"allied unit, to its owner's centre", allied, 90, 8},
      {"an unowned unit has no centre", npc, 0, 0},
      {"an enemy is not recorded", enemy, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NEAR(c.unit->AroundAngle(), c.angle, 1e-3);
    EXPECT_NEAR(c.unit->AroundRadius(), c.radius, 1e-4);
  }
}

TEST_F(ServerUnitsTest, ATeamCentreReportResetsTheTeamsItNamesAndKeepsTheOthers) {
  manager->AllianceMovingState.emplace();
  // Both teams start out moving with an angle of 2, so that a reset of the reported team and the
  // untouched state of the other can be told apart.
  Data::TeamMoveData moving = Centre({1, 0, 1});
  moving.IsMoving = true;
  moving.AroundAngle = 2;
  (*manager->AllianceMovingState)[kPlayer] = moving;
  (*manager->AllianceMovingState)[kOtherPlayer] = moving;
  Data::TeamCenterPosData report;
  report.TeamsCenterStateDic[kPlayer] = Centre({4, 0, 5});
  // UID 88 had no state before; the report adds it, and it then appears among the alliance's UIDs.
  report.TeamsCenterStateDic[88] = Centre({6, 0, 7});
  actions->ConfigTeamsCenterPos(report);
  const auto& state = *manager->AllianceMovingState;
  EXPECT_EQ(state.at(kPlayer).Pos.x, 4);
  EXPECT_FALSE(state.at(kPlayer).IsMoving);
  EXPECT_EQ(state.at(kPlayer).AroundAngle, 0);
  EXPECT_TRUE(state.at(kOtherPlayer).IsMoving);
  EXPECT_EQ(state.at(kOtherPlayer).AroundAngle, 2);
  EXPECT_EQ(manager->AllianceUIDs(), (std::vector<int>{kPlayer, kOtherPlayer, 88}));
}

// A stop report with speed 0 stores the server's centre and ends the movement in both cases. The
// shown centre follows only when it is at least five degrees off as seen from the boss; a smaller
// gap is left, so the team does not jump.
TEST_F(ServerUnitsTest, AStopReportSnapsAnotherTeamAtFiveDegreesButNotAtFour) {
  BossAtOrigin();
  for (const float degrees : {4.0f, 5.0f}) {
    SCOPED_TRACE(degrees);
    manager->AllianceMovingState.emplace();
    Data::TeamMoveData state = Centre({0, 0, 10});
    state.IsMoving = true;
    (*manager->AllianceMovingState)[kOtherPlayer] = state;
    // Puts the server's centre on the same circle of radius 10, turned by the given angle: x is
    // about 0.70 at 4 degrees and 0.87 at 5. The shown centre starts at x = 0, so any x other than
    // 0 afterwards means that it was moved.
    const float radians = degrees * 3.14159265f / 180;
    actions->ActorAroundMove(Around(kOtherPlayer, 0, 0, 10 * std::sin(radians), 10 * std::cos(radians)), 0);
    const Data::TeamMoveData& after = manager->AllianceMovingState->at(kOtherPlayer);
    EXPECT_EQ(after.Pos.x != 0, degrees >= 5);
    EXPECT_FALSE(after.IsMoving);
    EXPECT_NEAR(after.ServerPosX, 10 * std::sin(radians), 1e-5);
  }
}

TEST_F(ServerUnitsTest, TheOwnTurningSpeedStaysWithinTenPercentOfTheMarkersSpeed) {
  BossAtOrigin();
  ServerTeamSoulActor* soul = Soul(kPlayer);
  ASSERT_NE(soul, nullptr);
  // The limits are 0.9 x 2 = 1.8 and 1.1 x 2 = 2.2, taken from the size of the marker's speed. Its
  // negative sign plays no part: the expected angles take their sign from the move direction set
  // for each case.
  soul->Speed = -2;
  struct Case {
    const char* name;
    int direction;
    float serverSpeed;
    float angle;
  };
  // The shown centre stands where the server's centre is; the server turns
  // it by 5 steps x its speed in the buffer interval, which takes the gap /
  // 5 degrees a step to close.
  const Case cases[] = {
      {"a gap that takes 2 degrees a step", 1, 2, 2},
      {"a wider gap, cut to 2.2", 1, 3, 2.2f},
      {"a narrower gap, raised to 1.8", 1, 1, 1.8f},
      {"the shown centre ahead of the server's: 1.8", -1, 2, -1.8f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    manager->AllianceMovingState.emplace();
    Data::TeamMoveData state = Centre({0, 0, 10});
    // The server's centre starts on the shown one, so the gap is just what the server turns ahead.
    // With a speed of 3 that is 5 x 3 = 15 degrees, or 3 a step, which is cut to 2.2.
    state.ServerPosZ = 10;
    (*manager->AllianceMovingState)[kPlayer] = state;
    manager->SetMoveDirection(c.direction);
    ServerUnitActions::RefreshMoveSpeed(*manager, *coordinator, Around(kPlayer, c.serverSpeed, 1, 0, 10));
    EXPECT_NEAR(manager->AllianceMovingState->at(kPlayer).AroundAngle, c.angle, 1e-4);
  }
}

TEST_F(ServerUnitsTest, TheOwnTurningSpeedAimsFromABossAwayFromTheOrigin) {
  // The boss at (-1, 0, -5); the server's centre (-1, 0, 0) lies straight
  // ahead of it. 5 steps of speed 18 turn that direction by 90 degrees, to
  // (1, 0, 0), so the aim is (0, 0, -5). The shown centre stands 10 degrees
  // from the aim as seen from the scene origin: 2 degrees a step, within
  // 1.8 to 2.2.
  Data::ActorBirthData boss = Record(1, 0, 2);
  boss.PosX = -1;
  boss.PosZ = -5;
  Born(boss);
  ServerTeamSoulActor* soul = Soul(kPlayer);
  ASSERT_NE(soul, nullptr);
  soul->Speed = 2;
  const float radians = 10 * 3.14159265f / 180;
  struct Case {
    int direction;
    float side;  // the shown centre's side of the aim along x
    float angle;
  };
  // The third stands on the side it turns away from: no catching up, raised to 1.8.
  const Case cases[] = {{1, 1, 2}, {-1, -1, -2}, {1, -1, 1.8f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.direction << " " << c.side);
    manager->AllianceMovingState.emplace();
    // The aim lies at a yaw of 180 degrees and side 1 puts the shown centre at 170, so turning by
    // +1 has 10 degrees to close: 10 / 5 = 2 a step. Side -1 puts it at 190, which suits a turn by
    // -1 and lies beyond the aim for +1. The radius of 8 differs from the aim's 5 to show that the
    // angle alone counts.
    Data::TeamMoveData state = Centre({c.side * 8 * std::sin(radians), 0, -8 * std::cos(radians)});
    state.ServerPosX = -1;
    state.ServerPosZ = 0;
    (*manager->AllianceMovingState)[kPlayer] = state;
    manager->SetMoveDirection(c.direction);
    ServerUnitActions::RefreshMoveSpeed(*manager, *coordinator, Around(kPlayer, 18, 1, 0, 0));
    EXPECT_NEAR(manager->AllianceMovingState->at(kPlayer).AroundAngle, c.angle, 1e-3);
  }
}

TEST_F(ServerUnitsTest, AnOwnSlideReportTakesTheSenseUnlessThePlayerDragsTheTeam) {
  BossAtOrigin();
  ServerTeamSoulActor* soul = Soul(kPlayer);
  soul->Speed = 2;
  manager->AllianceMovingState.emplace();
  Data::TeamMoveData dragged = Centre({0, 0, 10});
  // While the player's finger moves the team, a report for the own team may not change the
  // direction or the move mode; otherwise the team would turn against the drag.
  dragged.IsFingerMove = true;
  dragged.MoveMode = 3;
  (*manager->AllianceMovingState)[kPlayer] = dragged;
  manager->SetMoveDirection(1);
  // Mode 0 with a speed other than 0 is a slide, and the sign of the speed gives its sense: -2
  // means direction -1.
  actions->ActorAroundMove(Around(kPlayer, -2, 0, 0, 10), 0);
  EXPECT_EQ(manager->MoveDirection(), 1);
  EXPECT_EQ(manager->AllianceMovingState->at(kPlayer).MoveMode, 3);
  // The server's position is taken over even during the drag. Only the sense and the mode are held
  // back.
  EXPECT_EQ(manager->AllianceMovingState->at(kPlayer).ServerPosZ, 10);
  (*manager->AllianceMovingState)[kPlayer].IsFingerMove = false;
  actions->ActorAroundMove(Around(kPlayer, -2, 0, 0, 10), 0);
  EXPECT_EQ(manager->MoveDirection(), -1);
  EXPECT_TRUE(manager->AllianceMovingState->at(kPlayer).IsSliding);
  EXPECT_EQ(manager->AllianceMovingState->at(kPlayer).MoveMode, 0);
}

TEST_F(ServerUnitsTest, ADrivenMoveOfAnotherTeamStartsItsUnitsCircling) {
  Born(Record(4, kOtherPlayer, 1));
  manager->AllianceMovingState.emplace();
  (*manager->AllianceMovingState)[kOtherPlayer] = Centre({0, 0, 10});
  // A driven move has a mode other than 0. The speed 1.5 becomes the team's turning angle a step,
  // while the units are started with the mode as their direction.
  actions->ActorAroundMove(Around(kOtherPlayer, 1.5f, 2, 0, 10), 0);
  const Data::TeamMoveData& state = manager->AllianceMovingState->at(kOtherPlayer);
  EXPECT_TRUE(state.IsMoving);
  EXPECT_EQ(state.MoveMode, 2);
  EXPECT_FLOAT_EQ(state.AroundAngle, 1.5f);
  Actor* ally = coordinator->GetActorByActorId(4);
  EXPECT_TRUE(ally->IsAroundingTarget());
  EXPECT_FLOAT_EQ(ally->AroundDirection, 1);  // mode 2, halved
  // A UID without circling state is ignored.
  actions->ActorAroundMove(Around(12345, 1, 2, 0, 0), 0);
  EXPECT_FALSE(manager->AllianceMovingState->contains(12345));
}

// --- damage and shields

TEST_F(ServerUnitsTest, ShieldReportsSetUpOrDrainTheShield) {
  ServerActor* unit = Born(Record(3, kPlayer, 1));
  // The arguments are the damage absorbed and the shield value left. A report with no damage sets
  // the shield up: the 80 becomes both value and maximum.
  unit->GetShieldDamage(0, 80, nullptr, ZarnGamePlay::DamageResultTypes::Normal, 2);
  EXPECT_EQ(unit->GetHero()->ShieldData.ShieldValue, 80);
  EXPECT_EQ(unit->GetHero()->ShieldData.MaxShieldValue, 80);
  EXPECT_EQ(unit->GetHero()->ShieldData.ShieldType, 2);
  // A report with damage drains it: 80 - 25 = 55 is left, and the maximum stays 80, so the bar
  // keeps its scale. Only this report floats an absorbed number; the one that set the shield up
  // did not.
  unit->GetShieldDamage(25, 55, nullptr, ZarnGamePlay::DamageResultTypes::Normal, 2);
  EXPECT_EQ(unit->GetHero()->ShieldData.ShieldValue, 55);
  EXPECT_EQ(unit->GetHero()->ShieldData.MaxShieldValue, 80);
  EXPECT_EQ(hud->absorbed, std::vector<int>{25});
  // The second argument is the health that remains according to the server, and it is stored as it
  // is; here it agrees with 100 - 30.
  unit->GetDamage(30, 70, nullptr, ZarnGamePlay::DamageResultTypes::Normal, ZarnGamePlay::BuffEffectType::None);
  EXPECT_EQ(unit->GetHero()->HP(), 70);
}

TEST_F(ServerUnitsTest, HitPointAndShieldReportsReachDeadUnitsAndTheSuckCureShieldHasItsOwnType) {
  ServerActor* unit = Born(Record(3, kPlayer, 1));
  unit->SetActorDead();
  Data::UpdateHPData hp;
  hp.ActorId = 3;
  hp.Damage = 40;
  hp.HP = 60;
  // The health and shield reports have no check for a dead unit, unlike the default target further
  // down and the CKL report. A unit that is being revived can so receive its values.
  actions->UpdateActorHP(hp);
  EXPECT_EQ(unit->GetHero()->HP(), 60);
  Data::UpdateShieldHPData shield;
  shield.ActorId = 3;
  shield.HP = 30;
  // Shield type 3 goes into a record of its own, ShieldSuckCureData, and leaves ShieldData
  // untouched. The other type tried below, 1, goes into ShieldData.
  shield.ShieldType = 3;
  actions->UpdateActorShieldValue(shield);
  EXPECT_EQ(unit->GetHero()->ShieldSuckCureData.MaxShieldValue, 30);
  EXPECT_EQ(unit->GetHero()->ShieldData.MaxShieldValue, 0);
  shield.ShieldType = 1;
  shield.HP = 12;
  actions->UpdateActorShieldValue(shield);
  EXPECT_EQ(unit->GetHero()->ShieldData.MaxShieldValue, 12);
  EXPECT_EQ(unit->GetHero()->ShieldData.ShieldType, 1);
  // A dead unit takes no default target; a report for no unit is ignored.
  Data::DefaultTargetData target;
  target.ActorId = 3;
  target.TargetId = 3;
  actions->ConfirmDefaultTarget(target);
  EXPECT_EQ(unit->GetDefaultAttackTarget(), nullptr);
  hp.ActorId = 99;
  actions->UpdateActorHP(hp);
  Data::ChangeBulletTarget bullet;
  // No bullet flies under this key, so the call just has to return without touching anything.
  bullet.BulletKey = 5;
  actions->ChangeBulletTarget(bullet);
}

TEST_F(ServerUnitsTest, ASummonPlacementStandsTheUnitThereAndCirclesByItsBuffDirection) {
  ServerActor* unit = Born(Record(3, kPlayer, 1));
  Data::SummonMove move;
  move.ActorId = 3;
  move.Pos = {7, 0, -3};
  actions->SummonMove(move);
  EXPECT_EQ(unit->GetTransform().Position(), Vector3(7, 0, -3));
  EXPECT_TRUE(unit->IsAroundingTarget());
  EXPECT_EQ(unit->AroundDirection, 0);
  // The placement starts the circling with the unit's buff direction, halved as in plain circling:
  // 4 gives 2. The first call found the default direction 0, so the unit counted as circling while
  // standing still.
  unit->MoveAroundBuffDirection = 4;
  actions->SummonMove(move);
  EXPECT_EQ(unit->AroundDirection, 2);
}

TEST_F(ServerUnitsTest, AnOwnHerosAvatarInTheAllianceBossBattleEndsTheRevivingState) {
  Battle(BattleTypes::MPVE, BattleModules::MPVE_ALLIANCEBOSS);
  // Set as the death of an own hero would leave it. The arrival of the avatar has to clear it,
  // since drags stay refused in this battle as long as it is set.
  manager->IsInRevivingState = true;
  WithAvatar(3, {{1203}});
  EXPECT_FALSE(manager->IsInRevivingState);
}

TEST_F(ServerUnitsTest, ATeleportTakesTheServersPositionAndIgnoresAShortRow) {
  ServerActor* unit = Born(Record(3, kPlayer, 1));
  // The row's first entry is not a coordinate: x and z are read from the second and third, giving
  // 3 and -4. The two-entry row below would need a read past its end, so it is skipped and x stays
  // 3.
  unit->SetActorToTeleSport({9, 3, -4}, nullptr);
  EXPECT_EQ(unit->GetTransform().Position().x, 3);
  EXPECT_EQ(unit->GetTransform().Position().z, -4);
  unit->SetActorToTeleSport({9, 1}, nullptr);
  EXPECT_EQ(unit->GetTransform().Position().x, 3);
}

// --- the command

TEST_F(ServerUnitsTest, TheSkillReleaseEventPreparesTheActSixCommandOfItsUnit) {
  ServerActor* unit = Born(Record(3, kPlayer, 1));
  // The arguments live on the stack and are passed by pointer. That works because the checks right
  // after the post show that the handlers have run by the time it returns.
  ZarnNotification::ZarnEventArgs args;
  args.Data().Add(ZarnNotification::ArgKeys::skillId, 1203);
  args.Data().Add(ZarnNotification::ArgKeys::actorId, 3);
  ZarnNotification::NotificationCenter::GetInstance().PostNotification(ZarnNotification::Events::SKILL_RELEASED, nullptr, &args);
  EXPECT_EQ(unit->ReleaseSkillId(), 1203);
  EXPECT_EQ(unit->ReleaseTargetId(), 0);
  // The command carries the actor id as "cid" and a target id of 0, since the event named no
  // target.
  EXPECT_EQ(unit->ReleaseSkillMessage(), (Json{{"act", 6}, {"cid", 3}, {"skillId", 1203}, {"targetId", 0}}));
}

// --- the display of skill releases

TEST_F(ServerUnitsTest, ReleasesShowTheSkillByItsKind) {
  struct Case {
    const char* name;
    BattleTypes type;
    int skill;
    bool attacking, coolDown;
  };
  const Case cases[] = {
      {"a buff skill never attacks", BattleTypes::MPVE, 1600, false, false},
      {"a job skill attacks without a cool-down", BattleTypes::MPVE, 1400, true, false},
      {"a skill with an action time attacks and cools down", BattleTypes::MPVE, 1500, true, true},
      {"in PVP the same skill attacks without a cool-down", BattleTypes::PVP, 1500, true, false},
      {"a skill without an action time cools down in PVP too", BattleTypes::PVP, 1203, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts with newly born units. A revived one could bring the cool-down or the
    // attacking state of the case before.
    coordinator->AllActors.clear();
    Battle(c.type);
    ServerActor* unit = WithAvatar(3, {{1203}, {1400}, {1500}, {1600}});
    // The release names actor 2 as its target, so that unit has to exist; a release whose targets
    // are all missing is dropped.
    Born(Record(2, 0, 2));
    unit->ReleaseSkill(Release(3, c.skill, {2}));
    EXPECT_EQ(unit->IsTurnedOn(Bit::SkillAttacking), c.attacking);
    const auto skill = SkillOf(*unit, c.skill);
    ASSERT_NE(skill, nullptr);
    // Whether a cool-down started depends on more than the table's cdTime: 1600 has one of 4 s and
    // gets none here, and 1500 has 6 s and starts it in MPVE but not in PVP.
    EXPECT_EQ(skill->GetCurrentLeftCD() > 0, c.coolDown);
    if (c.attacking) {
      EXPECT_EQ(unit->GetLockedTargets(), (ZarnGamePlay::ActorList{coordinator->GetActorByActorId(2)}));
    }
  }
}

TEST_F(ServerUnitsTest, AReleaseTargetsItsPositionsAndIsDroppedWhenItsUnitsAreGoneOrTheAvatarIsNotIn) {
  ServerActor* unit = WithAvatar(3, {{1500}});
  Data::ActorReleaseSkillData atPositions = Release(3, 1500);
  // A release by position names points as [x, z] pairs. Each becomes an object standing at that
  // point, so the rest of the code can treat it like any other target.
  atPositions.LockedPositions = {{1, 2}, {3, 4}};
  unit->ReleaseSkill(atPositions);
  ASSERT_EQ(unit->GetLockedTargets().size(), 2u);
  EXPECT_EQ(unit->GetLockedTargets()[1]->GetTransform().Position().x, 3);
  EXPECT_EQ(unit->GetLockedTargets()[1]->GetTransform().Position().z, 4);
  // Ends the first release, so that the next one meets a unit that is not attacking.
  unit->StopAttack();
  unit->ReleaseSkill(Release(3, 1500, {98, 99}));
  // The two targets are still those of the release by position. Neither 98 nor 99 exists, so the
  // second release is dropped before it touches the list.
  EXPECT_EQ(unit->GetLockedTargets().size(), 2u);
  Born(Record(4, kPlayer, 1));  // no avatar
  auto* bare = dynamic_cast<ServerActor*>(coordinator->GetActorByActorId(4));
  bare->ReleaseSkill(Release(4, 1500, {3}));
  EXPECT_FALSE(bare->IsTurnedOn(Bit::SkillAttacking));
}

TEST_F(ServerUnitsTest, ATeamSoulsArtifactReleasePostsTheSkillDisableEventInsteadOfACoolDown) {
  Data::ActorBirthData r = Record(900, kPlayer, 1);
  r.ItemId = -1;
  r.UsingSkills = {{1700}, {1203}};
  manager->AllActorsData[900] = r;
  actions->InstantiateActor(r);
  ServerTeamSoulActor* soul = manager->TeamSoulActors.at(kPlayer);
  std::vector<int> disabled;
  auto& center = ZarnNotification::NotificationCenter::GetInstance();
  // The handler refers to the local list `disabled`, so it has to be removed before the test
  // returns; the notification center is a singleton and would go on calling it.
  const ZarnNotification::EventHandler handler({&disabled, "disabled"}, [&](const std::any*, ZarnNotification::ZarnEventArgs* e) {
    // Get returns a pointer that is null when the event has no such key, hence the check before
    // the value is read.
    if (const int* id = e->Data().Get(ZarnNotification::ArgKeys::skillId)) disabled.push_back(*id);
  });
  center.AddEventHandler(ZarnNotification::Events::SKILL_IS_DISABLE, handler);
  soul->ReleaseSkill(Release(900, 1700));
  soul->ReleaseSkill(Release(900, 1203));
  center.RemoveEventHandler(ZarnNotification::Events::SKILL_IS_DISABLE, handler);
  EXPECT_EQ(disabled, std::vector<int>{1700});
  EXPECT_GT(SkillOf(*soul, 1203)->GetCurrentLeftCD(), 0);
  // Skill 1700 has a cdTime of 4 in the tables, yet its cool-down stays at 0: for an artifact of
  // the soul the posted event takes its place. The small skill 1203, released in the same way,
  // cools down and posts nothing.
  EXPECT_EQ(SkillOf(*soul, 1700)->GetCurrentLeftCD(), 0);
}

TEST_F(ServerUnitsTest, ASoulsSkillsStartOnTheirInitialCoolDown) {
  Data::ActorBirthData r = Record(900, kPlayer, 1);
  r.ItemId = -1;
  r.UsingSkills = {{1800}};
  manager->AllActorsData[900] = r;
  actions->InstantiateActor(r);
  ServerTeamSoulActor* soul = manager->TeamSoulActors.at(kPlayer);
  // The initial cool-down is applied by this call and not by the birth. Without it the skill would
  // not be on the 3 s of its initTime.
  actions->StartUpSkills(*soul);
  const auto skill = SkillOf(*soul, 1800);
  ASSERT_NE(skill, nullptr);
  EXPECT_FLOAT_EQ(skill->GetCurrentLeftCD(), 3);  // the initial 3 s, not the 9 s cycle
  EXPECT_FALSE(skill->IsReady);
}

// --- the server hero

TEST_F(ServerUnitsTest, TheServerHeroTakesSkillsLevelsCoolDownsAndTalentsFromTheRecord) {
  Data::ActorBirthData r = Record(3, kPlayer, 1);
  // A row is [skill id, cool-down left in milliseconds, level]. A row without a level gives level
  // 1, as for 1203.
  r.UsingSkills = {{1203, 4500}, {1301, 0, 2}, {1302, 1000, 3}};
  // Both talents have a row for skill 1203, {4, 1203, 2, 3} and {3, 1203, 2, 3}, which differ in
  // kind alone. The skill ends at 9 + 3 = 12 s, so just one of them was added. The friendship's -5
  // makes 20 - 5 = 15 s for 1301.
  r.Talents = {7, 8};
  r.Friendships = {9};
  manager->AllActorsData[3] = r;
  // Creation takes nothing but the actor id, so the record must already be stored under it.
  const auto hero = ZarnGamePlay::InstanceDataObject::Create<ServerHero>(3);
  const ZarnGamePlay::HeroSkills* set = ZarnGamePlay::HeroSkills::Of(*hero);
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(hero->UsingSkills, (std::vector<int>{1203, 1301, 1302}));
  EXPECT_EQ(set->GetSkillByItemId(1203)->Level(), 1);
  EXPECT_EQ(set->GetSkillByItemId(1302)->Level(), 3);
  // The last big-skill row wins.
  EXPECT_EQ(set->CurrentBigSkillId(), 1302);
  EXPECT_EQ(set->CurrentSmallSkillId(), 1203);
  // Talent 7's row of kind 4 adds 3 s of cool-down; talent 8 has none; the
  // friendship takes 5 s off.
  EXPECT_FLOAT_EQ(set->GetSkillByItemId(1203)->SkillCD, 12);
  EXPECT_FLOAT_EQ(set->GetSkillByItemId(1301)->SkillCD, 15);
  // The running cool-down is filled in by this separate step: 4500 ms become 4.5 s. It is
  // independent of the full cycle of 12 s checked above.
  hero->ConfigSkillData();
  EXPECT_FLOAT_EQ(set->GetSkillByItemId(1203)->GetCurrentLeftCD(), 4.5f);
  EXPECT_EQ(hero->Level(), 3);
  EXPECT_EQ(hero->MaxHP(), 200);
  hero->SetMaxHP(400);
  EXPECT_EQ(hero->MaxHP(), 400);
  EXPECT_TRUE(hero->Item.IsBuilt());
}

TEST_F(ServerUnitsTest, ASwapBackOfAServerHeroBringsInTheSkillItDoesNotUseYet) {
  Data::ActorBirthData r = Record(3, kPlayer, 1);
  r.UsingSkills = {{1203, 0}};
  ServerActor* unit = Born(r);
  ZarnGamePlay::ActorSkillManager* skills = ZarnGamePlay::ActorSkillManager::Of(*unit);
  ASSERT_NE(skills, nullptr);
  bool done = false;
  // The hero does not use 1301, so there is nothing to swap and the completion callback is not
  // run. A caller that waits for the callback must not count on it in this case.
  skills->ChangeActorSkill(1301, 1203, false, 1, false, [&] { done = true; });
  EXPECT_FALSE(done);  // a forward swap of a skill the hero does not use
  // The same skill is wanted back, with the back flag set. The hero now brings 1301 into its skill
  // set and puts it in place of 1203, and the callback runs before the call returns.
  skills->ChangeActorSkill(1203, 1301, false, 1, true, [&] { done = true; });
  EXPECT_TRUE(done);
  EXPECT_EQ(unit->GetHero()->UsingSkills, std::vector<int>{1301});
  EXPECT_NE(ZarnGamePlay::HeroSkills::Of(*unit->GetHero())->GetSkillByItemId(1301), nullptr);
}

// --- the team soul

TEST_F(ServerUnitsTest, OnlyTheFirstFingerPastTheThresholdSteersTheTeam) {
  // Mode B and a started battle are what the later drags need; CanMoveTeamInBattle refuses them
  // before the start.
  coordinator->CurrentBattleMode = BattleModes::BattleMode_B;
  manager->IsBattleStart = true;
  ServerTeamSoulActor* soul = Soul(kPlayer);
  ASSERT_NE(soul, nullptr);
  EXPECT_TRUE(soul->HasDragHandlers());
  EXPECT_TRUE(soul->HasFingerDownHandler());
  soul->HandleOnDragBegin(0, {100, 0}, {100, 0});
  soul->HandleOnDragMove(0, {95, 0}, {});  // 5 pixels: below the threshold
  EXPECT_FALSE(soul->IsDragging());
  // Finger 1 has made no begin of its own. It is measured against the start at x = 100, so x = 80
  // is 20 pixels to the left and starts the drag. Moving left gives flag 1 and a speed of 3 + 0.5.
  soul->HandleOnDragMove(1, {80, 0}, {});  // finger 1 passes first
  EXPECT_TRUE(soul->IsDragging());
  EXPECT_EQ(soul->DragFingerIndex(), 1);
  EXPECT_EQ(soul->DirectionFlag(), 1);
  EXPECT_FLOAT_EQ(soul->Speed, 3.5f);
  // At x = 150 this finger stands to the right of the start and would turn the flag to -1 if it
  // were listened to. Its lift two lines on does not end the drag either.
  soul->HandleOnDragMove(0, {150, 0}, {});  // the other finger changes nothing
  EXPECT_EQ(soul->DirectionFlag(), 1);
  soul->HandleOnDragEnd(0, {150, 0});
  EXPECT_TRUE(soul->IsDragging());
  calls.clear();
  // The drag just sets the soul's speed; handing it to the battle happens in the frame update, so
  // a frame has to run before the call appears in the log.
  Run(0.02, 0.02);
  EXPECT_EQ(CallsOf("battle.MoveTeam"), Calls{"battle.MoveTeam 3.500000"});
  Run(0.02, 0.02);  // the same speed is handed over once
  EXPECT_EQ(CallsOf("battle.MoveTeam").size(), 1u);
  // The steering finger's lift stops the team once and returns the speed to the initial 0.5.
  soul->HandleOnDragEnd(1, {80, 0});
  EXPECT_FALSE(soul->IsDragging());
  EXPECT_EQ(CallsOf("battle.StopTeam"), Calls{"battle.StopTeam"});
  EXPECT_FLOAT_EQ(soul->Speed, 0.5f);
  // Without an initial speed the drag's end leaves the team still.
  battle->initial = 0;
  // To the right of the start: the flag becomes -1, the opposite of the drag to the left.
  soul->HandleOnDragMove(1, {120, 0}, {});
  EXPECT_EQ(soul->DirectionFlag(), -1);
  soul->HandleOnDragEnd(1, {120, 0});
  EXPECT_EQ(soul->Speed, 0);
}

TEST_F(ServerUnitsTest, AFingerLiftedWithoutADragStopsTheSoulAndADeactivatedSoulCanTakeItsHandlersAgain) {
  coordinator->CurrentBattleMode = BattleModes::BattleMode_B;
  manager->IsBattleStart = true;
  ServerTeamSoulActor* soul = Soul(kPlayer);
  ASSERT_NE(soul, nullptr);
  soul->Speed = 2;
  // No drag was begun, so this lift comes from the finger index the soul holds by default. The
  // speed goes to 0 and not to the initial 0.5, and the battle gets no stop call, as there was no
  // drag to end.
  soul->HandleOnDragEnd(soul->DragFingerIndex(), {100, 0});
  EXPECT_EQ(soul->Speed, 0);
  EXPECT_FALSE(soul->IsDragging());
  EXPECT_TRUE(CallsOf("battle.StopTeam").empty());
  // Deactivation removes the drag handlers; they can be added once more.
  soul->Object().SetActive(false);
  EXPECT_FALSE(soul->HasDragHandlers());
  soul->Object().SetActive(true);
  // The handlers are added again by an explicit call after the soul is active once more.
  soul->AddFingerDragDelegate();
  EXPECT_TRUE(soul->HasDragHandlers());
}

TEST_F(ServerUnitsTest, WhileATargetIsChosenAFurtherFingerCastsItsRayAtTheNewestTouch) {
  ServerTeamSoulActor* soul = Soul(kPlayer);
  ASSERT_NE(soul, nullptr);
  ASSERT_TRUE(soul->HasFingerDownHandler());
  using Kind = zarn::engine::InputEvent::Kind;
  // Queues the touch; it is delivered when the next engine frame runs. No finger is ever lifted in
  // this test, so the number of fingers down grows with each call.
  const auto fingerDown = [](int finger, Vector2 at) {
    zarn::engine::InputEvent e;
    e.kind = Kind::FingerDown;
    e.finger = finger;
    e.position = at;
    zarn::engine::Input::Queue(e);
  };
  // One finger alone casts nothing, nor does a second one while no target is chosen.
  battle->choosing = true;
  fingerDown(0, {10, 20});
  engine->Frame(kDt);
  EXPECT_TRUE(battle->rays.empty());
  battle->choosing = false;
  fingerDown(1, {300, 400});
  engine->Frame(kDt);
  EXPECT_TRUE(battle->rays.empty());
  // Choosing, with two fingers still down: the new finger casts at its own touch.
  battle->choosing = true;
  fingerDown(2, {50, 60});
  engine->Frame(kDt);
  // One ray in all, at the newest touch. A ray at (10, 20) would mean that the first finger's
  // position was used.
  EXPECT_EQ(battle->rays, std::vector<Vector2>{Vector2(50, 60)});
}

// The reviving state blocks drags in the alliance boss battle alone; in another MPVE battle the
// same flag changes nothing. Each case checks both the question itself and that a real drag obeys
// the answer.
TEST_F(ServerUnitsTest, DragsAreRefusedOutsideAStartedTeamBattleAndWhileTheHeroesRevive) {
  coordinator->CurrentBattleMode = BattleModes::BattleMode_B;
  ServerTeamSoulActor* soul = Soul(kPlayer);
  struct Case {
    const char* name;
    BattleTypes type;
    BattleModules module;
    bool started, reviving, permitted;
  };
  const Case cases[] = {
      {"a started team battle", BattleTypes::MPVE, BattleModules::None, true, false, true},
      {"before the start", BattleTypes::MPVE, BattleModules::None, false, false, false},
      {"a real-time PVP battle", BattleTypes::RPVP, BattleModules::None, true, false, false},
      {"the alliance boss while reviving", BattleTypes::MPVE, BattleModules::MPVE_ALLIANCEBOSS, true, true, false},
      {"the alliance boss otherwise", BattleTypes::MPVE, BattleModules::MPVE_ALLIANCEBOSS, true, false, true},
      {"reviving elsewhere", BattleTypes::MPVE, BattleModules::None, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Battle(c.type, c.module);
    manager->IsBattleStart = c.started;
    manager->IsInRevivingState = c.reviving;
    EXPECT_EQ(soul->CanMoveTeamInBattle(), c.permitted);
    soul->HandleOnDragBegin(0, {100, 0}, {});
    // 50 pixels, well past the threshold, so a drag that does not start was refused and not merely
    // too short.
    soul->HandleOnDragMove(0, {50, 0}, {});
    EXPECT_EQ(soul->IsDragging(), c.permitted);
    // One soul serves all the cases. This ends a drag that was permitted, so the next case does
    // not start with the soul still dragging.
    soul->StopMoveAround();
  }
}

TEST_F(ServerUnitsTest, ASoulOfAnotherPlayerTakesNoGesturesAndASecondBirthOfASoulIsIgnored) {
  coordinator->CurrentBattleMode = BattleModes::BattleMode_B;
  ServerTeamSoulActor* other = Soul(kOtherPlayer, 901);
  ASSERT_NE(other, nullptr);
  EXPECT_FALSE(other->HasDragHandlers());
  EXPECT_FALSE(other->HasFingerDownHandler());
  EXPECT_TRUE(other->IsAwakened());
  EXPECT_EQ(other->Object().Name(), "TeamSoulActor_" + std::to_string(kOtherPlayer));
  // Soul looks up by owner, so it returns the existing soul although the birth used id 902. The
  // next line shows that no unit was made for that id.
  EXPECT_EQ(Soul(kOtherPlayer, 902), other);
  EXPECT_EQ(coordinator->GetActorByActorId(902), nullptr);
}

TEST_F(ServerUnitsTest, InModeAEverySoulStandsAtTheCentreOfTheLivingHeroesInFormation) {
  coordinator->CurrentBattleMode = BattleModes::BattleMode_A;
  ServerTeamSoulActor* soul = Soul(kPlayer);
  soul->GetTransform().SetPosition({9, 9, 9});
  soul->RefreshSoulPosition();
  // With no hero in formation the centre falls back to the scene origin, and the soul does not
  // stay at (9, 9, 9).
  EXPECT_EQ(soul->GetTransform().Position(), Vector3());
  Data::ActorBirthData a = Record(3, kPlayer, 1);
  a.PosX = 2;
  Data::ActorBirthData b = Record(4, kPlayer, 1);
  b.PosX = 6;
  b.PosZ = 4;
  Data::ActorBirthData c = Record(5, kPlayer, 1);
  c.PosX = 100;
  ServerActor* first = Born(a);
  ServerActor* second = Born(b);
  ServerActor* third = Born(c);
  first->InTeamFormation = true;
  soul->RefreshSoulPosition();
  EXPECT_EQ(soul->GetTransform().Position().x, 2);
  // All three are now in formation, but the third is dead and must not count. The mean of (2, 0)
  // and (6, 4) is (4, 2); with the dead unit at x = 100 it would be x = 36.
  second->InTeamFormation = third->InTeamFormation = true;
  third->SetActorDead();
  soul->RefreshSoulPosition();
  EXPECT_EQ(soul->GetTransform().Position().x, 4);
  EXPECT_EQ(soul->GetTransform().Position().z, 2);
}

// --- skill effects shown, hidden and steered

// The effect objects asked for arrive only when the test delivers them.
struct HeldEffects : ServerUnitActions {
  // Everything asked for, with the callback that completes it. The test reads the placement from
  // here and decides when, and in what order, the objects arrive.
  struct Request {
    std::string url;
    Vector3 pos;
    zarn::engine::Quaternion rot;
    EffectReady ready;
  };
  std::vector<Request> requests;
  void InstantiateSkillEffect(const std::string& url, const Vector3& pos, const zarn::engine::Quaternion& rot,
                              EffectReady ready) override {
    requests.push_back({url, pos, rot, std::move(ready)});
  }
};

class ServerSkillEffectsTest : public ServerUnitsTest {
protected:
  // Runs before SetUp, which is what lets the manager receive this handler and not the plain one
  // of the base fixture.
  ServerSkillEffectsTest() { actions = held; }
  void SetUp() override {
    ServerUnitsTest::SetUp();
    // Show names actor 3 as the caster. Without this unit each show would be ignored for want of a
    // caster.
    caster = Born(Record(3, kPlayer, 1));
  }
  // The default skill 1203 has no special effect arguments, so the effect stands at the reported
  // point. Skill 1900 has the argument 2, which places it at the caster.
  static Data::ShowSkillEffectData Show(int instance, int effect, float x = 4, float z = -2, int skill = 1203) {
    Data::ShowSkillEffectData r;
    r.InstanceID = instance;
    r.EffectID = effect;
    r.PosX = x;
    r.PosZ = z;
    r.SkillId = skill;
    r.ActorId = 3;
    return r;
  }
  // Control type -1 plays backward, 0 pauses and 1 plays forward. The value is the progress from
  // which playing goes on, as a share of the clip.
  static Data::ControlSkillEffect Control(int instance, int type, int effect, float value = 0.6f) {
    Data::ControlSkillEffect r;
    r.InstanceID = instance;
    r.ControlType = type;
    r.EffectID = effect;
    r.ControlValue = value;
    return r;
  }
  void Hide(int instance) {
    Data::HideSkillEffectData r;
    r.InstanceID = instance;
    actions->HideSkillEffect(r);
  }
  // Delivers request `index`: an object whose animator plays the progress
  // state at 0.4 of its length.
  zarn::engine::Animator& Arrive(std::size_t index) {
    SceneObject& object = SceneObject::Create("effect " + std::to_string(index));
    auto* animator = object.AddComponent<zarn::engine::Animator>();
    std::string error;
    // The clip table sets the "Speed" parameter to 1 and names the one state that Play uses below.
    // The checks that expect a parameter of 1 or a time of 0.4 rest on these starting values.
    animator->SetClipTable(zarn::engine::AnimationClipTable::Parse(
        Json::parse(R"({"parameters": {"Speed": 1.0}, "clips": [{"state": "Ani_Progress_State", "length": 2.0}]})"), error));
    animator->Play("Ani_Progress_State", 0, 0.4f);
    // Completes the request as a finished load would. The returned animator belongs to the new
    // object, so the reference is good just as long as that object lives.
    held->requests.at(index).ready(&object);
    return *animator;
  }
  // Null both when nothing is listed for the instance and when the listed object has been
  // destroyed, since the entry is a handle.
  [[nodiscard]] SceneObject* Shown(int instance) const {
    const auto found = manager->ShowingSkillEffects().find(instance);
    return found == manager->ShowingSkillEffects().end() ? nullptr : found->second.Get();
  }

  std::shared_ptr<HeldEffects> held = std::make_shared<HeldEffects>();
  ServerActor* caster = nullptr;
};

TEST_F(ServerSkillEffectsTest, AnEffectStandsAtTheReportedGroundPointUnlessItIsPlacedAtItsCaster) {
  SceneObject& locator = SceneObject::Create("locator");
  locator.GetTransform().SetPosition({0, 1.5f, 0});
  coordinator->TeamCenterLocator = &locator;
  caster->GetTransform().SetPosition({0, 0, 0});
  // The reported point has no height. It comes from the team centre locator, so (4, -2) becomes
  // (4, 1.5, -2).
  actions->ShowSkillEffect(Show(900, 53, 4, -2));
  // Skill 1900 places the effect at its caster, here the origin. The reported point (0, 5) gives
  // no more than the direction, so the rotation turns forward to (0, 0, 1).
  actions->ShowSkillEffect(Show(901, 53, 0, 5, 1900));
  ASSERT_EQ(held->requests.size(), 2u);
  EXPECT_EQ(held->requests[0].url, "fx/53");
  EXPECT_EQ(held->requests[0].pos, Vector3(4, 1.5f, -2));
  EXPECT_EQ(held->requests[0].rot, zarn::engine::Quaternion::Identity());
  // Without an avatar the caster's own place stands for its body part; the
  // effect faces from the caster to the reported point.
  EXPECT_EQ(held->requests[1].pos, Vector3(0, 0, 0));
  const Vector3 facing = held->requests[1].rot * Vector3(0, 0, 1);
  EXPECT_NEAR(facing.x, 0, 1e-4);
  EXPECT_NEAR(facing.z, 1, 1e-4);
  // No caster, or an effect without a template: nothing is asked for.
  Data::ShowSkillEffectData orphan = Show(902, 53);
  orphan.ActorId = 99;
  actions->ShowSkillEffect(orphan);
  actions->ShowSkillEffect(Show(903, 777));
  EXPECT_EQ(held->requests.size(), 2u);
}

TEST_F(ServerSkillEffectsTest, APauseBeforeTheArrivalShowsTheEffectPaused) {
  actions->ShowSkillEffect(Show(900, 51));
  // The object is not there yet, so the control type is noted under the instance and applied once
  // the object arrives.
  actions->ControlSkillEffect(Control(900, 0, 51));
  EXPECT_EQ(manager->NeedControlEffects.at(900), 0);
  EXPECT_EQ(Shown(900), nullptr);
  zarn::engine::Animator& animator = Arrive(0);
  EXPECT_EQ(Shown(900), &animator.Object());
  EXPECT_FLOAT_EQ(animator.Speed(), 0);
  // The remembered control serves a later show of the same instance too.
  actions->ShowSkillEffect(Show(900, 51));
  zarn::engine::Animator& again = Arrive(1);
  EXPECT_FLOAT_EQ(again.Speed(), 0);
}

TEST_F(ServerSkillEffectsTest, AHideBeforeTheArrivalFindsNothingAndTheEffectStaysUntilTheNextHide) {
  actions->ShowSkillEffect(Show(900, 53));
  // Unlike a control, a hide is not remembered for an object still on its way. The arrival shows
  // the effect as if nothing had happened.
  Hide(900);
  zarn::engine::Animator& animator = Arrive(0);
  EXPECT_EQ(Shown(900), &animator.Object());
  Hide(900);
  EXPECT_EQ(Shown(900), nullptr);
  EXPECT_TRUE(manager->ShowingSkillEffects().empty());
  Hide(900);  // nothing on show: nothing happens
}

TEST_F(ServerSkillEffectsTest, AShowAgainUnderTheSameInstanceReplacesTheObject) {
  actions->ShowSkillEffect(Show(900, 53));
  actions->ShowSkillEffect(Show(900, 53));
  zarn::engine::Animator& first = Arrive(0);
  // A handle reads null once its object is destroyed, whereas a plain pointer would dangle at the
  // check below.
  const zarn::engine::Handle<SceneObject> firstObject(&first.Object());
  zarn::engine::Animator& second = Arrive(1);
  EXPECT_EQ(Shown(900), &second.Object());
  // Runs one frame so that the removal of the replaced object has taken effect before the handle
  // is read.
  engine->Frame(kDt);
  EXPECT_EQ(firstObject.Get(), nullptr) << "the replaced object went back (destroyed without a pool)";
}

// Each effect arrives paused at 0.4 of its clip. Effects 51 and 52 differ in their arguments: 51
// has 0 in third place, so playing backward puts it at its start with a speed parameter of 0,
// while 52 has 4 there and runs from the given value at -0.5.
TEST_F(ServerSkillEffectsTest, AControlOfAShownEffectSteersItsAnimator) {
  struct Case {
    const char* name;
    int effect, type;
    float value;
    float animatorSpeed, speedParameter, normalizedTime;
  };
  const Case cases[] = {
      {"backward without a reverse time: at its start", 51, -1, 0.6f, 1, 0, 0},
      {"backward at the reverse speed from the value", 52, -1, 0.6f, 1, -0.5f, 0.6f},
      {"pause", 52, 0, 0.6f, 0, 1, 0.4f},
      {"forward from the value", 52, 1, 0.7f, 1, 1, 0.7f},
      {"another value does nothing", 52, 4, 0.6f, 0, 1, 0.4f},
  };
  // A new instance for each case keeps the effects apart, so none replaces the object of the case
  // before.
  int instance = 900;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    actions->ShowSkillEffect(Show(instance, c.effect));
    // The newest request belongs to the show just made; the older ones have been delivered in
    // earlier rounds.
    zarn::engine::Animator& animator = Arrive(held->requests.size() - 1);
    EXPECT_FLOAT_EQ(animator.Speed(), 0) << "a progress effect arrives paused";
    actions->ControlSkillEffect(Control(instance, c.type, c.effect, c.value));
    EXPECT_FLOAT_EQ(animator.Speed(), c.animatorSpeed);
    EXPECT_FLOAT_EQ(animator.GetFloat("Speed"), c.speedParameter);
    EXPECT_NEAR(animator.GetCurrentState(0).normalizedTime, c.normalizedTime, 1e-4);
    // A control that found its object is not noted for later. Only one that came too early is.
    EXPECT_FALSE(manager->NeedControlEffects.contains(instance));
    ++instance;
  }
}

TEST_F(ServerSkillEffectsTest, TheForwardStartOfANegativePercentInInversionMode) {
  struct Case {
    const char* name;
    int effect;
    float percent, start;
  };
  const Case cases[] = {
      {"reverse inversion x percent / forward time: 3 x -0.5 / 2", 52, -0.5f, -0.75f},
      {"3 x -0.2 / 2", 52, -0.2f, -0.3f},
      {"a percent from 0 on is kept", 52, 0.5f, 0.5f},
      {"zero is kept", 52, 0, 0},
      {"mode 0 keeps a negative percent", 51, -0.5f, -0.5f},
      {"no forward time: the effect's start", 54, -0.5f, 0},
  };
  ZarnGamePlay::StaticConfigManager& records = ZarnGamePlay::StaticConfigManager::GetInstance();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto item = records.GetSkillEffectItemByItemID(c.effect);
    const float start = ServerBattleManager::GetProgressEffectForwardPercent(item, c.percent);
    // Effect 54 is effect 52 with a forward time of 0, and 3 x -0.5 / 0 would be infinite. The
    // start must be a usable number in that case as well.
    ASSERT_TRUE(std::isfinite(start));
    EXPECT_FLOAT_EQ(start, c.start);
  }
}

// --- the server buff mirrors

// Counts the "refresh_team_move_speed" posts while it lives.
struct MoveSpeedRefreshes {
  int count = 0;
  // Subscribes for as long as the object lives. The callback holds `this`, so the address must not
  // change while it is registered.
  ZarnNotification::EventHandler handler{{&count, "refreshes"},
                                         [this](const std::any*, ZarnNotification::ZarnEventArgs*) { ++count; }};
  MoveSpeedRefreshes() { Center().AddEventHandler(ZarnNotification::Events::REFRESH_TEAM_MOVE_SPEED, handler); }
  ~MoveSpeedRefreshes() { Center().RemoveEventHandler(ZarnNotification::Events::REFRESH_TEAM_MOVE_SPEED, handler); }
  // A copy would carry a callback that counts into the original, and its destructor would remove
  // the original's subscription. Both copy operations are therefore ruled out.
  MoveSpeedRefreshes(const MoveSpeedRefreshes&) = delete;
  MoveSpeedRefreshes& operator=(const MoveSpeedRefreshes&) = delete;
  static ZarnNotification::NotificationCenter& Center() { return ZarnNotification::NotificationCenter::GetInstance(); }
};

struct MirrorBuffServices : ZarnGamePlay::BuffBattleServices {
  // Tells the buff code that the server runs the battle. Reports are then mirrored, and the
  // mirrors' sounds, particles and icons end up in the inherited Presented list.
  bool IsClientBattle() const override { return false; }
};

// Adds the buff manager's battle services to the unit fixture. They are shared by all buff
// managers, so they are set after the base SetUp and taken away before the base TearDown.
class ServerBuffMirrorsTest : public ServerUnitsTest {
protected:
  void SetUp() override {
    ServerUnitsTest::SetUp();
    ZarnGamePlay::BuffManager::SetBattleServices(buffs);
  }
  void TearDown() override {
    ZarnGamePlay::BuffManager::SetBattleServices(nullptr);
    ServerUnitsTest::TearDown();
  }
  static Data::ActorAddBuffData Add(int actorId, int buffId, int attackerId, int level = 1, int layers = 1) {
    Data::ActorAddBuffData r;
    r.ActorId = actorId;
    r.BuffId = buffId;
    r.AttackerId = attackerId;
    r.BuffLevel = level;
    r.BuffLayers = layers;
    return r;
  }
  static Data::ActorDeleteBuffData Delete(int actorId, int buffId, int attackerId) {
    Data::ActorDeleteBuffData r;
    r.ActorId = actorId;
    r.BuffId = buffId;
    r.AttackerId = attackerId;
    return r;
  }
  // Each row starts with an effect code followed by that code's values. The attacker is the unit
  // itself, and an immune state of 0 lets the rows be applied.
  static Data::ActorEffectBuffData Effect(int actorId, int buffId, std::vector<std::vector<double>> rows,
                                          int immune = 0) {
    Data::ActorEffectBuffData r;
    r.ActorId = actorId;
    r.BuffId = buffId;
    r.AttackerId = actorId;
    r.ImmuneState = immune;
    r.EffectValue = std::move(rows);
    return r;
  }
  // The presentation calls since the last look, as "what asset number".
  Calls Presented() {
    Calls out;
    // An empty asset leaves two blanks in a row, which is why the expected texts read like "audio
    // 11". Reading also empties the list, so each call shows only what has happened since the one
    // before.
    for (const auto& call : buffs->Presented) out.push_back(call.what + " " + call.asset + " " + std::to_string(call.number));
    buffs->Presented.clear();
    return out;
  }
  // Views the server's manager through its base class for the state counters. The unit must have
  // its buff manager, as the pointer is not checked.
  static ZarnGamePlay::BuffManager& Counters(ServerActor& unit) { return *unit.GetServerBuffManager(); }

  std::shared_ptr<MirrorBuffServices> buffs = std::make_shared<MirrorBuffServices>();
};

TEST_F(ServerBuffMirrorsTest, AnAddIsMirroredOnceWithItsStartPresentationAndState) {
  ServerActor* unit = Born(Record(3, kPlayer, 1));
  ASSERT_NE(unit->GetServerBuffManager(), nullptr);
  actions->ActorAddBuff(Add(3, kStunBuff, 3));
  EXPECT_EQ(Presented(), (Calls{"audio  11", "particle fx/start 0", "icon stun 1"}));
  EXPECT_TRUE(Counters(*unit).CanNotMove());
  // A mirror is found by attacker and buff together, in that order. This pair is what makes the
  // next add a repeat and the one from attacker 4 a buff of its own.
  EXPECT_NE(unit->GetServerBuffManager()->FindMirror(3, kStunBuff), nullptr);
  // The same buff from the same attacker again: no second sound, icon or state.
  actions->ActorAddBuff(Add(3, kStunBuff, 3));
  EXPECT_TRUE(Presented().empty());
  // If a repeated add raised the counter to 2, the single delete that follows later would leave
  // the unit unable to move for good.
  EXPECT_EQ(Counters(*unit).CanNotMove_Counter, 1);
  // From another attacker it is a buff of its own.
  actions->ActorAddBuff(Add(3, kStunBuff, 4));
  EXPECT_EQ(unit->GetServerBuffManager()->AllServerBuffs().size(), 2u);
  EXPECT_EQ(Counters(*unit).CanNotMove_Counter, 2);
}

TEST_F(ServerBuffMirrorsTest, ADeleteEndsTheMirrorWithItsEndPresentationAndUndoesItsState) {
  ServerActor* unit = Born(Record(3, kPlayer, 1));
  actions->ActorDeleteBuff(Delete(3, kStunBuff, 3));  // not mirrored: nothing
  actions->ActorAddBuff(Add(3, kStunBuff, 3));
  // Discards what the start presented, so that the list compared below holds just the end.
  Presented();
  actions->ActorDeleteBuff(Delete(3, kStunBuff, 3));
  // The running particles and sound are taken away before the end sound and end particle start;
  // the other way round, the clearing would take the end effects with it.
  EXPECT_EQ(Presented(), (Calls{"particles-clear  1", "audio-stop  0", "audio  13", "particle fx/end 1", "icon-remove  0"}));
  EXPECT_FALSE(Counters(*unit).CanNotMove());
  EXPECT_TRUE(unit->GetServerBuffManager()->AllServerBuffs().empty());
  actions->ActorDeleteBuff(Delete(3, kStunBuff, 3));
  EXPECT_TRUE(Presented().empty());
}

TEST_F(ServerBuffMirrorsTest, ReportsForDeadOrMissingUnitsAndUnknownBuffsChangeNothing) {
  ServerActor* unit = Born(Record(3, kPlayer, 1));
  actions->ActorAddBuff(Add(3, 9999, 3));
  actions->ActorAddBuff(Add(99, kStunBuff, 3));
  EXPECT_TRUE(unit->GetServerBuffManager()->AllServerBuffs().empty());
  unit->SetActorDead();
  actions->ActorAddBuff(Add(3, kStunBuff, 3));
  // The row would set the health to 40. It stays at 100 because the unit is dead when the report
  // comes.
  actions->ActorEffectBuff(Effect(3, kEffectBuff, {{101, 1, 30, 40}}));
  EXPECT_TRUE(unit->GetServerBuffManager()->AllServerBuffs().empty());
  EXPECT_EQ(unit->GetHero()->HP(), 100);
}

TEST_F(ServerBuffMirrorsTest, TheUnitsDeathRemovesItsMirrorsAndUndoesTheirState) {
  ServerActor* unit = Born(Record(3, kPlayer, 1));
  actions->ActorAddBuff(Add(3, kStunBuff, 3));
  actions->ActorAddBuff(Add(3, kTeamSpeedBuff, 3, 3));
  ASSERT_TRUE(Counters(*unit).CanNotMove());
  ASSERT_FLOAT_EQ(coordinator->TeamBuffAffectAttributes[1], 0.4f);
  // Tells a unit's own death from any death: the mirrors of actor 3 must survive the death of
  // actor 4 and go only with their owner's.
  Born(Record(4, kPlayer, 1))->SetActorDead();  // another unit's death leaves them
  EXPECT_EQ(unit->GetServerBuffManager()->AllServerBuffs().size(), 2u);
  unit->SetActorDead();
  EXPECT_TRUE(unit->GetServerBuffManager()->AllServerBuffs().empty());
  EXPECT_FALSE(Counters(*unit).CanNotMove());
  // Compared with a tolerance, since adding and taking away a float value need not end at exactly
  // 0.
  EXPECT_NEAR(coordinator->TeamBuffAffectAttributes[1], 0, 1e-6);
}

TEST_F(ServerBuffMirrorsTest, ATeamAttributeBuffChangesTheOwnTeamsEntryAndAsksForTheMoveSpeed) {
  const MoveSpeedRefreshes counted;
  const int& refreshes = counted.count;
  Born(Record(3, kPlayer, 1));
  Born(Record(4, kOtherPlayer, 1));
  actions->ActorAddBuff(Add(3, kTeamSpeedBuff, 3, 3));  // (3 - 1) x 0.1 + 0.2
  EXPECT_FLOAT_EQ(coordinator->TeamBuffAffectAttributes[1], 0.4f);
  EXPECT_EQ(refreshes, 1);
  // Actor 4 belongs to another player. Its buff is mirrored on it, but the entries describe the
  // own team, so neither the 0.4 nor the number of posts changes.
  actions->ActorAddBuff(Add(4, kTeamSpeedBuff, 4, 3));  // another player's unit
  EXPECT_FLOAT_EQ(coordinator->TeamBuffAffectAttributes[1], 0.4f);
  EXPECT_EQ(refreshes, 1);
  actions->ActorDeleteBuff(Delete(3, kTeamSpeedBuff, 3));
  EXPECT_NEAR(coordinator->TeamBuffAffectAttributes[1], 0, 1e-6);
  EXPECT_EQ(refreshes, 2);
  // The initial speed asks for the move speed too; entry 0 changes without asking.
  actions->ActorAddBuff(Add(3, kTeamStartSpeedBuff, 3));
  EXPECT_FLOAT_EQ(coordinator->TeamBuffAffectAttributes[3], 0.5f);
  EXPECT_EQ(refreshes, 3);
  actions->ActorAddBuff(Add(3, kTeamNoneBuff, 3));
  EXPECT_FLOAT_EQ(coordinator->TeamBuffAffectAttributes[0], 0.5f);
  EXPECT_EQ(refreshes, 3);
}

TEST_F(ServerBuffMirrorsTest, ATeamAttributeBuffNamingNoneOfTheFourEntriesIsRefused) {
  const MoveSpeedRefreshes counted;
  const int& refreshes = counted.count;
  Born(Record(3, kPlayer, 1));
  // A copy of all four entries. Comparing the whole list later also shows that no neighbouring
  // entry was written in place of the missing one.
  const std::vector<float> before = coordinator->TeamBuffAffectAttributes;
  ASSERT_EQ(before.size(), 4u);
  struct Case {
    const char* name;
    int buff;
    const char* entry;
  };
  for (const Case& c : {Case{"past the last entry", kTeamPastEndBuff, "team attribute 4 "},
                        Case{"below the first entry", kTeamNegativeBuff, "team attribute -1 "}}) {
    SCOPED_TRACE(c.name);
    zarn::engine::LogCapture log;
    actions->ActorAddBuff(Add(3, c.buff, 3, 3));
    EXPECT_TRUE(log.Contains(zarn::engine::LogLevel::Error, c.entry));
    EXPECT_EQ(coordinator->TeamBuffAffectAttributes, before);
    // Cleared so that the delete has to log an error of its own and cannot pass on the one from
    // the add.
    log.Clear();
    actions->ActorDeleteBuff(Delete(3, c.buff, 3));
    EXPECT_TRUE(log.Contains(zarn::engine::LogLevel::Error, c.entry)) << "the delete is refused too";
    EXPECT_EQ(coordinator->TeamBuffAffectAttributes, before);
  }
  EXPECT_EQ(refreshes, 0);
}

// The kind of hint follows the immune state: 2 shows Control, 1 Physical and 3 Interrupt. The rows
// of an immune report are not applied, so the health stays at 100 and not at the row's 40.
TEST_F(ServerBuffMirrorsTest, AnImmuneEffectShowsOnlyTheHint) {
  ServerActor* unit = Born(Record(3, kPlayer, 1));
  actions->ActorEffectBuff(Effect(3, 301, {{101, 1, 30, 40}}, 2));
  EXPECT_EQ(hud->immuneHints, std::vector{ZarnGamePlay::ImmuneTextType::Control});
  EXPECT_EQ(unit->GetHero()->HP(), 100);
  EXPECT_TRUE(Presented().empty());
  // States 1 and 3 show the hint too, another non-zero state shows nothing;
  // the immunity report shows the plain hint.
  actions->ActorEffectBuff(Effect(3, 101, {{101, 1, 30, 40}}, 1));
  actions->ActorEffectBuff(Effect(3, 109, {{101, 1, 30, 40}}, 3));
  actions->ActorEffectBuff(Effect(3, kEffectBuff, {{101, 1, 30, 40}}, 4));
  Data::ImmuneBuffData immune;
  immune.ActorId = 3;
  actions->ImmuneBuff(immune);
  using Hint = ZarnGamePlay::ImmuneTextType;
  EXPECT_EQ(hud->immuneHints, (std::vector{Hint::Control, Hint::Physical, Hint::Interrupt, Hint::Normal}));
  EXPECT_EQ(unit->GetHero()->HP(), 100);
}

TEST_F(ServerBuffMirrorsTest, AnEffectReportAppliesTheServersValuesThroughATransientMirror) {
  ServerActor* unit = Born(Record(3, kPlayer, 1));
  // The first row is [code, result type, damage, health left]. The health becomes the 40 sent and
  // not 100 - 30 = 70. Code 0 and the unknown 999 apply nothing and do not stop the rows after
  // them, and attribute 6 in the 600 row is not shown.
  actions->ActorEffectBuff(Effect(3, kEffectBuff, {{101, 4, 30, 40}, {0, 5, 1, 1}, {999, 1}, {600, 6, 500, 1}}));
  EXPECT_EQ(unit->GetHero()->HP(), 40) << "the HP the server computed";
  EXPECT_EQ(hud->damages, (std::vector<std::pair<float, int>>{{30.0f, 4}})) << "the damage floats with its result type";
  EXPECT_EQ(unit->GetHero()->MaxHP(), 200) << "only the maximum health attribute is shown";
  EXPECT_EQ(Presented(), Calls{"audio  22"});
  // The mirror made for the report exists just while its rows are applied and is not listed
  // afterwards, so no delete is needed for it.
  EXPECT_TRUE(unit->GetServerBuffManager()->AllServerBuffs().empty());
  // Attribute 5 of a 600 row is the maximum health, followed by the health that goes with it. The
  // 117 row sets the CKL value.
  actions->ActorEffectBuff(Effect(3, kEffectBuff, {{600, 5, 12000, 8000}, {117, 55}}));
  EXPECT_EQ(unit->GetHero()->MaxHP(), 12000);
  EXPECT_EQ(unit->GetHero()->HP(), 8000);
  EXPECT_EQ(unit->GetHero()->CKLValue, 55);
  // Buff id 0 applies nothing.
  actions->ActorEffectBuff(Effect(3, 0, {{600, 5, 1, 1}}));
  EXPECT_EQ(unit->GetHero()->MaxHP(), 12000);
}

// The scene points item flights start from.
struct FlightStarts : ZarnGameUI::HudView {
  mutable std::vector<Vector3> points;
  // Returns the point unchanged, so that a test can compare the recorded points with scene
  // coordinates directly.
  Vector3 SceneToWidgetWorld(const Vector3& point) const override {
    points.push_back(point);
    return point;
  }
};

TEST_F(ServerBuffMirrorsTest, AnItemFlightStartsAtTheServersGroundPointAtTheTeamCentresHeight) {
  SceneObject& locator = SceneObject::Create("locator");
  locator.GetTransform().SetPosition({0, 1.5f, 0});
  coordinator->TeamCenterLocator = &locator;
  auto view = std::make_shared<FlightStarts>();
  ZarnGameUI::HudServices services;
  services.View = view;
  services.Panel = std::make_shared<ZarnGameUI::BattlePanelParts>();
  ZarnGameUI::Hud::SetServices(services);
  Born(Record(3, kPlayer, 1));
  // One flight for each item from the fourth entry on.
  actions->ActorEffectBuff(Effect(3, kEffectBuff, {{127, 6, -2, 900, 901}}));
  EXPECT_EQ(view->points, (std::vector<Vector3>{{6, 1.5f, -2}, {6, 1.5f, -2}}));
  // An item type the tables lack is an error in the log; the row's other items still fly.
  view->points.clear();
  zarn::engine::LogCapture log;
  actions->ActorEffectBuff(Effect(3, kEffectBuff, {{127, 1, 2, 555, 900}}));
  EXPECT_TRUE(log.Contains(zarn::engine::LogLevel::Error, "item flight 555"));
  EXPECT_EQ(view->points, (std::vector<Vector3>{{1, 1.5f, 2}}));
  // The HUD services are shared by the whole process and would otherwise keep this test's view for
  // the tests that follow.
  ZarnGameUI::Hud::SetServices({});
}

TEST_F(ServerBuffMirrorsTest, MoveAndTransferRowsPlaceTheUnitsWhereTheServerSays) {
  BossAtOrigin();
  ServerActor* unit = Born(Record(3, kPlayer, 1));
  ServerActor* other = Born(Record(4, kOtherPlayer, 1));
  // A 550 row is a walk, not a jump: the target is stored and the moving state turned on, and the
  // unit gets there later.
  actions->ActorEffectBuff(Effect(3, kEffectBuff, {{550, 6, -2}}));
  EXPECT_EQ(unit->MoveToTargetPos, Vector3(6, 0, -2));
  EXPECT_TRUE(unit->IsTurnedOn(Bit::MovingToTargetPosition));
  // A single transfer: the converted point at the unit's height, facing the boss.
  unit->GetTransform().SetPosition({1, 0.5f, 1});
  // A 711 row goes through CalculateBattlePosition before it is used, whereas the coordinates of
  // the 712 rows below are taken as they are. The unit keeps its own height of 0.5 in the move.
  actions->ActorEffectBuff(Effect(3, kEffectBuff, {{711, 0, 8}}));
  const Vector3 to = manager->CalculateBattlePosition(0, 8);
  EXPECT_EQ(unit->GetTransform().Position(), Vector3(to.x, 0.5f, to.z));
  const Vector3 facing = unit->GetTransform().Rotation() * Vector3(0, 0, 1);
  // The facing has length 1, so its product with the position equals minus the distance only if it
  // points exactly at the boss in the origin; any other direction gives a larger value.
  EXPECT_NEAR(facing.x * to.x + facing.z * to.z, -Vector3(to.x, 0, to.z).Magnitude(), 1e-3) << "towards the boss";
  // A team transfer moves the owner's team centre; for the own team the locator too.
  SceneObject& locator = SceneObject::Create("locator");
  locator.GetTransform().SetPosition({0, 2, 0});
  coordinator->TeamCenterLocator = &locator;
  manager->AllianceMovingState.emplace();
  (*manager->AllianceMovingState)[kPlayer] = Centre({3, 2, 3});
  (*manager->AllianceMovingState)[kOtherPlayer] = Centre({-3, 2, -3});
  // Unit 4 belongs to the other player, so that player's centre goes to (-7, 1) and keeps its
  // height of 2. The server's position is set along with it, so no gap is left to catch up. The
  // locator belongs to the own team and stays.
  actions->ActorEffectBuff(Effect(4, kEffectBuff, {{712, -7, 1}}));
  EXPECT_EQ(manager->AllianceMovingState->at(kOtherPlayer).Pos, Vector3(-7, 2, 1));
  EXPECT_EQ(manager->AllianceMovingState->at(kOtherPlayer).ServerPosX, -7);
  EXPECT_EQ(locator.GetTransform().Position(), Vector3(0, 2, 0));
  actions->ActorEffectBuff(Effect(3, kEffectBuff, {{712, 5, 0}}));
  EXPECT_EQ(manager->AllianceMovingState->at(kPlayer).Pos, Vector3(5, 2, 0));
  EXPECT_EQ(locator.GetTransform().Position(), Vector3(5, 2, 0));
  static_cast<void>(other);
}

// These checks need no battle, as the three questions are static. The refused codes lie between
// and around the accepted ones: 535 to 537 are in, 538 is out, 539 and 540 are in, 541 is out. A
// test written as one plain range would fail. Each failure prints its code.
TEST(ServerSingleBuffCodes, TheRowsEachPathApplies) {
  using Mirror = ZarnGamePlay::ServerSingleBuff;
  for (int code : {501, 522, 524, 525, 531, 532, 535, 536, 537, 539, 540, 542, 552, 553, 554, 556})
    EXPECT_TRUE(Mirror::IsMirroredTimingCode(code)) << code;
  for (int code : {502, 519, 521, 523, 526, 533, 538, 541, 543, 546, 550, 551, 555, 557})
    EXPECT_FALSE(Mirror::IsMirroredTimingCode(code)) << code;
  for (int code : {101, 104, 108, 109, 117, 119, 120, 126, 127, 129, 130, 133, 136, 141})
    EXPECT_TRUE(Mirror::IsMirroredDirectCode(code)) << code;
  for (int code : {100, 110, 114, 116, 118, 121, 124, 125, 128, 137, 140, 142})
    EXPECT_FALSE(Mirror::IsMirroredDirectCode(code)) << code;
  for (int code : {703, 709, 711, 712, 715, 716}) EXPECT_TRUE(Mirror::IsMirroredSpecialCode(code)) << code;
  for (int code : {701, 702, 704, 705, 708, 710, 713, 714, 717, 718}) EXPECT_FALSE(Mirror::IsMirroredSpecialCode(code)) << code;
}

TEST_F(ServerBuffMirrorsTest, AnInterruptRowSpendsOneInterruptOfTheSkillBeingCast) {
  ServerActor* unit = WithAvatar(3, {{1203}});
  actions->ActorEffectBuff(Effect(3, kEffectBuff, {{109}}));  // nothing cast: nothing happens
  const auto skill = SkillOf(*unit, 1203);
  // Sets the skill being cast by hand, since the row acts on CurrentSkill and a release would
  // bring in effects this test has no use for.
  unit->CurrentSkill = skill;
  skill->InterruptCount = 2;
  actions->ActorEffectBuff(Effect(3, kEffectBuff, {{109}}));
  EXPECT_EQ(skill->InterruptCount, 1);
}

TEST_F(ServerBuffMirrorsTest, ACoolDownRowAdvancesTheNamedSkillOnly) {
  ServerActor* unit = WithAvatar(3, {{1203, 5000}});
  const auto skill = SkillOf(*unit, 1203);
  ASSERT_NEAR(skill->GetCurrentLeftCD(), 5, 1e-3);
  // The row is [code, skill id, milliseconds]: 5000 - 3500 leaves 1.5 s. The second report names
  // 1301, which this hero lacks, and must not fall back on the skill it has.
  actions->ActorEffectBuff(Effect(3, kEffectBuff, {{129, 1203, 3500}}));
  EXPECT_NEAR(skill->GetCurrentLeftCD(), 1.5, 1e-3);
  actions->ActorEffectBuff(Effect(3, kEffectBuff, {{129, 1301, 3500}}));
  EXPECT_NEAR(skill->GetCurrentLeftCD(), 1.5, 1e-3);
}

TEST_F(ServerBuffMirrorsTest, AShieldBuffSetsItsKindsAndEmptiesTheShieldAtItsEnd) {
  ServerActor* unit = Born(Record(3, kPlayer, 1));
  // An amount given before the buff arrives. The add must leave it alone, as it sets just the two
  // kinds, while the end of the buff empties it.
  unit->GetHero()->ShieldData.ShieldValue = 50;
  actions->ActorAddBuff(Add(3, kShieldBuff, 3));
  EXPECT_EQ(unit->GetHero()->ShieldData.ShieldType, 2);
  EXPECT_EQ(unit->GetHero()->ShieldData.DamageType, 1);
  EXPECT_EQ(unit->GetHero()->ShieldData.ShieldValue, 50) << "the amount comes with the shield reports";
  actions->ActorDeleteBuff(Delete(3, kShieldBuff, 3));
  EXPECT_EQ(unit->GetHero()->ShieldData.ShieldValue, 0);
}

TEST_F(ServerBuffMirrorsTest, ACirclingBuffCirclesTheUnitUntilItEnds) {
  BossAtOrigin();
  ServerActor* unit = Born(Record(3, kPlayer, 1));
  // The attacker is actor 1, the boss. The delete further down has to name the same attacker,
  // because a mirror is found by attacker and buff together.
  actions->ActorAddBuff(Add(3, kCirclingBuff, 1));
  EXPECT_EQ(Counters(*unit).Moving_Around_Target_Counter, 1);
  // The direction is the product of the two numbers in the buff's row, -1 and 3. Sign and size
  // both come from the table.
  EXPECT_FLOAT_EQ(unit->MoveAroundBuffDirection, -3);
  EXPECT_TRUE(unit->BuffCirclesBoss);
  EXPECT_TRUE(unit->IsAroundingTarget());
  actions->ActorDeleteBuff(Delete(3, kCirclingBuff, 1));
  EXPECT_EQ(Counters(*unit).Moving_Around_Target_Counter, 0);
  EXPECT_FALSE(unit->BuffCirclesBoss);
  EXPECT_FALSE(unit->IsAroundingTarget());
}

TEST_F(ServerBuffMirrorsTest, BirthBuffsAreMirroredAtLevelZeroOnceTheAvatarIsIn) {
  AvatarsArrive();
  Data::ActorBirthData r = Record(3, kPlayer, 1);
  // A birth buff is [buff id, attacker id, layers]. It carries no level, so the mirror gets level
  // 0, which is below the 1 that Add uses by default.
  r.Buffs = {{kStunBuff, 3, 2}, {kTeamSpeedBuff, 3}, {kTeamSpeedBuff, 3, 1}};
  ServerActor* unit = Born(r);
  const auto* stun = unit->GetServerBuffManager()->FindMirror(3, kStunBuff);
  ASSERT_NE(stun, nullptr);
  EXPECT_EQ(stun->LayerCount(), 2);
  EXPECT_EQ(stun->BuffLevel, 0);
  // Level 0: (0 - 1) x 0.1 + 0.2; the short entry is skipped.
  EXPECT_FLOAT_EQ(coordinator->TeamBuffAffectAttributes[1], 0.1f);
}

TEST_F(ServerBuffMirrorsTest, TheCKLReportSetsTheGaugeOfLivingUnits) {
  ServerActor* unit = Born(Record(3, kPlayer, 1));
  Data::UpdateCKL ckl;
  ckl.ActorId = 3;
  ckl.CKL = 70;
  actions->UpdateCKL(ckl);
  EXPECT_EQ(unit->GetHero()->CKLValue, 70);
  // From here on the unit is dead and the report is ignored: the gauge keeps 70. Health and shield
  // reports behave differently and still reach a dead unit.
  unit->SetActorDead();
  ckl.CKL = 10;
  actions->UpdateCKL(ckl);
  EXPECT_EQ(unit->GetHero()->CKLValue, 70);
}

}  // namespace
}  // namespace serverbattle_test
