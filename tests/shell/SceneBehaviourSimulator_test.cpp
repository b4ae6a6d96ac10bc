/*
 * Exercises the process-wide frame hook through its static Subscribe, Unsubscribe and
 * InvokeHandlers calls, then the lookup of a component that exists once in a scene. Handlers are
 * filed under an owner's address, and the tests pin down which ones a frame calls when the list
 * changes while it runs: from inside a handler, through a nested frame or from another thread. The
 * hook's state is static and outlives a test, so the fixture drains it after each one.
 */
#include "shell/BaseSingle.h"
#include "shell/SceneBehaviourSimulator.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using ZarnDaemon::SceneBehaviourSimulator;

namespace {

struct Hook : testing::Test {
  void TearDown() override {
    // One Unsubscribe takes off one handler, so each owner is repeated until the count stops
    // falling. With a1, b and a2 left, owner a goes 3, 2, 1, then a call that changes nothing
    // breaks out, and owner b takes the last. Without that break, a handler of another owner would
    // keep the loop going forever.
    for (const void* owner : owners) {
      while (SceneBehaviourSimulator::HandlerCount() > 0) {
        const int before = SceneBehaviourSimulator::HandlerCount();
        SceneBehaviourSimulator::Unsubscribe(owner);
        if (SceneBehaviourSimulator::HandlerCount() == before) break;
      }
    }
  }
  // Only the addresses serve, as owner keys; the values are never read.
  int a = 0, b = 0;
  std::vector<const void*> owners{&a, &b};
};

}  // namespace

TEST_F(Hook, DuplicatesAreCalledAndRemovalTakesTheLastOne) {
  std::vector<std::string> calls;
  SceneBehaviourSimulator::Subscribe(&a, [&] { calls.push_back("a1"); });
  SceneBehaviourSimulator::Subscribe(&b, [&] { calls.push_back("b"); });
  SceneBehaviourSimulator::Subscribe(&a, [&] { calls.push_back("a2"); });
  SceneBehaviourSimulator::InvokeHandlers();
  EXPECT_EQ(calls, (std::vector<std::string>{"a1", "b", "a2"}));
  calls.clear();
  // Takes off a2, the newest of this owner's two handlers; a1 keeps its place ahead of b.
  SceneBehaviourSimulator::Unsubscribe(&a);
  SceneBehaviourSimulator::Unsubscribe(&calls);  // not subscribed: no change
  SceneBehaviourSimulator::InvokeHandlers();
  EXPECT_EQ(calls, (std::vector<std::string>{"a1", "b"}));
}

TEST_F(Hook, ChangesDuringAFrameTakeEffectNextFrame) {
  std::vector<std::string> calls;
  SceneBehaviourSimulator::Subscribe(&a, [&] {
    calls.push_back("a");
    SceneBehaviourSimulator::Unsubscribe(&b);  // b comes later: still called this frame
    // Joins too late for the frame in progress, so "new" is missing from the calls checked below.
    SceneBehaviourSimulator::Subscribe(&b, [&] { calls.push_back("new"); });
  });
  SceneBehaviourSimulator::Subscribe(&b, [&] { calls.push_back("b"); });
  SceneBehaviourSimulator::InvokeHandlers();
  EXPECT_EQ(calls, (std::vector<std::string>{"a", "b"}));
}

TEST_F(Hook, ARemovedHandlerLivesUntilItsFrameEndsAndAJoinedOneMayGoBeforeItRuns) {
  // A capture small enough to be kept inline and one that is not.
  struct Small {
    std::shared_ptr<int> life;
  };
  struct Large {
    std::shared_ptr<int> life;
    std::array<char, 64> padding{};
  };
  struct Probe {
    std::vector<std::string> calls;
    std::weak_ptr<int> watch;
    const void* self;
    const void* other;
  };
  const auto run = [&](auto capture) {
    // The weak watch is taken before the capture is moved into the handler. After the move the
    // handler holds the only strong reference, so an expired watch means the hook has let the
    // handler go.
    Probe probe{{}, capture.life, &a, &b};
    SceneBehaviourSimulator::Subscribe(&a, [p = &probe, capture = std::move(capture)] {
      p->calls.push_back("a");
      SceneBehaviourSimulator::Unsubscribe(p->self);  // itself
      EXPECT_FALSE(p->watch.expired()) << "a running handler keeps its captures";
      SceneBehaviourSimulator::Subscribe(p->other, [p] { p->calls.push_back("joined"); });
      // The running handler has already left the count, so the 1 is the joined handler alone.
      EXPECT_EQ(SceneBehaviourSimulator::HandlerCount(), 1);
      SceneBehaviourSimulator::Unsubscribe(p->other);  // never called
      EXPECT_EQ(SceneBehaviourSimulator::HandlerCount(), 0);
    });
    SceneBehaviourSimulator::InvokeHandlers();
    EXPECT_TRUE(probe.watch.expired()) << "dropped once its frame is over";
    // A second frame shows that neither the handler that removed itself nor the joined one is
    // still called.
    SceneBehaviourSimulator::InvokeHandlers();
    EXPECT_EQ(probe.calls, (std::vector<std::string>{"a"}));
  };
  run(Small{std::make_shared<int>(1)});
  run(Large{std::make_shared<int>(2)});
}

