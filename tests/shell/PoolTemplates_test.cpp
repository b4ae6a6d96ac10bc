/*
 * Tests the part of PoolManager that copies templates, hands the copies out and parks them for
 * reuse, together with its texture and audio caches. The fixture writes a small bundle of prefabs,
 * a picture and a sound, and Take asks for a copy by path and runs frames until it arrives. Most
 * tests follow one cycle: a copy is taken, returned with Store, inspected while idle in
 * TemplatePools and taken again. Idle lists are keyed by TemplateKey, so tests look them up with
 * that key. Static hooks and the time scale outlive a test, so tests that change them put them
 * back.
 */
#include "AssetFixture.h"

#include "platform/engine/Animator.h"
#include "platform/engine/Asset.h"
#include "platform/engine/Collider.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/ContactVolume.h"
#include "platform/engine/Log.h"
#include "platform/engine/PhysicsWorld.h"
#include "platform/engine/MeshRenderer.h"
#include "platform/engine/ParticleSystem.h"
#include "platform/engine/Time.h"
#include "platform/engine/TrailRenderer.h"
#include "platform/engine/Transform.h"
#include "shell/SceneObjectProperties.h"

#include <gmock/gmock.h>

namespace zarn::test {
namespace {

// A game component that counts how often it was switched off.
struct Blinker : engine::Component {
  // Parking is expected to raise this by one, which shows that components of the game's own types
  // are switched off as well as the engine's.
  int deactivations = 0;
  void OnDeactivated() override { ++deactivations; }
};
ZARN_COMPONENT(Blinker);

using engine::Handle;
using engine::Quaternion;
using engine::SceneObject;
using engine::Vector3;
using ZarnGamePlay::SceneObjectProperties;

// Has one component for each thing that parking must stop, and a child, so that the tests can see
// the layer change reach descendants.
constexpr const char* kSpark = R"({"name": "spark", "components": [{"type": "ParticleSystem"}, {"type": "Collider"}, {"type": "Blinker"},
  {"type": "TrailRenderer"}], "children": [{"name": "glow", "components": [{"type": "ParticleSystem"}]}]})";
// The particle speed 2 and animator speed 3 differ so that a test can tell which is scaled. The
// default state is the second clip, so replaying the recorded state can't be mistaken for playing
// the first one.
constexpr const char* kDancer = R"({"name": "dancer", "components": [{"type": "ParticleSystem", "fields": {"simulationSpeed": 2}},
  {"type": "Animator", "fields": {"speed": 3, "defaultState": "Spin", "clips": [{"state": "Idle", "loop": true}, {"state": "Spin", "loop": true}]}},
  {"type": "MeshRenderer"}]})";
// Shares both its file name and its object name with kSpark. The child "other" is what tells a
// copy of this template apart.
constexpr const char* kOtherSpark = R"({"name": "spark", "children": [{"name": "other"}]})";
// Two volumes, one on the root and one on a child, so parking has to reach both.
constexpr const char* kWard = R"({"name": "ward", "components": [{"type": "SphereVolume", "fields": {"radius": 2}}],
  "children": [{"name": "aura", "components": [{"type": "SphereVolume", "fields": {"radius": 3}}]}]})";
// Layer 8 sends copies of this one to the UI pool, where they are parked differently from world
// copies.
constexpr const char* kPanel = R"({"name": "panel", "layer": 8})";

