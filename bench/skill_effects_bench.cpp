// Skill effects per frame: 200 live effects of 10 casters stepped in one
// frame, as the effect managers step them (goal: under 50 us a frame). Each
// effect is a circle of radius 5 around its caster over 20 enemies, narrowed
// to the nearest 3, delivering a restacking buff every 0.5 s through the
// receivers' buff managers; the effects were started over 30 frames, so about
// one in 30 delivers in any frame, as in a fight. At the end the mean frame
// time is printed beside its goal.
//
// For stable figures: a Release build, pinned to one core, with repetitions:
//   taskset -c 2 build/bench/skill_effects_bench --benchmark_repetitions=5
#include "RecordTables.h"
#include "battle/actors/Actor.h"
#include "battle/actors/ActorBuffCarrier.h"
#include "battle/actors/FindAttackTargetsAI.h"
#include "battle/actors/SkillEffectManager.h"
#include "battle/heroes/Hero.h"
#include "battle/heroes/buffs/BuffBattleServices.h"
#include "battle/heroes/buffs/BuffManager.h"
#include "battle/skills/Skill.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"

#include <benchmark/benchmark.h>
#include <fmt/core.h>

#include <chrono>
#include <memory>
#include <vector>

namespace {

using namespace ZarnGamePlay;
using records_test::Json;

// The simulated step, not measured time. Battle::Frame and Buffs::FrameDeltaTime both use it, so
// effects and buffs agree on the length of a frame.
constexpr float kFrame = 1.0f / 60;
constexpr double kGoalMicroseconds = 50;
double gMeanMicroseconds = 0;
std::size_t gLiveEffects = 0;

struct Fight : ActorBattleServices {
  ActorList players, enemies;
  // The side is relative to the viewer: BattleSide::Player means the viewer's own camp and the
  // other value the opposing one. Viewed from Enemy, Player therefore gives the enemies list and
  // Enemy gives players. The result refers to a member list, so it stays valid only as long as
  // this Fight.
  const ActorList& GetBattleCampTargetsBySide(BattleSide view, BattleSide side) const override {
    return (view == BattleSide::Player) == (side == BattleSide::Player) ? players : enemies;
  }
  bool IsClientBattle() const override { return true; }
  bool IsCheckPointBattle() const override { return true; }
};

struct Buffs : BuffBattleServices {
  int CurrentBattleType() const override { return 1; }
  float FrameDeltaTime() const override { return kFrame; }
  // Does nothing, so the measured frame holds no presentation work beyond the call itself.
  void Present(const BuffPresentationCall&) override {}
};

class Battle {
public:
  Battle() {
    // Clears the cached records before the new tables are loaded, so a later Battle in the same
    // process does not get items built for an earlier one.
    StaticConfigManager::GetInstance().InitConfigData();
    // The effects must outlast the benchmark. A duration of 1e5 s over 200000 deliveries is one
    // every 0.5 s, and at 60 frames a second it lasts 6 million frames. The buff's 1e6 s is longer
    // still.
    records_test::LoadTables(
        {{"hero_character", Json::array({Json{{"id", 10}}})},
         {"skill_base", Json::array({Json{{"id", 1}, {"releaseType", 2}, {"commonEffect", records_test::IntRows({{10}})}}})},
         {"skill_effect", Json::array({Json{{"id", 10},
                                            {"targetSide", 1},
                                            {"targetType", records_test::IntRows({{3}})},
                                            {"targetCount", 3},
                                            {"rangeType", 1},
                                            {"rangePoint", 2},
                                            {"rangeValue", records_test::Floats({5})},
                                            {"effectTimer", 1},
                                            {"effectDuration", 1e5},
                                            {"effectCount", 200000},
                                            {"effectBuffs", records_test::Ints({100})}}})},
         {"buff_base", Json::array({Json{{"id", 100},
                                         {"effects", records_test::FloatRows({{301}})},
                                         {"buffDuration", 1e6},
                                         {"maxLayers", 5},
                                         {"chance", records_test::Floats({1, 0, 0, 0})}}})},
         {"buff_base_skin", Json::array()},
         {"skill_effect_skin", Json::array()}});
    // The actor services share this object, and Add fills its lists through the same pointer, so
    // units added later become visible as targets without setting the services again.
    fight = std::make_shared<Fight>();
    ActorServices services;
    services.Battle = fight;
    Actor::SetServices(std::move(services));
    BuffManager::SetBattleServices(std::make_shared<Buffs>());
    for (int i = 0; i < 10; ++i) casters.push_back(Add(BattleSide::Player, static_cast<float>(i % 5), static_cast<float>(i / 5)));
    // The column repeats every 4 units and the row every 5, so the 20 enemies take 20 different
    // places; enemy 13 stands at x = 3, z = 1. The five at x = 2 are within about 3.6 of every
    // caster, so a radius of 5 finds more than the 3 targets kept.
    for (int i = 0; i < 20; ++i) Add(BattleSide::Enemy, 2.0f + static_cast<float>(i % 4), static_cast<float>(i % 5) - 2.0f);
    skill = InstanceDataObject::Create<Skill>(1);
    // 200 effects started over 30 frames, so their deliveries are spread.
    for (int e = 0; e < 200; ++e) {
      // Deals the effects out in turn, 20 to each caster.
      Actor* caster = casters[static_cast<std::size_t>(e % 10)];
      caster->GetComponent<SkillEffectManager>()->SendSkillBuff(skill, caster, 0, nullptr, SkillEffectiveTimeTypes::Common, 0);
      // Steps a frame after every seventh effect, 28 times in all, with the last four effects
      // started after the final step. At 30 frames between deliveries, a measured frame then has
      // about 200 / 30, or 7, of them.
      if (e % 7 == 6) Frame();
    }
    // One simulated second, about two delivery intervals, so the first deliveries happen before
    // timing starts.
    for (int i = 0; i < 60; ++i) Frame();
  }
  // The order matters: buffs are cleared while their services are still set and the actors still
  // exist. The static services are then reset, so they do not keep a Fight whose lists point at
  // actors of a destroyed engine.
  ~Battle() {
    for (Actor* a : fight->enemies) ActorBuffCarrier::Of(a)->ClearAllBuffs();
    BuffManager::SetBattleServices(nullptr);
    Actor::SetServices(ActorServices{});
  }

