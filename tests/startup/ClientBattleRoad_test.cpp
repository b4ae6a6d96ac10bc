// One client battle through the running client: booted from "Startup",
// entered into the game on the Pomelo test server (tools/peers/pomelo, on
// 127.0.0.1), the scripts start a map level, the scene flow loads the battle
// scene through "LoadingScene", the battle is fought with a fixed seed and
// ends, its end-of-battle request reaches the server, the result panel opens
// with the reply, and the way out leads back to "MainScene" with nothing of
// the battle left behind. The won run's event log is kept as
// golden/client_battle_seed7.log (rewrite it with ZARN_WRITE_GOLDEN=1 and say
// why in the change).
#include "ClientBattleRun.h"
#include "SceneFlowFixture.h"
#include "../net/pomelo/PomeloPeer.h"

#include "config/GlobalConstants.h"
#include "net/connection/NetWorkConnection.h"
#include "net/data/DataCenterManager.h"
#include "net/data/Player.h"
#include "net/pomelo/PomeloClient.h"
#include "platform/engine/Handle.h"
#include "platform/engine/detail/World.h"
#include "platform/io/NetService.h"
#include "platform/ui/DialogRecorder.h"
#include "shell/NotificationCenter.h"
#include "shell/PoolManager.h"
#include "shell/SceneObjectProperties.h"
#include "startup/ClientNetWorkHost.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <map>
#include <thread>

#ifdef ZARN_NODE
namespace zarn::test {
namespace {

using namespace std::chrono_literals;
using ZarnGamePlay::NetWorkConnection;
using Json = io::Json;

// What must be back to its count after a battle: the bus handlers, the
// routines, the object pool's queues of battle data and its template copies
// (idle ones by template, and the ones lent out and not given back).
struct Counts {
  std::size_t handlers = 0, routines = 0;
  std::vector<std::size_t> queues;
  std::map<std::string, std::size_t> idleCopies;
  std::size_t lentCopies = 0;
  friend bool operator==(const Counts&, const Counts&) = default;
};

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
  static void SetUpTestSuite() { peer_ = new PomeloPeer({"--heartbeat", "1"}); }
  static void TearDownTestSuite() {
    delete peer_;
    peer_ = nullptr;
  }

  void SetUp() override {
    SceneFlowFixture::SetUp();
    ASSERT_GT(peer_->Port(), 0) << "the Pomelo peer did not start:\n" << peer_->Log();
    StartClient();
    ASSERT_TRUE(ReachMainScene());
    EnterGame();
  }
  void TearDown() override {
    if (net) net->DisConnectNetWork();
    ui::DialogRecorder::Reset();
    SceneFlowFixture::TearDown();
  }

  // The session as the network start-up makes it, entered on the game server.
  void EnterGame() {
    engine::SceneObject* daemon = engine::SceneObject::Find(ZarnAux::GlobalConstants::DaemonObjectName);
    ASSERT_TRUE(daemon);
    net = daemon->AddComponent<NetWorkConnection>();
    ZarnDaemon::Daemon::NetWorkConnection = engine::Handle<NetWorkConnection>(net);
    player = daemon->GetComponent<ZarnGamePlay::Player>();
    if (!player) player = daemon->AddComponent<ZarnGamePlay::Player>();
    ZarnDaemon::Daemon::Player = engine::Handle<ZarnGamePlay::Player>(player);
    net->SetHost(std::make_shared<ZarnDaemon::ClientNetWorkHost>(""));
    net->SetPlayer(player);
    net->SetTimeManager(ZarnDaemon::Daemon::TimeManager.Get());
    net->SetPomeloClientFactory([this] { return std::make_shared<ZarnGamePlay::PomeloClient>(service); });
    net->UID = 7001;
    net->AuthToken = "any";
    net->Connector = Json{{"host", "127.0.0.1"}, {"port", peer_->Port()}};
    net->DoInitPomeloClientJob(false);
    ASSERT_TRUE(Pump([&] { return net->IsInGame && InMainScene(); })) << peer_->Log();
    // The team panel's choice, by a player far enough for automatic battle
    // (the test server's player stays below it: other tests see its progress
    // advance to the missions they win).
    player->PlayerTeamIds = kClientBattleTeam;
    ZarnGamePlay::DataCenterManager::GetInstance().UpdateUserDataByKey("user_mission&&progress", 101003);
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
    if (net && net->IsRequesting()) std::this_thread::sleep_for(1ms);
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
    EXPECT_TRUE(Pump([&] { return got.has_value(); })) << peer_->Log();
    return got.value_or(Json());
  }
  // The battle requests the peer received since the last look.
  Json Received() { return Ask("connector.battleHandler.received", Json::object()); }

