// The scene objects of a running buff: lasting particles on the carrier's
// body parts with their layer children, their move to a new avatar, and the
// damage-link line between two linked carriers.
#include "BuffFixture.h"

#include "platform/engine/LineDrawer.h"

namespace {

using namespace buffs_test;
using zarn::engine::LineDrawer;
using zarn::engine::SceneObject;
using zarn::engine::Vector3;

// The fields in more overwrite these defaults or join them, so a buff names just what differs.
// Unless replaced, it carries one 600 row, applies once and holds a single effect count.
Json Lasting(int id, Json more) {
  Json row{{"id", id}, {"effects", FloatRows({{600, 1, 1}})}, {"effectTimer", 1}, {"buffDuration", 5}, {"effectCount", 1}};
  row.update(more);
  return row;
}

// Which children of a particle's layer group are active.
std::vector<bool> Shown(const SceneObject& effect, const char* group) {
  // A missing group gives an empty list, which differs from three hidden children, so a wrong path
  // cannot pass for a group with nothing shown.
  std::vector<bool> out;
  const SceneObject* layers = effect.FindChild(std::string("EffectWithLayerCount/") + group);
  if (!layers) return out;
  for (const SceneObject* child : layers->Children()) out.push_back(child->ActiveSelf());
  return out;
}

// Actor 1 gives and actor 2 carries in each test. The build hook dresses the fake scene objects by
// name, as a loaded prefab would be, and the services record what is stored, faded and scaled.
class BuffSceneTest : public BuffTest {
protected:
  void SetUp() override {
    BuffTest::SetUp();
    // Objects of other names, such as fx/hit, stay bare, so they also cover effects without layer
    // children.
    services->build = [](SceneObject& object) {
      if (object.Name() == "fx/aura") {
        auto& layers = SceneObject::Create("EffectWithLayerCount", &object);
        for (const char* group : {"ShowBeforeLayerCount", "ShowAtLayerCount"}) {
          auto& g = SceneObject::Create(group, &layers);
          for (const char* n : {"1", "2", "3"}) SceneObject::Create(n, &g);
        }
      }
      // The drawer sits on a child, not on the root, so the buff has to look below the object it
      // receives.
      if (object.Name() == "fx/line") SceneObject::Create("beam", &object).AddComponent<LineDrawer>();
    };
    // Each list entry pairs an effect name with a body part. Buff 20 has a lasting fx/aura on part
    // 2 and a one-shot fx/hit on part 1, buff 21 has the line, and buff 22 has no effects at all.
    LoadBuffs({Lasting(20, {{"maxLayers", 3}, {"particleURL1", records_test::TextLists({{"fx/aura", "2"}})},
                            {"particleURL2", records_test::TextLists({{"fx/hit", "1"}})}}),
               Lasting(21, {{"particleURL2", records_test::TextLists({{"fx/line", "2"}})}}), Lasting(22, Json::object())});
    giver = &Actor(1);
    carrier = &Actor(2, 2);
    // The two parts stand at different places, so a particle hung on the wrong one shows in both
    // its parent and its position.
    carrier->AddPart(1, {0, 1, 0});
    carrier->AddPart(2, {1, 2, 3});
  }
  // Returns the name and delay of each return under this name, in order; a delay of 0 means at
  // once.
  std::vector<std::pair<std::string, float>> Stored(const std::string& name) const {
    std::vector<std::pair<std::string, float>> out;
    for (const auto& s : services->stored) {
      if (s.first == name) out.push_back(s);
    }
    return out;
  }
  FakeActor* giver = nullptr;
  FakeActor* carrier = nullptr;
};

TEST_F(BuffSceneTest, LastingParticlesSitOnTheBodyPartAndShowTheLayerCount) {
  Offer(*carrier, *giver, 20);
  SingleBuff& buff = *Live(*carrier, *giver, 20);
  ASSERT_EQ(buff.LastingParticles().size(), 1u);
  SceneObject& aura = *buff.LastingParticles()[0];
  EXPECT_EQ(aura.Parent(), carrier->parts[2]);
  EXPECT_EQ(aura.GetTransform().Position(), (Vector3{1, 2, 3}));
  EXPECT_EQ(services->scales.front(), 1.0f) << "a carrier of radius 0.5 keeps scale 1";
  // At layer 1 both groups look alike. They part at layer 2: the first shows children 1 and 2, the
  // second only child 2.
  EXPECT_EQ(Shown(aura, "ShowBeforeLayerCount"), (std::vector<bool>{true, false, false}));
  EXPECT_EQ(Shown(aura, "ShowAtLayerCount"), (std::vector<bool>{true, false, false}));
  EXPECT_EQ(Stored("fx/hit"), (std::vector<std::pair<std::string, float>>{{"fx/hit", 2.0f}})) << "one-shot: 2 s";

  // A restack returns the old particle at once and shows layer 2 on a new one.
  Offer(*carrier, *giver, 20);
  EXPECT_EQ(Stored("fx/aura"), (std::vector<std::pair<std::string, float>>{{"fx/aura", 0.0f}}));
  ASSERT_EQ(buff.LastingParticles().size(), 1u);
  SceneObject& second = *buff.LastingParticles()[0];
  EXPECT_EQ(Shown(second, "ShowBeforeLayerCount"), (std::vector<bool>{true, true, false}));
  EXPECT_EQ(Shown(second, "ShowAtLayerCount"), (std::vector<bool>{false, true, false}));
  // A direct call with another count re-dresses the particle already there: at 3 the at-group
  // moves from child 2 to child 3, on the same object.
  buff.PlayParticleByLayerCount(3);
  EXPECT_EQ(Shown(second, "ShowAtLayerCount"), (std::vector<bool>{false, false, true}));

  // The stop lets it fade out.
  buff.StopWork();
  // The stop goes through the fade instead of the immediate return a restack uses, and the buff
  // lets go of the particle in the same call.
  EXPECT_EQ(services->faded, (std::vector<std::string>{"fx/aura"}));
  EXPECT_TRUE(buff.LastingParticles().empty());
}

// Each case breaks one condition between the request for the effects and their arrival, so the
// check has to be made on arrival, not only when the buff starts.
TEST_F(BuffSceneTest, ParticlesThatCannotStayGoBackAtOnce) {
  const struct {
    const char* name;
    std::function<void(FakeActor&, SingleBuff&)> meanwhile;
  } cases[] = {
      {"the buff ended", [](FakeActor&, SingleBuff& b) { b.StopWork(); }},
      {"the carrier died", [](FakeActor& a, SingleBuff&) { a.dead = true; }},
      {"the carrier is inactive", [](FakeActor& a, SingleBuff&) { a.active = false; }},
      {"no battle runs", [this](FakeActor&, SingleBuff&) { services->battleType = 0; }},
  };
  for (const auto& c : cases) {
    // Held objects are delivered only by ReleaseObjects, which opens the gap in which meanwhile
    // runs. The lines below undo what the case before changed.
    services->holdObjects = true;
    services->stored.clear();
    services->battleType = 1;
    carrier->dead = false;
    carrier->active = true;
    Offer(*carrier, *giver, 20);
    SingleBuff& buff = *Live(*carrier, *giver, 20);
    c.meanwhile(*carrier, buff);
    services->ReleaseObjects();
    EXPECT_TRUE(buff.LastingParticles().empty()) << c.name;
    EXPECT_EQ(Stored("fx/aura"), (std::vector<std::pair<std::string, float>>{{"fx/aura", 0.0f}})) << c.name;
    carrier->active = true;
    // Ends the buff so the next offer starts a new one instead of restacking this one. In the
    // first case it is the second stop, which has to do no harm.
    buff.StopWork();
  }
}

TEST_F(BuffSceneTest, EffectsArrivingAfterTheirCarrierIsDestroyedGoBackUntouched) {
  services->holdObjects = true;
  Offer(*carrier, *giver, 20);
  // This share keeps the buff alive after its manager drops it, so its particle list can still be
  // read once the carrier is gone.
  const std::shared_ptr<SingleBuff> buff = Live(*carrier, *giver, 20)->shared_from_this();
  // The actor is destroyed with its carrier while the effects are on their way.
  carrier->manager->ClearAllBuffs();
  // The id is read from the actor before the next line destroys it, and the look-up entry goes
  // first so that no service call can find a dead actor.
  services->actors.erase(carrier->actorId);
  std::erase_if(actors, [this](const auto& actor) { return actor.get() == carrier; });
  carrier = nullptr;
  services->ReleaseObjects();
  EXPECT_TRUE(buff->LastingParticles().empty());
  EXPECT_EQ(Stored("fx/aura"), (std::vector<std::pair<std::string, float>>{{"fx/aura", 0.0f}}));
  // Even the one-shot goes back with delay 0 here instead of its usual 2 seconds, because it never
  // played.
  EXPECT_EQ(Stored("fx/hit"), (std::vector<std::pair<std::string, float>>{{"fx/hit", 0.0f}}));
}

TEST_F(BuffSceneTest, AfterAnAvatarSwapTheParticlesMoveToTheNewBodyPart) {
  Offer(*carrier, *giver, 20);
  SingleBuff& buff = *Live(*carrier, *giver, 20);
  // The new node takes over part number 2 at another place, as after a change of model; the
  // particle still hangs on the old node until ChangeHeroCharacter runs.
  SceneObject& newNode = carrier->AddPart(2, {5, 0, 5});
  carrier->radius = 1.2f;
  buff.ChangeHeroCharacter();
  SceneObject& aura = *buff.LastingParticles()[0];
  EXPECT_EQ(aura.Parent(), &newNode);
  EXPECT_EQ(aura.GetTransform().Position(), (Vector3{5, 0, 5}));
  // The scale is twice the radius: 0.5 gives 1 at the start, 1.2 gives 2.4 now.
  EXPECT_FLOAT_EQ(services->scales.back(), 2.4f) << "rescaled to the carrier's radius";
}

TEST_F(BuffSceneTest, ALinkedHitDrawsTheLineForAShortTimeAndTheStopReturnsIt) {
  FakeActor& hit = Actor(3, 2);
  hit.AddPart(2, {-4, 1, 0});
  Offer(*carrier, *giver, 21);
  Offer(hit, *giver, 21);
  SingleBuff& buff = *Live(*carrier, *giver, 21);
  // The link is stored on the actor that is hit, under the key of the carrier's buff. A factor of
  // 0.5 passes 50 of 100 damage to the carrier, with the giver as its source.
  hit.manager->AddImplicationDamageLinkBuffData(buff.BuffKey(), {526, 0.5});

  services->delta = 0.2f;
  hit.manager->NotifyImplicationLinkedActorsGetDamage(100);
  EXPECT_EQ(carrier->damages, (std::vector<FakeActor::Damage>{{50, giver->actorId}}));
  SceneObject* line = buff.LinkEffect();
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->Parent(), carrier->parts[2]);
  LineDrawer& drawer = *line->FindChild("beam")->GetComponent<LineDrawer>();
  EXPECT_EQ(drawer.Positions(), (std::vector<Vector3>{{-4, 1, 0}, {1, 2, 3}})) << "from the actor hit to the carrier";