  // Steps the casters' effect managers and nothing else; the engine's own frame and the receivers
  // are not stepped here.
  void Frame() {
    for (Actor* caster : casters) caster->GetComponent<SkillEffectManager>()->Step(kFrame);
  }
  [[nodiscard]] std::size_t LiveEffects() const {
    std::size_t n = 0;
    for (Actor* caster : casters) n += caster->GetComponent<SkillEffectManager>()->TotalSkillEffects().size();
    return n;
  }

private:
  // Needs the tables and the actor services in place first, since it builds a character item from
  // row 10. Ids count up from 1, so the casters get 1 to 10 and the enemies 11 to 30.
  Actor* Add(BattleSide side, float x, float z) {
    auto& object = zarn::engine::SceneObject::Create("unit");
    object.GetTransform().SetPosition(zarn::engine::Vector3(x, 0, z));
    auto* actor = object.AddComponent<Actor>();
    object.AddComponent<FindAttackTargetsAI>()->SetAttacker(actor);
    object.AddComponent<SkillEffectManager>();
    auto hero = InstanceDataObject::Create<Hero>(1);
    hero->CharacterItem = HeroCharacterItem(10);
    actor->SetHero(hero);
    actor->Side = side;
    actor->ActorId = ++nextId;
    actor->Type = ActorType::Actor;
    actor->State = Actor::States::InCheckPointBattle;
    (side == BattleSide::Player ? fight->players : fight->enemies).push_back(actor);
    return actor;
  }

public:
  // Declared first so that it is destroyed last, after the members that point into its scene.
  zarn::engine::Engine engine;
  std::shared_ptr<Fight> fight;
  std::vector<Actor*> casters;
  std::shared_ptr<Skill> skill;
  int nextId = 0;
};

void BM_TwoHundredEffectsOneFrame(benchmark::State& state) {
  Battle battle;
  // Timed by hand as well, because main prints the mean itself after the library's report.
  // Building the Battle is outside both timings.
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) battle.Frame();
  const std::chrono::duration<double, std::micro> spent = std::chrono::steady_clock::now() - start;
  // The check avoids dividing by zero when no iteration ran. As an example, 30000 us over 1000
  // frames gives 30 us.
  if (state.iterations() > 0) gMeanMicroseconds = spent.count() / static_cast<double>(state.iterations());
  // Counted after the loop to show that the load lasted: fewer than 200 would mean that some
  // effects had ended and the later frames were cheaper.
  gLiveEffects = battle.LiveEffects();
  state.counters["live_effects"] = static_cast<double>(gLiveEffects);
}
BENCHMARK(BM_TwoHundredEffectsOneFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // The last figure is the share of the goal used: 25 us against 50 prints 0.50, and anything
  // above 1 misses it.
  fmt::print("{} live skill effects: {:.1f} us a frame (goal: under {:.0f} us, {:.2f} of the goal)\n", gLiveEffects,
             gMeanMicroseconds, kGoalMicroseconds, gMeanMicroseconds / kGoalMicroseconds);
  return 0;
}
