#include "EngineFixture.h"

#include "platform/engine/CharacterController.h"
#include "platform/engine/ContactVolume.h"
#include "platform/engine/Log.h"
#include "platform/engine/PhysicsWorld.h"
#include "platform/engine/RandomStream.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/engine/detail/Geometry.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

using namespace zarn::engine;
using namespace zarn::engine::testing;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Notes every contact it hears into the shared trace, as "label.Entered(other)".
class ContactLog : public Component, public ContactReceiver {
public:
  std::string label;
  void OnContactEntered(ContactVolume& other) override { Note("Entered", other); }
  void OnContactStaying(ContactVolume& other) override { Note("Staying", other); }

private:
  void Note(const char* what, ContactVolume& other) {
    Trace().push_back(label + "." + what + "(" + other.Object().Name() + ")");
  }
};

// Moves its object by a fixed step each physics step.
class Mover : public Component {
public:
  Vector3 step;

protected:
  void OnPhysicsStep() override { GetTransform().SetPosition(GetTransform().Position() + step); }
};

class Physics : public EngineTest {
protected:
  SceneObject& Capsule(const char* name, Vector3 at, float radius = 0.5f, float height = 2.0f) {
    SceneObject& o = SceneObject::Create(name);
    o.GetTransform().SetPosition(at);
    auto* c = o.AddComponent<CapsuleVolume>();
    c->radius = radius;
    c->height = height;
    return o;
  }
  SceneObject& Sphere(const char* name, Vector3 at, float radius = 0.25f) {
    SceneObject& o = SceneObject::Create(name);
    o.GetTransform().SetPosition(at);
    o.AddComponent<SphereVolume>()->radius = radius;
    return o;
  }
  static ContactLog& Log(SceneObject& o, std::string label) {
    auto* log = o.AddComponent<ContactLog>();
    log->label = std::move(label);
    return *log;
  }
  // Counts the trace lines that start with `prefix`.
  static int Count(const std::string& prefix) {
    int n = 0;
    for (const auto& line : Trace()) n += line.rfind(prefix, 0) == 0;
    return n;
  }
};

TEST_F(Physics, ASphereMovingThroughACapsuleEntersOnceThenStays) {
  SceneObject& capsule = Capsule("capsule", {0, 1, 0});
  SceneObject& bullet = Sphere("bullet", {-2, 1, 0});
  Log(bullet, "bullet");
  Log(capsule, "capsule");
  bullet.AddComponent<Mover>()->step = {0.1f, 0, 0};
  // 40 steps carry it from x = -2 to x = 2: it touches from x = -0.75 to 0.75.
  Frames(40);
  EXPECT_EQ(Count("bullet.Entered(capsule)"), 1);
  EXPECT_EQ(Count("capsule.Entered(bullet)"), 1);
  EXPECT_EQ(Count("bullet.Staying(capsule)"), 15 - 1);
  // The first contact comes before every staying one; the capsule's receiver
  // goes first, its volume having been made first.
  EXPECT_EQ(Trace().front(), "capsule.Entered(bullet)");
  EXPECT_EQ(Trace()[1], "bullet.Entered(capsule)");
  EXPECT_EQ(PhysicsWorld::Current().ContactCount(), 0u);
}

// Contacts are delivered in the order of their volumes' first registration
// (by the first-made volume of each pair, then by the other), however many
// touch at once and wherever the volumes lie. Here n spheres, made in order,
// all overlap, laid out so that the later-made lie further left along X.
TEST_F(Physics, ContactsComeInTheOrderTheirVolumesWereMadeHoweverManyTouch) {
  for (const int n : {2, 3, 6, 7, 10}) {  // 1, 3, 15, 21 and 45 touching pairs
    SCOPED_TRACE(n);
    Trace().clear();
    std::vector<SceneObject*> made;
    for (int i = 0; i < n; ++i) {
      const std::string name = "s" + std::to_string(i);
      made.push_back(&Sphere(name.c_str(), {-0.05f * static_cast<float>(i), 1, 0.03f * static_cast<float>(i % 3)}, 1.0f));
      Log(*made.back(), name);
    }
    Frames(1);
    std::vector<std::string> expected;
    for (int i = 0; i < n; ++i) {
      for (int j = i + 1; j < n; ++j) {
        expected.push_back("s" + std::to_string(i) + ".Entered(s" + std::to_string(j) + ")");
        expected.push_back("s" + std::to_string(j) + ".Entered(s" + std::to_string(i) + ")");
      }
    }
    EXPECT_EQ(Trace(), expected);
    EXPECT_EQ(PhysicsWorld::Current().ContactCount(), static_cast<std::size_t>(n * (n - 1) / 2));
    for (SceneObject* o : made) SceneObject::Destroy(o);
    Frames(1);
  }
}

// Notes only the ends of contacts, as "label.Exited(other)".
class ExitLog : public Component, public ContactReceiver {
public:
  std::string label;
  void OnContactExited(ContactVolume& other) override { Trace().push_back(label + ".Exited(" + other.Object().Name() + ")"); }
};

TEST_F(Physics, AContactEndsOnceWhenTheVolumesPartButNotWhenOneGoesAway) {
  SceneObject& capsule = Capsule("capsule", {0, 1, 0});
  SceneObject& bullet = Sphere("bullet", {-2, 1, 0});
  bullet.AddComponent<ExitLog>()->label = "bullet";
  capsule.AddComponent<ExitLog>()->label = "capsule";
  bullet.AddComponent<Mover>()->step = {0.1f, 0, 0};
  Frames(40);  // through the capsule and out
  EXPECT_THAT(Trace(), ElementsAre("capsule.Exited(bullet)", "bullet.Exited(capsule)"));
  Trace().clear();
  SceneObject& other = Sphere("other", {0, 1, 0});
  Frames(2);
  other.SetActive(false);  // a volume going away ends its contacts silently
  Frames(2);
  EXPECT_THAT(Trace(), IsEmpty());
}