class PoolTemplatesTest : public AssetFixture {
protected:
  void SetUp() override {
    engine::testing::WriteBundle(ShippedFolder() / "fx", {{"assets/aboriginalresources/fx/a/spark.prefab", kSpark},
                                                          {"assets/aboriginalresources/fx/b/spark.prefab", kOtherSpark},
                                                          {"assets/aboriginalresources/fx/panel.prefab", kPanel},
                                                          {"assets/aboriginalresources/fx/ward.prefab", kWard},
                                                          {"assets/aboriginalresources/fx/dancer.prefab", kDancer},
                                                          {"assets/aboriginalresources/fx/white.png", engine::testing::RedPixelPng()},
                                                          {"assets/aboriginalresources/fx/click.wav", engine::testing::Wave(100, 50)}});
    Manifest({{"fx", nlohmann::json::array()}});
    Map("fx", {"a/spark.prefab", "b/spark.prefab", "panel.prefab", "ward.prefab", "dancer.prefab", "white.png", "click.wav"});
    uiPool = &SceneObject::Create("ui_pool");
    engine::SceneObject::DontDestroyOnLoad(*uiPool);
    // Set before a test takes a panel, because copies of UI templates are parented to this object.
    pool->UIPool = Handle<SceneObject>(uiPool);
  }
  // Takes a copy by path, running frames until it arrives.
  SceneObject* Take(const std::string& path, SceneObject* parent = nullptr, Vector3 pos = {1, 2, 3},
                    bool canBeRenderer = true) {
    SceneObject* got = nullptr;
    pool->InstantiateTemplate([&](SceneObject* go) { got = go; }, path, pos, Quaternion::Identity(), parent, canBeRenderer);
    // An idle copy is delivered inside the call above, so no frame runs for it. A first load needs
    // frames. After five without an answer the result stays null and the caller's ASSERT reports
    // it.
    for (int i = 0; i < 5 && !got; ++i) Frames(1);
    return got;
  }
  SceneObject* uiPool = nullptr;
};

TEST_F(PoolTemplatesTest, TemplatesOfOneFileNameInTwoFoldersNeverShareAnIdleList) {
  SceneObject* a = Take("fx/a/spark.prefab");
  ASSERT_NE(a, nullptr);
  // A delay of 0 parks the copy at once, so an idle "spark" already exists when the other folder's
  // "spark" is asked for.
  pool->Store(a, 0);
  SceneObject* b = Take("fx/b/spark.prefab");
  ASSERT_NE(b, nullptr);
  EXPECT_NE(a, b);
  EXPECT_NE(b->FindChild("other"), nullptr);
  EXPECT_EQ(Take("fx/a/spark.prefab"), a) << "its own idle copy";
  // Pins the hash to a fixed number, so a change to the algorithm shows up even if it stays
  // consistent with itself.
  EXPECT_EQ(ZarnGamePlay::PoolNameHash("abc"), 1099313834);
}

// The pool's name hash: two lanes over the name's UTF-16 code units, ending at
// the first NUL unit; a state's hash is the hash of "layer.state".
TEST(PoolNameHash, HashesTheUtf16UnitsOfTheWholeNameUpToItsFirstNul) {
  // Long enough to leave any small fixed buffer, so the path with its own allocation is covered as
  // well as the short one.
  const std::string longName(300, 'a');
  const struct {
    std::string_view name;
    int hash;
  } known[] = {
      {"abc", 1099313834},
      {"Base Layer.Idle", 913327854},
      {"h\xE2\x82\xACllo \xF0\x9F\x98\x80", 953052428},  // a surrogate pair counts as two units
      {longName, 2124416318},                                // longer than the room on the stack
      {std::string_view("abc\0def", 7), 1099313834},
  };
  for (const auto& c : known) {
    SCOPED_TRACE(::testing::PrintToString(std::string(c.name.substr(0, 24))));
    EXPECT_EQ(ZarnGamePlay::PoolNameHash(c.name), c.hash);
  }
  const struct {
    std::string_view layer, state;
  } states[] = {
      {"Base Layer", "Idle"},
      {"B\xC3\xA4se", "Lauf"},
      {"cut\xE2\x82", "short"},  // a character cut short before the dot
      {"", ""},
      {std::string_view("ab\0c", 4), "d"},
      {longName, "Run"},
  };
  for (const auto& c : states) {
    // Joins the two parts in the plain way, as the reference for AnimatorStateHash, which gets
    // them separately. The awkward cases sit at the seam: a layer ending in half a character must
    // not swallow the dot differently, and with the layer "ab\0c" both sides stop after "ab".
    std::string path(c.layer);
    path += '.';
    path += c.state;
    SCOPED_TRACE(::testing::PrintToString(path.substr(0, 24)));
    EXPECT_EQ(ZarnGamePlay::AnimatorStateHash(c.layer, c.state), ZarnGamePlay::PoolNameHash(path));
  }
}

