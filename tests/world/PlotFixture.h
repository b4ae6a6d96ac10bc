/*
 * Stands up a small world for plot tests, with no battle behind it. SetUp makes an engine,
 * installs a recording fake through PlotManager::SetServices and subscribes a log to the two
 * plot-end events. A test nests JSON strings with Plot and Part, hands them to Root, posts battle
 * events and steps the engine with Frame. What the plot code asks is answered from the fake's
 * public fields, and what it orders is left in calls, plotEnds and weatherEnds for the assertions.
 * The services and the notification center are reached statically, so TearDown has to undo both
 * before the next test.
 */
#pragma once
// Plots on a fake of the client's services: the battle's type and state, the
// enemies' plot conditions and health, templates from tables of the test,
// animations of a fixed length, walks and camera moves that end when the
// test says, and every call written down in order. Scenes are built from
// scene descriptions, as the battle scenes carry them.
#include "world/PlotBehaviour.h"
#include "world/PlotManager.h"
#include "world/PlotManagerBehaviour.h"
#include "world/PlotPartBehaviour.h"
#include "world/PlotServices.h"

#include "world/DialogEffect.h"

#include "battle/actors/Actor.h"
#include "platform/engine/Camera.h"
#include "platform/ui/UIFollowTarget.h"
#include "platform/ui/UILabel.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Template.h"
#include "platform/engine/Time.h"
#include "shell/Events.h"
#include "shell/NotificationCenter.h"
#include "shell/ZarnEventArgs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fmt/format.h>
#include <fmt/ranges.h>
#include <optional>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace plot_test {

using namespace ZarnGamePlay;
using zarn::engine::SceneObject;
using ZarnNotification::ArgKeys;
using ZarnNotification::Events;
using ZarnNotification::EventHandler;
using ZarnNotification::NotificationCenter;
using ZarnNotification::ZarnEventArgs;

// Questions such as the team, health or conditions are answered silently; orders add a line to
// calls. Tests compare these lines as whole strings, so changing a format here breaks the
// assertions that spell it out.
class FakePlotServices : public PlotServices {
public:
  BattleTypes type = BattleTypes::PVE;
  BattleStates state = BattleStates::Patrolling;
  std::vector<std::string> calls;
  std::map<std::string, std::string> templates;  // path -> description
  std::vector<Actor*> team;
  std::map<Actor*, std::shared_ptr<const PlotMap>> plots;
  std::map<Actor*, PlotHealth> health;
  std::map<int, PlotCondition> conditions;
  float animationLength = 0.7f;
  // The fake never runs these itself. A test calls an entry to let that walk or move arrive, and
  // entries are not removed, so an index stays the order of the request.
  std::vector<std::function<void()>> walks, cameraMoves;  // their ends, in order
  bool panelPlaying = false;

