/*
 * Runs the real coordinator and server manager frame by frame and turns what they ask of the
 * outside into lines of text that a test can compare. SetUp creates the engine, points the fakes
 * at the shared list, adds the components and installs the services, all before the first frame. A
 * test then picks a battle type with Battle, lets time pass with Run and reads the lines back,
 * filtered by CallsOf when only one fake matters. The raw component pointers are for use between
 * SetUp and TearDown only, and TearDown also clears the state that outlives a fixture.
 */
#pragma once
// Test fixture of the server battle manager: an engine, the battle
// coordinator and the server battle manager on one start-up object (the
// manager as the coordinator's server runner), and fakes that write every
// call into one list (`calls`), in order: the server units (each record they
// are handed), the coordinator's end-of-battle services (panels, requests,
// music) and the manager's own services (the player 42).
#include "platform/io/TestSupport.h"
#include "shell/ScriptEventSinkRecorder.h"

#include "battle/actors/Actor.h"
#include "battle/flow/BattleEndServices.h"
#include "battle/flow/BattleManager.h"
#include "battle/flow/ClientBattleManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/io/Json.h"
#include "platform/ui/DialogRecorder.h"
#include "serverbattle/ServerBattleManager.h"
#include "serverbattle/ServerBattleManagerRunner.h"
#include "serverbattle/ServerBattleServices.h"
#include "serverbattle/ServerUnitHandlers.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace serverbattle_test {

using namespace ZarnServerBattle;
using Calls = std::vector<std::string>;
using Json = zarn::io::Json;
using ZarnGamePlay::BattleManager;
using ZarnGamePlay::BattleModules;
using ZarnGamePlay::BattleTypes;

inline constexpr int kPlayer = 42;

// Writes each record it is handed as "units.<handler> <actor or instance id>".
struct RecordingUnits : ServerUnitHandlers {
  // Has to be set before the first handler runs, as Add writes through it without a check. SetUp
  // does this for all the fakes that record.
  Calls* calls = nullptr;
  // Births and summon moves are also kept whole, for tests that check more than the id in the
  // line.
  std::vector<Data::ActorBirthData> births;
  std::vector<Data::SummonMove> summons;
  // Add("units.Dead", 7) writes "units.Dead 7".
  void Add(const std::string& what, int id) { calls->push_back(what + " " + std::to_string(id)); }
  void InstantiateActor(const Data::ActorBirthData& r) override {
    births.push_back(r);
    Add("units.Birth", r.ActorId);
  }
  void ActorDead(const Data::ActorDeadData& r) override { Add("units.Dead", r.ActorId); }
  void ActorMove(const Data::ActorMoveData& r) override { Add("units.Move", r.ActorId); }
  void ActorSimpleMove(const Data::ActorSimpleMoveData& r) override { Add("units.SimpleMove", r.ActorId); }
  void ActorStopMove(const Data::ActorStopMoveData& r) override { Add("units.StopMove", r.ActorId); }
  void SummonMove(const Data::SummonMove& r) override {
    summons.push_back(r);
    Add("units.SummonMove", r.ActorId);
  }
  void ConfigTeamsCenterPos(const Data::TeamCenterPosData& r) override {
    // This record covers several teams, so the line ends with how many there are and not with an
    // id.
    Add("units.TeamCentres", static_cast<int>(r.TeamsCenterStateDic.size()));
  }
  void ActorAroundMove(const Data::ActorAroundMoveData& r, float time) override {
    // The line holds the user id and the time cut to a whole number: user 42 at 3.7 gives
    // "units.AroundMove 42 at 3".
    Add("units.AroundMove " + std::to_string(r.UserId) + " at", static_cast<int>(time));
  }
  void ActorReleaseSkill(const Data::ActorReleaseSkillData& r) override { Add("units.ReleaseSkill", r.ActorId); }
  void ActorAddBuff(const Data::ActorAddBuffData& r) override { Add("units.AddBuff", r.ActorId); }
  void ActorEffectBuff(const Data::ActorEffectBuffData& r) override { Add("units.EffectBuff", r.ActorId); }
  void ActorDeleteBuff(const Data::ActorDeleteBuffData& r) override { Add("units.DeleteBuff", r.ActorId); }
  void ConfirmDefaultTarget(const Data::DefaultTargetData& r) override { Add("units.DefaultTarget", r.ActorId); }
  void UpdateActorHP(const Data::UpdateHPData& r) override { Add("units.HP", r.ActorId); }
  void InstantiateBullets(const Data::BulletData& r) override { Add("units.Bullets", r.ActorId); }
  // Effects are written by their instance id even where the record also names an actor, so an
  // effect with instance 900 shown for actor 7 gives "units.ShowEffect 900".
  void ShowSkillEffect(const Data::ShowSkillEffectData& r) override { Add("units.ShowEffect", r.InstanceID); }
  void HideSkillEffect(const Data::HideSkillEffectData& r) override { Add("units.HideEffect", r.InstanceID); }
  void ChangeSkillTarget(const Data::ChangeSkillTarget& r) override { Add("units.SkillTargets", r.ActorId); }
  void ChangeBulletTarget(const Data::ChangeBulletTarget& r) override { Add("units.BulletTargets", r.ActorId); }
  void ActorStopAttack(const Data::ActorStopAttackData& r) override { Add("units.StopAttack", r.ActorId); }
  void ControlSkillEffect(const Data::ControlSkillEffect& r) override { Add("units.ControlEffect", r.InstanceID); }
  void UpdateActorShieldValue(const Data::UpdateShieldHPData& r) override { Add("units.Shield", r.ActorId); }
  void UpdateCKL(const Data::UpdateCKL& r) override { Add("units.CKL", r.ActorId); }
  void ImmuneBuff(const Data::ImmuneBuffData& r) override { Add("units.Immune", r.ActorId); }
  // This handler and the next get a live unit instead of a record. The two numbers passed along
  // here are not written.
  void StopAroundTarget(ZarnGamePlay::Actor& unit, float, float) override { Add("units.StopAround", unit.ActorId); }
  void InterruptSimpleMove(ZarnGamePlay::Actor& unit) override { Add("units.InterruptSimpleMove", unit.ActorId); }
};