TEST_F(Physics, DisabledVolumesSendNothingAndStartAgainWhenEnabled) {
  SceneObject& capsule = Capsule("capsule", {0, 1, 0});
  SceneObject& bullet = Sphere("bullet", {0, 1, 0});
  Log(bullet, "bullet");
  auto* volume = bullet.GetComponent<SphereVolume>();
  volume->SetEnabled(false);
  Frames(5);
  EXPECT_THAT(Trace(), IsEmpty());
  volume->SetEnabled(true);
  Frames(2);
  EXPECT_THAT(Trace(), ElementsAre("bullet.Entered(capsule)", "bullet.Staying(capsule)"));
  Trace().clear();
  capsule.SetActive(false);  // the other side going away ends the contact too
  Frames(1);
  capsule.SetActive(true);
  Frames(1);
  EXPECT_THAT(Trace(), ElementsAre("bullet.Entered(capsule)"));
}

TEST_F(Physics, AVolumeEnabledAgainKeepsItsPlaceInTheOrderOfFirstRegistration) {
  SceneObject& a = Sphere("a", {0, 1, 0});
  SceneObject& b = Sphere("b", {0, 1, 0});
  SceneObject& c = Sphere("c", {0, 1, 0});
  for (SceneObject* o : {&a, &b, &c}) Log(*o, o->Name());
  auto* first = a.GetComponent<SphereVolume>();
  first->SetEnabled(false);
  Frames(2);
  Trace().clear();
  first->SetEnabled(true);  // registered again after b and c, still first in order
  Frames(1);
  EXPECT_THAT(Trace(), ElementsAre("a.Entered(b)", "b.Entered(a)", "a.Entered(c)", "c.Entered(a)", "b.Staying(c)",
                                   "c.Staying(b)"));
}

TEST_F(Physics, AVolumeSwitchedOffAndOnBetweenTwoStepsStartsNewContactsInItsPlace) {
  SceneObject& a = Sphere("a", {0, 1, 0});
  SceneObject& b = Sphere("b", {0, 1, 0});
  SceneObject& c = Sphere("c", {0, 1, 0});
  for (SceneObject* o : {&a, &b, &c}) Log(*o, o->Name());
  Frames(1);
  Trace().clear();
  auto* first = a.GetComponent<SphereVolume>();
  first->SetEnabled(false);
  first->SetEnabled(true);
  EXPECT_EQ(PhysicsWorld::Current().VolumeCount(), 3u);
  Frames(1);
  EXPECT_THAT(Trace(), ElementsAre("a.Entered(b)", "b.Entered(a)", "a.Entered(c)", "c.Entered(a)", "b.Staying(c)",
                                   "c.Staying(b)"));
}

TEST_F(Physics, AReceiverThatSwitchesVolumesOffAndOnOrAddsManyStartsNewContactsAtTheNextStep) {
  // Once: switches the other volume off and on again and adds volumes enough
  // to grow the world's room for contacts while the contacts are delivered.
  struct Flipper : public Component, public ContactReceiver {
    bool done = false;
    void OnContactEntered(ContactVolume& other) override {
      Trace().push_back("flipper.Entered(" + other.Object().Name() + ")");
      if (std::exchange(done, true)) return;
      other.SetEnabled(false);
      other.SetEnabled(true);
      for (int i = 0; i < 8; ++i) {
        SceneObject& far = SceneObject::Create("far");
        far.GetTransform().SetPosition({20.0f * static_cast<float>(i + 1), 0, 0});
        far.AddComponent<SphereVolume>();
      }
    }
  };
  SceneObject& a = Sphere("a", {0, 1, 0});
  a.AddComponent<Flipper>();
  Log(Sphere("b", {0.1f, 1, 0}), "b");
  Frames(1);
  EXPECT_THAT(Trace(), ElementsAre("flipper.Entered(b)", "b.Entered(a)")) << "b takes part again at once";
  EXPECT_EQ(PhysicsWorld::Current().VolumeCount(), 10u);
  Trace().clear();
  Frames(2);
  EXPECT_THAT(Trace(), ElementsAre("flipper.Entered(b)", "b.Entered(a)", "b.Staying(a)"))
      << "switching off ended the contact: the next step starts a new one";
  EXPECT_EQ(PhysicsWorld::Current().ContactCount(), 1u);
}

TEST_F(Physics, ContactsReachTheParentsReceiversAndOnlyEnabledOnes) {
  SceneObject& projectile = SceneObject::Create("projectile");
  SceneObject& child = Sphere("volume", {0, 1, 0});
  child.SetParent(&projectile);
  Log(projectile, "parent");
  Log(child, "own");
  Log(child, "off").SetEnabled(false);
  Capsule("capsule", {0, 1, 0});
  Frames(1);
  EXPECT_THAT(Trace(), ElementsAre("own.Entered(capsule)", "parent.Entered(capsule)"));
}

