// The client battle as the running client fights it: the client composed by
// the start-up library and signed in offline, booted from "Startup" into
// "MainScene" on the built sample content, with the player's heroes in its
// player data; the scripts start a map level, the scene flow loads the battle
// scene, and the client battle flow drives its sections and waves with the
// battle screen, its floating numbers and status bars on, until the battle
// ends and the result panel's way out leads back to "MainScene". The levels
// are the benchmark's levels of the sample client battle
// (content/fixtures/make_client_battle_fixture.py): N units a side, melee and
// ranged (homing arrows), shields and stuns, a boss and a later wave.
//
// Timed are the engine's frames from the frame the battle's clock starts to
// the battle's end, at 60 frames and 50 physics steps per simulated second;
// the loading and the way back are not. The heap allocations of warm frames
// (after the first simulated second, before the frame the battle ends in)
// are counted. Run under callgrind with --collect-atstart=no, only the timed
// frames are profiled.
#include "CountingAllocator.h"
#include "GoalReport.h"

#include "../tests/startup/ClientBattleRun.h"

#include "battle/flow/BattleManager.h"
#include "battle/heroes/HeroInstanceFactory.h"
#include "net/data/DataCenterManager.h"
#include "net/data/InstanceDataManager.h"
#include "net/data/Player.h"
#include "platform/engine/Engine.h"
#include "platform/engine/FolderSceneSource.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"
#include "platform/io/Json.h"
#include "shell/AssetLoader.h"
#include "config/GlobalConstants.h"
#include "startup/ClientComposition.h"
#include "startup/Daemon.h"
#include "ui/LoadingScenePanel.h"
#include "ui/UIManager.h"

#include <benchmark/benchmark.h>
#include <cxxabi.h>
#include <execinfo.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

// Under callgrind (--collect-atstart=no), only the timed frames are counted.
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define ZARN_COLLECT_TOGGLE() CALLGRIND_TOGGLE_COLLECT
#else
#define ZARN_COLLECT_TOGGLE() ((void)0)
#endif

