// One client battle through the running client: booted from "Startup" and
// signed in as the start script does it (the network start-up against the TLS
// gateway peer, tools/peers/gateway_peer.py, which hands the session over to
// the Pomelo test server, tools/peers/pomelo; both on 127.0.0.1, with
// certificates and secrets made for the run), the scripts start a map level,
// the scene flow loads the battle scene through "LoadingScene", the battle is
// fought with a fixed seed and ends, its end-of-battle request reaches the
// server, the result panel opens with the reply, and the way out leads back
// to "MainScene" with nothing of the battle left behind; the battle screen is
// followed through its widget tree. Starts that cannot fight (a team without
// an own hero) or cannot complete (a hero without an avatar template) leave
// the next battle as the first. The won run's event log is kept as
// golden/client_battle_seed7.log (rewrite it with ZARN_WRITE_GOLDEN=1 and say
// why in the change).
#include "ClientBattleRun.h"
#include "SceneFlowFixture.h"
#include "../net/pomelo/PomeloPeer.h"
#include "../serverbattle/BattleRoomPeer.h"

#include "battle/flow/BattleManager.h"
#include "battle/flow/ClientBattleManager.h"
#include "net/connection/NetWorkConnection.h"
#include "net/data/DataCenterManager.h"
#include "net/data/Player.h"
#include "net/gateway/GatewaySettings.h"
#include "platform/engine/Application.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Light.h"
#include "platform/engine/Shader.h"
#include "render/OvixMaterialConsole.h"
#include "render/PellumarL6RenderMasterControl.h"
#include "render/PellumarRenderMasterControlAgent.h"
#include "render/SceneRenderParams.h"
#include "platform/engine/detail/World.h"
#include "platform/ui/DialogRecorder.h"
#include "platform/ui/UIDump.h"
#include "platform/ui/UILabel.h"
#include "serverbattle/ServerBattleManager.h"
#include "serverbattle/ServerBattleUDPClient.h"
#include "serverbattle/ServerUnitActions.h"
#include "shell/AsyncLoadSceneManager.h"
#include "shell/NotificationCenter.h"
#include "shell/PoolManager.h"
#include "shell/SceneObjectProperties.h"
#include "startup/ClientComposition.h"
#include "shell/Events.h"
#include "shell/ZarnEventArgs.h"
#include "battle/actors/Actor.h"
#include "battle/actors/SkillBehaviour.h"
#include "battle/skills/Skill.h"
#include "world/PlotBehaviour.h"
#include "world/PlotManager.h"
#include "world/PlotManagerBehaviour.h"
#include "world/StoryCharactersPool.h"
#include "world/StoryCommandManager.h"
#include "world/StoryPanel.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>
#include <thread>

#ifdef ZARN_NODE
namespace zarn::test {
namespace {

using namespace std::chrono_literals;
using ZarnGamePlay::NetWorkConnection;
using Json = io::Json;
using io::testing::RandomHex;

// What must be back to its count after a battle: the bus handlers, the
// routines, the object pool's queues of battle data and its template copies
// (idle ones by template, and the ones lent out and not given back). The
// pool's string lists and JSON values are its stock, kept over scene changes
// (a scene change clears only the battle data's queues): that must not grow
// from one battle to the next.
struct Counts {
  std::size_t handlers = 0, routines = 0;
  std::vector<std::size_t> queues, stock;
  std::map<std::string, std::size_t> idleCopies;
  std::size_t lentCopies = 0;
};

// The client battle's own bus handlers (a unit's death, the end of the boss's
// introduction): held from its activation to the first battle's end, then
// from each battle's start to its end.
constexpr std::size_t kClientBattleHandlers = 2;

// The pool's template copies that live and are not idle.
std::size_t LentCopies() {
  std::size_t lent = 0;
  for (const engine::Component* component : engine::Engine::Current()->GetWorld().Components()) {
    const auto* copy = dynamic_cast<const ZarnGamePlay::SceneObjectProperties*>(component);
    lent += copy && !copy->IsIdle;
  }
  return lent;
}

// The battle's end as the test saw it at the result panel.
struct EndSeen {
  Json received;  // the battle requests the server received
  std::optional<ui::ShownDialog> panel;
  std::optional<int> attackCount;  // the level's attack count in the player data
};

class ClientBattleRoad : public SceneFlowFixture {
protected:
  // The peers as the start script starts them: the certificates of a test
  // authority, the gateway key, the developer token and the session token
  // made for the run, the game server, then the gateway that hands its port out.
  static void SetUpTestSuite() {
    setenv("no_proxy", "127.0.0.1", 1);  // never route the tests elsewhere
    peers_ = new io::testing::TempFolder;
    const std::string make =
        "sh '" + io::testing::PeersDir() + "/make_test_certs.sh' '" + peers_->Path().string() + "' >/dev/null";
    if (std::system(make.c_str()) != 0) {
      suiteFault_ = "the test certificates could not be made: " + make;
      return;
    }
    const std::string key = RandomHex(16), token = RandomHex(32);
    io::testing::WriteText(*peers_ / "gateway.key", key);
    io::testing::WriteText(*peers_ / "developer.token", token);
    io::testing::WriteText(*peers_ / "auth.token", RandomHex(32));
    io::testing::WriteText(*peers_ / "gateway-settings.json",
                           Json{{"gatewayKey", key}, {"developerToken", token}, {"appId", "z"}}.dump());
    game_ = new PomeloPeer({"--heartbeat", "1", "--auth-token-file", (*peers_ / "auth.token").string()});
    if (game_->Port() <= 0) return;
    gateway_ = new io::testing::PeerProcess(
        {"python3", io::testing::PeersDir() + "/gateway_peer.py", "--cert", (*peers_ / "server.pem").string(), "--key",
         (*peers_ / "server.key").string(), "--gateway-key-file", (*peers_ / "gateway.key").string(), "--game-port",
         std::to_string(game_->Port()), "--developer-token-file", (*peers_ / "developer.token").string(),
         "--auth-token-file", (*peers_ / "auth.token").string()});
  }
  static void TearDownTestSuite() {
    delete gateway_;  // both stop by their process ids
    delete game_;
    delete peers_;
    gateway_ = nullptr;
    game_ = nullptr;
    peers_ = nullptr;
  }