TEST_F(Physics, EachStepReachesTheReceiversTheObjectsHaveThen) {
  // A contact that stays while the receivers of the volume's object and of
  // its parent come and go between steps: each step reaches those there are.
  SceneObject& first = SceneObject::Create("first");
  SceneObject& second = SceneObject::Create("second");
  SceneObject& child = Sphere("volume", {0, 1, 0});
  child.SetParent(&first);
  ContactLog& own = Log(child, "own");
  Log(first, "first");
  Log(second, "second");
  Capsule("capsule", {0, 1, 0});
  const struct {
    const char* change;
    std::function<void()> make;
    std::vector<std::string> heard;  // at the next step
  } steps[] = {
      {"none", [] {}, {"own.Staying(capsule)", "first.Staying(capsule)"}},
      {"the own receiver is destroyed", [&] { Component::Destroy(&own); }, {"first.Staying(capsule)"}},
      {"another receiver is added", [&] { Log(child, "added"); },
       {"added.Staying(capsule)", "first.Staying(capsule)"}},
      {"the volume moves to another parent", [&] { child.SetParent(&second); },
       {"added.Staying(capsule)", "second.Staying(capsule)"}},
      {"the old parent is destroyed", [&] { SceneObject::Destroy(&first); },
       {"added.Staying(capsule)", "second.Staying(capsule)"}},
  };
  Frames(2);  // entered, then staying
  for (const auto& step : steps) {
    SCOPED_TRACE(step.change);
    step.make();
    Frames(1);  // what is destroyed goes at the end of this frame
    Trace().clear();
    Frames(1);
    EXPECT_THAT(Trace(), ::testing::ElementsAreArray(step.heard));
  }
}

TEST_F(Physics, AReceiverThatSwitchesTheOtherVolumeOffStopsItsCallbacks) {
  struct Disabler : public Component, public ContactReceiver {
    void OnContactEntered(ContactVolume& other) override {
      Trace().push_back("disabler.Entered(" + other.Object().Name() + ")");
      other.SetEnabled(false);
    }
  };
  SceneObject& a = Sphere("a", {0, 1, 0});
  a.AddComponent<Disabler>();
  SceneObject& b = Sphere("b", {0.1f, 1, 0});
  Log(b, "b");
  Frames(2);
  // a's receiver goes first (a registered first) and switches b off: b hears nothing.
  EXPECT_THAT(Trace(), ElementsAre("disabler.Entered(b)"));
  EXPECT_EQ(PhysicsWorld::Current().ContactCount(), 0u);
}

TEST_F(Physics, AReceiverThatThrowsIsLoggedAndTheOthersStillHear) {
  struct Thrower : public Component, public ContactReceiver {
    void OnContactEntered(ContactVolume&) override { throw std::runtime_error("broken warhead"); }
  };
  SceneObject& a = Sphere("a", {0, 1, 0});
  a.AddComponent<Thrower>();
  Log(a, "a");
  Log(Sphere("b", {0, 1, 0}), "b");
  Frames(1);
  EXPECT_THAT(Trace(), ElementsAre("a.Entered(b)", "b.Entered(a)"));
}

TEST_F(Physics, VolumesOnOneObjectNeverTouchEachOther) {
  SceneObject& o = Sphere("o", {0, 0, 0});
  o.AddComponent<BoxVolume>();
  Log(o, "o");
  Frames(2);
  EXPECT_THAT(Trace(), IsEmpty());
}

TEST_F(Physics, APairIsTestedOnlyWhenOneSideWantsTheOthersContactLayer) {
  struct Case {
    const char* name;
    int layerA;
    std::uint32_t maskA;
    int layerB;
    std::uint32_t maskB;
    bool touch;
  };
  constexpr std::uint32_t all = ContactVolume::kAllContactLayers;
  const Case cases[] = {
      {"both on the default layer, wanting all", 0, all, 0, all, true},
      {"neither wants the other", 1, ~2u, 1, ~2u, false},
      {"only the first wants the second's layer", 1, all, 2, ~2u, true},
      {"only the second wants the first's layer", 3, 1u << 4, 4, 1u << 3, true},
      {"each wants only a third layer", 3, 1u << 5, 4, 1u << 5, false},
      {"the highest layer", 31, 0, 0, 1u << 31, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Trace().clear();
    SceneObject& a = Sphere("a", {0, 1, 0});
    SceneObject& b = Sphere("b", {0.1f, 1, 0});
    auto* va = a.GetComponent<SphereVolume>();
    auto* vb = b.GetComponent<SphereVolume>();
    va->SetContactLayer(c.layerA);
    va->SetContactMask(c.maskA);
    vb->SetContactLayer(c.layerB);
    vb->SetContactMask(c.maskB);
    Log(a, "a");
    Log(b, "b");
    Frames(1);
    EXPECT_EQ(PhysicsWorld::Current().Touching(*va, *vb), c.touch);
    // A kept pair reaches both sides, whichever of them asked for it.
    if (c.touch) {
      EXPECT_THAT(Trace(), ElementsAre("a.Entered(b)", "b.Entered(a)"));
    } else {
      EXPECT_THAT(Trace(), IsEmpty());
    }
    SceneObject::Destroy(&a);
    SceneObject::Destroy(&b);
    Frames(1);
  }
}

TEST_F(Physics, ChangingAContactLayerEndsTheContactAndChangingItBackStartsANewOne) {
  SceneObject& unit = Capsule("unit", {0, 1, 0});
  SceneObject& bolt = Sphere("bolt", {0, 1, 0});
  Log(bolt, "bolt");
  auto* volume = unit.GetComponent<CapsuleVolume>();
  volume->SetContactLayer(2);
  auto* boltVolume = bolt.GetComponent<SphereVolume>();
  boltVolume->SetContactLayer(1);
  Frames(2);
  EXPECT_THAT(Trace(), ElementsAre("bolt.Entered(unit)", "bolt.Staying(unit)"));
  // Neither wants the other's layer any more: the contact ends, silently.
  Trace().clear();
  volume->SetContactMask(~(1u << 1));
  boltVolume->SetContactMask(~(1u << 2));
  Frames(2);
  EXPECT_THAT(Trace(), IsEmpty());
  EXPECT_EQ(PhysicsWorld::Current().ContactCount(), 0u);
  // The unit moves to a layer the bolt wants: touching again is a new contact.
  volume->SetContactLayer(3);
  Frames(1);
  EXPECT_THAT(Trace(), ElementsAre("bolt.Entered(unit)"));
  // A layer outside 0-31 is refused and the old one kept.
  LogCapture log;
  volume->SetContactLayer(32);
  volume->SetContactLayer(-1);
  EXPECT_EQ(volume->ContactLayer(), 3);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "contact layer 32 for 'unit' is outside 0-31"));
}

