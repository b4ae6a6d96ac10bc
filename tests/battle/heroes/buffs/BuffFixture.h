/*
 * Builds a small battle in which the real buff manager and buffs run against fakes that record
 * what reaches them. BuffTest installs a FakeServices before the first actor is made and enters
 * each actor in its id map. A test loads buff tables and calls Offer, which goes through the
 * carrier's HandleBuffEffect; the services supply CountingBuff instances, and the effects end up
 * in the vectors of the actors and services, where the test reads them. The services pointer and
 * the CountingBuff counters are static, so SetUp sets them afresh and TearDown clears the buffs
 * before it drops the actors and the services.
 */
#pragma once
// Test fixture of the buff engine: fake actors that carry a bare hero and a
// buff manager, battle services that record presentation and count the
// virtual handlers of their instances, buff records written as tables, and a
// frame driver.
#include "../HeroFixture.h"

#include "battle/heroes/buffs/BuffBattleServices.h"
#include "battle/heroes/buffs/BuffCarrier.h"
#include "battle/heroes/buffs/BuffManager.h"
#include "battle/heroes/buffs/BuffSkill.h"
#include "battle/heroes/buffs/SingleBuff.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Random.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "records/buffs/BuffItem.h"
#include "shell/SceneBehaviourSimulator.h"

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace buffs_test {

using namespace heroes_test;
using records_test::FloatRows;
using records_test::Floats;
using records_test::Ints;

// Counts the virtual handlers a test needs to watch; the damage handler may
// be replaced by the count, the shield and team handlers still run.
struct CountingBuff : SingleBuff {
  // Static, because the instances are made inside the services and a test has no hand on them
  // beforehand. The counts therefore cover all buffs of a test together.
  static inline int damageCalls = 0;
  static inline int shieldAdds = 0;
  static inline int shieldUndos = 0;
  static inline int teamAdds = 0;
  static inline int teamUndos = 0;
  // Called in counting mode only, after the count has risen, so a test can act in the middle of an
  // application, for example by stopping the buff.
  static inline std::function<void(SingleBuff&)> onDamage;
  // The real damage application runs instead of the count.
  static inline bool realDamage = false;
  void HandleDamageEffect(const EffectRow& row, int index) override {
    // With real damage on, the call is passed to the base and neither counted nor reported to
    // onDamage.
    if (realDamage) return SingleBuff::HandleDamageEffect(row, index);
    ++damageCalls;
    if (onDamage) onDamage(*this);
  }
  void HandleShieldEffect(const EffectRow& row, bool isAdd) override {
    // The conditional picks the counter itself, not a copy, so the increment reaches the static
    // member.
    ++(isAdd ? shieldAdds : shieldUndos);
    SingleBuff::HandleShieldEffect(row, isAdd);
  }
  void HandleChangeTeamAttributes(const EffectRow& row, bool isAdd) override {
    ++(isAdd ? teamAdds : teamUndos);
    SingleBuff::HandleChangeTeamAttributes(row, isAdd);
  }
  // Needed before each test, since statics keep their values from one test to the next and an old
  // onDamage could refer to locals of a test that has ended.
  static void Reset() {
    damageCalls = shieldAdds = shieldUndos = teamAdds = teamUndos = 0;
    onDamage = nullptr;
    realDamage = false;
  }
};

// Stands in for the battle around the buffs. Its answers are plain public fields, so a test
// changes the battle by assigning to them, even while buffs are running.
struct FakeServices : BuffBattleServices {
  int battleType = 1;
  bool storyMode = false;
  bool conditionReady = true;
  // Half a second per frame: a buff of 5 s lasts about ten frames.
  float delta = 0.5f;
  // Counts the buffs constructed, so a test can tell a new instance from one reused out of the
  // pool.
  int made = 0;
  // The actors are owned by BuffTest; these pointers go stale once its actor list is cleared.
  std::map<int, BuffCarrier*> actors;
  std::map<int, std::array<int, 3>> statistics;
  BattleModules module = BattleModules::None;

  int CurrentBattleType() const override { return battleType; }
  BattleModules CurrentBattleModule() const override { return module; }
  bool IsStoryMode() const override { return storyMode; }
  // An unknown id gives null.
  BuffCarrier* GetActorByActorId(int id) const override {
    const auto found = actors.find(id);
    return found == actors.end() ? nullptr : found->second;
  }
  // Hands out the member itself, so what the buff code writes can be read in `statistics`.
  std::map<int, std::array<int, 3>>* BattleDamageStatistics() override { return &statistics; }
  // The battle flow's side of the state and attribute rows.
  bool clientBattle = true, modeB = false, teamCanMove = true;
  int teamStops = 0;
  std::vector<BuffCarrier*> ownCamp, enemyCamp;
  struct EffectItems {
    int attackerId, targetId;
    std::vector<int> ids;
    // Lets a test compare a whole list of recorded calls with one EXPECT_EQ.
    friend bool operator==(const EffectItems&, const EffectItems&) = default;
  };
  std::vector<EffectItems> effectItems;
  bool IsClientBattle() const override { return clientBattle; }
  bool IsBattleModeB() const override { return modeB; }
  bool CanMoveTeamInBattle() const override { return teamCanMove; }
  void StopMoveTeamInModeB() override { ++teamStops; }
  // The actor asked about is ignored: the two lists are the same for everyone, so a test fills
  // them from the view of the actor it examines.
  std::vector<BuffCarrier*> GetBattleCampTargetsBySide(const BuffCarrier&, bool enemies) const override {
    return enemies ? enemyCamp : ownCamp;
  }
  void HandleEffectItems(BuffCarrier& attacker, const std::vector<int>& ids, BuffCarrier& target,
                         const std::shared_ptr<BuffSkill>&, zarn::engine::Vector3) override {
    effectItems.push_back({attacker.ActorId(), target.ActorId(), ids});
  }
  float FrameDeltaTime() const override { return delta; }
  float MaxCKLValue() const override { return 100; }
  // One switch for all buffs; conditions tied to a single id go through IsBuffEffectReady instead.
  bool IsBuffConditionReady(const BuffItem&, BuffCarrier*, BuffCarrier*) const override { return conditionReady; }
  // Skill conditions that hold; average links by key.
  std::set<int> conditionsHolding;
  std::map<int, int> averageLinks;
  // An id that isn't in the set doesn't hold, so by default no skill condition is met.
  bool IsBuffEffectReady(int id, BuffCarrier*, BuffCarrier*) const override { return conditionsHolding.contains(id); }
  // Replaces the base's own counting, so links registered by buffs don't change this answer; a
  // test enters the count it wants under the buff's key. Without an entry the count is 0.
  int GetAverageDamageLinkActorsCountByBuffKey(int key) const override {
    const auto found = averageLinks.find(key);
    return found == averageLinks.end() ? 0 : found->second;
  }

  // Effect objects: made at once (or held back until ReleaseObjects) as
  // plain scene objects named after the template; `build` adds what a
  // template holds. Returns and fades are recorded by name.
  bool holdObjects = false;
  std::function<void(zarn::engine::SceneObject&)> build;
  std::vector<std::pair<ObjectReady, zarn::engine::SceneObject*>> pendingObjects;
  std::vector<std::string> instantiated;
  std::vector<std::pair<std::string, float>> stored;
  std::vector<std::string> faded;
  std::vector<float> scales;
  void InstantiateTemplate(const std::string& path, const zarn::engine::Vector3& pos, const zarn::engine::Quaternion& rot,
                           bool, ObjectReady ready) override {
    auto& object = zarn::engine::SceneObject::Create(path);
    object.GetTransform().SetPositionAndRotation(pos, rot);
    // Runs before `ready`, so the callback already finds the children and components the test
    // adds.
    if (build) build(object);
    instantiated.push_back(path);
    if (holdObjects) {
      // The object exists and is listed in `instantiated` even while its callback is held back,
      // which lets a test end a buff before its effect arrives.
      pendingObjects.emplace_back(std::move(ready), &object);
    } else {
      ready(&object);
    }
  }
  void ReleaseObjects() {
    // The list is moved out first: a callback may ask for another object, and with holding still
    // on, that request would grow the vector being walked. Such new requests wait for the next
    // release.
    auto waiting = std::move(pendingObjects);
    for (auto& [ready, object] : waiting) ready(object);
  }
  void StoreObject(zarn::engine::SceneObject* object, float delay) override {
    if (!object) return;
    stored.emplace_back(object->Name(), delay);
    // The object is detached but not destroyed, so a test can still look at it and its former
    // parent no longer holds it.
    object->SetParent(nullptr);
  }
  void FadeOutObject(zarn::engine::SceneObject& object) override {
    faded.push_back(object.Name());
    object.SetParent(nullptr);
  }
  void ScaleParticle(zarn::engine::SceneObject&, float scale) override { scales.push_back(scale); }
  // Told each presentation call after it is recorded.
  std::function<void(const BuffPresentationCall&)> onPresent;
  void Present(const BuffPresentationCall& call) override {
    // The base records the call first, so onPresent already finds it in Presented.
    BuffBattleServices::Present(call);
    if (onPresent) onPresent(call);
  }
  std::vector<std::string> Calls(const std::string& what) const {
    std::vector<std::string> out;
    for (const auto& call : Presented) {
      // Gives the asset name, or the number as text when the call names no asset, so both kinds
      // can be compared as strings.
      if (call.what == what) out.push_back(call.asset.empty() ? std::to_string(call.number) : call.asset);
    }
    return out;
  }

  // The pool refuses, and fails the running test over, a buff that is
  // returned while it already waits in it: the buff would be handed out twice.
  std::set<const SingleBuff*> pooled;
  std::shared_ptr<SingleBuff> GetSingleBuff() override {
    std::shared_ptr<SingleBuff> buff = BuffBattleServices::GetSingleBuff();
    // A buff that is handed out may come back later, so its mark has to go; for a new instance
    // there is nothing to erase.
    pooled.erase(buff.get());
    return buff;
  }
  void StoreSingleBuff(std::shared_ptr<SingleBuff> buff) override {
    if (!buff) return;
    // insert reports false if the address is already there. The second return is then dropped,
    // since storing it would let two carriers share one instance.
    if (!pooled.insert(buff.get()).second) {
      ADD_FAILURE() << "a buff instance went back to the pool twice";
      return;
    }
    BuffBattleServices::StoreSingleBuff(std::move(buff));
  }

protected:
  std::shared_ptr<SingleBuff> NewSingleBuff() override {
    // Raised here and not in GetSingleBuff, which also serves buffs that were returned earlier.
    ++made;
    return std::make_shared<CountingBuff>();
  }
};

struct FakeSkill : BuffSkill {
  int level = 1;
  int id = 900;
  bool canChoose = true;
  // A value of 1 makes the damage code treat the skill as a normal attack.
  int releaseType = 0;
  int Level() const override { return level; }
  int ReleaseType() const override { return releaseType; }
  int ItemID() const override { return id; }
  bool CanChooseTarget() const override { return canChoose; }
};

// Carries a hero and a real buff manager. Calls from the buffs are written down and have no
// further effect: recorded damage doesn't lower HP, and death is whatever `dead` says.
struct FakeActor : BuffCarrier {
  FakeActor(int id, int side, std::shared_ptr<Hero> h) : actorId(id), sideId(side), hero(std::move(h)) {
    // The manager keeps working with this address, so an actor must not be moved or copied once
    // made; BuffTest holds each one by unique_ptr for that reason.
    manager = std::make_shared<BuffManager>(this);
  }
  int ActorId() const override { return actorId; }
  std::shared_ptr<Hero> GetHero() const override { return hero; }
  BuffManager* GetBuffManager() override { return manager.get(); }
  bool IsActive() const override { return active; }
  bool IsDead() const override { return dead; }
  bool IsInCheckPointBattle() const override { return inCheckPoint; }
  bool CompareTag(std::string_view t) const override { return tag == t; }
  int ActorTypeCode() const override { return type; }
  int OwnerActorId() const override { return owner; }
  bool IsSameSide(const BuffCarrier& other) const override {
    // The cast is unchecked and relies on every carrier in a test being a FakeActor.
    return sideId == static_cast<const FakeActor&>(other).sideId;
  }
  void ShowImmuneBuffFloating(int code) override { immuneHints.push_back(code); }
  void ShowBuffEffectFloating(const std::string& text) override { floating.push_back(text); }
  zarn::engine::Transform* GetActorPartByIndex(int index) const override {
    const auto found = parts.find(index);
    // Null for a part that wasn't added with AddPart.
    return found == parts.end() ? nullptr : &found->second->GetTransform();
  }
  float ActorRadius() const override { return radius; }
  void GetDamage(float& damage, BuffCarrier* attacker, int resultType, int effectCode) override {
    // The amount is noted as it arrives and left unchanged for the caller. A missing attacker is
    // recorded as 0, so 0 shouldn't be used as an actor id.
    damages.push_back({damage, attacker ? attacker->ActorId() : 0});
  }
  // Returned as the test filled it: dead actors are not filtered out.
  std::vector<BuffCarrier*> LivingEnemies() override { return enemies; }
  bool IsPlayerSide() const override { return playerSide; }
  // The actor's side of the state rows, recorded in order ("state:BeStun",
  // "state-", "sheep:7", "sheep-", "color:14", "color-", "wind:1", "soar",
  // "confirm-target", "target:1", "reset-attack", "interrupt", "interrupt!",
  // "click:1", "click-", "shield-bar", "hp-bar").
  void AddAbnormalState(const std::string& action) override { calls.push_back("state:" + action); }
  void RemoveAbnormalState() override { calls.push_back("state-"); }
  void ChangeActorToSheep(int id) override { calls.push_back("sheep:" + std::to_string(id)); }
  void OnChangeSheepEnd() override { calls.push_back("sheep-"); }
  void ChangeActorColor(int preset) override { calls.push_back("color:" + std::to_string(preset)); }
  void ResetActorColor() override { calls.push_back("color-"); }
  void Wind(int addCount) override {
    // The sum follows the sign of each count, so it returns to 0 when what was added is taken away
    // again.
    winds += addCount;
    calls.push_back("wind:" + std::to_string(addCount));
  }
  void SoarInAir(float) override { calls.push_back("soar"); }
  void ConfirmDefaultAttackTarget() override { calls.push_back("confirm-target"); }
  void SetActorDefaultTarget(BuffCarrier* target) override {
    calls.push_back("target:" + std::to_string(target ? target->ActorId() : 0));
  }
  void SetActorResetNormalAttack() override { calls.push_back("reset-attack"); }
  int CurrentSkillItemId() const override { return currentSkill; }
  // The exclamation mark tells a forced interrupt from an ordinary one.
  void InterruptCurrentSkill(bool force) override { calls.push_back(force ? "interrupt!" : "interrupt"); }
  void ShowClickSkillButton(BuffCarrier* attacker) override {
    calls.push_back("click:" + std::to_string(attacker ? attacker->ActorId() : 0));
  }
  void DestroyClickSkillButton() override { calls.push_back("click-"); }
  void SetProgressValue() override { calls.push_back("shield-bar"); }
  void SetHpProgressValue() override { calls.push_back("hp-bar"); }
  // The recorded calls that start with `prefix`.
  std::vector<std::string> Calls(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const auto& call : calls) {
      if (call.starts_with(prefix)) out.push_back(call);
    }
    return out;
  }
  // A body-part node of this actor at `position`.
  zarn::engine::SceneObject& AddPart(int index, zarn::engine::Vector3 position) {
    auto& node = zarn::engine::SceneObject::Create("part" + std::to_string(actorId) + "_" + std::to_string(index));
    node.GetTransform().SetPosition(position);
    // A second part under the same index takes the place of the first. The map doesn't own the
    // nodes.
    parts[index] = &node;
    return node;
  }

  struct Damage {
    float amount;
    int attackerId;
    // Compares the floats exactly, so expected amounts should be whole or exact in binary, such as
    // 37.5.
    friend bool operator==(const Damage&, const Damage&) = default;
  };

  int actorId;
  int sideId;
  std::shared_ptr<Hero> hero;
  std::shared_ptr<BuffManager> manager;
  // An actor starts out alive, active and in the checkpoint battle; tests switch off what they
  // need.
  bool active = true, dead = false, inCheckPoint = true;
  std::string tag = "Enemy";
  int type = 1;
  int owner = 0;
  std::vector<int> immuneHints;
  std::vector<std::string> floating;
  std::map<int, zarn::engine::SceneObject*> parts;
  float radius = 0.5f;
  std::vector<Damage> damages;
  std::vector<BuffCarrier*> enemies;
  bool playerSide = false;
  int currentSkill = 0;
  int winds = 0;
  std::vector<std::string> calls;
};