  BattleTypes CurrentBattleType() override { return type; }
  BattleStates CurrentState() override { return state; }
  // The new state is stored as well as logged, so a later CurrentState sees it. A test that
  // assigns state directly sets the scene without leaving an entry in calls.
  void SetBattleState(BattleStates s) override {
    state = s;
    calls.push_back(fmt::format("state {}", static_cast<int>(s)));
  }
  void CheckBattleState() override { calls.push_back("check battle state"); }
  void CheckPointBattleStart() override { calls.push_back("checkpoint start"); }
  std::vector<Actor*> EnemyTeam() override { return team; }
  std::shared_ptr<const PlotMap> PlotsOf(Actor& a) override {
    auto found = plots.find(&a);
    return found == plots.end() ? nullptr : found->second;
  }
  // Indexing the map creates a default PlotHealth for an actor that was never entered, so asking
  // is enough to add an entry.
  PlotHealth Health(Actor& a) override { return health[&a]; }
  std::optional<PlotCondition> Condition(int id) override {
    auto found = conditions.find(id);
    // The found value is wrapped in an optional because both branches of the conditional need a
    // common type with nullopt.
    return found == conditions.end() ? std::nullopt : std::optional(found->second);
  }
  // The item id is only logged and does not choose a model: each call makes a new object with an
  // Actor on it, and the caller may rename it.
  SceneObject* SpawnAvatar(int itemId, int actorId) override {
    calls.push_back(fmt::format("avatar {} as {}", itemId, actorId));
    SceneObject& avatar = SceneObject::Create("avatar");
    avatar.AddComponent<Actor>();
    return &avatar;
  }
  bool WalkPath(SceneObject& walker, const std::vector<SceneObject*>& points, float speed, std::function<void()> done) override {
    calls.push_back(fmt::format("walk {} over {} at {}", walker.Name(), points.size(), speed));
    // The destination is a second entry, written only when there is a point, because back() on an
    // empty vector is undefined.
    if (!points.empty()) calls.push_back(fmt::format("walk {} to {}", walker.Name(), points.back()->Name()));
    walks.push_back(std::move(done));
    return true;
  }
  // Every trigger is accepted and lasts animationLength, whether or not the object has anything to
  // animate.
  std::optional<float> TriggerAnimation(SceneObject& actor, const std::string& trigger) override {
    calls.push_back(fmt::format("animate {} {}", actor.Name(), trigger));
    return animationLength;
  }
  void StartSkillEffect(SceneObject& actor, int skillId, SceneObject* target) override {
    calls.push_back(fmt::format("skill {} {} at {}", actor.Name(), skillId, target ? target->Name() : "nothing"));
  }
  void KillActor(SceneObject& actor) override { calls.push_back("kill " + actor.Name()); }
  // Part 4 is looked up as a child named "head" and every other number as "foot", so a test scene
  // has to name its children accordingly.
  SceneObject* Locator(SceneObject& actor, int part) override { return actor.FindChild(part == 4 ? "head" : "foot"); }
  SceneObject* Instantiate(const std::string& path) override {
    // Logged before the lookup, so a load that fails for want of a template still shows up in
    // calls.
    calls.push_back("load " + path);
    auto found = templates.find(path);
    if (found == templates.end()) return nullptr;
    // The description is parsed anew on each call, so two loads of one path give two separate
    // objects.
    return zarn::engine::SceneManager::Instantiate(zarn::engine::Template::Parse(found->second, path));
  }
  SceneObject* ShowPanel(int panel) override {
    calls.push_back(fmt::format("panel {}", panel));
    // Going through Instantiate means a panel leaves two entries, "panel 4" and then "load
    // panel4", and its description is found under the key "panel4".
    return Instantiate(fmt::format("panel{}", panel));
  }
  bool IsPanelPlaying(SceneObject&) override { return panelPlaying; }
  void MoveCamera(const PlotCameraMove& move, std::function<void()> done) override {
    calls.push_back(fmt::format("camera view {}", move.ViewType));
    cameraMoves.push_back(std::move(done));
  }
  void FollowCameraPath(float speed) override { calls.push_back(fmt::format("camera path {}", speed)); }
  void KeepFollowRange(SceneObject& trigger, bool keep) override { calls.push_back(fmt::format("follow range {} {}", trigger.Name(), keep)); }
  void SetPlotCameraState() override { calls.push_back("plot camera"); }

  [[nodiscard]] int Count(const std::string& call) const {
    return static_cast<int>(std::count(calls.begin(), calls.end(), call));
  }
};

// A speech bubble with its label and a sprite 40 high.
inline const char* kBubble = R"({"name": "bubble", "components": [{"type": "UISprite", "fields": {"height": 40}}],
  "children": [{"name": "Label", "components": [{"type": "UILabel"}]}]})";
// Both narration nodes start inactive, so a test can tell from the active one which form was
// chosen. Only the second has a FaceIcon.
inline const char* kDialogPanel = R"({"name": "DialogUI", "children": [
  {"name": "Narration", "active": false, "children": [{"name": "Label", "components": [{"type": "UILabel"}]}]},
  {"name": "NarrationAndIcon", "active": false, "children": [{"name": "Label", "components": [{"type": "UILabel"}]},
                                                            {"name": "FaceIcon", "components": [{"type": "UISprite"}]}]}]})";