namespace {

using Clock = std::chrono::steady_clock;
using zarn::test::ClientBattleRunOptions;
using zarn::test::ClientBattleRunResult;

constexpr double kFrame = 1.0 / 60;
constexpr int kWarmFrames = 60;
constexpr int kSides[] = {5, 10, 20, 40, 100};

// The benchmark's level with n units a side, and the player's team for it:
// the heroes 100 to 103, then the benchmark's heroes 200 on.
int LevelOf(int perSide) {
  int k = 0;
  while (kSides[k] != perSide) ++k;
  return 9811 + k;
}
std::vector<int> TeamOf(int perSide) {
  std::vector<int> team;
  for (int k = 0; k < perSide; ++k) team.push_back(k < 4 ? 100 + k : 200 + (k - 4));
  return team;
}

// The booted client: the engine on the built sample content, the client's
// composition, signed in offline, and in "MainScene".
class BootedClient {
public:
  BootedClient() {
    const std::filesystem::path persistent = std::filesystem::temp_directory_path() / ("zarn_client_battle_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(persistent);
    persistent_ = persistent;
    zarn::engine::EngineConfig config;
    config.application.persistentDataPath = persistent.string();
    config.application.streamingAssetsPath = ZARN_CONTENT_DIR;
    config.resourcesFolder = (std::filesystem::path(ZARN_CONTENT_DIR) / "Resources").string();
    engine_ = std::make_unique<zarn::engine::Engine>(config);
    zarn::engine::SceneManager::AddSource(std::make_shared<zarn::engine::FolderSceneSource>(ZARN_CONTENT_DIR));
    std::string error;
    ok_ = composition_.Compose(ZarnDaemon::ClientSetup{}, error) && zarn::engine::SceneManager::LoadScene("Startup");
    for (int i = 0; ok_ && i < 5000 && !InMainScene(); ++i) Frame(kFrame);
    ok_ = ok_ && InMainScene();
    if (ok_) GiveHeroes();
  }
  ~BootedClient() {
    composition_.Stop();
    AssetBundleManagement::AssetLoader::WaitForMerge();
    engine_.reset();
    AssetBundleManagement::AssetLoader::Reset();
    ZarnDaemon::Daemon::ResetRegistry();
    std::error_code ec;
    std::filesystem::remove_all(persistent_, ec);
  }
  BootedClient(const BootedClient&) = delete;
  BootedClient& operator=(const BootedClient&) = delete;

  [[nodiscard]] bool Ok() const { return ok_; }
  [[nodiscard]] ZarnGamePlay::Player& Player() const { return *player_; }

  void Frame(double dt) {
    AssetBundleManagement::AssetLoader::WaitForMerge();
    engine_->Frame(dt);
  }
  void FrameOnly(double dt) { engine_->Frame(dt); }

private:
  static bool InMainScene() {
    const auto* panel =
        dynamic_cast<ZarnGameUI::LoadingScenePanel*>(ZarnGameUI::UIManager::GetUI(ZarnGameUI::PanelName::LoadingScenePanel));
    return zarn::engine::SceneManager::ActiveSceneName() == "MainScene" && panel && !panel->IsShown();
  }

  // The player and the player's heroes as a signed-in session holds them:
  // the characters of every benchmark team, each its own star level's hero.
  void GiveHeroes() {
    auto* daemon = zarn::engine::SceneObject::Find(ZarnAux::GlobalConstants::DaemonObjectName);
    if (!daemon) {
      ok_ = false;
      return;
    }
    player_ = daemon->GetComponent<ZarnGamePlay::Player>();
    if (!player_) player_ = daemon->AddComponent<ZarnGamePlay::Player>();
    ZarnDaemon::Daemon::Player = zarn::engine::Handle<ZarnGamePlay::Player>(player_);
    ZarnGamePlay::InstanceDataManager::GetInstance().SetHeroInstances(std::make_shared<ZarnGamePlay::HeroInstanceFactory>());
    zarn::io::Json heroes = zarn::io::Json::object();
    for (int cid : TeamOf(kSides[std::size(kSides) - 1])) {
      const int proto = cid < 200 ? cid : 100 + cid % 4;
      zarn::io::Json skills = zarn::io::Json::array();
      for (int k = 1; k <= 3; ++k) skills.push_back({{"id", proto * 10 + k}, {"level", 1}});
      // As the test game server describes an own hero (tools/peers/pomelo).
      heroes[std::to_string(100000 + cid)] = {
          {"_id", 100000 + cid},  {"cid", cid},         {"heroId", cid},       {"level", 1},
          {"star", 1},            {"quality", 1},       {"qualityId", 1},      {"battlePoint", 1000},
          {"attrs", {1000, 100, 0, 10, 10}}, {"soulId", 0}, {"plate", zarn::io::Json::object()}, {"exp", 0},
          {"skills", skills},     {"equips", zarn::io::Json::object()}, {"skin", 0}};
    }
    auto& store = ZarnGamePlay::DataCenterManager::GetInstance();
    store.DoUpdateGameDataJob("user_hero", zarn::io::JsonNode::FromJson(heroes));
    // These heroes replace the offline player's: its formation goes too, so
    // the main city between the battles stands empty.
    store.UpdateUserDataByKey("user_formation&&d1&&heros", zarn::io::Json::array());
  }

  std::filesystem::path persistent_;
  std::unique_ptr<zarn::engine::Engine> engine_;
  ZarnDaemon::ClientComposition composition_;
  ZarnGamePlay::Player* player_ = nullptr;
  bool ok_ = false;
};

BootedClient* gClient = nullptr;

// With ZARN_ALLOCATION_SITES set, the call stacks of the warm frames'
// allocations are kept (the first few thousand) and the most frequent printed
// at the end: where the allocations per warm frame come from.
struct AllocationSites {
  static constexpr std::size_t kDepth = 14, kKept = 8192;
  // Stacks are told apart by their innermost frames, below the hook.
  static constexpr int kShown = 7;
  std::array<std::array<void*, kDepth>, kKept> stacks{};
  std::array<int, kKept> depths{};
  std::size_t kept = 0;