// A buff record of 5 s with one timed application.
inline Json Lasting(int id, std::vector<std::vector<double>> effects, Json more = Json::object()) {
  Json row{{"id", id}, {"effects", FloatRows(std::move(effects))}, {"effectTimer", 1}, {"buffDuration", 5}, {"effectCount", 1}};
  // Keys in `more` replace the defaults of the same name and add the others, so {"maxLayers", 5}
  // adds a field while {"buffDuration", 9} would override the 5 s.
  row.update(more);
  return row;
}

// How many numbers the simulation stream drew since `before` (up to 8).
inline int DrawsSince(zarn::engine::RandomStream before) {
  for (int n = 0; n <= 8; ++n) {
    if (before == zarn::engine::Random::Simulation()) return n;
    (void)before.NextUInt();
  }
  return -1;
}

class BuffTest : public HeroTest {
protected:
  void SetUp() override {
    HeroTest::SetUp();
    services = std::make_shared<FakeServices>();
    // Set before any actor exists, as the managers share this one pointer.
    BuffManager::SetBattleServices(services);
    CountingBuff::Reset();
    // A fixed seed makes the chance rolls the same in each run.
    zarn::engine::Random::Seed(7);
  }
  void TearDown() override {
    // Buffs refer to the actor that gave them, possibly another one in this list. Clearing all
    // managers first keeps any buff from ending after its giver is destroyed.
    for (auto& actor : actors) actor->manager->ClearAllBuffs();  // while every giver still exists
    actors.clear();
    // Comes after the actors are gone, because ending buffs still uses the services.
    BuffManager::SetBattleServices(nullptr);
    HeroTest::TearDown();
  }