  void SetUp() override {
    SceneFlowFixture::SetUp();
    ASSERT_TRUE(suiteFault_.empty()) << suiteFault_;
    ASSERT_TRUE(game_ && game_->Port() > 0) << "the Pomelo peer did not start:\n" << (game_ ? game_->Log() : "");
    ASSERT_TRUE(gateway_ && gateway_->Port() > 0) << "the gateway peer did not start";
    SignIn();
  }
  void TearDown() override {
    composition.Stop();
    GatewaySettings::Reset();
    ui::DialogRecorder::Reset();
    SceneFlowFixture::TearDown();
  }

  // The client's own start-up with the options the start script gives it,
  // from "Startup" through the gateway into the game and "MainScene".
  void SignIn() {
    ASSERT_TRUE(GatewaySettings::LoadFromFile((*peers_ / "gateway-settings.json").string()));
    ZarnDaemon::ClientSetup setup;
    setup.gatewayHost = "127.0.0.1";
    setup.gatewayPort = gateway_->Port();
    setup.caFile = (*peers_ / "ca.pem").string();
    setup.developerUser = "1001";
    setup.trace = [this](const std::string& step) { Note(step); };
    std::string error;
    ASSERT_TRUE(composition.Compose(setup, error)) << error;
    StartClient();
    ASSERT_TRUE(Pump([&] {
      net = NetWorkConnection::Instance();
      return net && net->IsInGame && InMainScene();
    })) << game_->Log();
    player = ZarnDaemon::Daemon::Player.Get();
    ASSERT_TRUE(player);
    ASSERT_EQ(player->UID, 1001) << "not the developer user the gateway signed in";
    // The team panel's choice.
    player->PlayerTeamIds = kClientBattleTeam;
    Received();  // what earlier tests sent
  }

  static bool InMainScene() {
    return engine::SceneManager::ActiveSceneName() == "MainScene" && Panel() && !Panel()->IsShown();
  }
  // One frame of the client; while the session waits for the server the
  // frames give its transport real time.
  void Frame(double dt) {
    AssetBundleManagement::AssetLoader::WaitForMerge();
    engine->Frame(dt);
    if (const auto* connection = NetWorkConnection::Instance(); connection && connection->IsRequesting())
      std::this_thread::sleep_for(1ms);
  }
  // Frames until done() holds (real time bounded).
  bool Pump(const std::function<bool()>& done, std::chrono::milliseconds limit = 60s) {
    return WaitFor(
        [&] {
          Frame(kDt);
          std::this_thread::sleep_for(100us);
          return done();
        },
        limit);
  }
  // A request of the test itself; its reply's "data".
  Json Ask(const std::string& route, const Json& body) {
    std::optional<Json> got;
    net->Request(route, body, [&](bool, const Json& data) { got = data; });
    EXPECT_TRUE(Pump([&] { return got.has_value(); })) << game_->Log();
    return got.value_or(Json());
  }
  // The battle requests the peer received since the last look.
  Json Received() { return Ask("connector.battleHandler.received", Json::object()); }

  static Counts Now() {
    Counts counts;
    counts.handlers = ZarnNotification::NotificationCenter::GetInstance().HandlerCount();
    if (const auto* client = ZarnGamePlay::ClientBattleManager::Instance.Get(); client && client->HoldsSubscriptions())
      counts.handlers -= kClientBattleHandlers;
    counts.routines = engine::Engine::Current()->GetWorld().routines.PendingCount();
    const auto* pool = ZarnGamePlay::PoolManager::Instance.Get();
    EXPECT_TRUE(pool) << "the start-up object has no object pool";
    if (!pool) return counts;
    const auto q = pool->QueuedCounts();
    counts.queues = {q.skillEffects, q.buffs, q.serverBuffs, q.buffData, q.actorLists, q.intLists};
    counts.stock = {q.stringLists, q.jsonData};
    for (const auto& [key, idle] : pool->TemplatePools) counts.idleCopies[key] = idle.size();
    counts.lentCopies = LentCopies();
    return counts;
  }

  // The battle of the level, from the scripts' start to its result panel
  // (what the test sees there goes into `seen`) and back to "MainScene".
  ClientBattleRunResult Fight(int levelId, EndSeen& seen, std::uint64_t seed = ClientBattleRunOptions{}.seed,
                              int battleType = ClientBattleRunOptions{}.battleType) {
    ClientBattleRunOptions options;
    options.levelId = levelId;
    options.battleType = battleType;
    options.seed = seed;
    options.frame = [this](double dt) {
      Frame(dt);
      mostLent = std::max(mostLent, LentCopies());
      if (++frames % 30 == 0) NoteScreen();
      NoteStory();
      NotePlots();
    };
    options.afterEnd = [&] {
      const bool opened = Pump([] {
        const auto& open = ui::DialogRecorder::Open();
        return open && open->key.rfind("Battle", 0) == 0 && open->key.ends_with("Panel");
      });
      EXPECT_TRUE(opened) << "no result panel; the server's log:\n" << game_->Log();
      seen.panel = ui::DialogRecorder::Open();
      seen.received = Received();
      seen.attackCount = ZarnGamePlay::DataCenterManager::GetInstance()
                             .GetUserDataByKey("user_mission&&attackCount&&" + std::to_string(levelId))
                             .AsInt();
      return opened;
    };
    ClientBattleRunResult result = RunClientBattle(options);
    EXPECT_TRUE(result.started);
    EXPECT_TRUE(result.ended) << "the battle did not end in " << result.frames << " frames";
    EXPECT_TRUE(result.backInMain);
    EXPECT_TRUE(Pump([] { return InMainScene(); }));
    return result;
  }

