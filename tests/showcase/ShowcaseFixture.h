/*
 * Runs showcase components in a real engine while a recording fake stands in for the services they
 * call. SetUp loads the record tables, starts the engine and installs a new fake, so each test
 * begins with an empty log. Actions are logged as text in call order, and asset and skill requests
 * are answered at once or queued until the test delivers them. Game time moves only when a test
 * runs frames, 0.01 s at a time. TearDown destroys the engine while the fake is still installed,
 * because components may call the services as they go.
 */
#pragma once
// An engine with real hero records and a fake of the showcase's services
// that writes down each call; models are loaded from template descriptions.
#include "RecordTables.h"

#include "ui/showcase/ShowcaseServices.h"

#include "battle/actors/SkillBehaviour.h"

#include "platform/engine/Asset.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Template.h"
#include "platform/engine/Transform.h"
#include "platform/engine/Time.h"

#include <fmt/format.h>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace showcase_test {

using zarn::engine::SceneObject;
using zarn::engine::Vector3;
using Strings = std::vector<std::string>;

class FakeShowcaseServices : public ZarnGameUI::ShowcaseServices {
public:
  // Tests compare these strings exactly, so a change of wording here breaks them. ReadTempData,
  // RenderFacade and PlayerUid add nothing, which lets a test expect an empty log even after the
  // player's data was read.
  Strings calls;
  std::map<std::string, std::shared_ptr<zarn::engine::TemplateAsset>> models;  // path -> model
  // Set before the request to keep its callback in pendingLoads; requests made while it is false
  // are answered before LoadAssetAsync returns.
  bool holdLoads = false;
  std::vector<std::pair<std::string, AssetCallback>> pendingLoads;
  bool holdSkills = false;
  std::vector<std::pair<std::string, SkillCallback>> pendingSkills;
  // Looked up by the exact key; the turning hero's tests store the entry under the player's uid as
  // text, such as "4711".
  std::map<std::string, zarn::io::Json> tempData;
  int uid = 0;
  ZarnRender::PellumarRenderMasterControlAgent* facade = nullptr;