TEST_F(PoolTemplatesTest, ParkingAndBringingBack) {
  SceneObject* spark = Take("fx/a/spark.prefab");
  ASSERT_NE(spark, nullptr);
  auto* particles = spark->GetComponent<engine::ParticleSystem>();
  // Moves the scale away from 1, so the check below shows that parking restores it.
  spark->GetTransform().SetLocalScale({2, 2, 2});
  pool->Store(spark, 0);
  pool->Store(spark, -1);  // a second return lists it once
  EXPECT_EQ(pool->TemplatePools[ZarnGamePlay::PoolManager::TemplateKey("fx/a/spark.prefab")].size(), 1u);
  // This far-off position is where idle world copies wait. Together with layer 26 it marks a copy
  // as parked.
  EXPECT_EQ(spark->GetTransform().Position(), (Vector3{9999, 9999, 9999}));
  EXPECT_EQ(spark->Layer(), 26);
  EXPECT_EQ(spark->FindChild("glow")->Layer(), 26);
  EXPECT_EQ(spark->GetTransform().LocalScale(), (Vector3{1, 1, 1}));
  EXPECT_TRUE(spark->ActiveSelf()) << "world copies stay active";
  EXPECT_FALSE(spark->GetComponent<engine::Collider>()->Enabled());
  EXPECT_FALSE(spark->GetComponent<engine::TrailRenderer>()->Enabled());
  // One clear after two calls of Store: the second return found the copy already idle and did not
  // park it again.
  EXPECT_EQ(spark->GetComponent<engine::TrailRenderer>()->Clears(), 1);
  EXPECT_FALSE(particles->IsPlaying());

  SceneObject* parent = &SceneObject::Create("holder");
  parent->GetTransform().SetPosition({5, 0, 5});
  // The parent stands at (5, 0, 5) and the requested pose is (7, 7, 7). The two differ so that the
  // checks can tell which one a copy took.
  SceneObject* again = Take("fx/a/spark.prefab", parent, {7, 7, 7});
  ASSERT_EQ(again, spark);
  EXPECT_EQ(again->GetTransform().Position(), (Vector3{7, 7, 7})) << "a reused copy keeps the given pose";
  EXPECT_EQ(again->Parent(), parent);
  EXPECT_EQ(again->Layer(), 0);
  EXPECT_TRUE(again->GetComponent<engine::Collider>()->Enabled());
  EXPECT_TRUE(particles->IsPlaying());
  // The only idle copy went out with the previous call, so this request has to create a new one.
  SceneObject* fresh = Take("fx/a/spark.prefab", parent, {7, 7, 7});
  ASSERT_NE(fresh, spark);
  EXPECT_EQ(fresh->GetTransform().Position(), (Vector3{5, 0, 5})) << "a new copy takes the parent's pose";

  // A UI copy goes back under the UI pool and is hidden by deactivation. It keeps layer 8, where a
  // world copy would be moved to layer 26 and stay active.
  SceneObject* panel = Take("fx/panel.prefab");
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->Parent(), uiPool);
  pool->Store(panel, 0);
  EXPECT_FALSE(panel->ActiveSelf());
  EXPECT_EQ(panel->Layer(), 8);

  // An object the pool did not create is ignored: it isn't parented to the pool even though Store
  // was called for it.
  auto& stranger = SceneObject::Create("stranger");
  pool->Store(&stranger, 0);
  EXPECT_EQ(stranger.Parent(), nullptr);
}