  // What the battle screen shows while a section is fought, by section: the
  // widgets shown in the dump of the widget tree, and the wave label's text
  // (its container is hidden in a battle with a boss, its text kept).
  void NoteScreen() {
    const auto* client = ZarnGamePlay::ClientBattleManager::Instance.Get();
    if (!client || client->CurrentState != ZarnGamePlay::BattleStates::CheckPointBattle) return;
    std::set<std::string>& seen = screen[client->CurrentBattlePathIndex()];
    std::istringstream dump(ui::DumpWidgetTree());
    for (std::string line; std::getline(dump, line);) {
      const std::string path = line.substr(0, line.find(' '));
      const bool shown = line.find(" active=1") != std::string::npos;
      const bool opaque = line.find(" alpha=1.00") != std::string::npos;
      if (path.ends_with("/SkillContainer") && shown && opaque) seen.insert("skill bar");
      if (path.ends_with("/ArtifactSkillContainer") && shown && opaque) seen.insert("artifact bar");
      if (path.ends_with("/StrategyBtnContainer") && shown && opaque) seen.insert("strategy buttons");
      if (path.ends_with("/BossInfoContainer") && shown) seen.insert("boss information");
    }
    const auto* panel = engine::SceneObject::FindByPath("camera_ui/CanBeDestroyed/BattleMainUI");
    const auto* wave = panel ? panel->FindChild("BattleInfoContainer/sectionLabel") : nullptr;
    if (const auto* label = wave ? wave->GetComponent<ui::UILabel>() : nullptr) seen.insert(label->Text());
  }

  // The lines of a playing story, each once it shows whole, and whether the
  // client battle stood in its story mode meanwhile.
  void NoteStory() {
    const auto* story = ZarnGamePlay::StoryCommandManager::Instance();
    const auto* panel = story ? story->LoadedPanel() : nullptr;
    if (!story || !story->IsPlaying || !panel || !panel->StoryLabel || panel->IsTyping()) return;
    const auto* client = ZarnGamePlay::ClientBattleManager::Instance.Get();
    storyMode = storyMode || (client && client->CurrentState == ZarnGamePlay::BattleStates::StoryMode);
    const std::string& line = panel->StoryLabel->Text();
    if (!line.empty() && (storyLines.empty() || storyLines.back() != line)) storyLines.push_back(line);
  }

  // The plots of a plot battle: the bubbles' lines, each once, which plots
  // had ended by the battle's end, and whether a health plot held the
  // battle in its story mode.
  void NotePlots() {
    for (const engine::Component* component : engine::Engine::Current()->GetWorld().Components()) {
      const auto* plot = dynamic_cast<const ZarnGamePlay::PlotBehaviour*>(component);
      if (plot && plot->Played) playedPlots.insert(plot->ID);
      const auto* root = dynamic_cast<const ZarnGamePlay::PlotManagerBehaviour*>(component);
      const auto* client = ZarnGamePlay::ClientBattleManager::Instance.Get();
      plotStoryMode = plotStoryMode || (root && root->InBattlePlotFlag() && client &&
                                        client->CurrentState == ZarnGamePlay::BattleStates::StoryMode);
      const auto* action = dynamic_cast<const ZarnGamePlay::SkillBehaviour*>(component);
      const ZarnGamePlay::Actor* attacker = action ? action->Attacker() : nullptr;
      if (attacker && attacker->Object().Name().starts_with("Plot_avatar_") && attacker->CurrentSkill) {
        plotSkills.insert(attacker->Object().Name() + " " + std::to_string(attacker->CurrentSkill->Item->ItemID));
      }
    }
    const auto* bubble = engine::SceneObject::Find("PlotBubble");
    const auto* label = bubble ? bubble->FindChild("Label") : nullptr;
    const auto* text = label ? label->GetComponent<ui::UILabel>() : nullptr;
    if (text && (plotLines.empty() || plotLines.back() != text->Text())) plotLines.push_back(text->Text());
  }

  static inline io::testing::TempFolder* peers_ = nullptr;
  static inline PomeloPeer* game_ = nullptr;
  static inline io::testing::PeerProcess* gateway_ = nullptr;
  static inline std::string suiteFault_;
  ZarnDaemon::ClientComposition composition;
  NetWorkConnection* net = nullptr;
  ZarnGamePlay::Player* player = nullptr;
  std::size_t mostLent = 0;  // the most pool copies in use at once in a battle
  int frames = 0;
  std::map<int, std::set<std::string>> screen;  // NoteScreen's findings
  std::vector<std::string> storyLines;          // NoteStory's findings
  bool storyMode = false;
  std::vector<std::string> plotLines;           // NotePlots' findings
  std::set<std::string> playedPlots;
  bool plotStoryMode = false;
  std::set<std::string> plotSkills;  // plot avatars with a bound skill action, and the skill
};

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) text += line + "\n";
  return text;
}