// The plot-end announcements posted, in order.
struct EndLog {
  std::vector<std::string> plotEnds;
  std::vector<int> weatherEnds;
  void OnPlotIsEnd(const std::any*, ZarnEventArgs* e) {
    const std::string* flag = e ? e->Data().Get(ArgKeys::flag) : nullptr;
    plotEnds.push_back(flag ? *flag : "<none>");
  }
  void OnWeatherPlotIsEnd(const std::any*, ZarnEventArgs* e) {
    const int* value = e ? e->Data().Get(ArgKeys::plotIsEnd) : nullptr;
    // -1 stands for a missing value, apart from the 0 and 1 that announcements carry.
    weatherEnds.push_back(value ? *value : -1);
  }
};

class PlotFixture : public ::testing::Test {
protected:
  void SetUp() override {
    engine = std::make_unique<zarn::engine::Engine>(zarn::engine::EngineConfig{});
    services = std::make_shared<FakePlotServices>();
    services->templates["Bubble"] = kBubble;
    services->templates["AirDialog"] = kBubble;
    services->templates["panel4"] = kDialogPanel;
    services->templates["panel5"] = R"({"name": "BlackScreenUI"})";
    services->templates[PlotPartBehaviour::kCheckRingTemplate] = R"({"name": "ring"})";
    services->templates[PlotPartBehaviour::kExpressionTemplate] = R"({"name": "expression"})";
    services->templates["Effect"] = R"({"name": "effect"})";
    // The fake is in place before the PlotManager component is added below, so whatever the
    // component asks while it starts already meets the fake.
    PlotManager::SetServices(services);
    SceneObject& daemon = SceneObject::Create("daemon");
    manager = daemon.AddComponent<PlotManager>();
    auto& center = NotificationCenter::GetInstance();
    center.AddEventHandler(Events::PLOT_IS_END, EventHandler::Bind<&EndLog::OnPlotIsEnd>(endLog));
    center.AddEventHandler(Events::WEATHER_PLOT_IS_END, EventHandler::Bind<&EndLog::OnWeatherPlotIsEnd>(endLog));
  }
  void TearDown() override {
    auto& center = NotificationCenter::GetInstance();
    // The handlers are bound afresh from the same method and the same log, which is how the center
    // matches them to those added in SetUp. They go before the engine does, so nothing posted
    // while the scene comes down reaches the log.
    center.RemoveEventHandler(Events::PLOT_IS_END, EventHandler::Bind<&EndLog::OnPlotIsEnd>(endLog));
    center.RemoveEventHandler(Events::WEATHER_PLOT_IS_END, EventHandler::Bind<&EndLog::OnWeatherPlotIsEnd>(endLog));
    engine.reset();
    // Cleared only after the engine is gone, so components can still reach the services while they
    // are destroyed.
    PlotManager::SetServices(nullptr);
  }

  // A plot root of these plots (JSON objects), made and through its first frame.
  PlotManagerBehaviour& Root(const std::vector<std::string>& plots) {
    // Doubled braces are fmt's escape for literal JSON braces; the single {} takes the plots
    // joined by commas.
    const std::string json = fmt::format(R"({{"name": "plot_manager", "components": [{{"type": "PlotManagerBehaviour"}}],
      "children": [{}]}})", fmt::join(plots, ","));
    SceneObject* root = zarn::engine::SceneManager::Instantiate(zarn::engine::Template::Parse(json, "plots"));
    EXPECT_NE(root, nullptr);
    Frame();
    return *root->GetComponent<PlotManagerBehaviour>();
  }