TEST_F(PoolTemplatesTest, AnimatorsFollowTheParticleSpeedAndReplayTheirRecordedState) {
  SceneObject* dancer = Take("fx/dancer.prefab");
  ASSERT_NE(dancer, nullptr);
  auto* props = dancer->GetComponent<SceneObjectProperties>();
  auto* animator = dancer->GetComponent<engine::Animator>();
  auto* particles = dancer->GetComponent<engine::ParticleSystem>();
  // The particle system's recorded speed of 2 is multiplied, 2 * 0.5 = 1. The animator gets 0.5 as
  // it is; scaling its recorded 3 would have given 1.5.
  props->SetParticleSpeed(0.5f);
  EXPECT_FLOAT_EQ(particles->simulationSpeed, 1.0f) << "the recorded speed, scaled";
  EXPECT_FLOAT_EQ(animator->Speed(), 0.5f) << "the animator takes the speed itself";

  // Leaves the recorded state, so finding "Spin" after the next take proves a replay and not just
  // an animator that was never touched.
  animator->Play("Idle");
  pool->Store(dancer, 0);
  EXPECT_FALSE(animator->Enabled());
  EXPECT_TRUE(dancer->GetComponent<engine::MeshRenderer>()->Enabled()) << "renderers are not the game's components";
  ASSERT_EQ(Take("fx/dancer.prefab"), dancer);
  EXPECT_TRUE(animator->Enabled());
  EXPECT_TRUE(animator->IsInState("Spin")) << "the state recorded at creation";
  EXPECT_FLOAT_EQ(animator->GetCurrentState().normalizedTime, 0.0f);
}

TEST_F(PoolTemplatesTest, OverlappingFirstLoadsKeepWhatWasReturnedInBetween) {
  std::vector<SceneObject*> copies;
  // Returns each copy from inside its own completion callback, so the idle list already has an
  // entry when the second completion runs.
  auto returnAtOnce = [&](SceneObject* go) {
    copies.push_back(go);
    pool->Store(go, 0);
  };
  // Both requests are made before a frame runs, so the second starts while the first is still
  // loading and neither finds an idle copy. If the second completion set up a fresh list, one of
  // the two copies would be missing from the count.
  pool->InstantiateTemplate(returnAtOnce, "fx/a/spark.prefab", {}, Quaternion::Identity(), nullptr, true);
  pool->InstantiateTemplate(returnAtOnce, "fx/a/spark.prefab", {}, Quaternion::Identity(), nullptr, true);
  Frames(3);
  ASSERT_EQ(copies.size(), 2u);
  EXPECT_EQ(pool->TemplatePools[ZarnGamePlay::PoolManager::TemplateKey("fx/a/spark.prefab")].size(), 2u)
      << "the second completion does not replace the list the first copy went back to";
}

TEST_F(PoolTemplatesTest, AnIdleCopyReachesTheCallbackBeforeTheTakeReturns) {
  SceneObject* spark = Take("fx/a/spark.prefab");
  pool->Store(spark, 0);
  SceneObject* got = nullptr;
  // No frame runs between this call and the check, so the copy must have been handed over
  // synchronously. The last argument, false, asks for a copy that is not drawn: its collider works
  // again but its layer is not restored.
  pool->InstantiateTemplate([&](SceneObject* go) { got = go; }, "fx/a/spark.prefab", {}, Quaternion::Identity(), nullptr, false);
  EXPECT_EQ(got, spark);
  EXPECT_EQ(spark->Layer(), 26) << "an invisible working copy stays on the parking layer";
  EXPECT_TRUE(spark->GetComponent<engine::Collider>()->Enabled());
}