  static Counts Now() {
    Counts counts;
    counts.handlers = ZarnNotification::NotificationCenter::GetInstance().HandlerCount();
    counts.routines = engine::Engine::Current()->GetWorld().routines.PendingCount();
    const auto* pool = ZarnGamePlay::PoolManager::Instance.Get();
    EXPECT_TRUE(pool) << "the start-up object has no object pool";
    if (!pool) return counts;
    const auto q = pool->QueuedCounts();
    counts.queues = {q.skillEffects, q.buffs, q.serverBuffs, q.buffData, q.actorLists, q.intLists, q.stringLists, q.jsonData};
    for (const auto& [key, idle] : pool->TemplatePools) counts.idleCopies[key] = idle.size();
    counts.lentCopies = LentCopies();
    return counts;
  }

  // The battle of the level, from the scripts' start to its result panel
  // (what the test sees there goes into `seen`) and back to "MainScene".
  ClientBattleRunResult Fight(int levelId, EndSeen& seen) {
    ClientBattleRunOptions options;
    options.levelId = levelId;
    options.frame = [this](double dt) {
      Frame(dt);
      mostLent = std::max(mostLent, LentCopies());
    };
    options.afterEnd = [&] {
      const bool opened = Pump([] {
        const auto& open = ui::DialogRecorder::Open();
        return open && open->key.rfind("Battle", 0) == 0 && open->key.ends_with("Panel");
      });
      EXPECT_TRUE(opened) << "no result panel; the server's log:\n" << peer_->Log();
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

  static inline PomeloPeer* peer_ = nullptr;
  io::NetService service{[](std::function<void()> action) { action(); }};
  NetWorkConnection* net = nullptr;
  ZarnGamePlay::Player* player = nullptr;
  std::size_t mostLent = 0;  // the most pool copies in use at once in a battle
};

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) text += line + "\n";
  return text;
}

// The request's body as the server received it, without its transport id.
Json BodyOf(const Json& received) {
  if (!received.is_array() || received.size() != 1) return received;
  Json body = received[0].value("body", Json());
  if (body.is_object()) body.erase("transId");
  return Json{{"route", received[0].value("route", "")}, {"body", body}};
}

TEST_F(ClientBattleRoad, AWonBattleReportsItsEndOpensTheVictoryPanelAndLeavesNothingBehind) {
  EndSeen seen;
  const ClientBattleRunResult won = Fight(kClientBattleWonLevel, seen);
  ASSERT_FALSE(HasFailure());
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
  const std::string path = std::string(ZARN_GOLDEN_DIR) + "/client_battle_seed7.log";
  if (std::getenv("ZARN_WRITE_GOLDEN")) std::ofstream(path) << Joined(won.log);
  std::ifstream in(path);
  ASSERT_TRUE(in) << path;
  std::stringstream golden;
  golden << in.rdbuf();
  EXPECT_EQ(Joined(won.log), golden.str());

  // A second battle in the same process: the same log, and afterwards the
  // same handlers, routines and pools as before it.
  const Counts before = Now();
  EndSeen again;
  const ClientBattleRunResult second = Fight(kClientBattleWonLevel, again);
  EXPECT_EQ(Joined(second.log), Joined(won.log));
  EXPECT_EQ(again.panel ? again.panel->key : "", "BattleVictoryPanel");
  const Counts after = Now();
  EXPECT_EQ(after.handlers, before.handlers);
  EXPECT_EQ(after.routines, before.routines);
  EXPECT_EQ(after.queues, before.queues);
  EXPECT_EQ(after.idleCopies, before.idleCopies);
  EXPECT_EQ(after.lentCopies, before.lentCopies);
  // The battle took its avatars, effects and widgets from the pool.
  EXPECT_GT(mostLent, before.lentCopies);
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

}  // namespace
}  // namespace zarn::test
#endif
