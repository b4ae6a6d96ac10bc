#pragma once
// The chain warheads, which do not fly but draw links between actors. A link
// is a pooled copy of WarHeadTemplate whose line components get two points;
// retiring it clears them and returns it. `_lockedTargets` and the links
// stay in step: link i joins entry i and entry i + 1.
//
// The chain (lightning) links the caster's launch point to the target, then
// every ChainDelayTime jumps from the last target to the nearest new actor
// within ChainRange, up to ChainCount links; each link hits its new end once
// and fades DestroyWarHeadTimePoint after it appeared, and the warhead ends
// when the last has faded. The bind chain starts at the target, binds one
// more actor every ChainDelayTime by the skill's target rules, drops the
// tail where a link stretches beyond BlockRange or an actor dies, and
// releases everyone after DestroyWarHeadTimePoint with the disappear
// effects. Every end path returns every link and bind mark.
#include "battle/actors/warheads/WarHead.h"

#include <string>
#include <vector>

namespace ZarnGamePlay {

using ActorList = std::vector<Actor*>;

class WarHeadChainLinks : public WarHead {
public:
  static constexpr std::size_t kCapacity = 10;
  static constexpr int kBodyBone = 2;  // Actor::Locators::Body_Bone

  int ChainCount = 0;
  float ChainRange = 0;
  float ChainDelayTime = 0;
  float BlockRange = 0;
  std::string WarHeadTemplate;

  void DoGSLaunchJob() override {}
  void InstantiateExplosionTemplate(const zarn::engine::Vector3& point) override {}
  [[nodiscard]] std::size_t LinkCount() const noexcept { return _warheads.size(); }
  [[nodiscard]] std::vector<Actor*> Entries() const;
  [[nodiscard]] zarn::engine::SceneObject* Link(std::size_t i) const { return i < _warheads.size() ? _warheads[i].Get() : nullptr; }

protected:
  // Appends a new link, visible or not.
  void NewLink(bool visible);
  // Gives link i the two points.
  static void Draw(zarn::engine::SceneObject* link, const zarn::engine::Vector3& from, const zarn::engine::Vector3& to);
  // Clears link i's lines and returns it (the slot stays, empty).
  void RetireLink(std::size_t i);
  [[nodiscard]] static zarn::engine::Vector3 BodyOf(const Actor& actor);
  [[nodiscard]] ActorList LockedList() const;

  std::vector<zarn::engine::Handle<Actor>> _lockedTargets;
  std::vector<zarn::engine::Handle<zarn::engine::SceneObject>> _warheads;
  bool _isLaunching = false;
  int _chainIndex = 1;
};

class WarHeadBaseOnChain : public WarHeadChainLinks {
public:
  void Launch() override;
  void OnPlayAgain(const std::any* sender, ZarnNotification::ZarnEventArgs* e) override;
  void OnClearWarhead(const std::any* sender, ZarnNotification::ZarnEventArgs* e) override;
  void ChangeBulletTarget(const std::vector<int>& actorIds) override;
  [[nodiscard]] int RetiredLinks() const noexcept { return _refreshFlag; }

protected:
  void OnFrame() override;
  void ReturnSpawned() override { DestoryWarheadsEffect(); }

private:
  void InitData();
  void GenerateWarheadBetweenTargets(bool first);
  void RefreshWarheadPosition(std::size_t i);
  void FindNextAttackTarget();
  void DestoryWarheadsEffect();
  zarn::engine::Routine ChainToNextTarget();
  zarn::engine::Routine WaitForResetWarhead();

  int _refreshFlag = 0;
  float _refreshTimer = 0;
  bool _isFinished = false;
};

class WarHeadBaseOnChainBind : public WarHeadChainLinks {
public:
  void Launch() override;
  void DoGSLaunchJob() override;
  void OnPlayAgain(const std::any* sender, ZarnNotification::ZarnEventArgs* e) override;
  void OnClearWarhead(const std::any* sender, ZarnNotification::ZarnEventArgs* e) override;
  void ChangeBulletTarget(const std::vector<int>& actorIds) override;
  [[nodiscard]] std::size_t MarkCount() const noexcept { return _explosions.size(); }

protected:
  void OnFrame() override;
  void ReturnSpawned() override { DestoryWarheadsEffect(); }

private:
  void InitData();
  void CheckTargetsState();
  void RefreshWarheadPosition(std::size_t i);
  void AddNewTarget(Actor& actor);
  void AddMark(Actor& actor, bool visible);
  void RemoveActor(std::size_t j);
  void BlockChainAtIndex(std::size_t i);
  void DestoryWarheadsEffect();
  void DestroyCurrentWarHead();
  void FindNextAttackTarget();
  void GenerateWarheadBetweenTargetsForServer();
  void EndWithoutEffects();
  zarn::engine::Routine ChainToNextTarget();
  zarn::engine::Routine TimeToDestroyWarHead();

  bool _isFindSecondTarget = true;
  zarn::engine::RoutineHandle _findNextTargetRoutine;
  std::vector<zarn::engine::Handle<zarn::engine::SceneObject>> _explosions;
};

}  // namespace ZarnGamePlay