struct FakeEnd : ZarnGamePlay::BattleEndServices {
  Calls* calls = nullptr;
  // Holds the answer callback of the latest request, so that a test can call it when it wants the
  // reply to arrive. Another request replaces it.
  Reply reply;
  // The last callback is dropped, so a test can only act out the reply and not that second path.
  void Request(const std::string& route, const Json& body, Reply r, std::function<void()>) override {
    calls->push_back("end.Request " + route + " " + zarn::io::DumpJson(body));
    reply = std::move(r);
  }
  void ShowUIPanel(const std::string& name, bool, const std::vector<Json>& parameters) override {
    // The parameters are written as one JSON array. The flag before them is left out of the line.
    calls->push_back("end.Panel " + name + " " + zarn::io::DumpJson(Json(parameters)));
  }
  void ShowTipPanel(const std::string& name, const std::vector<Json>&) override { calls->push_back("end.Tip " + name); }
  // Only the key is kept; the rest of the dialog goes away with the argument.
  void ShowConfirmDialog(ZarnGamePlay::ConfirmDialog d) override { calls->push_back("end.Dialog " + d.key); }
  void CloseUIPanelByName(const std::string& name) override { calls->push_back("end.Close " + name); }
  void StopBgMusic() override { calls->push_back("end.StopBgMusic"); }
  void StopSoundEffect() override { calls->push_back("end.StopSoundEffect"); }
  void EnterCameraTrigger(zarn::engine::SceneObject& trigger, zarn::engine::Transform&) override {
    calls->push_back("end.CameraTrigger " + trigger.Name());
  }
};

struct FakeEnvironment : ZarnGamePlay::BattleFlowEnvironment {
  Calls* calls = nullptr;
  // May be changed by a test before the coordinator asks for it. The question itself leaves no
  // line in the list.
  std::vector<int> team{101, 102};
  std::vector<int> PlayerTeamIds() const override { return team; }
  void EndingResourcesLoaded() override { calls->push_back("env.EndingResourcesLoaded"); }
  void LoadScene(const std::string& name) override { calls->push_back("env.LoadScene " + name); }
  void LoadLevelScene(int levelId) override { calls->push_back("env.LoadLevelScene " + std::to_string(levelId)); }
};

