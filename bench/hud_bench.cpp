// The widgets over the actors as the battle drives them: DamageShow through
// the actors' HUD seam (the text composed in the widget's reused buffer and
// handed to its floating-text list), and a frame of 40 actors whose five
// lists each keep three texts moving (hits keep coming as old texts expire,
// on a real-time clock that advances one 60th of a second a frame). Both
// count the allocations once warm; the goals are printed beside the figures.
// The floating numbers' format records come from the sample table, as the
// client loads them, so the texts are composed with their formats.
#include "battle/actors/Actor.h"
#include "battle/hud/FloatingTextList.h"
#include "battle/hud/HeroStatusInfoBar.h"
#include "battle/hud/HudActorWidgets.h"
#include "battle/hud/HudServices.h"
#include "battle/hud/NumberFloating.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Template.h"
#include "platform/ui/UIWidget.h"
#include "records/StaticConfigManager.h"
#include "shell/TimeManagerClock.h"

#include "CountingAllocator.h"
#include "GoalReport.h"
#include "RecordTables.h"

#include <benchmark/benchmark.h>
#include <fmt/core.h>

#include <array>
#include <chrono>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string_view>
#include <vector>

using zarn::bench::gAllocations;

namespace {

using namespace ZarnGamePlay;
using ZarnGameUI::FloatingTextList;
using ZarnGameUI::HudActorWidgets;
using ZarnGameUI::NumberFloating;
using zarn::engine::SceneObject;

constexpr double kDamageShowGoalMicroseconds = 2;
constexpr double kFrameGoalMicroseconds = 200;
constexpr int kActors = 40;
constexpr int kTextsPerList = 3;
constexpr const char* kLists[] = {"DodgeHud", "NormalHud", "CriticalHud", "BuffHud", "BlockHud"};

class BenchClock final : public TimeManagerClock {
public:
  [[nodiscard]] std::chrono::nanoseconds Monotonic() const override { return now; }
  [[nodiscard]] std::chrono::system_clock::time_point WallClock() const override { return {}; }
  std::chrono::nanoseconds now{};
};

// Copies of the widget templates, made at once as an idle pooled copy is:
// the status bar in code, the floating numbers from their shipped templates
// (their format record ids and lists), with the lists on the bench's clock.
class CodePool final : public ActorAvatarSource {
public:
  explicit CodePool(std::shared_ptr<BenchClock> clock) : clock_(std::move(clock)) {}
  void Instantiate(const std::string& url, const zarn::engine::Vector3&, const zarn::engine::Quaternion&, SceneObject* parent,
                   bool, Ready ready) override {
    if (url == HudActorWidgets::kStatusBar) {
      SceneObject& root = SceneObject::Create(url, parent);
      root.AddComponent<zarn::ui::UIWidget>();
      root.AddComponent<HeroStatusInfoBar>();
      ready(&root);
      return;
    }
    SceneObject* root = zarn::engine::SceneManager::Instantiate(TemplateOf(url), parent);
    for (FloatingTextList* list : root->GetComponentsInChildren<FloatingTextList>(true)) list->SetClock(clock_);
    ready(root);
  }
  void Store(SceneObject* object, float) override { object->SetActive(false); }

private:
  const zarn::engine::Template& TemplateOf(const std::string& url) {
    auto found = templates_.find(url);
    if (found != templates_.end()) return found->second;
    const std::string path = std::string(ZARN_SOURCE_DIR) + "/content/bundles/templates/" +
                             url.substr(std::string_view("ZarnTemplates/").size()) + ".prefab";
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return templates_.emplace(url, zarn::engine::Template::Parse(text.str(), url)).first->second;
  }

  std::shared_ptr<BenchClock> clock_;
  std::map<std::string, zarn::engine::Template> templates_;
};

// The format records of the floating numbers, from the sample table's source.
void LoadFloatingFormats() {
  std::ifstream in(std::string(ZARN_SOURCE_DIR) + "/content/tables/battle_floating.json");
  const auto doc = records_test::Json::parse(in);
  records_test::LoadTables({{"battle_floating", doc["tables"][0]["rows"]}});
  StaticConfigManager::GetInstance().InitConfigData();
}

struct HudBattle {
  HudBattle() {
    LoadFloatingFormats();
    ZarnGameUI::HudServices services;
    services.Pool = std::make_shared<CodePool>(clock);
    ZarnGameUI::Hud::SetServices(services);
    for (int i = 0; i < kActors; ++i) {
      auto* actor = SceneObject::Create("Unit" + std::to_string(i)).AddComponent<Actor>();
      actor->ActorId = i + 1;
      actor->Side = i % 2 ? BattleSide::Enemy : BattleSide::Player;
      actor->Object().SetTag(i % 2 ? "Enemy" : "Player");
      hud->InitStatusInfoBar(*actor, [] {});
      actors.push_back(actor);
      nextHit.push_back(std::chrono::milliseconds(25 * i));
    }
  }
  ~HudBattle() { ZarnGameUI::Hud::SetServices({}); }

