#include "shell/BaseSingle.h"
#include "shell/SceneBehaviourSimulator.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using ZarnDaemon::SceneBehaviourSimulator;

namespace {

struct Hook : testing::Test {
  void TearDown() override {
    for (const void* owner : owners) {
      while (SceneBehaviourSimulator::HandlerCount() > 0) {
        const int before = SceneBehaviourSimulator::HandlerCount();
        SceneBehaviourSimulator::Unsubscribe(owner);
        if (SceneBehaviourSimulator::HandlerCount() == before) break;
      }
    }
  }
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
    SceneBehaviourSimulator::Subscribe(&b, [&] { calls.push_back("new"); });
  });
  SceneBehaviourSimulator::Subscribe(&b, [&] { calls.push_back("b"); });
  SceneBehaviourSimulator::InvokeHandlers();
  EXPECT_EQ(calls, (std::vector<std::string>{"a", "b"}));
}

TEST_F(Hook, ThrowingHandlerDoesNotStopTheOthers) {
  zarn::engine::LogCapture log;
  int called = 0;
  SceneBehaviourSimulator::Subscribe(&a, [] { throw std::runtime_error("tick failed"); });
  SceneBehaviourSimulator::Subscribe(&b, [&] { ++called; });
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
  try {
    (void)Loader::Instance();
    FAIL() << "expected a throw";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("Can't find any gameobjects with "), std::string::npos);
  }
  auto& second = zarn::engine::SceneObject::Create("loader2");
  EXPECT_EQ(&Loader::Instance(), second.AddComponent<Loader>());
}