// Wanders a little every step, as projectiles and units do.
class Wanderer : public Component {
public:
  RandomStream* random = nullptr;

protected:
  void OnPhysicsStep() override {
    Vector3 p = GetTransform().Position() + Vector3{random->Range(-0.3f, 0.3f), 0, random->Range(-0.3f, 0.3f)};
    GetTransform().SetPosition({std::clamp(p.x, 0.0f, 12.0f), p.y, std::clamp(p.z, 0.0f, 12.0f)});
  }
};

TEST_F(Physics, ManyMovingVolumesTouchExactlyWhereTheirShapesOverlapWhileOthersComeAndGo) {
  RandomStream random(11);
  std::vector<SceneObject*> objects;
  auto make = [&] {
    SceneObject& o = SceneObject::Create("v" + std::to_string(objects.size()));
    o.GetTransform().SetPosition({random.Range(0.0f, 12.0f), random.Range(0.0f, 2.0f), random.Range(0.0f, 12.0f)});
    switch (random.Range(0, 4)) {
      case 0: o.AddComponent<SphereVolume>()->radius = random.Range(0.1f, 0.6f); break;
      case 1: o.AddComponent<CapsuleVolume>(); break;
      case 2: o.AddComponent<BoxVolume>()->size = {random.Range(0.2f, 2.0f), 1, random.Range(0.2f, 2.0f)}; break;
      default: o.AddComponent<BoxVolume>()->size = {15, 0.2f, 0.5f};  // wider than the grid's cells
    }
    o.AddComponent<Wanderer>()->random = &random;
    objects.push_back(&o);
  };
  for (int i = 0; i < 150; ++i) make();
  PhysicsWorld& world = PhysicsWorld::Current();
  for (int step = 0; step < 30; ++step) {
    // Switch some off and on, destroy some and make new ones between steps.
    for (int k = 0; k < 6; ++k) {
      auto& picked = objects[static_cast<std::size_t>(random.Range(0, static_cast<int>(objects.size())))];
      if (!picked) continue;
      const int what = random.Range(0, 3);
      if (what == 0) picked->GetComponent<ContactVolume>()->SetEnabled(!picked->GetComponent<ContactVolume>()->Enabled());
      if (what == 1) picked->SetActive(!picked->ActiveSelf());
      if (what == 2) {
        SceneObject::Destroy(picked);
        picked = nullptr;
        make();
      }
    }
    Frames(1);
    std::vector<ContactVolume*> live;
    for (SceneObject* o : objects)
      if (o && o->GetComponent<ContactVolume>()->IsActiveAndEnabled()) live.push_back(o->GetComponent<ContactVolume>());
    ASSERT_EQ(world.VolumeCount(), live.size());
    int touching = 0;
    for (std::size_t i = 0; i < live.size(); ++i) {
      detail::WorldShape s, t;
      live[i]->ComputeWorldShape(s);
      for (std::size_t j = i + 1; j < live.size(); ++j) {
        live[j]->ComputeWorldShape(t);
        const bool overlap = detail::Overlaps(s, t);
        ASSERT_EQ(world.Touching(*live[i], *live[j]), overlap) << live[i]->Object().Name() << " and " << live[j]->Object().Name() << " at step " << step;
        touching += overlap;
      }
    }
    ASSERT_EQ(world.ContactCount(), static_cast<std::size_t>(touching));
  }
}