TEST_F(PoolTemplatesTest, PreloadingFillsUpToFiveIdleCopies) {
  auto original = AssetLoader::LoadAsset<engine::TemplateAsset>("fx/a/spark.prefab");
  ASSERT_TRUE(original);
  const std::string key = ZarnGamePlay::PoolManager::TemplateKey("fx/a/spark.prefab");
  std::vector<SceneObject*> oldest;
  auto note = [&](SceneObject* go) { oldest.push_back(go); };
  // The count is how many copies to add, not how many to end up with: 0 adds none, 4 makes 4, and
  // 3 more stop at the cap of 5.
  pool->PreLoadingBattleTemplate(*original, 0, note);
  EXPECT_TRUE(oldest.empty()) << "no idle copy, no callback";
  pool->PreLoadingBattleTemplate(*original, 4, note);
  EXPECT_EQ(pool->TemplatePools[key].size(), 4u);
  pool->PreLoadingBattleTemplate(*original, 3, note);
  EXPECT_EQ(pool->TemplatePools[key].size(), 5u);
  pool->PreLoadingBattleTemplate(*original, 0, note);
  // Three calls found an idle copy to report: those with counts 4, 3 and 0. Each reports the front
  // of the list, the copy that has waited longest, and doesn't take it out.
  ASSERT_EQ(oldest.size(), 3u);
  EXPECT_EQ(oldest[0], oldest[2]);
  EXPECT_EQ(oldest[0], pool->TemplatePools[key].front().Get());
  EXPECT_EQ(oldest[0]->GetTransform().Position(), (Vector3{9999, 9999, 9999}));
}

TEST_F(PoolTemplatesTest, CopiesPreloadedFromALoadedTemplateServeTakesByPathWithOrWithoutItsExtension) {
  auto original = AssetLoader::LoadAsset<engine::TemplateAsset>("fx/a/spark.prefab");
  ASSERT_TRUE(original);
  // The key ignores case as well as the extension, so "Spark.prefab" and "spark" share one idle
  // list.
  EXPECT_EQ(ZarnGamePlay::PoolManager::TemplateKey("fx/a/spark"), ZarnGamePlay::PoolManager::TemplateKey("fx/a/Spark.prefab"));
  EXPECT_EQ(ZarnGamePlay::PoolManager::TemplateKey("fx/white.png"), "assets/aboriginalresources/fx/white.png")
      << "only template extensions are left out";
  pool->PreLoadingBattleTemplate(*original, 2, nullptr);
  const auto& idle = pool->TemplatePools[ZarnGamePlay::PoolManager::TemplateKey("fx/a/spark")];
  ASSERT_EQ(idle.size(), 2u);
  SceneObject* first = idle.front().Get();
  SceneObject* second = idle.back().Get();
  SceneObject* got = nullptr;
  // An idle copy is handed over at once: nothing is loaded for the path.
  pool->InstantiateTemplate([&](SceneObject* go) { got = go; }, "fx/a/spark", {}, Quaternion::Identity(), nullptr, true);
  EXPECT_EQ(got, first) << "the game asks for templates without their extension";
  EXPECT_EQ(Take("fx/a/spark.prefab"), second);
}

// A pooled copy in use carries effects under it (a projectile its flight's
// particle and the one that particle replaces): preloaded and topped-up copies
// have their places, so attaching them moves no child list.
TEST_F(PoolTemplatesTest, APreloadedCopyTakesTwoAttachedEffectsWithoutMovingItsChildList) {
  auto original = AssetLoader::LoadAsset<engine::TemplateAsset>("fx/a/spark.prefab");
  ASSERT_TRUE(original);
  pool->PreLoadingBattleTemplate(*original, 1, nullptr);
  // One idle copy exists from the preload, so reaching two creates exactly one. The loop below
  // then checks the two in that order.
  ASSERT_EQ(pool->TopUpTemplate("fx/a/spark.prefab", 2), 1);
  for (int copy = 0; copy < 2; ++copy) {
    SCOPED_TRACE(copy == 0 ? "preloaded" : "topped up");
    SceneObject* projectile = Take("fx/a/spark");
    ASSERT_NE(projectile, nullptr);
    const std::size_t own = projectile->Children().size();
    // The address of the child array. A reallocation while children are attached would change it,
    // so comparing it afterwards shows that room for two more was reserved.
    const SceneObject* const* storage = projectile->Children().data();
    SceneObject::Create("flight particle").SetParent(projectile, true);
    SceneObject::Create("next particle").SetParent(projectile, true);
    EXPECT_EQ(projectile->Children().size(), own + 2);
    EXPECT_EQ(projectile->Children().data(), storage) << "the child list moved";
  }
}

