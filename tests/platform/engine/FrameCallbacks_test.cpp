#include "EngineFixture.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/FrameWalk.h"
#include "platform/engine/Handle.h"
#include "platform/engine/SceneObject.h"

#include <gmock/gmock.h>

#include <functional>

using namespace zarn::engine;
using namespace zarn::engine::testing;
using ::testing::ElementsAreArray;

namespace {

// Components that note the frame callbacks they override into the trace.
class Labelled : public Component {
public:
  std::string label;
  void Note(const char* what) const { Trace().push_back(label + "." + what); }
};

struct FrameOnly : Labelled {
  void OnFrame() override { Note("frame"); }
};

class LateOnly : public Labelled {
protected:
  void OnLateFrame() override { Note("late"); }
};
ZARN_COMPONENT_NAMED(LateOnly, "FrameCallbacksLateOnly");

class StepOnly : public Labelled {
  void OnPhysicsStep() override { Note("step"); }
};

class Every final : public Labelled {
protected:
  void OnPhysicsStep() override { Note("step"); }
  void OnFrame() override { Note("frame"); }
  void OnLateFrame() override { Note("late"); }
};

class Silent : public Labelled {
protected:
  void OnCreated() override { Note("created"); }
};

// Keeps its base's OnFrame and adds OnLateFrame.
class FrameAndLate : public FrameOnly {
protected:
  void OnLateFrame() override { Note("late"); }
};

TEST(FrameCallbacks, OfATypeAreTheOnesItOrABaseOverridesWhateverTheirAccess) {
  struct Case {
    const char* type;
    std::uint8_t got;
    std::uint8_t want;
  };
  const Case cases[] = {
      {"Component", Component::FrameCallbacksOf<Component>(), 0},
      {"Silent (other callbacks only)", Component::FrameCallbacksOf<Silent>(), 0},
      {"FrameOnly (public)", Component::FrameCallbacksOf<FrameOnly>(), Component::kFrameCallback},
      {"LateOnly (protected)", Component::FrameCallbacksOf<LateOnly>(), Component::kLateFrameCallback},
      {"StepOnly (private)", Component::FrameCallbacksOf<StepOnly>(), Component::kPhysicsStepCallback},
      {"FrameAndLate (inherits one)", Component::FrameCallbacksOf<FrameAndLate>(),
       Component::kFrameCallback | Component::kLateFrameCallback},
      {"Every (final)", Component::FrameCallbacksOf<Every>(), Component::kAllFrameCallbacks},
      {"Recorder", Component::FrameCallbacksOf<Recorder>(), Component::kAllFrameCallbacks},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.type;
}

// Calls `during` from its first OnFrame after being armed.
class Driver : public Component {
public:
  std::function<void()> during;

protected:
  void OnFrame() override {
    Trace().push_back("driver.frame");
    // Cleared before it runs, so that it may set the next frame's.
    auto act = std::move(during);
    during = nullptr;
    if (act) act();
  }
};

struct Scene {
  std::vector<Handle<SceneObject>> roots;
  Driver* driver;
  FrameOnly* f;
  Silent* silent;
  LateOnly* l;
  StepOnly* s;
  Every* e;
};

template <class T>
T* Add(SceneObject& object, const char* label) {
  auto* c = object.AddComponent<T>();
  c->label = label;
  return c;
}

class FrameCallbackWalk : public EngineTest {
protected:
  // Creation order: driver, f, silent, l, s, e; l is made by its registered name.
  Scene Build() {
    Scene scene{};
    SceneObject& o1 = SceneObject::Create("o1");
    scene.driver = o1.AddComponent<Driver>();
    SceneObject& o2 = SceneObject::Create("o2");
    scene.f = Add<FrameOnly>(o2, "f");
    scene.silent = Add<Silent>(o2, "silent");
    SceneObject& o3 = SceneObject::Create("o3");
    scene.l = static_cast<LateOnly*>(o3.AddComponent("FrameCallbacksLateOnly"));
    scene.l->label = "l";
    scene.s = Add<StepOnly>(o3, "s");
    SceneObject& o4 = SceneObject::Create("o4");
    scene.e = Add<Every>(o4, "e");
    scene.roots = {Handle<SceneObject>(&o1), Handle<SceneObject>(&o2), Handle<SceneObject>(&o3),
                   Handle<SceneObject>(&o4)};
    return scene;
  }
};

// A component that, on its frame, parks another one further down the walk.
struct Parker : FrameOnly {
  Component* parks = nullptr;
  void OnFrame() override {
    FrameOnly::OnFrame();
    if (parks) parks->SetEnabled(false);
  }
};

TEST_F(EngineTest, ALongWalkCallsEachLiveComponentOnceInCreationOrderAcrossParkedRuns) {
  // Parked and left components in runs that cross the walk's 64-component
  // groups, and one that parks a later one while the walk runs; a walk of a
  // few hundred components, and one of so many that it asks for each next
  // component ahead of its call.
  for (const int count : {200, 1400}) {
    SCOPED_TRACE(count);
    SceneObject& object = SceneObject::Create("many");
    std::vector<FrameOnly*> all;
    for (int i = 0; i < count; ++i)
      all.push_back(i == 10 ? Add<Parker>(object, "10") : Add<FrameOnly>(object, std::to_string(i).c_str()));
    Frames(1);
    const auto parked = [](int i) { return (i >= 60 && i < 140) || i % 7 == 0; };
    const auto left = [count](int i) { return i == 20 || i == 141 || i == 191 || i == 192 || i == count - 1; };
    for (int i = 0; i < count; ++i) {
      if (parked(i)) all[static_cast<std::size_t>(i)]->SetEnabled(false);
      if (left(i)) SetOnFrameWanted(*all[static_cast<std::size_t>(i)], false);
    }
    static_cast<Parker*>(all[10])->parks = all[150];
    std::vector<std::string> want;
    for (int i = 0; i < count; ++i)
      if (!parked(i) && !left(i) && i != 150) want.push_back(std::to_string(i) + ".frame");
    Trace().clear();
    Frames(1);
    EXPECT_THAT(Trace(), ElementsAreArray(want));
    SceneObject::Destroy(&object);
    Frames(1);
  }
}

TEST_F(EngineTest, AWalkOfWholeGroupsCallsTheLastOfEachGroupOnce) {
  // Every component live: the last of each 64-component group (63, 127) is
  // called once, and the walk goes on to the next group.
  constexpr int kCount = 130;
  SceneObject& object = SceneObject::Create("full");
  std::vector<std::string> want;
  for (int i = 0; i < kCount; ++i) {
    Add<FrameOnly>(object, std::to_string(i).c_str());
    want.push_back(std::to_string(i) + ".frame");
  }
  Frames(1);
  Trace().clear();
  Frames(1);
  EXPECT_THAT(Trace(), ElementsAreArray(want));
}

TEST_F(FrameCallbackWalk, EachCallbackReachesItsOverridersInCreationOrderAsTheWalkChangesTheScene) {
  using Lines = std::vector<std::string>;
  const Lines all = {"s.step", "e.step", "driver.frame", "f.frame", "e.frame", "l.late", "e.late"};
  struct Case {
    const char* name;
    std::function<void(Scene&)> before;  // after the first frame, outside any walk
    std::function<void(Scene&)> during;  // from the driver's OnFrame
    Lines frame;                        // the next frame
    Lines after;                        // the frame after it
  };
  const Case cases[] = {
      {"nothing changes", nullptr, nullptr, all, all},
      {"a later component is disabled", nullptr, [](Scene& s) { s.f->SetEnabled(false); },
       {"s.step", "e.step", "driver.frame", "e.frame", "l.late", "e.late"},
       {"s.step", "e.step", "driver.frame", "e.frame", "l.late", "e.late"}},
      {"a disabled component is enabled", [](Scene& s) { s.l->SetEnabled(false); },
       [](Scene& s) { s.l->SetEnabled(true); }, all, all},
      {"an object is deactivated", nullptr, [](Scene& s) { s.l->Object().SetActive(false); },
       {"s.step", "e.step", "driver.frame", "f.frame", "e.frame", "e.late"},
       {"e.step", "driver.frame", "f.frame", "e.frame", "e.late"}},
      {"an object is destroyed", nullptr, [](Scene& s) { SceneObject::Destroy(&s.e->Object()); }, all,
       {"s.step", "driver.frame", "f.frame", "l.late"}},
      {"a component is destroyed and one added", nullptr,
       [](Scene& s) {
         Component::Destroy(s.f);
         Add<FrameAndLate>(s.silent->Object(), "n");
       },
       all, {"s.step", "e.step", "driver.frame", "e.frame", "n.frame", "l.late", "e.late", "n.late"}},
      // Releasing f moves the later components up their lists: enabling e
      // afterwards must still reach e's own places.
      {"an earlier component is released, then a later one enabled",
       [](Scene& s) {
         Component::Destroy(s.f);
         s.e->SetEnabled(false);
       },
       [](Scene& s) { s.driver->during = [&s] { s.e->SetEnabled(true); }; },
       {"s.step", "driver.frame", "f.frame", "l.late"}, {"s.step", "driver.frame", "e.frame", "l.late", "e.late"}},
      // Leaving the OnFrame walk keeps the other callbacks; coming back takes
      // effect at once.
      {"a component leaves the frame walk and comes back", [](Scene& s) { SetOnFrameWanted(*s.e, false); },
       [](Scene& s) { s.driver->during = [&s] { SetOnFrameWanted(*s.e, true); }; },
       {"s.step", "e.step", "driver.frame", "f.frame", "l.late", "e.late"}, all},
      // The same for the walk of the fixed steps.
      {"a component leaves the step walk and comes back", [](Scene& s) { SetOnPhysicsStepWanted(*s.e, false); },
       [](Scene& s) { SetOnPhysicsStepWanted(*s.e, true); },
       {"s.step", "driver.frame", "f.frame", "e.frame", "l.late", "e.late"}, all},
      {"a component left the step walk while disabled and is enabled",
       [](Scene& s) {
         s.s->SetEnabled(false);
         SetOnPhysicsStepWanted(*s.s, false);
       },
       [](Scene& s) { s.s->SetEnabled(true); }, {"e.step", "driver.frame", "f.frame", "e.frame", "l.late", "e.late"},
       {"e.step", "driver.frame", "f.frame", "e.frame", "l.late", "e.late"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scene scene = Build();
    Frames(1);  // first frames
    if (c.before) c.before(scene);
    if (c.during) scene.driver->during = [&] { c.during(scene); };
    Trace().clear();
    Frames(1);
    EXPECT_THAT(Trace(), ElementsAreArray(c.frame));
    Trace().clear();
    Frames(1);
    EXPECT_THAT(Trace(), ElementsAreArray(c.after));
    for (auto& root : scene.roots) SceneObject::Destroy(root.Get());
    Frames(1);
    Trace().clear();
  }
}

}  // namespace
