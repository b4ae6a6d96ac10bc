/*
 * Stands in for the battle and the HUD in unit tests: a test sets plain fields, the code under
 * test reads them through the overridden queries, and its commands are appended to lists or
 * counted for the test to check. The fixture installs both fakes in the shared actor services
 * during set-up, so actors reach them by the normal route.
 */
#pragma once
// The battle and HUD that the summoned, thief, escorted and team-soul units
// talk to: the client battle's state, the camps a unit joins, the scene
// paths, the escape count, the team's turning commands and the widgets'
// alpha, each recorded.
#include "ActorFixture.h"

#include "platform/engine/Transform.h"

#include <string>
#include <vector>

namespace actors_test {

struct UnitBattle : FakeBattle {
  int clientState = 0;
  // Raw pointers in call order; an actor inserted twice appears twice.
  std::vector<Actor*> inserted;
  Vector3 summonSpot{7, 0, 0};
  std::map<int, std::vector<zarn::engine::Transform*>> thiefPaths;
  std::vector<zarn::engine::Transform*> escortPath;
  int escapes = 0;
  float clockwise = 0.5f, anticlockwise = -0.5f, drift = 3;
  bool canMoveTeam = true;
  int localUID = 77;
  SceneObject* rayHit = nullptr;
  std::vector<std::string> teamCommands;  // "move 3.5", "stop"

  int ClientBattleState() const override { return clientState; }
  void InsertTargetToBattleCamp(Actor& a) override { inserted.push_back(&a); }
  Vector3 GetSummonActorPosition(const Actor&) const override { return summonSpot; }
  // Looks up with find because the method is const; an index with no path set gives an empty path.
  std::vector<zarn::engine::Transform*> BattleThiefPath(int index) const override {
    const auto found = thiefPaths.find(index);
    return found == thiefPaths.end() ? std::vector<zarn::engine::Transform*>{} : found->second;
  }
  std::vector<zarn::engine::Transform*> BattleStratagemPath() const override { return escortPath; }
  void AddEscapeThiefCount() override { ++escapes; }
  float ClockwiseTeamMoveSpeed() const override { return clockwise; }
  float AnticlockwiseTeamMoveSpeed() const override { return anticlockwise; }
  float InitialMovepeed() const override { return drift; }
  // std::to_string writes six decimals, so a speed of 3.5 is recorded as "move 3.500000".
  void MoveTeamInBattleModeB(float speed) override { teamCommands.push_back("move " + std::to_string(speed)); }
  void StopMoveTeamInModeB() override { teamCommands.push_back("stop"); }
  bool CanMoveTeamInBattle() const override { return canMoveTeam; }
  int LocalPlayerUID() const override { return localUID; }
  SceneObject* CastSceneRay(zarn::engine::Vector2) const override { return rayHit; }
};

struct UnitHud : ActorHud {
  std::vector<std::string> calls;  // "bar 0 7", "numbers 1 7"
  bool SetStatusBarAlpha(Actor& a, float alpha) override {
    calls.push_back("bar " + Text(alpha, a));
    return true;
  }
  bool SetNumberFloatingAlpha(Actor& a, float alpha) override {
    calls.push_back("numbers " + Text(alpha, a));
    return true;
  }
  // The cast drops the fraction: alpha 0.9 on actor 7 reads "0 7", the same as alpha 0.
  static std::string Text(float alpha, const Actor& a) { return std::to_string(static_cast<int>(alpha)) + " " + std::to_string(a.ActorId); }
};

class UnitKindsTest : public ActorTest {
protected:
  // The base set-up runs first; the services are then copied and put back with only these two
  // replaced, which keeps the rest. Pointing the inherited battle at the same object keeps both
  // names on one state.
  void SetUp() override {
    ActorTest::SetUp();
    ActorServices services = Actor::Services();
    services.Battle = units;
    services.Hud = hud;
    Actor::SetServices(services);
    battle = units;
  }
  // A scene point at (x, 0, z).
  zarn::engine::Transform* Point(float x, float z) {
    SceneObject& point = SceneObject::Create("point");
    point.GetTransform().SetPosition(Vector3(x, 0, z));
    return &point.GetTransform();
  }

  // Held by its derived type so that tests can reach the added fields.
  std::shared_ptr<UnitBattle> units = std::make_shared<UnitBattle>();
  std::shared_ptr<UnitHud> hud = std::make_shared<UnitHud>();
};

}  // namespace actors_test