  void AddModel(const std::string& path, const std::string& description) {
    models[path] = std::make_shared<zarn::engine::TemplateAsset>(path, zarn::engine::Template::Parse(description, path));
  }
  void ScaleModel(SceneObject& model, float scale) override {
    calls.push_back(fmt::format("scale {} {}", model.Name(), scale));
    // Applied for real as well as logged, so a test can also read the resulting size from the
    // transform.
    model.GetTransform().SetLocalScale(Vector3{scale, scale, scale});
  }
  void LoadAssetAsync(const std::string& path, AssetCallback callback) override {
    calls.push_back("load " + path);
    // The comma with void() lets one return statement queue the callback and leave a void
    // function.
    if (holdLoads) return pendingLoads.emplace_back(path, std::move(callback)), void();
    Deliver(path, callback);
  }
  void Deliver(const std::string& path, const AssetCallback& callback) {
    const auto found = models.find(path);
    // An unknown path calls back with null, which is how a test plays a failed load.
    callback(found == models.end() ? nullptr : found->second);
  }
  void DeliverLoads() {
    // Emptied before the callbacks run: one that requests another load while holdLoads is set
    // appends to pendingLoads, not to the vector being walked, and waits for the next
    // DeliverLoads.
    auto loads = std::move(pendingLoads);
    for (auto& [path, callback] : loads) Deliver(path, callback);
  }
  void InstantiateSkill(const std::string& path, SkillCallback callback) override {
    calls.push_back("skill " + path);
    if (holdSkills) return pendingSkills.emplace_back(path, std::move(callback)), void();
    callback(MakePerformer(path));
  }
  static ZarnGamePlay::SkillBehaviour* MakePerformer(const std::string& path) {
    // The object is named after the path, so the perform, stop and unload entries show which asset
    // they concern.
    return SceneObject::Create(path).AddComponent<ZarnGamePlay::SkillBehaviour>();
  }
  void DeliverSkills() {
    auto skills = std::move(pendingSkills);
    // Performers are created on delivery, so a held request has no scene object until then.
    for (auto& [path, callback] : skills) callback(MakePerformer(path));
  }
  // Only logs; the performer's object stays in the scene, and a test that wants it gone destroys
  // it itself.
  void UnloadSkill(ZarnGamePlay::SkillBehaviour& skill) override { calls.push_back("unload skill " + skill.Object().Name()); }
  void PerformShow(ZarnGamePlay::SkillBehaviour& skill, SceneObject& model) override {
    calls.push_back(fmt::format("perform {} on {}", skill.Object().Name(), model.Name()));
  }
  void StopShow(ZarnGamePlay::SkillBehaviour& skill) override { calls.push_back("stop " + skill.Object().Name()); }
  void RegisterPanelAsset(const std::string& panel, const std::string& path) override {
    calls.push_back(fmt::format("register {} {}", panel, path));
  }
  void ReleasePanelAsset(const std::string& panel, const std::string& path) override {
    calls.push_back(fmt::format("release {} {}", panel, path));
  }
  void SwitchCameraToStatic(SceneObject& anchor) override {
    const Vector3 p = anchor.GetTransform().Position();
    calls.push_back(fmt::format("static view {},{},{}", p.x, p.y, p.z));
  }
  void PostScriptEvent(int eventId) override { calls.push_back(fmt::format("event {}", eventId)); }
  std::optional<zarn::io::Json> ReadTempData(const std::string& key) override {
    const auto found = tempData.find(key);
    if (found == tempData.end()) return std::nullopt;
    return found->second;
  }
  ZarnRender::PellumarRenderMasterControlAgent* RenderFacade() override { return facade; }
  void PauseBgMusic() override { calls.push_back("pause music"); }
  void PlaySound(int audioId, float volume) override { calls.push_back(fmt::format("sound {} {}", audioId, volume)); }
  int PlayerUid() override { return uid; }
  bool InitLevelGrid(SceneObject& grid, SceneObject* mainScene) override {
    calls.push_back(fmt::format("grid {} {}", grid.Name(), mainScene ? mainScene->Name() : "none"));
    // The call is logged before this refusal, so a test can see that one false result does not
    // keep later grids from being initialised.
    return grid.Name() != "not a grid";
  }

  // The calls that begin with the prefix.
  [[nodiscard]] Strings With(std::string_view prefix) const {
    Strings out;
    for (const auto& c : calls) {
      // Matches the start only: With("skill") finds "skill a" but not "unload skill a".
      if (c.starts_with(prefix)) out.push_back(c);
    }
    return out;
  }
};

class ShowcaseTest : public records_test::RecordTables {
protected:
  void SetUp() override {
    RecordTables::SetUp();
    engine = std::make_unique<zarn::engine::Engine>(zarn::engine::EngineConfig{});
    services = std::make_shared<FakeShowcaseServices>();
    ZarnGameUI::ShowcaseServices::Install(services);
  }
  void TearDown() override {
    // The engine goes first: a SpinHero destroyed with it may still unload its show through the
    // installed services.
    engine.reset();
    ZarnGameUI::ShowcaseServices::Install(nullptr);
    RecordTables::TearDown();
  }
  // Runs frames of 0.01 s of game time until `seconds` have passed since the
  // last Start().
  void Start() { start_ = zarn::engine::Time::Now(); }
  // Counts from Start, not from the previous RunTo: after RunTo(0.5), RunTo(0.8) adds about 30
  // frames. The 1e-9 absorbs rounding in the summed steps, which could otherwise cost one frame
  // too many.
  void RunTo(double seconds) {
    while (zarn::engine::Time::Now() - start_ < seconds - 1e-9) engine->Frame(0.01);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine->Frame(0.01);
  }

  std::unique_ptr<zarn::engine::Engine> engine;
  std::shared_ptr<FakeShowcaseServices> services;

private:
  double start_ = 0.0;
};

}  // namespace showcase_test