// A battle's crowd, more volumes than are swept: units' bodies on one layer
// that want every layer but their own, bolts that want every layer (some all
// but their own) and triggers on the default layer, made interleaved and laid
// so that the later-made lie further left. At every step the contacts come in
// the order of the volumes' first registration, each wanted overlapping pair
// once, whether it just began or goes on, while the crowd moves across cells
// and volumes come and go.
TEST_F(Physics, ACrowdOfLayeredVolumesGetsItsContactsInTheOrderTheyWereMade) {
  constexpr int kBodies = 2, kBolts = 1;
  RandomStream random(17);
  std::vector<SceneObject*> made;
  auto make = [&](int kind) {
    const std::string name = "v" + std::to_string(made.size());
    const float left = -0.02f * static_cast<float>(made.size());
    const Vector3 at{left + random.Range(0.0f, 4.0f), random.Range(0.5f, 1.5f), random.Range(0.0f, 4.0f)};
    SceneObject& o = kind == 0 ? Capsule(name.c_str(), at, 0.4f) : Sphere(name.c_str(), at, kind == 1 ? 0.2f : 1.0f);
    auto* volume = o.GetComponent<ContactVolume>();
    if (kind == 0) {
      volume->SetContactLayer(kBodies);
      volume->SetContactMask(ContactVolume::kAllContactLayers & ~(1u << kBodies));
    } else if (kind == 1) {
      volume->SetContactLayer(kBolts);
      if (made.size() % 3 != 0) volume->SetContactMask(ContactVolume::kAllContactLayers & ~(1u << kBolts));
    }
    Log(o, name);
    made.push_back(&o);
  };
  for (int i = 0; i < 100; ++i) make(i % 5 == 4 ? 1 : (i % 25 == 7 ? 2 : 0));
  std::vector<std::pair<ContactVolume*, ContactVolume*>> before;
  for (int step = 0; step < 4; ++step) {
    SCOPED_TRACE(step);
    Trace().clear();
    Frames(1);
    std::vector<ContactVolume*> live;
    for (SceneObject* o : made)
      if (o) live.push_back(o->GetComponent<ContactVolume>());
    std::vector<std::string> expected;
    std::vector<std::pair<ContactVolume*, ContactVolume*>> touching;
    for (std::size_t i = 0; i < live.size(); ++i) {
      detail::WorldShape s, t;
      live[i]->ComputeWorldShape(s);
      for (std::size_t j = i + 1; j < live.size(); ++j) {
        live[j]->ComputeWorldShape(t);
        const ContactVolume &a = *live[i], &b = *live[j];
        const bool wanted = ((a.ContactMask() & (1u << b.ContactLayer())) | (b.ContactMask() & (1u << a.ContactLayer()))) != 0;
        if (!wanted || !detail::Overlaps(s, t)) continue;
        const bool kept = std::find(before.begin(), before.end(), std::pair{live[i], live[j]}) != before.end();
        const std::string phase = kept ? ".Staying(" : ".Entered(";
        const std::string& first = a.Object().Name();
        const std::string& second = b.Object().Name();
        expected.push_back(first + phase + second + ")");
        expected.push_back(second + phase + first + ")");
        touching.emplace_back(live[i], live[j]);
      }
    }
    ASSERT_GT(touching.size(), 20u);
    EXPECT_EQ(Trace(), expected);
    before = touching;
    // The crowd shifts (some further than a cell), a few leave and new ones come.
    for (SceneObject* o : made)
      if (o) o->GetTransform().SetPosition(o->GetTransform().Position() + Vector3{random.Range(-0.6f, 0.6f), 0, random.Range(-0.6f, 0.6f)});
    for (int k = 0; k < 5; ++k) {
      auto& gone = made[static_cast<std::size_t>(random.Range(0, static_cast<int>(made.size())))];
      if (!gone) continue;
      std::erase_if(before, [&](const auto& pair) { return &pair.first->Object() == gone || &pair.second->Object() == gone; });
      gone->SetActive(false);  // out of the next step at once; destroying waits for the frame's end
      SceneObject::Destroy(gone);
      gone = nullptr;
    }
    for (int k = 0; k < 5; ++k) make(k % 2);
  }
}

// A shape worked out at one step is kept while nothing it comes from
// changes: each change below (to the volume's object, an ancestor, the
// hierarchy, the centre or the sizes) must reach the next step's contacts.
// A unit's avatar at (0, 1, 3) carries a capsule (radius 0.5, height 2), a
// unit box and a small sphere; a probe sphere (radius 0.25) waits where the
// change brings one of them. The avatar sits under a body under the unit, and
// under a few more levels in a second pass, deeper than shapes are kept for.
TEST_F(Physics, AKeptShapeFollowsEveryChangeOfWhatItComesFrom) {
  struct Scene {
    SceneObject* top;
    SceneObject* unit;
    SceneObject* body;
    SceneObject* avatar;
    SceneObject* other;  // an empty object at (3, 0, -3)
    CapsuleVolume* capsule;
    BoxVolume* box;
    SphereVolume* sphere;
  };
  struct Change {
    const char* what;
    std::function<void(Scene&)> apply;
    Vector3 probe;
  };
  const std::vector<Change> changes = {
      {"avatar moved", [](Scene& s) { s.avatar->GetTransform().SetLocalPosition({3, 1, -3}); }, {3, 1, 0}},
      {"avatar placed in the world", [](Scene& s) { s.avatar->GetTransform().SetPosition({3, 1, 0}); }, {3, 1, 0}},
      {"avatar turned", [](Scene& s) { s.avatar->GetTransform().SetLocalRotation(Quaternion::Euler(90, 0, 0)); }, {0, 1, 4.2f}},
      {"body moved", [](Scene& s) { s.body->GetTransform().SetLocalPosition({3, 0, 0}); }, {3, 1, 0}},
      {"body scaled unevenly", [](Scene& s) { s.body->GetTransform().SetLocalScale({1, 1, 4}); }, {0, 1, 5.2f}},
      {"unit turned", [](Scene& s) { s.unit->GetTransform().SetLocalRotation(Quaternion::Euler(0, 90, 0)); }, {3, 1, 0}},
      {"unit scaled", [](Scene& s) { s.unit->GetTransform().SetLocalScale({2, 2, 2}); }, {0, 2, 6}},
      {"top moved", [](Scene& s) { s.top->GetTransform().SetLocalPosition({3, 0, -3}); }, {3, 1, 0}},
      {"avatar moved under another, local pose kept", [](Scene& s) { s.avatar->SetParent(s.other, false); }, {3, 1, -3}},
      {"body moved under another, local pose kept", [](Scene& s) { s.body->SetParent(s.other, false); }, {3, 1, 0}},
      {"centre moved", [](Scene& s) { s.capsule->SetCenter({3, 0, -3}); }, {3, 1, 0}},
      {"capsule widened", [](Scene& s) { s.capsule->radius = 2; }, {0, 1, 5.1f}},
      {"capsule lengthened", [](Scene& s) { s.capsule->height = 6; }, {0, 4.2f, 3}},
      {"capsule laid along Z", [](Scene& s) { s.capsule->direction = 2; }, {0, 1, 4.2f}},
      {"box widened", [](Scene& s) { s.box->size = {7, 1, 1}; }, {3.6f, 1, 3}},
      {"sphere grown", [](Scene& s) { s.sphere->radius = 3; }, {0, 1, 6.1f}},
      {"avatar moved while its volumes were off",
       [this](Scene& s) {
         s.avatar->SetActive(false);
         Frames(1);
         s.avatar->GetTransform().SetLocalPosition({3, 1, -3});
         s.avatar->SetActive(true);
       },
       {3, 1, 0}},
  };
  for (const int extraLevels : {0, 3}) {
    for (const Change& change : changes) {
      SCOPED_TRACE(std::string(change.what) + (extraLevels ? " (deep)" : ""));
      Scene s{};
      s.top = nullptr;
      for (int i = 0; i < extraLevels; ++i) s.top = &SceneObject::Create("level", s.top);
      s.unit = &SceneObject::Create("unit", s.top);
      if (!s.top) s.top = s.unit;
      s.body = &SceneObject::Create("body", s.unit);
      s.body->GetTransform().SetLocalPosition({0, 0, 3});
      s.avatar = &SceneObject::Create("avatar", s.body);
      s.avatar->GetTransform().SetLocalPosition({0, 1, 0});
      s.capsule = s.avatar->AddComponent<CapsuleVolume>();
      s.box = s.avatar->AddComponent<BoxVolume>();
      s.sphere = s.avatar->AddComponent<SphereVolume>();
      s.sphere->radius = 0.1f;
      s.other = &SceneObject::Create("other");
      s.other->GetTransform().SetPosition({3, 0, -3});
      SceneObject& probe = Sphere("probe", change.probe);
      const ContactVolume& probeVolume = *probe.GetComponent<SphereVolume>();
      const std::array<const ContactVolume*, 3> volumes = {s.capsule, s.box, s.sphere};
      PhysicsWorld& world = PhysicsWorld::Current();

      Frames(2);
      for (const ContactVolume* v : volumes) EXPECT_FALSE(world.Touching(*v, probeVolume)) << "before";
      change.apply(s);
      Frames(1);
      detail::WorldShape probeShape, shape;
      probeVolume.ComputeWorldShape(probeShape);
      int touching = 0;
      for (const ContactVolume* v : volumes) {
        v->ComputeWorldShape(shape);
        EXPECT_EQ(world.Touching(*v, probeVolume), detail::Overlaps(shape, probeShape));
        touching += world.Touching(*v, probeVolume);
      }
      EXPECT_GE(touching, 1);  // the change did bring one of them to the probe
      for (SceneObject* o : {s.top, s.other, &probe}) SceneObject::Destroy(o);
      Frames(1);
    }
  }
}

