/*
 * Pins down the order in which one engine frame does its different kinds of work. Worker writes
 * the callbacks it gets into the shared trace; the tests build small scenes, run frames of a
 * chosen length and compare the entries with a literal sequence. Where only later frames matter,
 * the trace is cleared after the frames that set things up.
 */
#include "EngineFixture.h"

#include "platform/engine/Animator.h"
#include "platform/engine/ContactVolume.h"
#include "platform/engine/Input.h"
#include "platform/engine/ScriptedInput.h"
#include "platform/engine/SceneObject.h"

#include <gmock/gmock.h>
#include <nlohmann/json.hpp>

using namespace zarn::engine;
using namespace zarn::engine::testing;
using ::testing::ElementsAre;

namespace {

// Writes each kind of work it sees into the trace, labelled.
class Worker : public Component, public ContactReceiver, public AnimationEventReceiver, public InputListener {
public:
  std::string label = "w";
  Component* spawnInFrame = nullptr;

  // Takes the worker off the input listeners before its memory goes. This also runs for workers
  // that were never added, as in the second test.
  ~Worker() override { Input::RemoveListener(*this); }
  void OnContactEntered(ContactVolume&) override { Note("contact"); }
  bool OnAnimationEvent(const AnimationEvent& e) override {
    Note(e.function);
    return true;
  }
  void OnInput(const InputEvent&) override { Note("input"); }
  void Note(const std::string& what) { Trace().push_back(label + "." + what); }

protected:
  void OnFirstFrame() override { Note("first"); }
  void OnPhysicsStep() override { Note("step"); }
  void OnFrame() override {
    Note("frame");
    // The flag keeps later frames from starting further routines, which would each add a "routine"
    // entry per frame.
    if (!routineStarted_) {
      routineStarted_ = true;
      StartRoutine(Tick());
    }
  }
  void OnLateFrame() override { Note("late"); }

private:
  Routine Tick() {
    for (;;) {
      // The wait comes before the first note, so the frame that starts the routine has no
      // "routine" entry; the next frame has the first one.
      co_await WaitFrame();
      Note("routine");
    }
  }
  bool routineStarted_ = false;
};

class FrameOrder : public EngineTest {};

TEST_F(FrameOrder, InputThenStepsWithContactsThenFramesRoutinesAnimatorsAndLateFrames) {
  SceneObject& a = SceneObject::Create("a");
  auto* worker = a.AddComponent<Worker>();
  a.AddComponent<SphereVolume>();
  Input::AddListener(*worker);
  auto* animator = a.AddComponent<Animator>();
  std::string error;
  // The looping clip is as long as one 0.02 s frame, so the frame under test passes the event at
  // 0.01 once.
  animator->SetClipTable(AnimationClipTable::Parse(
      zarn::io::Json::parse(R"({"clips": [{"state": "Idle", "loop": true, "length": 0.02,
                                         "events": [{"time": 0.01, "function": "anim"}]}]})"),
      error));
  // The contact with this volume is entered during the first frame, before the trace is cleared,
  // so the expected list has no "contact".
  SceneObject::Create("b").AddComponent<SphereVolume>();
  Frames(1, 0.02);  // first frame: no routine yet
  Trace().clear();
  ScriptedInput::FingerDown(0, {1, 1});
  Frames(1, 0.02);
  EXPECT_THAT(Trace(), ElementsAre("w.input", "w.step", "w.frame", "w.routine", "w.anim", "w.late"));
}

TEST_F(FrameOrder, ContactsFollowEveryStepCallbackAndFirstFramesComeBeforeTheFirstStep) {
  SceneObject& a = SceneObject::Create("a");
  a.AddComponent<Worker>()->label = "a";
  a.AddComponent<SphereVolume>();
  SceneObject::Create("b").AddComponent<SphereVolume>();
  // With steps of 0.02 s this frame makes two. The contact is entered after the first and not
  // reported again after the second.
  Frames(1, 0.04);  // two steps
  EXPECT_THAT(TraceOf("a."), ElementsAre("a.first", "a.step", "a.contact", "a.step", "a.frame", "a.late"));

  // Made during a frame: its first frame comes before the steps of the next one.
  struct Spawner : Component {
    void OnFrame() override {
      if (!done) SceneObject::Create("late").AddComponent<Worker>()->label = "late";
      done = true;
    }
    bool done = false;
  };
  SceneObject::Create("spawner").AddComponent<Spawner>();
  Trace().clear();
  // The first frame only creates "late"; its four entries all come from the second.
  Frames(1, 0.02);
  Frames(1, 0.02);
  // The dot matters: it leaves out entries such as "a.late", which end in the same word.
  EXPECT_THAT(TraceOf("late."), ElementsAre("late.first", "late.step", "late.frame", "late.late"));
}

}  // namespace