TEST_F(PoolTemplatesTest, ToppingUpPassesThePreloadCapFromTheLastCopiedTemplate) {
  const std::string path = "fx/ward.prefab";
  const std::string key = ZarnGamePlay::PoolManager::TemplateKey(path);
  // Topping up does not load anything: it needs a template that an earlier copy made known to the
  // pool.
  EXPECT_EQ(pool->TopUpTemplate(path, 8), 0) << "a template the pool never copied gets no copies";
  auto original = AssetLoader::LoadAsset<engine::TemplateAsset>(path);
  ASSERT_TRUE(original);
  // Asks for 9 but stops at the preload cap of 5. TopUpTemplate is not bound by that cap, as the 8
  // copies below show.
  pool->PreLoadingBattleTemplate(*original, 9, nullptr);
  ASSERT_EQ(pool->TemplatePools[key].size(), 5u);
  SceneObject* out = Take(path, nullptr, {0, 0, 0});
  ASSERT_NE(out, nullptr);
  SceneObject::Destroy(pool->TemplatePools[key].back().Get());
  // Destruction takes effect with the frame, after which the list's handle to that copy no longer
  // resolves.
  Frames(1);

  // Eight idle copies: the destroyed one no longer counts, the one out never did.
  EXPECT_EQ(pool->TopUpTemplate(path, 8), 5);
  EXPECT_EQ(pool->TemplatePools[key].size(), 8u);
  EXPECT_EQ(pool->TopUpTemplate(path, 3), 0) << "never fewer";
  pool->Store(pool->TemplatePools[key].back().Get(), 0);
  EXPECT_EQ(pool->TemplatePools[key].size(), 8u) << "a topped-up copy is idle: returning it lists it once";
  Frames(1);
  auto& physics = engine::PhysicsWorld::Current();
  // These two volumes are the body and aura of the copy that was taken; the eight idle ones add
  // nothing.
  EXPECT_EQ(physics.VolumeCount(), 2u) << "topped-up copies wait with their volumes off, as preloaded ones do";
  for (const auto& copy : pool->TemplatePools[key]) {
    // Each entry must still resolve, so topping up has to drop the destroyed copy's handle and not
    // merely skip it when counting.
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->GetTransform().Position(), (Vector3{9999, 9999, 9999}));
  }
  pool->ClearPool();
  EXPECT_EQ(pool->TopUpTemplate(path, 2), 0) << "a cleared pool forgets its templates";
}

TEST_F(PoolTemplatesTest, IdleCopiesTakeNoPartInTheContactPass) {
  auto original = AssetLoader::LoadAsset<engine::TemplateAsset>("fx/ward.prefab");
  ASSERT_TRUE(original);
  auto& physics = engine::PhysicsWorld::Current();
  pool->PreLoadingBattleTemplate(*original, 2, nullptr);
  Frames(1);
  EXPECT_EQ(physics.VolumeCount(), 0u) << "preloaded copies wait with their volumes off";
  EXPECT_EQ(physics.ContactCount(), 0u);

  SceneObject* ward = Take("fx/ward.prefab", nullptr, {0, 0, 0});
  ASSERT_NE(ward, nullptr);
  auto* body = ward->GetComponent<engine::SphereVolume>();
  auto* aura = ward->FindChild("aura")->GetComponent<engine::SphereVolume>();
  EXPECT_TRUE(body->Enabled());
  EXPECT_TRUE(aura->Enabled());
  // Checked without running a frame: taking a copy registers its volumes at once.
  EXPECT_EQ(physics.VolumeCount(), 2u);

  SceneObject* other = Take("fx/ward.prefab", nullptr, {1, 0, 0});
  Frames(1);
  // Each copy's body touches its own aura (a child) and both volumes of the other.
  EXPECT_EQ(physics.ContactCount(), 6u) << "two taken copies side by side touch as usual";

  // Parking has to remember which volumes it switched off itself. If taking a copy simply enabled
  // all of them, this one would come back on against the wish of the code that disabled it.
  aura->SetEnabled(false);  // the copy's own code switched it off
  pool->Store(ward, 0);
  pool->Store(other, 0);
  EXPECT_FALSE(body->Enabled());
  Frames(1);
  EXPECT_EQ(physics.VolumeCount(), 0u) << "stored copies at the parking place touch nothing";
  EXPECT_EQ(physics.ContactCount(), 0u);

  ASSERT_EQ(Take("fx/ward.prefab"), ward);
  EXPECT_TRUE(body->Enabled());
  EXPECT_FALSE(aura->Enabled()) << "only what parking switched off comes back on";
}