TEST_F(Hook, AFrameBegunByAHandlerSkipsWhatWasRemovedBeforeIt) {
  std::vector<std::string> calls;
  bool nested = false;
  SceneBehaviourSimulator::Subscribe(&a, [&] {
    calls.push_back("a");
    // Stops the recursion: in the inner frame this handler only records its call and returns.
    if (nested) return;
    nested = true;
    SceneBehaviourSimulator::Unsubscribe(&b);
    // The outer frame still holds a and b, while this inner one starts with a alone. The order is
    // therefore a from the outer frame, a from the inner, then b once the outer frame resumes.
    SceneBehaviourSimulator::InvokeHandlers();
  });
  SceneBehaviourSimulator::Subscribe(&b, [&] { calls.push_back("b"); });
  SceneBehaviourSimulator::InvokeHandlers();
  // The inner frame began after b left; the outer one still calls it.
  EXPECT_EQ(calls, (std::vector<std::string>{"a", "a", "b"}));
  calls.clear();
  SceneBehaviourSimulator::InvokeHandlers();
  EXPECT_EQ(calls, (std::vector<std::string>{"a"}));
}

TEST_F(Hook, AnotherThreadMaySubscribeAndUnsubscribeWhileFramesRun) {
  std::atomic<int> calls{0};
  std::thread other([&] {
    // Each pass removes what it added, so this thread never has more than one handler on the hook
    // and leaves none behind.
    for (int i = 0; i < 2000; ++i) {
      SceneBehaviourSimulator::Subscribe(&b, [&calls] { ++calls; });
      SceneBehaviourSimulator::Unsubscribe(&b);
    }
  });
  for (int i = 0; i < 2000; ++i) SceneBehaviourSimulator::InvokeHandlers();
  // The counts below are settled only once the other thread has finished. How many calls were made
  // depends on timing, so the total is compared with itself across one more frame and not with a
  // fixed number.
  other.join();
  SceneBehaviourSimulator::InvokeHandlers();
  EXPECT_EQ(SceneBehaviourSimulator::HandlerCount(), 0);
  const int after = calls.load();
  SceneBehaviourSimulator::InvokeHandlers();
  EXPECT_EQ(calls.load(), after) << "nothing of the other thread is left on the hook";
}

TEST_F(Hook, ThrowingHandlerDoesNotStopTheOthers) {
  zarn::engine::LogCapture log;
  int called = 0;
  SceneBehaviourSimulator::Subscribe(&a, [] { throw std::runtime_error("tick failed"); });
  SceneBehaviourSimulator::Subscribe(&b, [&] { ++called; });
  // Two frames, each with the throwing handler ahead of the counting one: a count of 2 means the
  // exception stopped neither frame. Its text goes to the error log.
  SceneBehaviourSimulator::InvokeHandlers();
  SceneBehaviourSimulator::InvokeHandlers();
  EXPECT_EQ(called, 2);
  EXPECT_TRUE(log.Contains(zarn::engine::LogLevel::Error, "tick failed"));
}

namespace {
struct Loader : ZarnDaemon::SceneBehaviourBaseSingle<Loader> {};
}  // namespace

TEST(SceneBehaviourBaseSingle, FindsAgainAfterDestructionAndThrowsWhenNone) {
  zarn::engine::Engine engine;
  auto& first = zarn::engine::SceneObject::Create("loader");
  Loader* loader = first.AddComponent<Loader>();
  EXPECT_EQ(&Loader::Instance(), loader);
  zarn::engine::SceneObject::Destroy(&first);
  engine.Frame(0.016);
  // With the only Loader destroyed, the lookup has to throw and not hand back the earlier pointer.
  try {
    (void)Loader::Instance();
    FAIL() << "expected a throw";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("Can't find any gameobjects with "), std::string::npos);
  }
  auto& second = zarn::engine::SceneObject::Create("loader2");
  EXPECT_EQ(&Loader::Instance(), second.AddComponent<Loader>());
}