// A sphere's centre turns and scales with its object, and its radius grows by
// the object's largest scale axis: each case makes a sphere of radius 0.5 on
// an object at (0, 1, 0) and probes (radius 0.25) one place it reaches and
// one it would reach if the pose were ignored.
TEST_F(Physics, ASpheresCentreAndRadiusFollowItsObjectsPose) {
  const struct {
    const char* what;
    Quaternion turn;
    Vector3 scale;
    Vector3 centre;
    Vector3 reached, missed;
  } cases[] = {
      {"centre off the origin of a turned object", Quaternion::Euler(0, 90, 0), {1, 1, 1}, {0, 0, 2}, {2, 1, 0}, {0, 1, 2}},
      {"centre off the origin of a scaled object", Quaternion::Identity(), {2, 2, 2}, {0, 0, 2}, {0, 1, 4}, {0, 1, 2}},
      {"radius by the largest axis", Quaternion::Identity(), {1, 3, 1}, {0, 0, 0}, {1.6f, 1, 0}, {0, 1, 4}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SceneObject& o = Sphere("sphere", {0, 1, 0}, 0.5f);
    o.GetTransform().SetRotation(c.turn);
    o.GetTransform().SetLocalScale(c.scale);
    auto* sphere = o.GetComponent<SphereVolume>();
    sphere->SetCenter(c.centre);
    SceneObject& reached = Sphere("reached", c.reached);
    SceneObject& missed = Sphere("missed", c.missed);
    Frames(1);
    PhysicsWorld& world = PhysicsWorld::Current();
    EXPECT_TRUE(world.Touching(*sphere, *reached.GetComponent<SphereVolume>()));
    EXPECT_FALSE(world.Touching(*sphere, *missed.GetComponent<SphereVolume>()));
    for (SceneObject* x : {&o, &reached, &missed}) SceneObject::Destroy(x);
    Frames(1);
  }
}

struct OverlapCase {
  const char* name;
  detail::WorldShape::Kind a;
  Vector3 aAt;
  detail::WorldShape::Kind b;
  Vector3 bAt;
  float bTurnDegrees;  // about Y, boxes only
  bool touching;
};

detail::WorldShape MakeShape(detail::WorldShape::Kind kind, Vector3 at, float turn) {
  detail::WorldShape s;
  s.kind = kind;
  s.center = at;
  s.radius = 0.5f;
  // Capsules stand 2 high; boxes are unit cubes.
  s.a = at - Vector3{0, 0.5f, 0};
  s.b = at + Vector3{0, 0.5f, 0};
  s.halfExtents = {0.5f, 0.5f, 0.5f};
  Quaternion q = Quaternion::AngleAxis(turn, Vector3::Up());
  s.axes[0] = q * Vector3::Right();
  s.axes[1] = q * Vector3::Up();
  s.axes[2] = q * Vector3::Forward();
  detail::ComputeBounds(s);
  return s;
}

class Overlap : public ::testing::TestWithParam<OverlapCase> {};

TEST_P(Overlap, MatchesTheShapes) {
  const OverlapCase& c = GetParam();
  auto a = MakeShape(c.a, c.aAt, 0), b = MakeShape(c.b, c.bAt, c.bTurnDegrees);
  EXPECT_EQ(detail::Overlaps(a, b), c.touching);
  EXPECT_EQ(detail::Overlaps(b, a), c.touching);
}

using K = detail::WorldShape::Kind;
INSTANTIATE_TEST_SUITE_P(
    Shapes, Overlap,
    ::testing::Values(OverlapCase{"SpheresJustTouching", K::Sphere, {0, 0, 0}, K::Sphere, {1, 0, 0}, 0, true},
                      OverlapCase{"SpheresApart", K::Sphere, {0, 0, 0}, K::Sphere, {1.01f, 0, 0}, 0, false},
                      OverlapCase{"SphereAboveCapsuleEnd", K::Sphere, {0, 1.49f, 0}, K::Capsule, {0, 0, 0}, 0, true},
                      OverlapCase{"SphereBesideCapsule", K::Sphere, {1.01f, 0.3f, 0}, K::Capsule, {0, 0, 0}, 0, false},
                      OverlapCase{"CrossedCapsules", K::Capsule, {0, 0, 0}, K::Capsule, {0.99f, 0.4f, 0}, 0, true},
                      OverlapCase{"SphereNearBoxCorner", K::Sphere, {0.85f, 0, 0.85f}, K::Box, {0, 0, 0}, 0, true},
                      OverlapCase{"SphereOffBoxCorner", K::Sphere, {0.9f, 0, 0.9f}, K::Box, {0, 0, 0}, 0, false},
                      // Turned 45 degrees, the box's corner reaches x = 0.707.
                      OverlapCase{"SphereAtTurnedBoxCorner", K::Sphere, {1.2f, 0, 0}, K::Box, {0, 0, 0}, 45, true},
                      OverlapCase{"CapsuleBesideBox", K::Capsule, {1.01f, 0, 0}, K::Box, {0, 0, 0}, 0, false},
                      OverlapCase{"CapsuleOverBox", K::Capsule, {0, 1.45f, 0}, K::Box, {0, 0, 0}, 0, true},
                      OverlapCase{"BoxesEdgeToEdge", K::Box, {0, 0, 0}, K::Box, {1, 0, 0}, 0, true},
                      // Their bounds meet, but the turned box's corner points away from the other's.
                      OverlapCase{"BoxesOnlyBoundsMeet", K::Box, {0, 0, 0}, K::Box, {1.15f, 0, 1.15f}, 45, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Physics, RaysHitTheFirstVolumeThenTheGround) {
  SceneObject& near = Capsule("near", {0, 1, 2});
  Capsule("far", {0, 1, 6});
  PhysicsWorld& world = PhysicsWorld::Current();
  // A tap ray from a camera behind and above, aimed at the near unit's middle.
  Vector3 eye{0, 5, -6};
  Ray ray{eye, (near.GetComponent<CapsuleVolume>()->WorldCenter() - eye).Normalized()};
  auto hit = world.Raycast(ray);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->volume, near.GetComponent<CapsuleVolume>());
  Vector3 fromAxis = hit->point - Vector3{0, hit->point.y, 2};
  EXPECT_NEAR(fromAxis.Magnitude(), 0.5f, 1e-4f);  // on its skin
  // Off to the side: past the units onto the ground.
  auto ground = world.Raycast(Ray{eye, Vector3{3, -5, 6}.Normalized()});
  ASSERT_TRUE(ground);
  EXPECT_EQ(ground->volume, nullptr);
  EXPECT_NEAR(ground->point.y, 0.0f, 1e-4f);
  // Into the sky: nothing.
  EXPECT_FALSE(world.Raycast(Ray{eye, Vector3{0, 1, 1}.Normalized()}));
  // A limit short of the unit, a layer mask without its layer, or no ground.
  EXPECT_FALSE(world.Raycast(ray, 2.0f, PhysicsWorld::kAllLayers, false));
  near.SetLayer(12);
  auto masked = world.Raycast(ray, PhysicsWorld::kUnlimited, ~(1 << 12));
  ASSERT_TRUE(masked);
  EXPECT_NE(masked->volume, near.GetComponent<CapsuleVolume>());
  // A ray that starts inside a volume hits it at once.
  auto inside = world.Raycast(Ray{{0, 1, 2}, {0, 0, 1}});
  ASSERT_TRUE(inside);
  EXPECT_EQ(inside->distance, 0.0f);
}

TEST_F(Physics, RaysMeetAGroundFunction) {
  PhysicsWorld& world = PhysicsWorld::Current();
  world.SetGround([](float x, float) { return x > 5 ? 2.0f : 0.0f; });
  auto hit = world.Raycast(Ray{{0, 1, 0}, {1, 0, 0}});
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->point.x, 5.0f, 1e-3f);
  world.SetGroundHeight(-1);
  EXPECT_NEAR(world.Raycast(Ray{{0, 1, 0}, {0, -1, 0}})->distance, 2.0f, 1e-5f);
}

class Controllers : public Physics {
protected:
  CharacterController& Unit(const char* name, Vector3 at) {
    SceneObject& o = SceneObject::Create(name);
    o.GetTransform().SetPosition(at);
    auto* c = o.AddComponent<CharacterController>();
    c->SetHeight(2);
    c->SetRadius(0.5f);
    c->SetCenter({0, 1, 0});
    c->SetStepOffset(0.3f);
    return *c;
  }
};

TEST_F(Controllers, FallOntoTheGroundAndStandOnIt) {
  CharacterController& unit = Unit("unit", {0, 1, 0});
  int flags = unit.Move({0, -0.4f, 0});
  EXPECT_FALSE(unit.IsGrounded());
  EXPECT_EQ(flags, kCollidedNone);
  flags = unit.Move({0, -5 * Time::kFixedDeltaTime * 10, 0});
  EXPECT_TRUE(unit.IsGrounded());
  EXPECT_EQ(flags, kCollidedBelow);
  EXPECT_FLOAT_EQ(unit.GetTransform().Position().y, 0.0f);
  // Walking on flat ground with the usual small push down stays grounded.
  unit.Move({0.1f, -0.1f, 0});
  EXPECT_TRUE(unit.IsGrounded());
  EXPECT_TRUE(Vector3::Approximately(unit.GetTransform().Position(), {0.1f, 0, 0}));
  // Stepping off a ledge: the ground falls away under it.
  PhysicsWorld::Current().SetGround([](float x, float) { return x > 1 ? -3.0f : 0.0f; });
  unit.Move({1, 0, 0});
  EXPECT_FALSE(unit.IsGrounded());
}

TEST_F(Controllers, ClimbStepsUpToTheStepOffsetOnly) {
  PhysicsWorld::Current().SetGround([](float x, float) { return x >= 1 ? (x >= 2 ? 0.9f : 0.25f) : 0.0f; });
  CharacterController& unit = Unit("unit", {0.5f, 0, 0});
  EXPECT_EQ(unit.Move({1, -0.1f, 0}), kCollidedBelow);  // 0.25 up: climbed
  EXPECT_NEAR(unit.GetTransform().Position().y, 0.25f, 1e-5f);
  EXPECT_EQ(unit.Move({1, -0.1f, 0}), kCollidedSides | kCollidedBelow);  // 0.65 more: refused
  EXPECT_NEAR(unit.GetTransform().Position().x, 1.5f, 1e-5f);
}

TEST_F(Controllers, UnitsPassThroughEachOtherUnlessBlockingIsOn) {
  CharacterController& a = Unit("a", {0, 0, 0});
  Unit("b", {2, 0, 0});
  a.Move({2, 0, 0});
  EXPECT_TRUE(Vector3::Approximately(a.GetTransform().Position(), {2, 0, 0}));
  a.GetTransform().SetPosition({0, 0, 0});
  PhysicsWorld::Current().SetControllersBlockEachOther(true);
  EXPECT_EQ(a.Move({1.8f, 0, 0}) & kCollidedSides, kCollidedSides);
  EXPECT_TRUE(Vector3::Approximately(a.GetTransform().Position(), {1, 0, 0}));  // stops at the sum of the radii
  // A unit standing on top of another is not blocked by it in height.
  CharacterController& high = Unit("high", {1.5f, 5, 0});
  EXPECT_EQ(high.Move({0.1f, 0, 0}) & kCollidedSides, 0);
}

TEST_F(Controllers, ABlockedUnitIsPushedOutAlongTheLineBetweenTheCentresInXZ) {
  // Radii 0.5 each: a unit that would end nearer than 1 to the other (in X
  // and Z) stops at 1 from it, on the line from the other to where it went.
  struct Case {
    const char* name;
    Vector3 other, move, end;
    bool blocked;
  };
  const Case cases[] = {
      {"along x", {2, 0, 0}, {1.8f, 0, 0}, {1, 0, 0}, true},
      {"along z", {0, 0, 2}, {0, 0, 1.8f}, {0, 0, 1}, true},
      {"on a slant", {2, 0, 2}, {1.6f, 0, 1.7f}, {1.2f, 0, 1.4f}, true},
      {"short of it along z", {0, 0, 2}, {0, 0, 0.9f}, {0, 0, 0.9f}, false},
      {"past it to the side", {1, 0, 1}, {1.7f, 0, 0.2f}, {1.7f, 0, 0.2f}, false},
  };
  PhysicsWorld::Current().SetControllersBlockEachOther(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CharacterController& mover = Unit("mover", {0, 0, 0});
    CharacterController& other = Unit("other", c.other);
    EXPECT_EQ((mover.Move(c.move) & kCollidedSides) != 0, c.blocked);
    EXPECT_TRUE(Vector3::Approximately(mover.GetTransform().Position(), c.end)) << mover.GetTransform().Position().x << ", "
                                                                               << mover.GetTransform().Position().z;
    mover.Object().SetActive(false);
    other.Object().SetActive(false);
    SceneObject::Destroy(&mover.Object());
    SceneObject::Destroy(&other.Object());
  }
}

TEST_F(Controllers, AnInactiveControllerDoesNotMove) {
  CharacterController& unit = Unit("unit", {0, 0, 0});
  unit.SetEnabled(false);
  EXPECT_EQ(unit.Move({1, 0, 0}), kCollidedNone);
  EXPECT_EQ(unit.GetTransform().Position(), Vector3::Zero());
}

TEST_F(Physics, VolumesReadTheirShapesFromTheSceneDescription) {
  source->AddScene("Arena", R"({"objects": [
    {"name": "wall", "position": [0, 0, 3], "scale": [2, 2, 2],
     "components": [{"type": "BoxVolume", "fields": {"size": [4, 1, 0.5]}}]},
    {"name": "unit", "components": [
      {"type": "CapsuleVolume", "fields": {"radius": 0.4, "height": 1.6, "center": [0, 0.8, 0]}},
      {"type": "CharacterController", "fields": {"height": 1.6, "radius": 0.4, "stepOffset": 0.2, "center": [0, 0.8, 0]}}]}
  ]})");
  ASSERT_TRUE(SceneManager::LoadScene("Arena"));
  Frames(1);
  auto* wall = SceneObject::Find("wall")->GetComponent<BoxVolume>();
  ASSERT_NE(wall, nullptr);
  detail::WorldShape shape;
  wall->ComputeWorldShape(shape);
  EXPECT_TRUE(Vector3::Approximately(shape.halfExtents, {4, 1, 0.5f}));  // scaled by 2
  auto* controller = SceneObject::Find("unit")->GetComponent<CharacterController>();
  EXPECT_FLOAT_EQ(controller->StepOffset(), 0.2f);
  EXPECT_TRUE(Vector3::Approximately(SceneObject::Find("unit")->GetComponent<CapsuleVolume>()->WorldCenter(), {0, 0.8f, 0}));
  EXPECT_EQ(PhysicsWorld::Current().VolumeCount(), 2u);
}

}  // namespace
