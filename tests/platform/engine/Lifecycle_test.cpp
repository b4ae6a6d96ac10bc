#include "EngineFixture.h"

#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace zarn::engine;
using namespace zarn::engine::testing;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

constexpr const char* kScene = R"({"objects": [
  {"name": "a", "components": [{"type": "Recorder"}], "children": [
    {"name": "a1", "components": [{"type": "Recorder"}]},
    {"name": "off", "active": false, "components": [{"type": "Recorder"}], "children": [
      {"name": "offChild", "components": [{"type": "Recorder"}]}]}]},
  {"name": "b", "components": [
    {"type": "Recorder", "enabled": false, "fields": {"label": "bOff"}},
    {"type": "Recorder", "fields": {"label": "b"}}]}
]})";

// A recorder that deactivates another object from inside its own deactivation.
class Chain : public Recorder {
public:
  SceneObject* next = nullptr;

protected:
  void OnDeactivated() override {
    Recorder::OnDeactivated();
    if (next) next->SetActive(false);
  }
};

class Lifecycle : public EngineTest {
protected:
  Lifecycle() {
    source->AddScene("Level", kScene);
    EXPECT_TRUE(SceneManager::LoadScene("Level"));
  }
};

TEST_F(Lifecycle, SceneIsCreatedWholeBeforeAnyFirstFrameAndInactivePartsGetNothing) {
  Frames(2);
  EXPECT_THAT(Trace(), ElementsAre(
      // frame 1, scene step: every component created, then activated
      "a.OnCreated", "a1.OnCreated", "bOff.OnCreated", "b.OnCreated",
      "a.OnActivated", "a1.OnActivated", "b.OnActivated",
      // frame 2
      "a.OnFirstFrame", "a1.OnFirstFrame", "b.OnFirstFrame",
      "a.OnFrame", "a1.OnFrame", "b.OnFrame",
      "a.OnLateFrame", "a1.OnLateFrame", "b.OnLateFrame"));
}

TEST_F(Lifecycle, ActivatingLaterCreatesAtOnceAndStartsOnTheNextFrame) {
  Frames(2);
  Trace().clear();
  SceneObject::FindByPath("a")->FindChild("off")->SetActive(true);
  EXPECT_THAT(Trace(), ElementsAre("off.OnCreated", "offChild.OnCreated", "off.OnActivated", "offChild.OnActivated"));
  Trace().clear();
  SceneObject::Find("b")->GetComponents<Recorder>()[0]->SetEnabled(true);
  EXPECT_THAT(Trace(), ElementsAre("bOff.OnActivated"));
  Trace().clear();
  Frames(1);
  // First frames go in creation order, as the scene made them.
  EXPECT_THAT(TraceOf("OnFirstFrame"), ElementsAre("off.OnFirstFrame", "offChild.OnFirstFrame", "bOff.OnFirstFrame"));
}

TEST_F(Lifecycle, DeactivationPairsWithActivationAndStopsFrames) {
  Frames(2);
  SceneObject* a = SceneObject::Find("a");
  Trace().clear();
  a->SetActive(false);
  a->SetActive(false);  // no change, no callbacks
  EXPECT_THAT(Trace(), ElementsAre("a.OnDeactivated", "a1.OnDeactivated"));
  Trace().clear();
  Frames(1);
  EXPECT_THAT(TraceFrom("a"), IsEmpty());
  a->SetActive(true);
  Frames(1);
  // Reactivation: no second OnCreated or OnFirstFrame.
  EXPECT_THAT(TraceFrom("a1"), ElementsAre("a1.OnActivated", "a1.OnFrame", "a1.OnLateFrame"));
}