  // One hit of every kind a list shows, so each list gets a text; distinct
  // amounts, as hits have, so the same-text filter lets them through. The
  // amounts keep four digits, as the hits of one battle keep a magnitude:
  // a label's text grows its room on the first long text only.
  void Hit(Actor& actor, int serial) {
    const int amount = 1000 + serial * 7919 % 9000;
    const BattleSide side = actor.Side;
    hud->DamageShow(actor, static_cast<float>(amount), side, DamageResultTypes::Normal, BuffEffectType::None);
    hud->DamageShow(actor, static_cast<float>(amount), side, DamageResultTypes::Critical, BuffEffectType::None);
    hud->DamageShow(actor, static_cast<float>(amount), side, DamageResultTypes::Miss, BuffEffectType::None);
    hud->ShowBuffHint(actor, amount % 2 ? "buff_attack_up" : "buff_defence_up");
    hud->ShowInterruptHint(actor);
  }
  // Every actor is hit once a second (the actors a fortieth of a second
  // apart), so each of its lists, whose texts live three seconds, keeps
  // three texts moving.
  void HitsOfThisFrame() {
    for (std::size_t i = 0; i < actors.size(); ++i) {
      if (clock->now < nextHit[i]) continue;
      Hit(*actors[i], ++amount);
      nextHit[i] += std::chrono::seconds(1);
    }
  }
  void Frame() {
    clock->now += std::chrono::microseconds(16667);
    engine.Frame(1.0 / 60);
  }

  zarn::engine::Engine engine;
  std::shared_ptr<BenchClock> clock = std::make_shared<BenchClock>();
  std::shared_ptr<HudActorWidgets> hud = std::make_shared<HudActorWidgets>();
  std::vector<Actor*> actors;
  std::vector<std::chrono::nanoseconds> nextHit;
  int amount = 0;
};

void BM_DamageShow(benchmark::State& state) {
  HudBattle battle;
  Actor& target = *battle.actors[1];
  // Warm: every list of the widget holds its most texts and its parked ones.
  for (int i = 0; i < 20; ++i) battle.Hit(target, 1000 + i);
  const long long before = gAllocations.load();
  int amount = 12345;
  static constexpr std::array<DamageResultTypes, 4> kResults{DamageResultTypes::Normal, DamageResultTypes::Critical,
                                                             DamageResultTypes::Hit, DamageResultTypes::Normal};
  static constexpr std::array<BuffEffectType, 4> kCodes{BuffEffectType::None, BuffEffectType::Single_Physical_Damage,
                                                        BuffEffectType::AOE_Spell_Damage, BuffEffectType::Single_Increase_HP};
  std::size_t i = 0;
  for (auto _ : state) {
    battle.hud->DamageShow(target, static_cast<float>(amount++), target.Side, kResults[i & 3], kCodes[i & 3]);
    ++i;
  }
  const auto allocations = static_cast<double>(gAllocations.load() - before);  // before the counters' own
  state.counters["allocations_per_call"] = benchmark::Counter(allocations, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_DamageShow)->Unit(benchmark::kNanosecond);

void BM_FortyActorsFrame(benchmark::State& state) {
  HudBattle battle;
  // Warm: four quick hits on everybody, so every list has made the entries
  // of its most texts and the one that pushes the oldest out; then ten
  // seconds of battle.
  for (int k = 0; k < kTextsPerList + 1; ++k) {
    for (Actor* actor : battle.actors) battle.Hit(*actor, ++battle.amount);
    battle.clock->now += std::chrono::milliseconds(250);
  }
  for (int i = 0; i < 600; ++i) {
    battle.HitsOfThisFrame();
    battle.Frame();
  }
  const long long before = gAllocations.load();
  for (auto _ : state) {
    battle.HitsOfThisFrame();
    battle.Frame();
  }
  const auto allocations = static_cast<double>(gAllocations.load() - before);  // before the counters' own
  state.counters["allocations_per_frame"] = benchmark::Counter(allocations, benchmark::Counter::kAvgIterations);
  std::size_t active = 0;
  for (Actor* actor : battle.actors) {
    NumberFloating* numbers = battle.hud->NumbersOf(*actor);
    for (auto* list : {numbers->DodgeHud.Get(), numbers->NormalHud.Get(), numbers->CriticalHud.Get(), numbers->BuffHud.Get(),
                       numbers->BlockHud.Get()})
      active += list->ActiveEntries().size();
  }
  state.counters["active_texts"] = static_cast<double>(active);
  state.counters["lists"] = static_cast<double>(kActors * std::size(kLists));
}
BENCHMARK(BM_FortyActorsFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  zarn::bench::TimesReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  const double show = reporter.Time("BM_DamageShow") / 1000.0;
  const double frame = reporter.Time("BM_FortyActorsFrame");
  fmt::print("DamageShow: {:.3f} us a call, {:.2f} allocations (goal: under {:.0f} us and none, {:.2f} of the goal: {})\n", show,
             reporter.Counter("BM_DamageShow", "allocations_per_call"), kDamageShowGoalMicroseconds,
             show / kDamageShowGoalMicroseconds, zarn::bench::AtMost(show, kDamageShowGoalMicroseconds));
  fmt::print("{} actors, {} texts moving: {:.1f} us a frame, {:.2f} allocations (goal: under {:.0f} us and none, {:.2f} of the "
             "goal: {})\n",
             kActors, reporter.Counter("BM_FortyActorsFrame", "active_texts"), frame,
             reporter.Counter("BM_FortyActorsFrame", "allocations_per_frame"), kFrameGoalMicroseconds,
             frame / kFrameGoalMicroseconds, zarn::bench::AtMost(frame, kFrameGoalMicroseconds));
  return 0;
}