TEST_F(PoolTemplatesTest, ALowMemoryDeviceLoadsPreloadedTemplatesForNormalUnloading) {
  struct Case {
    bool lowMemory;
    bool special;
    Mode expected;
  };
  // Low memory first: unloading all bundles keeps a resident one.
  for (const Case& c : {Case{true, false, Mode::Normal}, Case{true, true, Mode::Normal}, Case{false, false, Mode::Resident},
                        Case{false, true, Mode::Resident}}) {
    SCOPED_TRACE(::testing::Message() << (c.lowMemory ? "low memory" : "normal") << (c.special ? " special" : " battle"));
    // Empties the bundle cache before each case, because a bundle that is still loaded could keep
    // the mode of the case before.
    AssetBundleManagement::AssetLoader::UnloadAllLoadedBundles(true, false);
    ZarnGamePlay::PoolManager::LowMemoryDevice = c.lowMemory;
    // Both ways of preloading ask for Resident. On a low memory device that request is lowered to
    // Normal, so the bundle can be unloaded later.
    if (c.special) pool->PreLoadingSpecialBattleTemplate("fx/a/spark.prefab", Mode::Resident, 1);
    else pool->PreLoadingBattleTemplate("fx/a/spark.prefab", 1, nullptr, Mode::Resident);
    Frames(3);
    const auto* bundle = AssetBundleManagement::ABManager::GetLoadedAssetBundle("fx");
    ASSERT_NE(bundle, nullptr);
    EXPECT_EQ(bundle->UnloadMode, c.expected);
  }
  // A static flag, so leaving it set would change how later tests load their bundles.
  ZarnGamePlay::PoolManager::LowMemoryDevice = false;
}

TEST_F(PoolTemplatesTest, ChangeLayersSkipsAnObjectAlreadyOnTheLayer) {
  SceneObject& root = SceneObject::Create("root");
  SceneObject& child = SceneObject::Create("child", &root);
  SceneObject& hidden = SceneObject::Create("hidden", &root);
  hidden.SetActive(false);
  // The inactive child is skipped and stays on layer 0. Code that activates such a child later
  // must set its layer itself.
  ZarnGamePlay::PoolManager::ChangeLayers(&root, 5);
  EXPECT_EQ(std::vector<int>({root.Layer(), child.Layer(), hidden.Layer()}), std::vector<int>({5, 5, 0}))
      << "active descendants only";
  child.SetLayer(3);
  // The root's own layer decides whether anything is done. It is already 5, so the call returns
  // early and the child, moved to 3 in between, is not corrected.
  ZarnGamePlay::PoolManager::ChangeLayers(&root, 5);
  EXPECT_EQ(child.Layer(), 3) << "the root already had the layer";
  // A null root is accepted and does nothing.
  ZarnGamePlay::PoolManager::ChangeLayers(nullptr, 5);
}

TEST_F(PoolTemplatesTest, ADelayedReturnParksAfterItsGameTime) {
  SceneObject* spark = Take("fx/a/spark.prefab");
  auto* collider = spark->GetComponent<engine::Collider>();
  auto* blinker = spark->GetComponent<Blinker>();
  // The delay runs in scaled game time: a 0.02 s frame counts as 0.04 s, so 49 frames give 1.96 s
  // and the 50th reaches the delay of 2 s.
  engine::Time::SetTimeScale(2.0f);
  pool->Store(spark, 2.0f);
  Frames(49);  // 1.96 s of game time
  EXPECT_TRUE(collider->Enabled());
  EXPECT_EQ(blinker->deactivations, 0);
  Frames(1);
  EXPECT_FALSE(collider->Enabled());
  EXPECT_EQ(blinker->deactivations, 1) << "the game's components are switched off";
  EXPECT_EQ(spark->Layer(), 26);
  engine::Time::SetTimeScale(1.0f);
}