TEST_F(Lifecycle, AChangeOfActivityInsideACallbackLeavesTheOuterChangeWhole) {
  Frames(1);
  // The inner change has more components than the outer one has left.
  SceneObject& c = SceneObject::Create("c");
  for (const char* label : {"c1", "c2", "c3"}) c.AddComponent<Recorder>()->label = label;
  SceneObject* a = SceneObject::Find("a");
  auto* chain = a->AddComponent<Chain>();
  chain->label = "chain";
  chain->next = &c;
  Trace().clear();
  a->SetActive(false);
  EXPECT_THAT(Trace(), ElementsAre("a.OnDeactivated", "chain.OnDeactivated", "c1.OnDeactivated", "c2.OnDeactivated",
                                   "c3.OnDeactivated", "a1.OnDeactivated"));
  Trace().clear();
  a->SetActive(true);
  EXPECT_THAT(Trace(), ElementsAre("a.OnActivated", "chain.OnActivated", "a1.OnActivated"));
}

TEST_F(Lifecycle, FramesRunInCreationOrderWhateverTheHierarchy) {
  Frames(1);
  SceneObject& late = SceneObject::Create("late");
  late.AddComponent<Recorder>();
  // Move the older "b" under the newer object: creation order still rules.
  SceneObject::Find("b")->SetParent(&late);
  Trace().clear();
  Frames(1);
  EXPECT_THAT(TraceOf("OnFrame"), ElementsAre("a.OnFrame", "a1.OnFrame", "b.OnFrame", "late.OnFrame"));
}

TEST_F(Lifecycle, AddComponentCreatesAtOnceOnActiveObjectsOnly) {
  SceneObject& on = SceneObject::Create("on");
  SceneObject& off = SceneObject::Create("off");
  off.SetActive(false);
  on.AddComponent<Recorder>();
  off.AddComponent<Recorder>();
  EXPECT_THAT(Trace(), ElementsAre("on.OnCreated", "on.OnActivated"));
}

TEST_F(Lifecycle, DestroyTakesEffectAtTheEndOfTheFrame) {
  Frames(2);
  SceneObject* a = SceneObject::Find("a");
  Handle<SceneObject> handle = a;
  Handle<Recorder> child = a->FindChild("a1")->GetComponent<Recorder>();
  Trace().clear();
  SceneObject::Destroy(a);
  SceneObject::Destroy(a);  // twice is once
  EXPECT_TRUE(handle);
  EXPECT_EQ(SceneObject::Find("a1"), a->FindChild("a1"));
  EXPECT_THAT(Trace(), IsEmpty());
  Frames(1);
  EXPECT_FALSE(handle);
  EXPECT_FALSE(child);
  EXPECT_EQ(handle.Get(), nullptr);
  EXPECT_EQ(SceneObject::Find("a1"), nullptr);
  // The doomed objects still ran this frame, then went.
  EXPECT_THAT(TraceFrom("a", "a1"), ElementsAre("a.OnFrame", "a1.OnFrame", "a.OnLateFrame", "a1.OnLateFrame",
                                        "a.OnDeactivated", "a1.OnDeactivated", "a.OnDestroyed", "a1.OnDestroyed"));
}

TEST_F(Lifecycle, DestroyingOneComponentLeavesItsObject) {
  Frames(2);
  SceneObject* b = SceneObject::Find("b");
  auto recorders = b->GetComponents<Recorder>();
  Handle<Recorder> gone = recorders[1];
  Trace().clear();
  Component::Destroy(recorders[1]);
  Frames(1);
  EXPECT_FALSE(gone);
  EXPECT_EQ(b->Components().size(), 1u);
  EXPECT_THAT(TraceFrom("b"), ElementsAre("b.OnFrame", "b.OnLateFrame", "b.OnDeactivated", "b.OnDestroyed"));
  // The never-enabled one was created but never activated.
  Trace().clear();
  engine.reset();
  EXPECT_THAT(Trace(), ::testing::Contains("bOff.OnDestroyed"));
  EXPECT_THAT(TraceOf("bOff.OnDeactivated"), IsEmpty());
}

TEST_F(Lifecycle, EngineTeardownDestroysEverything) {
  Frames(2);
  Handle<SceneObject> a = SceneObject::Find("a");
  Trace().clear();
  engine.reset();
  EXPECT_FALSE(a);
  EXPECT_EQ(TraceOf("OnDestroyed").size(), 4u);  // a, a1, bOff, b; never-created ones get nothing
  EXPECT_EQ(TraceOf("OnDeactivated").size(), 3u);
}