  static void Record(std::size_t);
  void Print() const {
    std::map<std::vector<void*>, int> counts;
    for (std::size_t i = 0; i < kept; ++i)
      ++counts[std::vector<void*>(stacks[i].begin() + 2, stacks[i].begin() + std::clamp(depths[i], 2, kShown + 2))];
    std::vector<std::pair<int, std::vector<void*>>> sorted;
    for (const auto& [stack, n] : counts) sorted.emplace_back(n, stack);
    std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::printf("\nAllocation sites of warm frames (%zu kept):\n", kept);
    for (std::size_t k = 0; k < std::min<std::size_t>(sorted.size(), 40); ++k) {
      std::printf("%6d allocations:\n", sorted[k].first);
      char** names = backtrace_symbols(sorted[k].second.data(), static_cast<int>(sorted[k].second.size()));
      for (std::size_t f = 0; names && f < sorted[k].second.size(); ++f) {
        std::string name = names[f];
        const auto open = name.find('('), plus = name.find('+', open);
        if (open != std::string::npos && plus != std::string::npos) {
          int status = 0;
          char* plain = abi::__cxa_demangle(name.substr(open + 1, plus - open - 1).c_str(), nullptr, nullptr, &status);
          if (plain) name = std::string(plain).substr(0, 160);
          std::free(plain);
        }
        std::printf("         %s\n", name.c_str());
      }
      std::free(names);
    }
  }
};
AllocationSites* gSites = nullptr;
void AllocationSites::Record(std::size_t) {
  AllocationSites* sites = gSites;
  if (!sites || sites->kept >= kKept) return;
  const std::size_t i = sites->kept++;
  sites->depths[i] = backtrace(sites->stacks[i].data(), static_cast<int>(kDepth));
}

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Whole client battles of the level with `perSide` units a side.
void BM_ClientBattle(benchmark::State& state) {
  const int perSide = static_cast<int>(state.range(0));
  if (!gClient || !gClient->Ok()) {
    state.SkipWithError("the client did not boot into \"MainScene\"");
    return;
  }
  gClient->Player().PlayerTeamIds = TeamOf(perSide);
  double simulated = 0;
  double wall = 0;
  long long warmAllocations = 0;
  long long warmFrames = 0;
  long long allocatingFrames = 0;
  std::vector<long long> frameAllocations;
  frameAllocations.reserve(60 * 600);
  std::uint64_t seed = 1;
  for (auto _ : state) {
    frameAllocations.clear();
    double seconds = 0;
    ClientBattleRunOptions options;
    options.levelId = LevelOf(perSide);
    options.seed = seed++;
    options.maxFrames = 60 * 600;
    options.frame = [&](double dt) {
      AssetBundleManagement::AssetLoader::WaitForMerge();
      const ZarnGamePlay::BattleManager* manager = ZarnGamePlay::BattleManager::Instance.Get();
      const bool timing = manager && !manager->AllActors.empty() && manager->IsBattleStartTiming();
      const bool warm = timing && frameAllocations.size() >= static_cast<std::size_t>(kWarmFrames);
      if (warm && gSites) zarn::bench::gAllocationHook = &AllocationSites::Record;
      const long long before = zarn::bench::gAllocations.load(std::memory_order_relaxed);
      const Clock::time_point start = Clock::now();
      if (timing) ZARN_COLLECT_TOGGLE();
      gClient->FrameOnly(dt);
      if (timing) ZARN_COLLECT_TOGGLE();
      const Clock::duration took = Clock::now() - start;
      zarn::bench::gAllocationHook = nullptr;
      if (!timing) return;
      seconds += Seconds(took);
      frameAllocations.push_back(zarn::bench::gAllocations.load(std::memory_order_relaxed) - before);
    };
    const ClientBattleRunResult result = zarn::test::RunClientBattle(options);
    if (!result.ended || !result.backInMain) {
      state.SkipWithError("the battle did not end, or the client did not get back to \"MainScene\"");
      break;
    }
    state.SetIterationTime(seconds);
    wall += seconds;
    simulated += static_cast<double>(frameAllocations.size()) * kFrame;
    // The frame the battle ends in does the end's one-off work.
    for (std::size_t i = kWarmFrames; i + 1 < frameAllocations.size(); ++i) {
      warmAllocations += frameAllocations[i];
      allocatingFrames += frameAllocations[i] > 0;
      ++warmFrames;
    }
  }
  state.counters["x_realtime"] = simulated / wall;
  state.counters["us_per_sim_s"] = wall / simulated * 1e6;
  state.counters["sim_s"] = simulated / static_cast<double>(state.iterations());
  state.counters["allocs_per_warm_frame"] =
      warmFrames ? static_cast<double>(warmAllocations) / static_cast<double>(warmFrames) : 0;
  state.counters["allocating_frames_pct"] =
      warmFrames ? 100.0 * static_cast<double>(allocatingFrames) / static_cast<double>(warmFrames) : 0;
}
BENCHMARK(BM_ClientBattle)->Arg(5)->Arg(10)->Arg(20)->Arg(40)->Arg(100)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // Keep the console for errors, as a batch run would.
  zarn::engine::Log::SetLevel(zarn::engine::LogLevel::Error);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  std::unique_ptr<AllocationSites> sites;
  if (std::getenv("ZARN_ALLOCATION_SITES")) {
    sites = std::make_unique<AllocationSites>();
    void* warmUp[2];
    backtrace(warmUp, 2);  // loads the unwinder now, not inside a traced allocation
    gSites = sites.get();
  }
  auto client = std::make_unique<BootedClient>();
  gClient = client.get();
  zarn::bench::TimesReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  gClient = nullptr;
  client.reset();
  if (sites) sites->Print();

