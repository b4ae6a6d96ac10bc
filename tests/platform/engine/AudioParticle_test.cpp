/*
 * Audio sources and particle systems are driven through engine frames of chosen length, and their
 * clocks and playing state are compared with sums worked out by hand. Both components also keep a
 * bounded list of the requests made of them, oldest first, which the tests read to see what was
 * asked and whether it reached child objects. Steps within a test build on each other, so their
 * order matters.
 */
#include "EngineFixture.h"

#include "platform/engine/Asset.h"
#include "platform/engine/AudioSource.h"
#include "platform/engine/ParticleSystem.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

namespace zarn::engine::testing {
namespace {

using ::testing::ElementsAre;

TEST_F(EngineTest, AudioSourcesPlayTheirClipInUnscaledTime) {
  auto& object = SceneObject::Create("speaker");
  auto* once = object.AddComponent<AudioSource>();
  auto* looping = object.AddComponent<AudioSource>();
  EXPECT_THAT(object.GetComponents<AudioSource>(), ElementsAre(once, looping)) << "creation order";
  auto clip = std::make_shared<AudioClip>("clip", 0.1);
  once->SetClip(clip);
  looping->SetClip(clip);
  looping->loop = true;
  once->Play();
  looping->Play();
  Time::SetTimeScale(4.0f);  // the clips do not care
  // Four frames of 0.02 s give 0.08 s; had the time scale of 4 counted, the 0.1 s clip would
  // already be over.
  Frames(4, 0.02);
  EXPECT_TRUE(once->IsPlaying());
  EXPECT_NEAR(once->Time(), 0.08, 1e-6);
  once->Pause();
  // The paused source stands still for this frame while the looping one goes on to 0.10 s.
  Frames(1, 0.02);
  EXPECT_NEAR(once->Time(), 0.08, 1e-6);
  once->UnPause();
  // 0.08 + 0.03 = 0.11 s, just past the end of the clip.
  Frames(1, 0.03);
  EXPECT_FALSE(once->IsPlaying()) << "ended at the clip's length";
  EXPECT_TRUE(looping->IsPlaying());
  EXPECT_NEAR(looping->Time(), 0.03, 1e-5);  // 0.13 s wrapped at 0.1
  // Reaching the end of the clip is not a request, so no Stop is listed.
  EXPECT_THAT(once->Requests(), ElementsAre("Play", "Pause", "UnPause"));
  looping->pitch = 2.0f;
  Frames(1, 0.02);
  // At double pitch a 0.02 s frame moves the clip by 0.04 s, from 0.03 to 0.07.
  EXPECT_NEAR(looping->Time(), 0.07, 1e-5);
  looping->Stop();
  EXPECT_FALSE(looping->IsPlaying());
}

TEST_F(EngineTest, AnAudioSourceKeepsItsLatestRequestsInOrder) {
  auto* source = SceneObject::Create("speaker").AddComponent<AudioSource>();
  source->SetClip(std::make_shared<AudioClip>("clip", 1.0));
  const char* const cycle[] = {"Play", "Pause", "UnPause", "Stop"};
  std::vector<std::string> all;
  // Running six requests past the limit covers the list while it fills, when it is full and after
  // old entries drop out.
  for (std::size_t i = 0; i < AudioSource::kKeptRequests + 6; ++i) {
    all.emplace_back(cycle[i % 4]);
    switch (i % 4) {
      case 0: source->Play(); break;
      case 1: source->Pause(); break;
      case 2: source->UnPause(); break;
      default: source->Stop(); break;
    }
    // Until the limit is reached every request is expected; after that only the newest ones, still
    // in order.
    const std::size_t kept = std::min(all.size(), AudioSource::kKeptRequests);
    ASSERT_EQ(source->Requests(), std::vector<std::string>(all.end() - static_cast<std::ptrdiff_t>(kept), all.end()))
        << "after request " << i + 1;
  }
  EXPECT_FALSE(source->IsPlaying()) << "the requests still act";
}

TEST_F(EngineTest, AParticleSystemKeepsItsLastRequestsInOrder) {
  auto* system = SceneObject::Create("fx").AddComponent<ParticleSystem>();
  // Twenty simulations, each followed by a play: the last 16 of the 40
  // requests, oldest first.
  for (int i = 0; i < 20; ++i) {
    system->Simulate(static_cast<float>(i), false, true);
    system->Play(false);
  }
  const std::vector<std::string> kept = system->Requests();
  ASSERT_EQ(kept.size(), ParticleSystem::kKeptRequests);
  // Sixteen entries are eight pairs of Simulate and Play, so the pairs for 12 to 19 remain.
  EXPECT_EQ(kept.front(), "Simulate(12, restart)");
  EXPECT_EQ(kept[kept.size() - 2], "Simulate(19, restart)");
  EXPECT_EQ(kept.back(), "Play");
}

TEST_F(EngineTest, ParticleRequestsReachChildrenWhenAsked) {
  auto& root = SceneObject::Create("fx");
  auto& child = SceneObject::Create("spark", &root);
  auto* outer = root.AddComponent<ParticleSystem>();
  auto* inner = child.AddComponent<ParticleSystem>();
  // Nothing has called Play yet: a new particle system starts by itself.
  EXPECT_TRUE(outer->IsPlaying());
  // False keeps the request to this system, so the child plays on and its list stays empty.
  outer->Stop(false);
  EXPECT_FALSE(outer->IsPlaying());
  EXPECT_TRUE(inner->IsPlaying());
  outer->Simulate(0.02f, true, true);
  outer->Play();
  // Both calls were made on the parent; Play without an argument reaches children too.
  EXPECT_THAT(inner->Requests(), ElementsAre("Simulate(0.02, restart)", "Play"));
  outer->simulationSpeed = 2.0f;
  Frames(1, 0.05);
  // The restart sets the clock to 0.02 s, then a 0.05 s frame at double speed adds 0.1 s.
  EXPECT_NEAR(outer->SimulatedTime(), 0.02 + 0.1, 1e-6);
}

TEST_F(EngineTest, AParticleClockRunsOnlyWhilePlaying) {
  auto& object = SceneObject::Create("fx");
  auto* system = object.AddComponent<ParticleSystem>();
  // All steps act on one system in turn, so each expected time includes the steps before it. The
  // changes are plain function pointers, which lambdas convert to only when they capture nothing.
  struct Step {
    const char* name;
    void (*change)(ParticleSystem&);
    double after;  // simulated time after one frame of 0.1 s
    bool playing;
  };
  const Step steps[] = {
      {"played on awake", nullptr, 0.1, true},
      {"stopped", [](ParticleSystem& p) { p.Stop(); }, 0.1, false},
      {"played again", [](ParticleSystem& p) { p.Play(); }, 0.2, true},
      {"simulated, which pauses", [](ParticleSystem& p) { p.Simulate(0.5f, true, false); }, 0.7, false},
      {"played after the simulation", [](ParticleSystem& p) { p.Play(); }, 0.8, true},
      {"stopped, then its object goes off and on", [](ParticleSystem& p) {
         // With play on awake off, switching the object off and on must not restart the system, so
         // the clock stays at 0.8 s.
         p.playOnAwake = false;
         p.Stop();
         p.Object().SetActive(false);
         p.Object().SetActive(true);
       }, 0.8, false},
      {"woken with play on awake", [](ParticleSystem& p) {
         // The same switch now starts the stopped system without a Play call, and the frame brings
         // the clock to 0.9 s.
         p.playOnAwake = true;
         p.Object().SetActive(false);
         p.Object().SetActive(true);
       }, 0.9, true},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    if (step.change) step.change(*system);
    Frames(1, 0.1);
    EXPECT_NEAR(system->SimulatedTime(), step.after, 1e-6);
    EXPECT_EQ(system->IsPlaying(), step.playing);
  }
  system->Clear(false);
  // The two starts on awake are missing from the list, because only explicit calls are recorded.
  EXPECT_THAT(system->Requests(),
              ElementsAre("Stop", "Play", "Simulate(0.5, continue)", "Play", "Stop", "Clear"));
}

}  // namespace
}  // namespace zarn::engine::testing
