#pragma once
// Test fixture of the actors: an engine, record tables with two characters
// (10 a fighter, 11 a tank), a battle with two camps in camp order, a seeded
// random stream and an avatar source that makes avatars on request.
#include "RecordTables.h"
#include "battle/actors/Actor.h"
#include "battle/actors/ActorSkillCaster.h"
#include "battle/actors/FindAttackTargetsAI.h"
#include "battle/actors/LocatingActor.h"
#include "battle/heroes/Hero.h"
#include "battle/heroes/buffs/BuffBattleServices.h"
#include "battle/skills/SkillBattleServices.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace actors_test {

using namespace ZarnGamePlay;
using zarn::engine::SceneObject;
using zarn::engine::Vector3;

struct FakeBattle : ActorBattleServices {
  ActorList players, enemies, precedencePlayers, precedenceEnemies, all, summons;
  int module = 0;
  bool modeB = false, inBattle = true, teach = false;
  bool stateRuns = true, clientBattle = true, choosing = false, chooseGuide = false;
  std::vector<Actor*> chosen;  // EndChooseSkillTarget
  std::vector<int> clickRequests;
  Actor* boss = nullptr;
  Actor* soul = nullptr;
  int deaths = 0, shadowsDeleted = 0;
  std::vector<int> sounds;
  zarn::engine::RandomStream random{42};

  const ActorList& Camp(BattleSide view, BattleSide side, const ActorList& p, const ActorList& e) const {
    if (side == BattleSide::AllSide) return all;
    const bool own = side == BattleSide::Player;
    return (view == BattleSide::Player) == own ? p : e;
  }
  const ActorList& GetBattleCampTargetsBySide(BattleSide view, BattleSide side) const override { return Camp(view, side, players, enemies); }
  const ActorList& GetPrecedenceCampTargets(BattleSide view, BattleSide side) const override {
    return Camp(view, side, precedencePlayers, precedenceEnemies);
  }
  const ActorList& PlayerTeam() const override { return players; }
  const ActorList& EnemyTeam() const override { return enemies; }
  const ActorList& SummonTeam() const override { return summons; }
  std::size_t planned = 0;  // UnitsPlanned
  std::size_t UnitsPlanned() const override { return planned; }
  Actor* CurrentBossActor() const override { return boss; }
  Actor* TeamSoulActor() const override { return soul; }
  int CurrentBattleModule() const override { return module; }
  bool IsBattleModeB() const override { return modeB; }
  bool InBattle() const override { return inBattle; }
  bool IsTeachMap() const override { return teach; }
  bool bossIntroduce = false;
  bool NeedBossIntroduce() const override { return bossIntroduce; }
  zarn::engine::RandomStream& Random() override { return random; }
  void OnActorSetToDead(Actor&) override { ++deaths; }
  std::vector<int> starRefreshes;  // RefreshBattleStarByRuleType, by rule type
  void RefreshBattleStarByRuleType(int ruleType) override { starRefreshes.push_back(ruleType); }
  bool IsClientBattle() const override { return clientBattle; }
  bool BattleStateRuns() const override { return stateRuns; }
  bool IsChoosingTarget() const override { return choosing; }
  bool IsInChooseTargetGuide() const override { return chooseGuide; }
  void EndChooseSkillTarget(Actor& target) override { chosen.push_back(&target); }
  void OnClickActorRequest(int actorId) override { clickRequests.push_back(actorId); }
  void DeleteSingleActorShadow(Actor& actor) override {
    ++shadowsDeleted;
    ActorBattleServices::DeleteSingleActorShadow(actor);
  }
  void PlayAudioById(int id) override { sounds.push_back(id); }
  bool IsCheckPointBattle() const override { return checkPointBattle; }
  int CurrentOperationMode() const override { return operationMode; }
  const ActorList* LockedSkillEffectTargets(int effectId) const override {
    const auto found = lockedEffectTargets.find(effectId);
    return found == lockedEffectTargets.end() ? nullptr : &found->second;
  }

  int CurrentBattleMode() const override { return battleMode; }
  bool IsPVEBattle() const override { return pve; }
  bool SkillTimelinesRun() const override { return timelinesRun; }
  Vector3 BattleDirectionForward() const override { return battleForward; }
  Vector3 TeamCenterPosition() const override { return teamCenter; }
  void AddInterruptCount(const Skill&) override { ++interrupts; }
  bool checkPointBattle = true;
  int operationMode = 2;
  int battleMode = 1;
  bool pve = true, timelinesRun = true;
  Vector3 battleForward{0, 0, 1};
  Vector3 teamCenter;
  int interrupts = 0;
  std::map<int, ActorList> lockedEffectTargets;
  // The battle type, and the patrol paths: per path its way points and, per
  // way point, the guide points of the formation places.
  int battleType = 1;
  int CurrentBattleType() const override { return battleType; }
  std::vector<std::vector<zarn::engine::Transform*>> wayPoints;
  std::vector<std::vector<std::vector<zarn::engine::Transform*>>> guides;
  int PatrolWayPointCount(int path) const override {
    return path >= 0 && path < static_cast<int>(wayPoints.size()) ? static_cast<int>(wayPoints[path].size()) : 0;
  }
  zarn::engine::Transform* PatrolWayPoint(int path, int index) const override {
    return index >= 0 && index < PatrolWayPointCount(path) ? wayPoints[path][index] : nullptr;
  }
  zarn::engine::Transform* PlayerPositionGuide(int path, int wayPoint, int pos, BattleSide) const override {
    if (path < 0 || path >= static_cast<int>(guides.size()) || wayPoint < 0 || wayPoint >= static_cast<int>(guides[path].size())) return nullptr;
    const auto& places = guides[path][wayPoint];
    return pos >= 0 && pos < static_cast<int>(places.size()) ? places[pos] : nullptr;
  }
};