struct FakeServices : ServerBattleServices {
  // Null unless a test sets it, so by default the manager runs without a camera controller, and
  // without a widget container in any case.
  ZarnRender::MainCameraController* camera = nullptr;
  int PlayerUid() const override { return kPlayer; }
  zarn::engine::SceneObject* WidgetContainer() const override { return nullptr; }
  ZarnRender::MainCameraController* CameraController() const override { return camera; }
};

class ServerBattleTest : public ::testing::Test {
protected:
  // Ten milliseconds a frame, so Run(1) makes 100 frames.
  static constexpr double kDt = 0.01;

  void SetUp() override {
    zarn::engine::EngineConfig config;
    // Files kept under the persistent path land in this test's own temporary folder.
    config.application.persistentDataPath = folder.Path().string();
    engine = std::make_unique<zarn::engine::Engine>(config);
    // The scale is static, so a value left by an earlier test would otherwise change the speed of
    // this one.
    zarn::engine::Time::SetTimeScale(1);
    // Comes before the components exist, so that no call can reach a fake whose list is still
    // null.
    units->calls = end->calls = env->calls = &calls;
    zarn::engine::SceneObject& daemon = zarn::engine::SceneObject::Create("daemon");
    coordinator = daemon.AddComponent<BattleManager>();
    client = daemon.AddComponent<ZarnGamePlay::ClientBattleManager>();
    manager = daemon.AddComponent<ServerBattleManager>();
    // Set by hand here and reset by hand in TearDown, for code that reaches the manager through
    // the static pointer.
    ServerBattleManager::Instance = manager;
    manager->SetUnits(units);
    manager->SetServices(playerServices);
    ZarnGamePlay::BattleFlowServices services;
    services.Server = std::make_shared<ServerBattleManagerRunner>(manager);
    services.End = end;
    services.Environment = env;
    coordinator->SetServices(std::move(services));
    // One frame has already passed when the test body begins, with all the services in place.
    engine->Frame(kDt);
  }
  void TearDown() override {
    // The engine goes first, while the fakes and the list they write to are still alive. The
    // instance, the recorded dialogs and the bus are shared by the whole process and would carry
    // over into the next test.
    engine.reset();
    ServerBattleManager::Instance.Reset();
    zarn::ui::DialogRecorder::Reset();
    zarn::test::ResetBus();
  }

  // Sets the type and the module only; starting the battle is left to the test.
  void Battle(BattleTypes type, BattleModules module = BattleModules::None) {
    coordinator->SetCurrentBattleType(type);
    coordinator->SetCurrentBattleModule(module);
  }
  // Frames of `dt` real seconds until `seconds` have passed.
  void Run(double seconds, double dt = kDt) {
    // Adding 0.5 rounds to the nearest count. 0.3 / 0.1 comes out just below 3, which a bare cast
    // would cut to 2 frames. A time under half a frame runs none.
    const int frames = static_cast<int>(seconds / dt + 0.5);
    for (int i = 0; i < frames; ++i) engine->Frame(dt);
  }
  // Matches at the start of a line only and keeps the order of the calls: "units." gives what the
  // units were handed, and "end.Request" the requests alone.
  [[nodiscard]] Calls CallsOf(const std::string& prefix) const {
    Calls out;
    for (const std::string& c : calls)
      if (c.rfind(prefix, 0) == 0) out.push_back(c);
    return out;
  }
  // A report of one key: {key: [records]}.
  static Json Report(const std::string& key, Json records) { return Json{{key, std::move(records)}}; }

  zarn::io::testing::TempFolder folder;
  std::unique_ptr<zarn::engine::Engine> engine;
  // The fakes hold plain pointers to this list, so it is declared before them and destroyed after
  // the fixture's own references to them.
  Calls calls;
  std::shared_ptr<RecordingUnits> units = std::make_shared<RecordingUnits>();
  std::shared_ptr<FakeEnd> end = std::make_shared<FakeEnd>();
  std::shared_ptr<FakeEnvironment> env = std::make_shared<FakeEnvironment>();
  std::shared_ptr<FakeServices> playerServices = std::make_shared<FakeServices>();
  BattleManager* coordinator = nullptr;
  ZarnGamePlay::ClientBattleManager* client = nullptr;
  ServerBattleManager* manager = nullptr;
};

}  // namespace serverbattle_test