public:
  // A plot of parts (JSON objects).
  static std::string Plot(const std::string& id, const std::vector<std::string>& parts) {
    // The numbered placeholders let the id appear twice: "9804" gives an object named plot_9804
    // whose ID field is "9804", the id that FindPlot takes.
    return fmt::format(R"({{"name": "plot_{0}", "components": [{{"type": "PlotBehaviour", "fields": {{"ID": "{0}"}}}}],
      "children": [{1}]}})", id, fmt::join(parts, ","));
  }
  // A part of events (JSON objects); extra fields of the part may follow.
  static std::string Part(const std::string& name, const std::vector<std::string>& events, const std::string& more = "",
                          bool active = true) {
    // The extra fields go in as raw JSON after PlotEventList. The separating comma is added here,
    // so pass them without a leading one, as in "TriggerType": 3.
    return fmt::format(R"({{"name": "{}", "active": {}, "components": [{{"type": "PlotPartBehaviour",
      "fields": {{"PlotEventList": [{}]{}}}}}]}})", name, active ? "true" : "false", fmt::join(events, ","),
                       more.empty() ? "" : ", " + more);
  }
protected:
  // A lone part under a plot "solo" of a root; the part's component.
  PlotPartBehaviour& SoloPart(const std::vector<std::string>& events, const std::string& more = "") {
    PlotManagerBehaviour& root = Root({Plot("solo", {Part("part", events, more)})});
    return *root.PlotList.front()->PlotPartList.front();
  }

  void Post(std::string_view event, std::optional<int> battleId = std::nullopt) {
    ZarnEventArgs args;
    // Without an id the arguments are still passed, only without that key. They live on this stack
    // frame, so a handler may read them only during the post.
    if (battleId) args.Data().Add(ArgKeys::battleId, *battleId);
    NotificationCenter::GetInstance().PostNotification(event, nullptr, &args);
  }
  void Frame(double dt = 0.01) { engine->Frame(dt); }
  // Frames of dt until the part has counted `count` events: the seconds of the
  // engine clock (Time::Now, advanced only by Frame, never the wall clock) that
  // took, or -1 when it had not after `limit` seconds.
  double TimeUntilCount(PlotPartBehaviour& part, int count, double limit = 20.0, double dt = 0.01) {
    const double start = zarn::engine::Time::Now();
    while (part.CurrentEventIndex() < count) {
      // The limit is tested before each frame, so the clock can pass it by up to one dt. A part
      // that has already counted enough returns 0 without running a frame.
      if (zarn::engine::Time::Now() - start > limit) return -1.0;
      Frame(dt);
    }
    return zarn::engine::Time::Now() - start;
  }
  void Frames(double seconds, double dt = 0.01) {
    // The small slack in the loop below absorbs rounding. Ten steps of 0.01 add up to slightly
    // less than 0.1, and without the slack Frames(0.1) could run an eleventh frame.
    const double end = zarn::engine::Time::Now() + seconds;
    while (zarn::engine::Time::Now() < end - 1e-9) Frame(dt);
  }
  // An enemy in the team with these plot conditions and health.
  Actor& Enemy(const PlotMap& conditions, float hp, float maxHp) {
    // The actor's address is the key in both plots and health, so a test can later change
    // services->health[&actor] to make it cross a threshold.
    Actor* actor = SceneObject::Create("enemy").AddComponent<Actor>();
    services->team.push_back(actor);
    services->plots[actor] = std::make_shared<const PlotMap>(conditions);
    services->health[actor] = PlotHealth{hp, maxHp};
    return *actor;
  }

  std::unique_ptr<zarn::engine::Engine> engine;
  std::shared_ptr<FakePlotServices> services;
  PlotManager* manager = nullptr;
  std::shared_ptr<EndLog> endLog = std::make_shared<EndLog>();
  // These two refer into endLog, so they must be declared after it: members are initialised in
  // declaration order. Pointing endLog at another log would leave them on the old one.
  std::vector<std::string>& plotEnds = endLog->plotEnds;
  std::vector<int>& weatherEnds = endLog->weatherEnds;
};

}  // namespace plot_test