// A component that counts how many of its kind are alive.
class Counted : public Component {
public:
  static inline int alive = 0;
  Counted() { ++alive; }
  ~Counted() override { --alive; }
};

// Objects released first, in the middle and last of those made, alone and
// with others, leave every other object whole, findable and released once.
TEST_F(Lifecycle, ObjectsReleasedInAnyOrderLeaveTheOthersWhole) {
  Frames(1);  // the level is loaded: what is made from now on stays
  Counted::alive = 0;
  std::vector<Handle<SceneObject>> made;
  for (int i = 0; i < 8; ++i) {
    SceneObject& object = SceneObject::Create("n" + std::to_string(i));
    object.AddComponent<Counted>();
    SceneObject::Create("n" + std::to_string(i) + "child", &object).AddComponent<Counted>();
    made.emplace_back(&object);
  }
  const std::vector<std::vector<int>> rounds = {{0}, {7, 3}, {1, 6, 4}, {2, 5}};
  std::vector<bool> gone(made.size(), false);
  for (const auto& round : rounds) {
    for (int i : round) {
      SceneObject::Destroy(made[i].Get());
      gone[i] = true;
    }
    Frames(1);
    SceneObject& late = SceneObject::Create("late");  // made between releases
    late.AddComponent<Counted>();
    for (std::size_t i = 0; i < made.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(static_cast<bool>(made[i]), !gone[i]);
      const std::string name = "n" + std::to_string(i);
      EXPECT_EQ(SceneObject::Find(name), gone[i] ? nullptr : made[i].Get());
      EXPECT_EQ(SceneObject::Find(name + "child") != nullptr, !gone[i]);
    }
  }
  EXPECT_EQ(Counted::alive, static_cast<int>(rounds.size()));  // the late ones
  engine.reset();
  EXPECT_EQ(Counted::alive, 0);
}

// A component that misbehaves in its callbacks.
class Thrower : public Component {
protected:
  void OnFrame() override { throw std::runtime_error("boom"); }
};

TEST_F(Lifecycle, AThrowingCallbackIsLoggedAndTheFrameGoesOn) {
  Frames(1);
  LogCapture log;
  SceneObject& bad = SceneObject::Create("bad");
  bad.AddComponent<Thrower>();
  SceneObject::Find("b")->SetParent(&bad);  // b runs before; late runs after
  SceneObject::Create("after").AddComponent<Recorder>();
  Trace().clear();
  Frames(1);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "OnFrame on 'bad' threw: boom"));
  EXPECT_THAT(TraceOf("OnFrame"), ElementsAre("a.OnFrame", "a1.OnFrame", "b.OnFrame", "after.OnFrame"));
}

TEST_F(Lifecycle, PauseAndQuitReachActiveComponents) {
  Frames(2);
  Trace().clear();
  engine->Pause(true);
  engine->Pause(false);
  EXPECT_EQ(TraceOf("OnPause(true)").size(), 3u);
  EXPECT_EQ(TraceOf("OnPause(false)").size(), 3u);
  Trace().clear();
  EXPECT_FALSE(Application::IsQuitting());
  Application::Quit();  // between frames: delivered now
  Application::Quit();  // once only
  EXPECT_TRUE(Application::IsQuitting());
  EXPECT_THAT(Trace(), ElementsAre("a.OnQuit", "a1.OnQuit", "b.OnQuit"));
}

// Asks to quit from inside a frame.
class Quitter : public Component {
protected:
  void OnFrame() override { Application::Quit(); }
};

TEST_F(Lifecycle, QuitAskedDuringAFrameIsDeliveredAtItsEnd) {
  Frames(2);
  SceneObject::Create("quitter").AddComponent<Quitter>();
  Trace().clear();
  Frames(1);
  EXPECT_THAT(Trace(), ElementsAre("a.OnFrame", "a1.OnFrame", "b.OnFrame", "a.OnLateFrame", "a1.OnLateFrame",
                                   "b.OnLateFrame", "a.OnQuit", "a1.OnQuit", "b.OnQuit"));
}

}  // namespace