// The won battle's event log at seed 7, as kept.
const std::string kGoldenLog = std::string(ZARN_GOLDEN_DIR) + "/client_battle_seed7.log";
std::string Golden() {
  std::ifstream in(kGoldenLog);
  EXPECT_TRUE(in) << kGoldenLog;
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The request's body as the server received it, without its transport id.
Json BodyOf(const Json& received) {
  if (!received.is_array() || received.size() != 1) return received;
  Json body = received[0].value("body", Json());
  if (body.is_object()) body.erase("transId");
  return Json{{"route", received[0].value("route", "")}, {"body", body}};
}

// After a battle the handlers, routines and pools are back to their counts before it.
void ExpectBackTo(const Counts& before, const Counts& after) {
  EXPECT_EQ(after.handlers, before.handlers);
  EXPECT_EQ(after.routines, before.routines);
  EXPECT_EQ(after.queues, before.queues);
  EXPECT_EQ(after.idleCopies, before.idleCopies);
  EXPECT_EQ(after.lentCopies, before.lentCopies);
}

TEST_F(ClientBattleRoad, AWonBattleReportsItsEndOpensTheVictoryPanelAndLeavesNothingBehind) {
  const Counts before = Now();
  EndSeen seen;
  const ClientBattleRunResult won = Fight(kClientBattleWonLevel, seen);
  ASSERT_FALSE(HasFailure());
  const Counts afterFirst = Now();
  {
    SCOPED_TRACE("after the first battle");
    ExpectBackTo(before, afterFirst);
  }
  ASSERT_FALSE(won.log.empty());
  EXPECT_EQ(won.log.back().substr(won.log.back().rfind(' ') + 1), "end");
  // The second section's boss stands in the boss's spawn group.
  EXPECT_EQ(std::count(won.log.begin(), won.log.end(), "frame 0 birth actor 9 Boss"), 1);

  // The request: the level, no stars (the level has no star rules), no revive, the battle's time.
  const Json body = BodyOf(seen.received);
  ASSERT_TRUE(body["body"].contains("battleDuration")) << seen.received.dump();
  const double duration = body["body"]["battleDuration"].get<double>();
  EXPECT_NEAR(duration, won.frames * ClientBattleRunOptions{}.dt, 0.05) << "the clock ran from the start to the end";
  EXPECT_EQ(body, (Json{{"route", "endMissionBattle"},
                        {"body", {{"missionId", kClientBattleWonLevel}, {"starLevel", 0}, {"reviveCount", 0},
                                  {"battleDuration", duration}}}}));
  // The victory panel with the reply and the stars; the reply reached the player data.
  ASSERT_TRUE(seen.panel);
  EXPECT_EQ(seen.panel->key, "BattleVictoryPanel");
  EXPECT_EQ(seen.panel->text.rfind(R"({"route":"endMissionBattle","body":{"missionId":9801,)", 0), 0u) << seen.panel->text;
  EXPECT_TRUE(seen.panel->text.ends_with(R"("heros":[],"attackCount":2} 0)")) << seen.panel->text;
  EXPECT_EQ(seen.attackCount, 2);

  // The event log of the won battle.
  if (std::getenv("ZARN_WRITE_GOLDEN")) std::ofstream(kGoldenLog) << Joined(won.log);
  EXPECT_EQ(Joined(won.log), Golden());
  // The screen while each section was fought: the skill and artifact bars
  // and the wave; around the boss of the second section also the boss
  // information and the team's strategy buttons.
  EXPECT_EQ(screen[0], (std::set<std::string>{"skill bar", "artifact bar", "Wave 1/2"}));
  EXPECT_EQ(screen[1], (std::set<std::string>{"skill bar", "artifact bar", "Wave 2/2", "boss information", "strategy buttons"}));

  // A second battle in the same process: the same log, and afterwards still
  // the same handlers, routines and pools as before the first.
  EndSeen again;
  const ClientBattleRunResult second = Fight(kClientBattleWonLevel, again);
  EXPECT_EQ(Joined(second.log), Joined(won.log));
  EXPECT_EQ(again.panel ? again.panel->key : "", "BattleVictoryPanel");
  {
    SCOPED_TRACE("after the second battle");
    const Counts afterSecond = Now();
    ExpectBackTo(before, afterSecond);
    EXPECT_EQ(afterSecond.stock, afterFirst.stock);
  }
  // The battles took their avatars, effects and widgets from the pool.
  EXPECT_GT(mostLent, before.lentCopies);
}

// Every scene load pushes the scene's render parameters into the pipeline:
// the main city its theme's controller, the battle scene the element of its
// tier console that matches the device (the best tier draws Tier0's first
// element). In the battle the avatars' renderers (the knight's body) are the
// pipeline's planar shadow casters, and the boss wears its map colour (the villain preset) on
// its material consoles while the other units keep their own look.
TEST_F(ClientBattleRoad, ScenesPushTheirRenderParametersAndTheAvatarsCastShadowsInTheirPresets) {
  using ZarnRender::OvixMaterialConsole;
  using ZarnRender::OvixMaterialPresets;
  using Agent = ZarnRender::PellumarRenderMasterControlAgent;
  const ZarnRender::PellumarL6RenderMasterControl* pipeline = Agent::Pipeline();
  ASSERT_TRUE(pipeline);
  const auto connectedName = [] {
    const ZarnRender::SceneRenderParams* params = Agent::currentlyConnectedSceneRenderParams.Get();
    return params ? params->Object().Name() : std::string();
  };
  // The connected parameters as the pipeline and the shader globals hold them.
  const auto expectApplied = [&](const char* where) {
    SCOPED_TRACE(where);
    const ZarnRender::SceneRenderParams* p = Agent::currentlyConnectedSceneRenderParams.Get();
    ASSERT_TRUE(p);
    const engine::Camera* camera = engine::SceneObject::FindWithTag("MainCamera")->GetComponent<engine::Camera>();
    EXPECT_EQ(camera->nearClipPlane, p->mainCameraNearClip);
    EXPECT_EQ(camera->farClipPlane, p->mainCameraFarClip);
    EXPECT_EQ(pipeline->State().mainCameraBackgroundColorToBeAppliedGamma, p->mainCameraClearColor);
    EXPECT_EQ(pipeline->State().lightingExposureToBeApplied, p->lightingExposure);
    EXPECT_EQ(pipeline->State().finalExposureToBeApplied, p->finalExposure);
    EXPECT_TRUE(pipeline->State().shouldRenderSceneContent) << "the loading panel switches the scene on again";
    ASSERT_TRUE(p->primaryLight.Get());
    const engine::Vector3 d = p->primaryLight->GetTransform().Rotation() * engine::Vector3{0, 0, -1};
    const engine::Vector4 global = engine::Shader::GetGlobalVector(engine::Shader::PropertyToID("_GPrimaryLightDirection"));
    EXPECT_NEAR(global.x, d.x, 1e-5f);
    EXPECT_NEAR(global.y, d.y, 1e-5f);
    EXPECT_NEAR(global.z, d.z, 1e-5f);
  };
  const std::set<std::string> themes = {"NormalDay", "NormalNight"};
  EXPECT_TRUE(themes.contains(connectedName())) << connectedName();
  expectApplied("the main city");
  const engine::Color dayClear{0.55f, 0.7f, 0.9f, 1};
  EXPECT_EQ(pipeline->State().mainCameraBackgroundColorToBeAppliedGamma == dayClear, connectedName() == "NormalDay");

  const auto casters = [&] {
    const auto& slots = pipeline->Shadows().CasterSlots();
    return std::count_if(slots.begin(), slots.end(), [](const auto& slot) { return slot.renderer.Get() != nullptr; });
  };
  std::string battleParams;
  bool battleApplied = false, bossSeen = false;
  long mostCasters = 0;
  ClientBattleRunOptions options;
  options.frame = [&](double dt) {
    Frame(dt);
    const ZarnGamePlay::BattleManager* manager = ZarnGamePlay::BattleManager::Instance.Get();
    if (!manager || !manager->IsBattleStartTiming()) return;
    if (!battleApplied) {
      battleApplied = true;
      battleParams = connectedName();
      expectApplied("the battle");
    }
    long ids = 0;
    for (const auto& [id, actor] : manager->AllActors) {
      if (!actor || !actor->Avatar()) continue;
      ids += static_cast<long>(actor->PlanarShadowCasterIDs.size());
      const auto consoles = actor->Avatar()->GetComponentsInChildren<OvixMaterialConsole>(true);
      EXPECT_FALSE(consoles.empty()) << actor->Object().Name();
      const bool boss = actor->Object().CompareTag("Boss");
      bossSeen = bossSeen || boss;
      for (const OvixMaterialConsole* console : consoles) {
        EXPECT_EQ(console->materialPreset, boss ? OvixMaterialPresets::Villain : OvixMaterialPresets::Original)
            << actor->Object().Name();
      }
    }
    EXPECT_EQ(casters(), ids);
    mostCasters = std::max(mostCasters, ids);
  };
  options.afterEnd = [&] { return Pump([] { return ui::DialogRecorder::Open().has_value(); }); };
  const ClientBattleRunResult run = RunClientBattle(options);
  ASSERT_TRUE(run.ended && run.backInMain);
  EXPECT_EQ(battleParams, "T0_normal");
  EXPECT_TRUE(bossSeen);
  EXPECT_GE(mostCasters, 1) << "the knight's avatar casts no shadow";
  ASSERT_TRUE(Pump([] { return InMainScene(); }));
  EXPECT_EQ(casters(), 0) << "the battle's casters outlived it";
  EXPECT_TRUE(themes.contains(connectedName())) << connectedName();
  expectApplied("back in the main city");
}

// A level with a story before the battle: after the landing the battle stands
// in its story mode while the two lines play on the story panel, then the
// story ends by itself and the battle is fought and won.
TEST_F(ClientBattleRoad, AStoryBeforeTheBattlePlaysAndTheBattleGoesOnAfterIt) {
  EndSeen seen;
  const ClientBattleRunResult told = Fight(kClientBattleStoryLevel, seen);
  ASSERT_FALSE(HasFailure());
  EXPECT_EQ(storyLines, (std::vector<std::string>{"The goblins hold the pass. Stay together.",
                                                  "Then we break through before the boss arrives!"}));
  EXPECT_TRUE(storyMode);
  ASSERT_FALSE(told.log.empty());
  EXPECT_EQ(told.log.back().substr(told.log.back().rfind(' ') + 1), "end");
  ASSERT_TRUE(seen.panel);
  EXPECT_EQ(seen.panel->key, "BattleVictoryPanel");
  const auto* story = ZarnGamePlay::StoryCommandManager::Instance();
  ASSERT_NE(story, nullptr);
  EXPECT_FALSE(story->IsPlaying);
  // Leaving the battle destroyed the story's panel and characters.
  EXPECT_EQ(story->LoadedPanel(), nullptr);
  EXPECT_EQ(story->CharactersPool()->Count(), 0u);
}

// The won level as a plot battle: the start plot's avatar speaks two lines as
// the first checkpoint battle starts and its chained part follows; when the
// boss is down to half of his HP his plot holds the battle in story mode for
// a line, the battle goes on and is won, and the plot root announces the end.
TEST_F(ClientBattleRoad, APlotBattlePlaysItsStartAndHealthPlotsAndIsWon) {
  struct PlotEnds {
    std::vector<std::string> flags;
    void On(const std::any*, ZarnNotification::ZarnEventArgs* e) {
      const std::string* flag = e ? e->Data().Get(ZarnNotification::ArgKeys::flag) : nullptr;
      flags.push_back(flag ? *flag : "");
    }
  };
  auto ends = std::make_shared<PlotEnds>();
  const auto handler = ZarnNotification::EventHandler::Bind<&PlotEnds::On>(ends);
  auto& center = ZarnNotification::NotificationCenter::GetInstance();
  center.AddEventHandler(ZarnNotification::Events::PLOT_IS_END, handler);
  EndSeen seen;
  const ClientBattleRunResult played =
      Fight(kClientBattlePlotLevel, seen, ClientBattleRunOptions{}.seed, static_cast<int>(ZarnGamePlay::BattleTypes::PLOT));
  center.RemoveEventHandler(ZarnNotification::Events::PLOT_IS_END, handler);
  ASSERT_FALSE(HasFailure());
  EXPECT_EQ(plotLines, (std::vector<std::string>{"Goblins ahead. Hold the line!", "Keep the archers behind us.",
                                                 "It is weakening, press on!"}));
  EXPECT_EQ(playedPlots, (std::set<std::string>{"980401_start", "9804001"}));
  EXPECT_TRUE(plotStoryMode);
  // The goblin's claw at the start plays its skill action on the avatar.
  EXPECT_EQ(plotSkills, (std::set<std::string>{"Plot_avatar_npc_point_1 91011"}));
  // The field's readiness has no "root" plot, the first checkpoint battle's
  // start plot ends, the second checkpoint battle has none, the health plot
  // ends in the battle without a word, and the battle's end has no plot.
  EXPECT_EQ(ends->flags, (std::vector<std::string>{"battle_scene_loaded", "battle_start", "battle_start", "battle_end"}));
  ASSERT_TRUE(seen.panel);
  EXPECT_EQ(seen.panel->key, "BattleVictoryPanel");
  const auto* plots = ZarnGamePlay::PlotManager::Instance.Get();
  ASSERT_NE(plots, nullptr);
  EXPECT_EQ(plots->PlotAvatarDic.count(1), 1u);
  EXPECT_FALSE(played.log.empty());
}

TEST_F(ClientBattleRoad, ALostBattleReportsItsEndAndOpensTheDefeatPanel) {
  EndSeen seen;
  const ClientBattleRunResult lost = Fight(kClientBattleLostLevel, seen);
  ASSERT_FALSE(HasFailure());
  // Every hero of the team fell; no section was won.
  int heroesDown = 0;
  for (const auto& line : lost.log) {
    EXPECT_EQ(line.find(" win"), std::string::npos) << line;
    for (int id = 1; id <= static_cast<int>(kClientBattleTeam.size()); ++id)
      heroesDown += line.ends_with("dead actor " + std::to_string(id));
  }
  EXPECT_EQ(heroesDown, static_cast<int>(kClientBattleTeam.size()));
  const Json body = BodyOf(seen.received);
  EXPECT_EQ(body["route"], "endMissionBattle") << seen.received.dump();
  EXPECT_EQ(body["body"]["missionId"], kClientBattleLostLevel);
  ASSERT_TRUE(seen.panel);
  EXPECT_EQ(seen.panel->key, "BattleDefeatPanel") << ui::DialogRecorder::Describe(*seen.panel);
}

// A start that cannot complete (a hero of the team has no avatar template,
// so the battle's resources never report loaded and the scene change gives
// up): the player is told, nothing of the battle stays behind, no end of a
// battle is reported, and the next battle is the same as the first ever.
TEST_F(ClientBattleRoad, AStartGivenUpLeavesNothingBehindAndTheNextBattleIsPlayable) {
  const Counts before = Now();
  player->PlayerTeamIds = {100, 104};  // character 104 has no avatar template in the sample tables
  ClientBattleRunOptions options;
  options.frame = [this](double dt) { Frame(dt); };
  const ClientBattleRunResult given = RunClientBattle(options);
  EXPECT_TRUE(given.started);
  EXPECT_FALSE(given.ended);
  ASSERT_TRUE(given.abandoned) << "still not back after " << given.frames << " frames";
  ASSERT_TRUE(Pump([] { return InMainScene(); }));
  const auto dialog = ui::DialogRecorder::Open();
  ASSERT_TRUE(dialog);
  EXPECT_EQ(dialog->text, "The battle could not be loaded.");
  ui::DialogRecorder::Closed();
  const auto* battle = ZarnGamePlay::BattleManager::Instance.Get();
  ASSERT_TRUE(battle);
  EXPECT_EQ(battle->CurrentBattleType(), ZarnGamePlay::BattleTypes::None);
  EXPECT_FALSE(engine::Application::AutoSimulation3D()) << "the battle's physics stopped with it";
  EXPECT_TRUE(battle->AllActors.empty());
  EXPECT_TRUE(battle->PlayerTeam.empty());
  EXPECT_EQ(Received(), Json::array()) << "no battle was fought, so none is reported";
  {
    SCOPED_TRACE("after the start was given up");
    ExpectBackTo(before, Now());
  }

  player->PlayerTeamIds = kClientBattleTeam;
  EndSeen seen;
  const ClientBattleRunResult next = Fight(kClientBattleWonLevel, seen);
  EXPECT_EQ(Joined(next.log), Golden());
  EXPECT_EQ(seen.panel ? seen.panel->key : "", "BattleVictoryPanel");
  ExpectBackTo(before, Now());
}

// A team is a set of heroes the player owns: a team without heroes, or
// with none the player owns, starts no battle and reports none; a hero named
// twice fights once, so the team of the kept battle with a repeat fights the
// kept battle.
TEST_F(ClientBattleRoad, TeamsAreSetsOfOwnHeroesAndOthersStartNoBattle) {
  struct Case {
    std::vector<int> team;
    bool starts;
  };
  const Case cases[] = {{{}, false}, {{9999}, false}, {{9999, 9998}, false}, {{100, 101, 100, 102, 103, 103}, true}};
  const Counts before = Now();
  for (const Case& c : cases) {
    SCOPED_TRACE(fmt::format("team {}", fmt::join(c.team, ",")));
    player->PlayerTeamIds = c.team;
    if (!c.starts) {
      ClientBattleRunOptions options;
      options.frame = [this](double dt) { Frame(dt); };
      const ClientBattleRunResult refused = RunClientBattle(options);
      EXPECT_FALSE(refused.started);
      EXPECT_TRUE(InMainScene());
      EXPECT_EQ(ZarnGamePlay::BattleManager::Instance.Get()->CurrentBattleType(), ZarnGamePlay::BattleTypes::None);
      EXPECT_EQ(Received(), Json::array());
      continue;
    }
    EndSeen seen;
    const ClientBattleRunResult run = Fight(kClientBattleWonLevel, seen);
    EXPECT_EQ(Joined(run.log), Golden());
  }
  ExpectBackTo(before, Now());
}

// The same level with other seeds and another team: each a battle of its
// own (no log repeats another, nor the kept one), fought to its end, reported
// and closed by its result panel, and leaving nothing behind.
TEST_F(ClientBattleRoad, OtherSeedsAndTeamsFightOtherCompleteBattles) {
  struct Case {
    std::uint64_t seed;
    const std::vector<int>& team;
  };
  const Case cases[] = {
      {3, kClientBattleTeam}, {2027, kClientBattleTeam}, {7, kClientBattleOtherTeam}, {11, kClientBattleOtherTeam}};
  const Counts before = Now();
  std::set<std::string> logs = {Golden()};
  for (const Case& c : cases) {
    SCOPED_TRACE(fmt::format("seed {}, team {}", c.seed, fmt::join(c.team, ",")));
    player->PlayerTeamIds = c.team;
    EndSeen seen;
    const ClientBattleRunResult run = Fight(kClientBattleWonLevel, seen, c.seed);
    ASSERT_FALSE(run.log.empty());
    EXPECT_TRUE(run.log.back().ends_with(" end")) << run.log.back();
    EXPECT_TRUE(logs.insert(Joined(run.log)).second) << "the same battle as another:\n" << Joined(run.log);
    const auto lines = [&](std::string_view end) {
      return static_cast<std::size_t>(
          std::count_if(run.log.begin(), run.log.end(), [&](const std::string& line) { return line.ends_with(end); }));
    };
    // The team came in full, and nobody else of the player's side.
    EXPECT_EQ(lines(" Player"), c.team.size());
    const Json body = BodyOf(seen.received);
    EXPECT_EQ(body["route"], "endMissionBattle") << seen.received.dump();
    EXPECT_EQ(body["body"]["missionId"], kClientBattleWonLevel);
    // Won when both sections of the level were.
    const bool won = lines(" win") == 2;
    ASSERT_TRUE(seen.panel);
    EXPECT_EQ(seen.panel->key, won ? "BattleVictoryPanel" : "BattleDefeatPanel");
    ExpectBackTo(before, Now());
  }
}


// The units' calls of a server battle, counted by kind and unit, before the
// server actors play them.
struct CountingUnits : ZarnServerBattle::ServerUnitActions {
  std::map<std::string, int> applied;
  void InstantiateActor(const Data::ActorBirthData& r) override {
    ++applied["birth " + std::to_string(r.ActorId)];
    ServerUnitActions::InstantiateActor(r);
  }
  void ActorDead(const Data::ActorDeadData& r) override {
    ++applied["dead " + std::to_string(r.ActorId)];
    ServerUnitActions::ActorDead(r);
  }
  void UpdateActorHP(const Data::UpdateHPData& r) override {
    ++applied["hp " + std::to_string(r.ActorId) + " " + std::to_string(static_cast<int>(r.HP))];
    ServerUnitActions::UpdateActorHP(r);
  }
};

// A team-instance battle of the game server: the player (1001) and an ally
// (2002) against a goblin and the boss. Births in two initial parts, the
// goblin hit and killed, the boss hit twice, then the end record.
Json ScriptedRoomBattle() {
  const auto birth = [](int id, int actor, int item, int owner, int camp, double x) {
    return Json::parse(fmt::format(R"([{}, 1, {}, {}, 1, [{}, 4], 500, 500, [], [], {}, 0, [], [], {}, 4.5, 0, 1, -1, 0, 0])", id,
                                   actor, item, x, owner, camp));
  };
  Json births = Json::array({birth(1, 1, 100, 1001, 1, -2), birth(2, 2, 101, 1001, 1, -1), birth(3, 3, 102, 2002, 1, 1),
                             birth(4, 10, 9101, 0, 2, 0), birth(5, 11, 9102, 0, 2, 2)});
  Json batches = Json::array({
      Json{{"after", 100}, {"report", {{"200", Json::parse("[[10, 15, 10, 300, 200, 1]]")}}}},
      Json{{"after", 300}, {"report", {{"400", Json::parse("[[11, 15, 10, 200, 0, 2], [12, 2, 10]]")}}}},
      Json{{"after", 500}, {"report", {{"600", Json::parse("[[13, 15, 11, 250, 250, 3]]")}}}},
      Json{{"after", 700}, {"report", {{"800", Json::parse("[[14, 15, 11, 100, 150, 1]]")}}}},
      Json{{"after", 900}, {"report", {{"1000", Json::parse("[[15, 99, 1]]")}}}},
  });
  return Json{{"connect", {{"areaStage", 1}, {"report", Json::object()}}},
              {"others", Json::array({Json{{"act", 2}, {"uid", 2002}, {"progress", 60}}})},
              {"initial", Json::array({Json{{"0", births}}, Json{{"0", Json::parse("[[6, 98]]")}}})},
              {"countDown", 100},
              {"batches", std::move(batches)},
              {"repeat", 2}};
}

// A team-instance battle of the game server against the project's battle
// room (tools/peers/battle_room_peer.py) over loopback, from the game
// server's push to the end record; with `reconnectAfter`, the game server
// pushes the battle again (event 4) once that key has been played, and the
// client rejoins the running battle in place, the room repeating the last two
// batches it had sent. What the units were handed after the last join
// (kind and unit) is counted.
struct RoomBattle {
  io::testing::TempFolder folder;
  std::string record;
  std::unique_ptr<ZarnServerBattle::testing::BattleRoomPeer> peer;
  std::shared_ptr<CountingUnits> units = std::make_shared<CountingUnits>();
  Json push;

  RoomBattle() {
    io::testing::WriteText(folder / "battle.json", ScriptedRoomBattle().dump());
    record = (folder / "seen.json").string();
    peer = std::make_unique<ZarnServerBattle::testing::BattleRoomPeer>(
        std::vector<std::string>{"--code", "s3cr3t", "--battle", (folder / "battle.json").string(), "--record", record});
    push = {{"eventType", 1}, {"areaId", 31}, {"host", "127.0.0.1"}, {"port", peer->Port()}, {"secretCode", "s3cr3t"},
            {"missionId", kClientBattleWonLevel},
            {"players", Json::array({Json{{"uid", 1001}, {"camp", 1}}, Json{{"uid", 2002}, {"camp", 1}}})}};
  }
  [[nodiscard]] Json Seen() const {
    auto seen = io::ParseJson(io::testing::ReadText(record));
    return seen ? *seen : Json();
  }
};

TEST_F(ClientBattleRoad, AServerBattlePushedByTheGameServerPlaysToItsEndAgainstTheRoom) {
  for (const int reconnectAfter : {0, 400}) {
    SCOPED_TRACE(reconnectAfter ? "with a reconnect" : "without a reconnect");
    RoomBattle battle;
    ASSERT_GT(battle.peer->Port(), 0);
    auto* manager = ZarnServerBattle::ServerBattleManager::Instance.Get();
    ASSERT_TRUE(manager);
    manager->SetUnits(battle.units);
    struct Restore {
      ZarnServerBattle::ServerBattleManager* manager;
      ~Restore() { manager->SetUnits(std::make_shared<ZarnServerBattle::ServerUnitActions>()); }
    } restore{manager};

    // The game server pushes the battle: its room, code, mission and players.
    Ask("connector.entryHandler.push", Json{{"route", "onBattleEvent"}, {"count", 1}, {"body", battle.push}});
    // The multi-player loading panel is the scripts'; once it has covered
    // the screen it starts the loading scene, as the test does for it here.
    bool loadingStarted = false;
    const auto stepLoading = [&] {
      auto* loader = ZarnDaemon::AsyncLoadSceneManager::Instance.Get();
      if (!loadingStarted && loader && engine::SceneManager::ActiveSceneName() == "MainScene" &&
          loader->CurrentAsyncLoadScene != "MainScene" && !loader->CurrentAsyncLoadScene.empty()) {
        loadingStarted = true;
        loader->LoadLoadingScene(false);
      }
    };
    ASSERT_TRUE(Pump([&] {
      stepLoading();
      return manager->IsBattleStart;
    })) << "the battle did not start; the room saw: " << battle.Seen().dump();
    EXPECT_EQ(ZarnServerBattle::ServerBattleUDPClient::Instance().CurrentUDPStage(),
              ZarnServerBattle::ServerBattleUDPClient::BattleUDPStage::Connected);
    EXPECT_EQ(ZarnGamePlay::BattleManager::Instance->CurrentBattleType(), ZarnGamePlay::BattleTypes::MPVE);
    EXPECT_EQ(manager->MissionId, kClientBattleWonLevel);

    if (reconnectAfter) {
      ASSERT_TRUE(Pump([&] { return manager->IsRecordHandled(reconnectAfter, 12); }));
      battle.units->applied.clear();
      Json again = battle.push;
      again["eventType"] = 4;
      Ask("connector.entryHandler.push", Json{{"route", "onBattleEvent"}, {"count", 1}, {"body", again}});
      ASSERT_TRUE(Pump([&] { return battle.Seen().value("connections", 0) == 2 && manager->IsBattleStart; }))
          << "the rejoin did not start; the room saw: " << battle.Seen().dump();
      EXPECT_TRUE(manager->IsRestarted()) << "the loaded scene is kept";
    }

    // The end record stops the clock; the server's push 7 ends the battle.
    ASSERT_TRUE(Pump([&] { return manager->IsRecordHandled(1000, 15); }));
    EXPECT_FALSE(manager->IsBattleStart);
    Ask("connector.entryHandler.push", Json{{"route", "onTeamMissionEvent"}, {"count", 1}, {"body", {{"eventType", 7}}}});
    EXPECT_EQ(manager->BattleStage(), ZarnServerBattle::BattleStage::None);
    // Every record once, also those the room sent again after the rejoin.
    EXPECT_EQ(battle.units->applied,
              (std::map<std::string, int>{{"birth 1", 1}, {"birth 2", 1}, {"birth 3", 1}, {"birth 10", 1}, {"birth 11", 1},
                                          {"dead 10", 1}, {"hp 10 200", 1}, {"hp 10 0", 1}, {"hp 11 250", 1}, {"hp 11 150", 1}}));

    // What the room saw: the signed connect request first (an unsigned one
    // would have been refused), the loading progress up to 100, never going
    // back, before the count-down.
    const Json seen = battle.Seen();
    ASSERT_TRUE(seen.is_object()) << "the room recorded nothing";
    ASSERT_FALSE(seen["acts"].empty());
    EXPECT_EQ(seen["acts"][0], 1);
    const Json& progress = seen["progress"];
    ASSERT_GE(progress.size(), 2u) << seen.dump();
    for (std::size_t i = 1; i < progress.size(); ++i) EXPECT_GE(progress[i][1].get<int>(), progress[i - 1][1].get<int>());
    EXPECT_EQ(progress.back()[1], 100);

    // The way out: the scripts' result leaves the battle for "MainScene".
    ZarnGamePlay::BattleManager::Instance->EndBattle();
    EXPECT_TRUE(Pump([] { return InMainScene(); }));
  }
}

}  // namespace
}  // namespace zarn::test
#endif