  // Actors of the same `side` number count as allies. Each id should be used once per test, since
  // a second actor with the same id takes over its place in the services' map.
  FakeActor& Actor(int id, int side = 1) {
    auto actor = std::make_unique<FakeActor>(id, side, Bare(id));
    actor->manager->OnActivated();
    services->actors[id] = actor.get();
    actors.push_back(std::move(actor));
    // The reference stays valid when more actors are added: the vector may move its pointers, but
    // the actors stay where they are.
    return *actors.back();
  }

  // Buff records: each row gets a Chance of (1, 0, 0, 0) unless it has one.
  static void LoadBuffs(std::vector<Json> rows) {
    Json table = Json::array();
    for (Json& row : rows) {
      // A row that brings its own chance keeps it, which is how a test makes a buff uncertain.
      if (!row.contains("chance")) row["chance"] = Floats({1, 0, 0, 0});
      table.push_back(row);
    }
    records_test::LoadTables({{"buff_base", table}, {"buff_base_skin", Json::array()}});
  }
  // One buff of Lasting(id, {row}) per row, with ids from `firstId` on.
  static void LoadOnePerRow(const std::vector<std::vector<double>>& rows, int firstId = 100) {
    std::vector<Json> records;
    // The ids follow the order of the rows: with the default, the first row becomes buff 100, the
    // second 101.
    for (const auto& row : rows) records.push_back(Lasting(firstId++, {row}));
    LoadBuffs(std::move(records));
  }
  static BuffItem Item(int id) { return StaticConfigManager::GetInstance().GetBuffItemByItemID(id); }