TEST_F(PoolTemplatesTest, ClearPoolLeavesNothingBehind) {
  // All three are taken before any is returned, so they are three separate copies: one to be idle,
  // one waiting on a delayed return and one under a parent outside the pool.
  SceneObject* idle = Take("fx/a/spark.prefab");
  SceneObject* inUse = Take("fx/a/spark.prefab");
  SceneObject* away = Take("fx/a/spark.prefab", &SceneObject::Create("actor"));
  pool->Store(idle, 0);
  pool->Store(inUse, 5.0f);  // a pending delayed return
  // Handles, because raw pointers can't show that an object was destroyed, and two of these three
  // are expected to go.
  Handle<SceneObject> idleHandle(idle), inUseHandle(inUse), awayHandle(away);
  std::shared_ptr<engine::Texture2D> texture;
  pool->LoadTexture2d([&](const auto& t) { texture = t; }, "fx/white.png", Mode::Normal);
  Frames(2);
  ASSERT_TRUE(texture);
  pool->ClearPool();
  Frames(1);
  EXPECT_FALSE(idleHandle);
  EXPECT_FALSE(inUseHandle) << "copies under the pool are destroyed";
  // Parented to the actor and not to the pool, so clearing leaves it alive. The pool has forgotten
  // it, though.
  ASSERT_TRUE(awayHandle);
  EXPECT_TRUE(pool->TemplatePools.empty() && pool->Texture2DPools.empty() && pool->AudioClipPools.empty());
  // Makes the pool know this template again, so the copy from before the clearing is refused for
  // what it is and not just for lack of a list.
  SceneObject* next = Take("fx/a/spark.prefab");  // the key is known again
  ASSERT_NE(next, nullptr);
  pool->Store(away, 0);
  EXPECT_NE(away->Layer(), 26) << "a copy from before the clearing is not taken back";
  EXPECT_EQ(pool->TemplatePools[ZarnGamePlay::PoolManager::TemplateKey("fx/a/spark.prefab")].size(), 0u);
  // 300 frames of 0.02 s are 6 s, past the 5 s delay requested above. A return that was still
  // scheduled would now act on a destroyed copy.
  Frames(300);  // the dropped delayed return never runs
}

TEST_F(PoolTemplatesTest, ClipsAreLoadedOnceById) {
  // Stands in for the game's audio table: only id 7 has a path, and other ids give an empty one.
  ZarnGamePlay::PoolManager::AudioPathById = [](int id) { return id == 7 ? std::string("fx/click.wav") : std::string(); };
  int calls = 0;
  pool->PreLoadBattleAudio(7, [&](const auto&) { ++calls; });
  Frames(3);
  // Preloading an uncached clip fills the cache but leaves the callback alone, so callers can't
  // use it to learn when loading is done.
  EXPECT_EQ(calls, 0);
  ASSERT_EQ(pool->AudioClipPools.count(7), 1u);
  std::shared_ptr<engine::AudioClip> clip;
  pool->LoadAudioClipById(7, [&](const auto& c) { clip = c; });
  EXPECT_EQ(clip, pool->AudioClipPools[7]) << "answered at once from the cache";
  EXPECT_DOUBLE_EQ(clip->Length(), 0.5);
  engine::LogCapture log;
  // An id without a path produces no callback at all, not one with a null clip.
  pool->LoadAudioClipById(8, [&](const auto&) { ++calls; });
  EXPECT_EQ(calls, 0);
  ZarnGamePlay::PoolManager::AudioPathById = nullptr;
}

}  // namespace
}  // namespace zarn::test