  using zarn::bench::AtMost;
  const auto row = [&](int perSide) { return "BM_ClientBattle/" + std::to_string(perSide) + "/manual_time"; };
  std::printf("\nGoals (medians where repeated):\n");
  const struct {
    int perSide;
    double goal;
  } realTime[] = {{5, 2000}, {10, 0}, {20, 300}, {40, 0}, {100, 20}};
  for (const auto& [perSide, goal] : realTime) {
    const double ratio = reporter.Counter(row(perSide), "x_realtime");
    const double allocations = reporter.Counter(row(perSide), "allocs_per_warm_frame");
    if (goal > 0)
      std::printf("  %3d v %-3d client battle: %8.0fx real time, goal at least %5.0fx: %s;", perSide, perSide, ratio, goal,
                  ratio >= goal ? "met" : "missed");
    else
      std::printf("  %3d v %-3d client battle: %8.0fx real time;                            ", perSide, perSide, ratio);
    std::printf(" %.3f allocations per warm frame, goal 0: %s\n", allocations, AtMost(allocations, 0));
  }
  for (std::size_t i = 1; i < std::size(kSides); ++i) {
    const double before = reporter.Counter(row(kSides[i - 1]), "us_per_sim_s");
    const double after = reporter.Counter(row(kSides[i]), "us_per_sim_s");
    // 40 -> 100 is more than a doubling: the factor per doubling of its units.
    const double factor = std::pow(after / before, 1.0 / std::log2(static_cast<double>(kSides[i]) / kSides[i - 1]));
    std::printf("  %3d -> %3d units: %8.1f -> %8.1f us per simulated second, %4.2fx per doubling, goal at most 3x: %s\n",
                2 * kSides[i - 1], 2 * kSides[i], before, after, factor, AtMost(factor, 3));
  }
  return 0;
}