  std::shared_ptr<FakeSkill> Skill(int level = 1) {
    auto skill = std::make_shared<FakeSkill>();
    skill->level = level;
    return skill;
  }
  // Goes the way a skill effect does, with one target and hit 0; a test that needs other values
  // calls HandleBuffEffect itself. The carrier comes first and the giver second, and both may be
  // the same actor.
  void Offer(FakeActor& carrier, FakeActor& giver, int buffId, int level = 1,
             SkillEffectTypes type = SkillEffectTypes::None) {
    carrier.manager->HandleBuffEffect(type, Item(buffId), &giver, Skill(level), 1, {}, 0);
  }
  static float Attribute(FakeActor& actor, HeroAttributes k) {
    return (*actor.hero->BattleAttributes)[static_cast<int>(k)];
  }
  SingleBuff* Live(FakeActor& carrier, FakeActor& giver, int buffId) {
    // Buffs are found by giver and buff id together, so the same buff from two givers counts as
    // two. Null means that it isn't live; don't use the pointer after the buff has stopped, as the
    // instance may return to the pool.
    return carrier.manager->FindBuff({giver.actorId, buffId});
  }
  // Runs frames of services->delta seconds.
  static void Frames(int count) {
    // The time each frame covers is read from the services, so a test can change `delta` between
    // calls. At the default, Frames(2) runs one second.
    for (int i = 0; i < count; ++i) ZarnDaemon::SceneBehaviourSimulator::InvokeHandlers();
  }

  // Declared before the services and actors so that it is built first and destroyed last.
  zarn::engine::Engine engine;  // the random streams belong to it
  std::shared_ptr<FakeServices> services;
  std::vector<std::unique_ptr<FakeActor>> actors;
};

}  // namespace buffs_test
