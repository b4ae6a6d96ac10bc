// A small battle of moving volumes and animators, run twice from one seed:
// the trace of contacts and events must be the same, whatever the addresses
// the second run's objects get.
#include "EngineFixture.h"

#include "platform/engine/Animator.h"
#include "platform/engine/ContactVolume.h"
#include "platform/engine/Random.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

using namespace zarn::engine;
using namespace zarn::engine::testing;

namespace {

// Runs a small simulation in a new engine for each call and compares the runs as lists of text.
// RunBattle seeds the simulation stream, places units and shots, and steps the engine; the shots
// note contacts and animation events in the shared trace, which is cleared at the start and
// returned as a copy. Notes hold frame numbers and names but no addresses, so runs can be
// compared.
class Shot : public Component, public ContactReceiver, public AnimationEventReceiver {
public:
  Vector3 velocity;
  void OnContactEntered(ContactVolume& other) override { Note("hit " + other.Object().Name()); }
  bool OnAnimationEvent(const AnimationEvent& e) override {
    Note(e.function);
    // A cosmetic draw in the middle of the simulation must not change it.
    Random::Cosmetic().Value();
    return true;
  }

protected:
  void OnPhysicsStep() override {
    GetTransform().SetPosition(GetTransform().Position() + velocity * Time::FixedDeltaTime());
    // A chance of 1 in 50 per physics step, as 50 is excluded. All shots draw from one stream, so
    // the order in which they step must also repeat.
    if (Random::Simulation().Range(0, 50) == 0) velocity = -velocity;
  }

private:
  void Note(const std::string& what) {
    Trace().push_back(std::to_string(Time::FrameCount()) + " " + Object().Name() + " " + what);
  }
};

std::vector<std::string> RunBattle(std::uint64_t seed, int padding) {
  Trace().clear();
  Engine engine;
  std::vector<std::unique_ptr<std::string>> junk;  // moves the allocations of this run
  for (int i = 0; i < padding; ++i) junk.push_back(std::make_unique<std::string>(64, 'x'));
  Random::Seed(seed);
  std::string error;
  auto clips = AnimationClipTable::Parse(
      zarn::io::Json::parse(R"({"clips": [{"state": "Fly", "loop": true, "length": 0.35,
                                         "events": [{"time": 0.1, "function": "Puff"}]}]})"),
      error);
  for (int i = 0; i < 5; ++i) {
    SceneObject& unit = SceneObject::Create("unit" + std::to_string(i));
    unit.GetTransform().SetPosition({static_cast<float>(i) * 3, 0, 0});
    unit.AddComponent<CapsuleVolume>();
  }
  for (int i = 0; i < 30; ++i) {
    SceneObject& shot = SceneObject::Create("shot" + std::to_string(i));
    RandomStream& r = Random::Simulation();
    // Braces fix the order of the draws from left to right; function arguments would not.
    shot.GetTransform().SetPosition({r.Range(-2.0f, 14.0f), 0, r.Range(-3.0f, 3.0f)});
    shot.AddComponent<SphereVolume>()->radius = 0.2f;
    shot.AddComponent<Shot>()->velocity = {r.Range(-3.0f, 3.0f), 0, r.Range(-3.0f, 3.0f)};
    shot.AddComponent<Animator>()->SetClipTable(clips);
    junk.push_back(std::make_unique<std::string>(static_cast<std::size_t>(padding % 7 + 1), 'y'));
  }
  // Uneven frames, 2.6 in total: 40 of 0.033 and 80 of 0.016.
  for (int f = 0; f < 120; ++f) engine.Frame(f % 3 == 0 ? 0.033 : 0.016);
  return Trace();
}

TEST(Replay, OneSeedGivesTheSameBattle) {
  std::vector<std::string> first = RunBattle(5, 0);
  std::vector<std::string> second = RunBattle(5, 333);
  // Two empty traces would also be equal.
  ASSERT_GT(first.size(), 50u);
  EXPECT_EQ(first, second);
  EXPECT_NE(RunBattle(6, 0), first);
  Trace().clear();
}

}  // namespace