  Frames(1);  // 0.3 - 0.2 - 0.2 < 0: the line goes
  // Hiding clears the points but keeps the object, so the next hit can draw with the same one
  // instead of loading another.
  EXPECT_FALSE(buff.IsLinkEffectShown());
  EXPECT_TRUE(drawer.Positions().empty());

  hit.manager->NotifyImplicationLinkedActorsGetDamage(100);  // the object is reused
  EXPECT_EQ(buff.LinkEffect(), line);
  Frames(1);  // refreshed each frame: 0.3 - 0.2 > 0
  EXPECT_EQ(drawer.PositionCount(), 2);
  buff.StopWork();
  EXPECT_EQ(buff.LinkEffect(), nullptr);
  EXPECT_TRUE(drawer.Positions().empty());
  // Only the stop gives the line object back, at once and without a fade.
  EXPECT_EQ(Stored("fx/line").back(), (std::pair<std::string, float>{"fx/line", 0.0f}));
}

TEST_F(BuffSceneTest, WithoutALinkListTheLinkedDamageIsTakenWithoutALine) {
  FakeActor& hit = Actor(3, 2);
  Offer(*carrier, *giver, 22);
  SingleBuff& buff = *Live(*carrier, *giver, 22);
  // A factor of 1 passes on the whole 30, which shows that the damage does not depend on there
  // being a line to draw.
  hit.manager->AddImplicationDamageLinkBuffData(buff.BuffKey(), {526, 1});
  hit.manager->NotifyImplicationLinkedActorsGetDamage(30);
  EXPECT_EQ(carrier->damages, (std::vector<FakeActor::Damage>{{30, giver->actorId}}));
  EXPECT_FALSE(buff.IsLinkEffectShown());
  EXPECT_EQ(buff.LinkEffect(), nullptr);
}

TEST_F(BuffSceneTest, ALineArrivingAfterTheStopGoesBackAndTheNextLifeLoadsItsOwn) {
  FakeActor& hit = Actor(3, 2);
  Offer(*carrier, *giver, 21);
  SingleBuff& buff = *Live(*carrier, *giver, 21);
  hit.manager->AddImplicationDamageLinkBuffData(buff.BuffKey(), {526, 1});
  services->holdObjects = true;
  hit.manager->NotifyImplicationLinkedActorsGetDamage(30);
  buff.StopWork();
  // Forgets earlier returns, so the check below sees only the line that arrives after the stop.
  services->stored.clear();
  services->ReleaseObjects();
  EXPECT_EQ(Stored("fx/line"), (std::vector<std::pair<std::string, float>>{{"fx/line", 0.0f}}));

  services->holdObjects = false;
  Offer(*carrier, *giver, 21);
  SingleBuff& again = *Live(*carrier, *giver, 21);
  // No link is added again: the entry made under the first life's key has to lead to the new life
  // of the same buff, and a late line from the old life must not stop it loading its own.
  hit.manager->NotifyImplicationLinkedActorsGetDamage(30);
  EXPECT_NE(again.LinkEffect(), nullptr);
}

}  // namespace