// The buff engine's battle: a client battle whose actors are found by id.
struct BattleOfActors : BuffBattleServices {
  std::map<int, BuffCarrier*> actors;
  bool clientBattle = true;
  int CurrentBattleType() const override { return 1; }
  bool IsClientBattle() const override { return clientBattle; }
  BuffCarrier* GetActorByActorId(int id) const override {
    const auto found = actors.find(id);
    return found == actors.end() ? nullptr : found->second;
  }
  float FrameDeltaTime() const override { return 0.5f; }
};

// Every call of the movement components, as text ("move 1 5.5", "stop 1").
struct FakeMovement : ActorLocomotion {
  std::vector<std::string> calls;
  std::function<void()> arrival;
  void InitData(Actor& a) override { calls.push_back("init " + std::to_string(a.ActorId)); }
  void Move(Actor& a, const Vector3& p, float speed, std::function<void()> callBack) override;
  void StopArrival(Actor& a) override { calls.push_back("stop " + std::to_string(a.ActorId)); }
  void RemoveCallBack(Actor& a) override { calls.push_back("forget " + std::to_string(a.ActorId)); }
};

struct FakePanels : ActorPanels {
  std::vector<std::pair<std::string, int>> shown;  // name and first argument
  void ShowTipPanel(const std::string& name, std::vector<std::any> args) override {
    shown.emplace_back(name, args.empty() ? -1 : std::any_cast<int>(args.front()));
  }
};

// Avatars made at once (or held back until Release), stored into `stored`.
// Each has an animator, a capsule, body and accessory material consoles, a
// "head_2" locator, a skinned body, a rigid weapon and a hidden cape.
struct FakeAvatars : ActorAvatarSource {
  float capsuleRadius = 0.5f;
  bool holdBack = false;
  bool withAnimator = true;
  struct Pending {
    Ready ready;
    SceneObject* avatar;
    zarn::engine::Handle<SceneObject> parent;
  };
  std::vector<Pending> pending;
  std::vector<SceneObject*> stored;
  std::vector<std::string> urls;  // every request
  // Adds the components a template of that path carries (runs before the copy is handed over).
  std::function<void(const std::string& url, SceneObject& copy)> decorate;

  void Instantiate(const std::string& url, const Vector3&, const zarn::engine::Quaternion&, SceneObject* parent, bool,
                   Ready ready) override;
  // With atHand (and not holdBack), copies are idle ones taken at once.
  bool atHand = false;
  std::vector<std::string> taken;
  SceneObject* TakeIdle(std::string_view url, const Vector3&, const zarn::engine::Quaternion&, SceneObject* parent,
                        bool) override;
  SceneObject& Build(const std::string& url, SceneObject* parent);
  void Store(SceneObject* object, float) override { stored.push_back(object); }
  void Release() {
    auto waiting = std::move(pending);
    for (auto& [ready, avatar, parent] : waiting) {
      if (parent) avatar->SetParent(parent.Get());
      ready(avatar);
    }
  }
};

// The skills' battle side as the battle gives it: a skill's caster is its actor.
struct SkillsOfActors : SkillBattleServices {
  std::map<int, Actor*> actors;
  bool IsClientBattle() const override { return true; }
  std::shared_ptr<SkillCaster> GetActorByActorId(int id) const override {
    const auto found = actors.find(id);
    return found == actors.end() ? nullptr : ActorSkillCaster::Of(found->second);
  }
};

class ActorTest : public records_test::RecordTables {
protected:
  void SetUp() override;
  void TearDown() override;

  // An actor of `side` at (x, 0, z) with a hero of character 10 (11: tank).
  Actor* Make(BattleSide side, float x, float z = 0, int character = 10, const std::string& tag = "Enemy");
  // A hero without character record (the team soul's).
  Actor* MakeSoul(BattleSide side);
  void Steps(int n);
  static void SetHpPercent(Actor& a, float percent);
  static void SetHatred(Actor& a, float hatred);
  static BuffStateCounters& Buffs(Actor& a);

  std::unique_ptr<zarn::engine::Engine> engine;
  std::shared_ptr<FakeBattle> battle;
  std::shared_ptr<FakeAvatars> avatars;
  std::shared_ptr<LocatingActorPool> markers;
  std::shared_ptr<FakeMovement> movement;
  std::shared_ptr<FakePanels> panels;
  AvatarLook look;
  int nextId = 1;
};

}  // namespace actors_test
