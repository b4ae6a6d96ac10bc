#include "net/data/DataCenterManager.h"
#include "net/data/InstanceDataManager.h"
#include "net/data/Player.h"
#include "platform/device/GestureRecognizer.h"
#include "platform/device/JavaBridge.h"
#include "platform/device/ScreenKeyboard.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GraphicsDevice.h"
#include "platform/engine/Input.h"
#include "platform/engine/Log.h"
#include "platform/engine/Material.h"
#include "platform/engine/MeshRenderer.h"
#include "platform/engine/ParticleSystem.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Shader.h"
#include "platform/engine/Template.h"
#include "platform/engine/Time.h"
#include "platform/engine/TrailRenderer.h"
#include "platform/engine/Transform.h"
#include "platform/ui/FrameAnimation.h"
#include "platform/ui/UIAtlas.h"
#include "platform/ui/UIGeometryPool.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UISprite.h"
#include "platform/ui/UIWidget.h"
#include "shell/Events.h"
#include "shell/NotificationCenter.h"
#include "platform/ui/UITweener.h"
#include "ui/Header.h"
#include "ui/HeaderCounters.h"
#include "ui/UIManager.h"
#include "ui/KeyDownTest.h"
#include "ui/MarkerComponents.h"
#include "ui/TextButton.h"
#include "ui/TextTips.h"
#include "platform/ui/UIEvents.h"
#include "ui/KeybroadViewAdapt.h"
#include "platform/ui/UICamera.h"
#include "platform/ui/UIInput.h"
#include "ui/ResourcesLoadManager.h"
#include "ui/ScreenFitting.h"
#include "ui/ScrollViewScissor.h"
#include "ui/UIManagerServices.h"
#include "ui/UIPlaySound.h"
#include "ui/UIParticleScaler.h"

#include "render/PellumarL6RenderMasterControl.h"
#include "render/PellumarRenderMasterControlAgent.h"
#include "render/PipelineShaders.h"

#include <gmock/gmock.h>

#include <memory>
#include <string>
#include <vector>

using namespace ZarnGameUI;
using zarn::engine::Input;
using zarn::engine::KeyCode;
using zarn::engine::LogCapture;
using zarn::engine::SceneObject;
using zarn::engine::Vector2;
using zarn::engine::Vector3;

namespace {

// Gives each test an engine of its own, 1280 x 720 on Android unless the test calls Restart. A
// test that runs through several screens or platforms restarts inside its loop and has to build
// its objects again afterwards, since those made before belong to the engine that is gone.
class Widgets : public ::testing::Test {
protected:
  Widgets() { Restart(1280, 720); }
  void Restart(int width, int height, zarn::engine::RuntimePlatform platform = zarn::engine::RuntimePlatform::Android) {
    // The old engine is destroyed before the new one is built. Assigning the result of make_unique
    // alone would construct the second engine while the first was still alive.
    engine.reset();
    zarn::engine::EngineConfig config;
    config.application.screenWidth = width;
    config.application.screenHeight = height;
    config.application.platform = platform;
    engine = std::make_unique<zarn::engine::Engine>(config);
  }
  // Builds a root object from a JSON template. The result is handed out as a reference, so a null
  // from Instantiate is turned into an exception, which fails the test with the offending JSON
  // instead of dereferencing null.
  SceneObject& Make(const std::string& json) {
    SceneObject* made = zarn::engine::SceneManager::Instantiate(zarn::engine::Template::Parse(json, "test"), nullptr);
    if (!made) throw std::runtime_error("not made: " + json);
    return *made;
  }
  void Frames(int n, double dt) {
    for (int i = 0; i < n; ++i) engine->Frame(dt);
  }
  std::unique_ptr<zarn::engine::Engine> engine;
};

// ---- the back key

class BackKey : public Widgets {
protected:
  // Replaces both outcomes of the back key with hooks that append a word to steps, so the order of
  // "close" and "quit" can be compared directly. The hooks write into the fixture, and a test that
  // loops over cases must clear steps itself.
  KeyDownTest& New() {
    auto* k = SceneObject::Create("daemon").AddComponent<KeyDownTest>();
    k->closePanelByDevice = [this] { steps.push_back("close"); };
    k->exitGameByDevice = [this] { steps.push_back("quit"); };
    return *k;
  }
  // Queues the key going down and up together, before any frame runs. Nothing reaches the
  // component until the next Frame call, so a press without a following frame has no effect yet.
  void Press() {
    Input::QueueKey(KeyCode::Escape, true);
    Input::QueueKey(KeyCode::Escape, false);
  }
  // Presses the key, then lets `seconds` pass at `fps` frames a second.
  void PressAndWait(double seconds, double fps) {
    Press();
    // Rounds to the nearest whole frame, because a product such as 0.2 x 60 may land just under 12
    // and would otherwise be cut to 11. Zero seconds gives zero frames: the press is then only
    // queued, and the caller must run a frame to deliver it.
    const int frames = static_cast<int>(seconds * fps + 0.5);
    Frames(frames, 1.0 / fps);
  }
  std::vector<std::string> steps;
};

// The second press is handled as many frames after the first as the gap contains. At 60 frames a
// second, 0.2 s is 12 frames and inside the window of 0.3 s; at 30 frames a second the same 12
// frames are 0.4 s and outside it. The two rates together show that time is measured and not
// frames.
TEST_F(BackKey, SecondPressInsideTheWindowAsksToQuit) {
  struct Case {
    const char* what;
    double gap, fps;
    std::vector<std::string> steps;
  };
  const Case cases[] = {
      {"a few frames apart: back, then the quit prompt", 0.2, 60, {"close", "quit"}},
      {"far apart: back twice", 0.4, 60, {"close", "close"}},
      // Counted in fixed steps of 0.02 per frame, 0.4 s at 30 frames would be
      // only 0.24 s and ask to quit.
      {"the window is 0.3 s at 30 frames a second too", 0.4, 30, {"close", "close"}},
      {"and at 30 frames a press 0.2 s later still quits", 0.2, 30, {"close", "quit"}},
  };
  for (const Case& c : cases) {
    Restart(1280, 720);
    steps.clear();
    KeyDownTest& k = New();
    Frames(1, 1.0 / c.fps);
    PressAndWait(c.gap, c.fps);
    // Only queues the second press. The single frame after it delivers the key, so the gap between
    // the presses stays exactly that of the case.
    PressAndWait(0.0, c.fps);
    Frames(1, 1.0 / c.fps);
    EXPECT_EQ(steps, c.steps) << c.what;
    // Asking to quit also ends the window, so a later press starts again with "close". After a
    // plain "close" the window is still open, and for that reason it is not checked here.
    if (c.steps.back() == "quit") {
      EXPECT_FALSE(k.IsTimingAndroidBack()) << c.what;
    }
  }
}

// With the time scale at 0, scaled time stands still, so the window has to run on unscaled time to
// close at all. The first two presses are 5 frames of 0.02 s apart, 0.1 s, and ask to quit; the
// third then counts as a first press.
TEST_F(BackKey, PausedGameStillTimesTheWindowAndAThirdPressGoesBack) {
  KeyDownTest& k = New();
  zarn::engine::Time::SetTimeScale(0.0f);
  PressAndWait(0.1, 50);
  PressAndWait(0.0, 50);
  Frames(1, 0.02);
  EXPECT_EQ(steps, (std::vector<std::string>{"close", "quit"}));
  PressAndWait(0.1, 50);
  EXPECT_EQ(steps.back(), "close") << "the window closed with the quit prompt";
  EXPECT_TRUE(k.IsTimingAndroidBack());
  // Together with the 5 frames run after the third press this makes 20 frames, 0.4 s, which is
  // past the window of 0.3 s. The timer must then be back at 0 and not merely stopped, or the next
  // window would start partly used up.
  Frames(15, 0.02);
  EXPECT_FALSE(k.IsTimingAndroidBack());
  EXPECT_EQ(k.TouchDeviceTimer(), 0.0f);
}

// On the desktop player the Z and C keys imitate a finger: key down begins a drag of finger 0, the
// typed letter moves it by 20 to the left or right, and key up ends it. The same input on Android
// must raise no drag at all, which is why both platforms run through identical steps.
TEST_F(BackKey, DesktopKeysDragFingerZero) {
  for (auto platform : {zarn::engine::RuntimePlatform::LinuxPlayer, zarn::engine::RuntimePlatform::Android}) {
    Restart(1280, 720, platform);
    New();
    zarn::device::GestureRecognizer gestures;
    std::vector<std::string> seen;
    auto at = [](Vector2 v) { return std::to_string(int(v.x)) + "," + std::to_string(int(v.y)); };
    gestures.AddDragBeginHandler([&](int f, Vector2 p, Vector2 s) { seen.push_back("begin " + std::to_string(f) + " " + at(p) + " " + at(s)); });
    gestures.AddDragMoveHandler([&](int f, Vector2, Vector2 d) { seen.push_back("move " + std::to_string(f) + " " + at(d)); });
    gestures.AddDragEndHandler([&](int f, Vector2 p) { seen.push_back("end " + std::to_string(f) + " " + at(p)); });
    Input::QueueKey(KeyCode::Z, true);
    Input::QueueText("z");
    Frames(1, 0.02);
    Input::QueueText("zz");  // not one letter: no move
    Frames(1, 0.02);
    Input::QueueKey(KeyCode::Z, false);
    // C goes down in the same frame in which Z comes up, so the first drag must end before the
    // second begins. The capital "C" shows that letter case does not matter for the move. C is
    // never released, hence no second "end" in the expected list.
    Input::QueueKey(KeyCode::C, true);
    Input::QueueText("C");
    Frames(1, 0.02);
    Frames(1, 0.02);  // the events raised reach the recogniser in the next frame
    if (platform == zarn::engine::RuntimePlatform::Android) {
      EXPECT_TRUE(seen.empty());
    } else {
      EXPECT_THAT(seen, ::testing::ElementsAre("begin 0 0,0 0,0", "move 0 -20,0", "end 0 0,0", "begin 0 0,0 0,0", "move 0 20,0"));
    }
  }
}

// ---- screen fitting and effect scaling

TEST_F(Widgets, ParticleScalerFitsTheScreensShape) {
  // The scale compares the screen's shape with 16:9: (2340 / 1080) / (1920 / 1080) = 1.21875.
  // Size, speed, gravity and trail widths are all multiplied by it.
  Restart(2340, 1080);
  SceneObject& fx = SceneObject::Create("fx");
  auto* system = SceneObject::Create("p", &fx).AddComponent<zarn::engine::ParticleSystem>();
  system->gravityModifier = 2.0f;
  auto* trail = SceneObject::Create("t", &fx).AddComponent<zarn::engine::TrailRenderer>();
  // The children are made before the scaler, because the scaler applies itself as soon as it is
  // added: the values below are checked without a frame in between.
  auto* scaler = fx.AddComponent<UIParticleScaler>();
  EXPECT_FLOAT_EQ(scaler->ParticleScale, 1.21875f);
  EXPECT_FLOAT_EQ(system->startSize, 1.21875f);
  EXPECT_FLOAT_EQ(system->startSpeed, 5.0f * 1.21875f);
  EXPECT_FLOAT_EQ(system->gravityModifier, 2.0f * 1.21875f);
  EXPECT_FLOAT_EQ(trail->startWidth, 1.21875f);
  EXPECT_FLOAT_EQ(trail->endWidth, 1.21875f);
  scaler->Apply();
  EXPECT_FLOAT_EQ(system->startSize, 1.21875f) << "the same scale again changes nothing";
  scaler->ParticleScale = 0.0f;
  scaler->Apply();
  EXPECT_FLOAT_EQ(system->startSize, 1.21875f) << "a scale of 0 is refused";
  // Twice the scale in force. The scaler multiplies by the ratio of new to old, 2.4375 / 1.21875 =
  // 2, so the size goes from 1.21875 to 2.4375. This also shows that the refused 0 was not
  // remembered as the old scale, since no sensible ratio could be taken from it.
  scaler->ParticleScale = 2.4375f;
  scaler->Apply();
  EXPECT_FLOAT_EQ(system->startSize, 2.4375f) << "by the change since the last application";
  EXPECT_FLOAT_EQ(UIParticleScaler::ScreenScale(1920, 1080), 1.0f);
}

TEST_F(Widgets, PanelFillOnWideScreens) {
  struct Case {
    int width, height, offset;
    float leftX;
  };
  // The UI is 720 units high: the screen is ceil(720 / 1080 x width) wide.
  const Case cases[] = {{2340, 1080, 88, 88 - 780}, {2400, 1080, 88, 88 - 800}, {2000, 1080, 0, -667}, {1920, 1080, 0, -640}};
  // The expected x is 88 units in from the screen edge, seen from the centre. At 2340 pixels the
  // UI is 1560 units wide, so the left strip sits at 88 - 780 = -692. At 2000 pixels the width
  // 1333.3 is rounded up to 1334, so with no offset the strip sits on the edge itself at -667. The
  // right side mirrors the sign.
  for (const Case& c : cases) {
    for (FillType type : {FillType::Left, FillType::Right}) {
      Restart(c.width, c.height);
      Make(R"({"name": "camera_ui", "components": [{"type": "UIRoot", "fields": {"manualHeight": 720}}]})");
      SceneObject& fill = Make(std::string(R"({"name": "Fill", "components": [{"type": "UIWidget"}, {"type": "SetUIPanelFill",
          "fields": {"Type": ")") + (type == FillType::Left ? "Left" : "Right") + R"(", "FillTexture": "Picture"}}],
          "children": [{"name": "Picture"}]})");
      // Offset is static and so shared by both sides and by successive engines. It has to be
      // worked out afresh for the current screen, or the narrow cases would inherit the 88 left by
      // the wide ones before them.
      EXPECT_EQ(SetUIPanelFill::Offset, c.offset) << c.width;
      EXPECT_EQ(fill.FindChild("Picture")->ActiveSelf(), c.offset != 0) << c.width;
      const float x = type == FillType::Left ? c.leftX : -c.leftX;
      EXPECT_EQ(fill.GetTransform().LocalPosition(), Vector3(x, 0, 0)) << c.width;
      if (c.offset) {
        EXPECT_EQ(fill.GetComponent<zarn::ui::UIWidget>()->Width(), 88);
      }
    }
  }
  // The limit is a screen twice as wide as high, and the limit itself counts as wide: 2159 x 1080
  // is just below 2 and gets nothing, 2160 x 1080 is exactly 2 and gets 88.
  EXPECT_EQ(SetUIPanelFill::OffsetFor(2159, 1080), 0);
  EXPECT_EQ(SetUIPanelFill::OffsetFor(2160, 1080), 88);
}

// Both anchors move by the same 88 units, to the right for "Left" and to the left for "Right", so
// the distance between them stays 200: 10 and 210 become 98 and 298. Moving only one of them would
// stretch the widget. The shift is applied on this 1280 x 720 screen too.
TEST_F(Widgets, AnchorsMoveInwardKeepingTheWidth) {
  struct Case {
    const char* type;
    int left, right, newLeft, newRight;
  };
  for (const Case& c : {Case{"Left", 10, 210, 98, 298}, Case{"Right", -210, -10, -298, -98}}) {
    Restart(1280, 720);
    SceneObject& o = Make(std::string(R"({"name": "W", "components": [{"type": "UIWidget", "fields": {"leftAnchor":
        {"relative": 0, "absolute": )") + std::to_string(c.left) + R"(}, "rightAnchor": {"relative": 0, "absolute": )" +
                          std::to_string(c.right) + R"(}}}, {"type": "AnchorOffsetController", "fields": {"Type": ")" + c.type + R"("}}]})");
    const auto* w = o.GetComponent<zarn::ui::UIWidget>();
    EXPECT_EQ(w->leftAnchor.absolute, c.newLeft) << c.type;
    EXPECT_EQ(w->rightAnchor.absolute, c.newRight) << c.type;
  }
}

// ---- the caches

TEST_F(Widgets, AtlasCacheCountsRequests) {
  // The cache is a singleton and outlives the test, so its two hooks are saved here and put back
  // at the end. The replacements record which paths are loaded and how often unused assets are
  // dropped, without touching real resources.
  ResourcesLoadManager& cache = ResourcesLoadManager::GetInstance();
  const auto load = cache.load;
  const auto unload = cache.unloadUnusedAssets;
  std::vector<std::string> loaded;
  int unloads = 0;
  cache.load = [&](const std::string& path) {
    loaded.push_back(path);
    return std::make_shared<zarn::engine::Asset>(path, zarn::engine::AssetKind::Texture);
  };
  cache.unloadUnusedAssets = [&] { ++unloads; };
  cache.RemoveAllAtlas();
  // Emptying the cache may itself call the unload hook, so the count starts from 0 only after it.
  unloads = 0;

  // Two requests load once and count twice. Each removal takes one off: 2 to 1 keeps the atlas, 1
  // to 0 erases the entry and calls the unload hook a single time. Callers therefore have to pair
  // every successful request with one removal.
  auto first = cache.GetAtlasByName("BuffIcon");
  auto second = cache.GetAtlasByName("BuffIcon");
  ASSERT_TRUE(first);
  EXPECT_EQ(first, second);
  EXPECT_EQ(first->Name(), "BuffIcon");
  EXPECT_THAT(loaded, ::testing::ElementsAre("Atlas/BuffIcon/BuffIcon.png"));
  EXPECT_EQ(cache.LoadedAtlas().at("BuffIcon").LoadedCount, 2);
  cache.RemoveAtlasByName("BuffIcon");
  EXPECT_EQ(unloads, 0);
  cache.RemoveAtlasByName("BuffIcon");
  EXPECT_FALSE(cache.LoadedAtlas().contains("BuffIcon"));
  EXPECT_EQ(unloads, 1);
  cache.RemoveAtlasByName("BuffIcon");
  EXPECT_EQ(unloads, 1) << "an unknown name does nothing";

  {
    LogCapture log;
    EXPECT_EQ(cache.GetAtlasByName("CountDownUI"), nullptr) << "not in the table";
    EXPECT_TRUE(log.Contains(zarn::engine::LogLevel::Error, "CountDownUI"));
  }
  cache.load = [](const std::string&) { return nullptr; };
  EXPECT_EQ(cache.GetAtlasByName("BorderBox"), nullptr);
  EXPECT_FALSE(cache.LoadedAtlas().contains("BorderBox")) << "a failed load counts nothing";

  // The counting hook refers to a local of this test, so leaving it in the singleton would let a
  // later unload write to a variable that no longer exists.
  cache.load = load;
  cache.unloadUnusedAssets = unload;
}

// The pool starts with 2 geometries, each with room for 16 vertices, and grows when it runs dry:
// the third Get raises the total to 3. Releasing one twice must log an error and leave a single
// copy on the stack, because two copies would later hand the same geometry to two users.
TEST(GeometryPool, GetsReleasesAndCatchesADoubleRelease) {
  zarn::ui::UIGeometryPool pool(2, 16);
  EXPECT_EQ(pool.countAll(), 2);
  EXPECT_EQ(pool.countInactive(), 2);
  auto a = pool.Get();
  auto b = pool.Get();
  auto c = pool.Get();
  EXPECT_EQ(pool.countAll(), 3);
  EXPECT_EQ(pool.countActive(), 3);
  EXPECT_GE(c->verts.capacity(), 16u);
  c->verts.emplace_back(1, 2, 3);
  pool.Release(c);
  EXPECT_TRUE(c->verts.empty()) << "cleared on release";
  LogCapture log;
  pool.Release(c);
  EXPECT_EQ(pool.countInactive(), 1) << "one copy on the stack";
  EXPECT_TRUE(log.Contains(zarn::engine::LogLevel::Error, "already released to pool"));
  pool.Release(a);
  EXPECT_EQ(pool.countInactive(), 2);
  EXPECT_EQ(pool.Get(), a) << "the last released comes back first";
}

// ---- the frame animation

TEST_F(Widgets, FrameAnimationPopsInThenLoopsItsFrames) {
  SceneObject& o = Make(R"({"name": "Anim", "components": [{"type": "UISprite"},
      {"type": "FrameAnimation", "fields": {"FireRate": 0.1, "ImageCount": 3, "CommonName": "P"}}]})");
  auto* anim = o.GetComponent<zarn::ui::FrameAnimation>();
  auto* sprite = o.GetComponent<zarn::ui::UISprite>();
  Frames(1, 0.05);
  // After one frame of 0.05 s a sixth of the growth is done: 0.5 + 1.5 / 6 = 0.75. An exact match
  // shows that the tween is linear and already advances in the object's first frame.
  EXPECT_FLOAT_EQ(o.GetTransform().LocalScale().x, 0.5f + 1.5f * (0.05f / 0.3f)) << "growing from 0.5 to 2 in 0.3 s";
  int frames = 1;
  // The sprite must stay without a name until the pop-in is over. The limit of 40 frames keeps the
  // test from hanging if the animation never starts to play.
  while (!anim->Playing() && frames < 40) {
    EXPECT_TRUE(sprite->spriteName.empty());
    Frames(1, 0.05);
    ++frames;
  }
  // 0.3 s up and 0.3 s back: 12 frames of 0.05 s, each tween ending a frame
  // late when its 6 steps add up to just under 1.
  EXPECT_GE(frames, 12);
  EXPECT_LE(frames, 14);
  EXPECT_FLOAT_EQ(o.GetTransform().LocalScale().x, 1.0f);
  std::vector<std::pair<std::string, double>> shown;
  // Samples 1.5 s and notes the time only when the sprite's name changes, so shown holds one entry
  // per picture instead of one per frame. The differences between entries are then the time each
  // picture stood.
  for (int i = 0; i < 30; ++i) {
    Frames(1, 0.05);
    if (shown.empty() || shown.back().first != sprite->spriteName) shown.emplace_back(sprite->spriteName, zarn::engine::Time::Now());
  }
  ASSERT_GE(shown.size(), 5u);
  EXPECT_EQ(shown[0].first, "P1");
  EXPECT_EQ(shown[1].first, "P2");
  EXPECT_EQ(shown[2].first, "P3");
  EXPECT_EQ(shown[3].first, "P1");
  EXPECT_GE(shown[1].second - shown[0].second, 0.1 - 1e-6);
  // The last picture stands at least 0.15 s, one frame of 0.05 s longer than the 0.1 s asked of
  // the others. The small tolerance is for the clock, which is a sum of floating point steps.
  EXPECT_GE(shown[3].second - shown[2].second, 0.1 + 0.05 - 1e-6) << "a frame and a FireRate after the last";
}

// ---- the header counters

class FakeSources final : public HeaderSources {
public:
  // Not owned: the player is a component in the scene. Null stands for no player, and an empty
  // optional below stands for a value that could not be read, which the counters must tell apart
  // from 0.
  ZarnGamePlay::Player* player = nullptr;
  std::optional<int> cap = 60;
  std::optional<int> rate = 300;
  std::optional<std::int64_t> now = 100000;
  // The 10 and the 5 are the limits met in ButtonsOpenTheirPanels: level 9 or mission progress 4
  // is turned away, while level 10 with progress 5 opens the panel.
  std::optional<ZarnGamePlay::ModuleListItemData> module = ZarnGamePlay::ModuleListItemData{75, 10, 5, 0, 0};
  std::vector<std::string> shown;

  ZarnGamePlay::Player* CurrentPlayer() override { return player; }
  std::optional<int> EnergyCap(int) override { return cap; }
  std::optional<int> EnergyRegenerationRate() override { return rate; }
  std::optional<std::int64_t> ServerTimeStamp() override { return now; }
  std::optional<ZarnGamePlay::ModuleListItemData> Module(int) override { return module; }
  std::string Localized(std::string_view key) override { return "text:" + std::string(key); }
  void ShowTipPanel(const std::string& name, PanelParams param) override { shown.push_back("tip " + name + Describe(param)); }
  void OpenPanelClosingTop(const std::string& name, PanelParams param) override {
    shown.push_back("open " + name + Describe(param));
  }
  // Flattens the parameters into one line, each after a space, so a whole call can be compared as
  // text, as in "open WelfareActivityPanel 153". Only strings and 64-bit integers are written; a
  // parameter of another type leaves no trace in the result.
  static std::string Describe(const PanelParams& params) {
    std::string out;
    for (const auto& p : params) {
      if (const auto* s = std::get_if<std::string>(&p)) out += " " + *s;
      if (const auto* n = std::get_if<std::int64_t>(&p)) out += " " + std::to_string(*n);
    }
    return out;
  }
};

// Inside this namespace the fixture's name hides the component of the same name, so tests that
// want the bar itself have to write ZarnGameUI::Header in full.
class Header : public Widgets {
protected:
  Header() {
    sources = std::make_shared<FakeSources>();
    HeaderCounter::SetSources(sources);
    sources->player = SceneObject::Create("daemon").AddComponent<ZarnGamePlay::Player>();
    Set("level", 20);
  }
  // The sources are static to HeaderCounter. Clearing them keeps a later test from reading this
  // fixture's player after its engine has been destroyed.
  ~Header() override { HeaderCounter::SetSources(nullptr); }
  static void Set(const std::string& key, int value) {
    ZarnGamePlay::DataCenterManager::GetInstance().UpdateUserDataByKey("player_info&&" + key, zarn::io::Json(value));
  }
  // The component is added before its label is assigned, so whatever it shows on being added
  // cannot reach the label; the explicit Refresh fills it in. Every call makes a new object, and
  // earlier counters stay in the scene and go on listening until they are deactivated.
  template <class T> T& Counter() {
    SceneObject& o = Make(R"({"name": "C", "components": [{"type": "UILabel"}]})");
    auto* c = o.AddComponent<T>();
    c->Label = o.GetComponent<zarn::ui::UILabel>();
    c->Refresh();
    return *c;
  }
  static std::string Text(const HeaderCounter& c) { return c.Label->Text(); }
  std::shared_ptr<FakeSources> sources;
};

TEST_F(Header, EnergyShowsTheCapAndRegenerates) {
  struct Case {
    int energy;
    const char* label;
  };
  // Only a count above the cap gets the colour markup; 60 of 60 is still plain.
  for (const Case& c : {Case{80, "[27ed42]80[-]/60"}, Case{40, "40/60"}, Case{60, "60/60"}}) {
    Set("energy", c.energy);
    Energy& shown = Counter<Energy>();
    EXPECT_EQ(Text(shown), c.label);
    // An inactive counter no longer listens, so these three cannot take part in the regeneration
    // that the notification below sets off.
    shown.Object().SetActive(false);
  }

  // 650 s at 300 s a point gives 650 / 300 = 2 whole points, so 10 becomes 12. The stamp then
  // moves to the current time, 100000, and not to the end of the second period.
  Set("energy", 10);
  Set("energyCTS", 100000 - 650);
  Energy& energy = Counter<Energy>();
  ZarnNotification::NotificationCenter::GetInstance().PostNotification(ZarnNotification::Events::REFRESH_PLAYER_ENERGY);
  EXPECT_EQ(sources->player->Energy(), 12) << "two whole periods of 300 s in 650 s";
  EXPECT_EQ(sources->player->EnergyCTS(), 100000);
  EXPECT_EQ(Text(energy), "12/60");

  // With a stamp of 0, some 333 points would be due. At the cap neither the energy nor the stamp
  // may change.
  Set("energy", 60);
  Set("energyCTS", 0);
  energy.Regenerate();
  EXPECT_EQ(sources->player->Energy(), 60) << "at the cap the event is ignored";
  EXPECT_EQ(sources->player->EnergyCTS(), 0);

  // The stamp is still 0 here. A rate of 0 must not be divided by; it adds nothing, yet the stamp
  // moves on to the current time, unlike in the case at the cap.
  Set("energy", 10);
  sources->rate = 0;
  energy.Regenerate();
  EXPECT_EQ(sources->player->Energy(), 10) << "a rate of 0 adds nothing";
  EXPECT_EQ(sources->player->EnergyCTS(), 100000);

  Set("energyCTS", 100000 - 5);
  sources->rate = 1;
  energy.Regenerate();
  EXPECT_EQ(sources->player->Energy(), 15) << "a point a second";

  // The stamp lies 100000 s ahead of the server's time. Taken as it is, the negative span would
  // take energy away, so it counts as 0.
  Set("energy", 10);
  Set("energyCTS", 200000);
  sources->rate = 300;
  energy.Regenerate();
  EXPECT_EQ(sources->player->Energy(), 10) << "a time stamp in the future counts as no time";

  // An empty rate differs from a rate of 0: here the stamp stays at 0 as well, so the time already
  // passed is still there once the rate can be read again.
  sources->rate.reset();
  Set("energyCTS", 0);
  energy.Regenerate();
  EXPECT_EQ(sources->player->EnergyCTS(), 0) << "an unreadable rate leaves the energy alone";

  // The rate is readable again and the stamp is still 0, so a counter that went on listening would
  // add points at once. An unchanged 10 therefore proves that deactivating it ended the
  // subscription.
  energy.Object().SetActive(false);
  sources->rate = 300;
  ZarnNotification::NotificationCenter::GetInstance().PostNotification(ZarnNotification::Events::REFRESH_PLAYER_ENERGY);
  EXPECT_EQ(sources->player->Energy(), 10) << "an inactive counter does not listen";
}

TEST_F(Header, CountersShowTheirAssetsAndKeepTheLastStone) {
  Set("coin", 1234567);
  Set("diamond", 5);
  Set("allianceMoney", 7);
  Set("allianceDkp", 8);
  Set("crusadeMoney", 9);
  Set("talentEnergy", 11);
  EXPECT_EQ(Text(Counter<Coin>()), "1234567") << "no grouping";
  EXPECT_EQ(Text(Counter<Diamond>()), "5");
  EXPECT_EQ(Text(Counter<Alliance>()), "7");
  EXPECT_EQ(Text(Counter<DKP>()), "8");
  EXPECT_EQ(Text(Counter<Crusade>()), "9");
  EXPECT_EQ(Text(Counter<TalentEnergy>()), "11");
  ZarnGamePlay::Player* player = sources->player;
  // The player is taken away only for this one counter and then put back, because the tests of the
  // talent stone and of the refresh need the sources whole.
  sources->player = nullptr;
  EXPECT_EQ(Counter<Coin>().Count(), 0) << "no player: nothing to count";
  sources->player = player;

  auto& inventory = ZarnGamePlay::InstanceDataManager::GetInstance();
  inventory.Inventory.clear();
  inventory.AddInventoryItem(TalentStone::ITEM_ID, 4);
  TalentStone& stone = Counter<TalentStone>();
  EXPECT_EQ(Text(stone), "4");
  // An emptied inventory followed by a refresh must not turn the stone's label to 0: the counter
  // keeps the 4 it saw last. Coin, refreshed by the same notification below, does follow its new
  // value from 3 to 4.
  inventory.Inventory.clear();
  ZarnNotification::NotificationCenter::GetInstance().PostNotification(ZarnNotification::Events::REFRESH_HEADER_ASSETS);
  EXPECT_EQ(Text(stone), "4") << "the last count seen";
  Set("coin", 3);
  Coin& coin = Counter<Coin>();
  Set("coin", 4);
  ZarnNotification::NotificationCenter::GetInstance().PostNotification(ZarnNotification::Events::REFRESH_HEADER_ASSETS);
  EXPECT_EQ(Text(coin), "4");
}

TEST_F(Header, ButtonsOpenTheirPanels) {
  LogCapture log;
  Coin& coin = Counter<Coin>();
  // The fixture's level of 20 is enough here, so the first press fails on the mission progress
  // alone. The second has the progress but only level 9. Both conditions hold only for the third,
  // at level 10.
  ZarnGamePlay::DataCenterManager::GetInstance().UpdateUserDataByKey("user_mission&&progress", zarn::io::Json(4));
  coin.OnButton();
  ZarnGamePlay::DataCenterManager::GetInstance().UpdateUserDataByKey("user_mission&&progress", zarn::io::Json(5));
  Set("level", 9);
  coin.OnButton();
  Set("level", 10);
  coin.OnButton();
  EXPECT_THAT(sources->shown, ::testing::ElementsAre("tip TextTipsPanel text:ui_carnival_functionNoOpen",
                                                     "tip TextTipsPanel text:ui_carnival_functionNoOpen",
                                                     "open WelfareActivityPanel 153"));
  sources->shown.clear();
  sources->module.reset();
  coin.OnButton();
  EXPECT_TRUE(sources->shown.empty()) << "without the module record nothing opens";

  auto& functions = ZarnGamePlay::DataCenterManager::GetInstance().FunctionList;
  // An entry in this list closes the recharge function, so the button shows a tip instead of the
  // shop. The list is changed before each Diamond is made, and each gets a frame before it is
  // pressed.
  functions = {56};
  Diamond& closed = Counter<Diamond>();
  Frames(1, 0.02);
  EXPECT_TRUE(closed.IsClose());
  closed.OnButton();
  functions.clear();
  Diamond& open = Counter<Diamond>();
  Frames(1, 0.02);
  open.OnButton();
  Counter<Energy>().OnButton();
  Counter<Alliance>().OnButton();
  Counter<DKP>().OnButton();
  Counter<TalentStone>().OnButton();
  // Six presses leave five entries, so one of the buttons opens no panel. Each of them still
  // writes its own line to the log, which the loop below checks.
  EXPECT_THAT(sources->shown, ::testing::ElementsAre("tip TextTipsPanel text:ui_generalTipPanel_rechargeFunctoinClose",
                                                     "open ShoppingMallPanel 9", "tip BuyEnergyPanel", "tip ItemGetWayPanel 111",
                                                     "tip ItemGetWayPanel 100"));
  for (const char* line : {"Coin Button", "Diamond Button", "Energy Button", "Alliance Button", "DKP Button", "TalentStone Button"}) {
    EXPECT_TRUE(log.Contains(line)) << line;
  }
}

TEST_F(Widgets, HeaderSlidesInAndShowsItsRuleTipForThreeSeconds) {
  Make(R"({"name": "camera_ui", "components": [{"type": "UIRoot", "fields": {"manualHeight": 720}}]})");
  // The descriptions are static and may have been filled earlier. The bar must find none here, or
  // it would create a rule icon.
  UIManager::DarkAreaDesc.clear();
  SceneObject& bar = Make(R"({"name": "Header", "children": [{"name": "Line", "children": [{"name": "1",
      "components": [{"type": "UISprite"}]}]}]})");
  auto* header = bar.AddComponent<ZarnGameUI::Header>();
  // Half the UI height is 360, so the bar starts 57 units above the top edge, at 417, and comes to
  // rest 57 below it, at 303.
  EXPECT_EQ(header->from, Vector3(-1, 360 + 57, 0));
  EXPECT_EQ(header->to, Vector3(-1, 360 - 57, 0));
  EXPECT_EQ(header->darkAreaIcon.Get(), nullptr) << "no description: no rule icon";
  auto* slide = header->tween.Get();
  ASSERT_NE(slide, nullptr);
  EXPECT_FLOAT_EQ(slide->delay, 0.05f);
  EXPECT_FLOAT_EQ(slide->duration, 0.15f);
  EXPECT_FLOAT_EQ(slide->animationCurve.Evaluate(0.5f), header->curve.Evaluate(0.5f));
  EXPECT_GT(header->curve.Evaluate(0.5f), 0.5f) << "easing out";
  // The delay and the slide take 0.05 + 0.15 = 0.2 s; ten frames of 0.05 s leave ample room for
  // the last step to land exactly on the target.
  Frames(10, 0.05);
  EXPECT_EQ(bar.GetTransform().LocalPosition(), header->to);

  // The tip, as the icon's template would give it.
  SceneObject& group = Make(R"({"name": "RuleTip", "active": false, "children": [
      {"name": "Label", "components": [{"type": "UILabel", "fields": {"overflow": "ResizeFreely", "fontSize": 20}}]},
      {"name": "Sprite", "components": [{"type": "UISprite"}]}]})");
  header->darkAreaGroup = &group;
  header->darkAreaDescLabel = group.FindChild("Label")->GetComponent<zarn::ui::UILabel>();
  header->darkAreaBorder = group.FindChild("Sprite")->GetComponent<zarn::ui::UISprite>();
  header->darkAreaDesc = "rules";
  header->OnClickDarkAreaIcon();
  EXPECT_TRUE(group.ActiveSelf());
  EXPECT_EQ(header->darkAreaDescLabel->Text(), "rules");
  EXPECT_EQ(header->darkAreaBorder->Height(), 20 + 32);
  // The first 20 frames take 2 s, and 9 more after the second tap make 2.9 s, still shown; 2
  // further frames reach 3.1 s and the tip is gone. Had the second tap restarted the timer, the
  // tip would have stayed until 5 s.
  Frames(20, 0.1);
  header->OnClickDarkAreaIcon();  // a second tap while shown changes nothing
  Frames(9, 0.1);
  EXPECT_TRUE(group.ActiveSelf());
  Frames(2, 0.1);
  EXPECT_FALSE(group.ActiveSelf()) << "hidden 3 s after the first tap";

  // The tip is a root object of its own here and not a child of the bar, so deactivating the bar
  // cannot hide it by inheritance. The header has to do it itself, even though the 3 s are not
  // over.
  header->OnClickDarkAreaIcon();
  bar.SetActive(false);
  EXPECT_FALSE(group.ActiveSelf()) << "deactivating hides it";
}

class Sounds final : public UIManagerServices {
public:
  void PlayAudio(int audioId) override { played.push_back(audioId); }
  std::vector<int> played;
};

TEST_F(Widgets, HeaderCloseButtonClicksWithSound2001) {
  auto sounds = std::make_shared<Sounds>();
  UIManager::SetServices(sounds);
  Make(R"({"name": "camera_ui", "components": [{"type": "UIRoot"}]})");
  SceneObject& bar = Make(R"({"name": "Header", "children": [{"name": "Close_Button"}, {"name": "Other"}]})");
  auto* header = bar.AddComponent<ZarnGameUI::Header>();
  SceneObject* close = bar.FindChild("Close_Button");
  // Adding the header is enough to give the child named "Close_Button" a click sound with id 2001.
  // The child "Other" gets none, so two clicks below leave a single entry.
  ASSERT_NE(header->uiPlaySound.Get(), nullptr);
  EXPECT_EQ(header->uiPlaySound.Get(), close->GetComponent<UIPlaySound>());
  EXPECT_EQ(header->uiPlaySound->audioId, 2001);
  auto click = [](SceneObject& o) { zarn::ui::SendToHandlers(o, [](zarn::ui::UIEventHandler& h) { h.OnClick(); }); };
  click(*close);
  click(*bar.FindChild("Other"));
  EXPECT_THAT(sounds->played, ::testing::ElementsAre(2001));

  // Silent until initialised, and without an id.
  auto* early = SceneObject::Create("early").AddComponent<UIPlaySound>();
  // Each of the two lacks one thing: the first has an id but was never initialised, the second is
  // initialised but has no id. Both are needed before a click plays.
  early->audioId = 2018;
  click(early->Object());
  auto* bare = SceneObject::Create("bare").AddComponent<UIPlaySound>();
  bare->Init();
  click(bare->Object());
  EXPECT_THAT(sounds->played, ::testing::ElementsAre(2001));

  // A button that carries its click sound already keeps that one, armed.
  SceneObject& authored = Make(R"({"name": "Header", "children": [{"name": "Close_Button",
      "components": [{"type": "UIPlaySound"}]}]})");
  // The header must reuse the component from the template: a second one on the same object would
  // play the sound twice for a click. It only supplies the id and initialises it, so this click
  // adds just one more 2001.
  auto* own = authored.FindChild("Close_Button")->GetComponent<UIPlaySound>();
  authored.AddComponent<ZarnGameUI::Header>();
  EXPECT_EQ(authored.FindChild("Close_Button")->GetComponents<UIPlaySound>().size(), 1u);
  click(*authored.FindChild("Close_Button"));
  EXPECT_EQ(own->audioId, 2001);
  EXPECT_THAT(sounds->played, ::testing::ElementsAre(2001, 2001));
  // The services are held statically, so the recorder would otherwise go on receiving the sounds
  // of later tests.
  UIManager::SetServices(nullptr);
}

// ---- clipping inside scroll views

class Scissors : public Widgets {
protected:
  // A 2340 x 1080 screen under a UI root 720 units high (one unit is 1.5
  // pixels), the main camera with the render pipeline and its facade, and
  // the scroll views "A" and "B" (600 x 300 clip regions) under the root.
  Scissors() {
    Restart(2340, 1080);
    auto& device = zarn::engine::GraphicsDevice::Current();
    // Shaders are registered before the pipeline component is added and before any renderer looks
    // one up by name.
    for (const std::string& name : ZarnRender::AllPipelineShaderNames()) device.AddShader(name);
    for (const char* name : {"PELLUMAR/Miscellaneous/PlanarShadow", "PELLUMAR/Transparent/UnlitCommon", "PELLUMAR/Sprites/Default"})
      device.AddShader(name);
    Make(R"({"name": "camera_ui", "components": [{"type": "UIRoot", "fields": {"manualHeight": 720}}],
        "children": [{"name": "Camera", "components": [{"type": "Camera", "fields": {"orthographic": true}}]},
          {"name": "A", "position": [120, -60, 0], "components": [
            {"type": "UIPanel", "fields": {"clipping": "SoftClip", "baseClipRegion": [0, 0, 600, 300]}},
            {"type": "UIScrollView"}, {"type": "ScrollViewScissor"}]},
          {"name": "B", "components": [
            {"type": "UIPanel", "fields": {"clipping": "SoftClip", "baseClipRegion": [0, 0, 600, 300]}},
            {"type": "UIScrollView"}, {"type": "ScrollViewScissor"}]}]})");
    SceneObject& main = SceneObject::Create("camera_main");
    main.SetTag("MainCamera");
    main.AddComponent<zarn::engine::Camera>();
    pipeline = main.AddComponent<ZarnRender::PellumarL6RenderMasterControl>();
    main.AddComponent<ZarnRender::PellumarRenderMasterControlAgent>();
  }
  // The name has to be one of the views built above, because neither the lookup of the object nor
  // that of the component is checked for null.
  static ScrollViewScissor& Of(const char* view) {
    return *SceneObject::FindByPath(std::string("camera_ui/") + view)->GetComponent<ScrollViewScissor>();
  }
  // Lists the enabled stencil areas, 0 to 7, in rising order, so the tests can compare the result
  // with ElementsAre whatever order the areas were opened in.
  [[nodiscard]] std::vector<int> Enabled() const {
    std::vector<int> on;
    for (int i = 0; i < 8; ++i)
      if (pipeline->StencilAreas().IsEnabled(i)) on.push_back(i);
    return on;
  }
  // A renderer drawing with the shader, on a new object under the parent.
  static zarn::engine::MeshRenderer& RendererOf(SceneObject& parent, const char* name, const char* shader) {
    // Every renderer gets a new material of its own, so comparing material pointers tells whether
    // a clip replaced it by a copy or left it alone.
    auto* r = SceneObject::Create(name, &parent).AddComponent<zarn::engine::MeshRenderer>();
    r->sharedMaterial = std::make_shared<zarn::engine::Material>(zarn::engine::Shader::Find(shader));
    return *r;
  }
  ZarnRender::PellumarL6RenderMasterControl* pipeline = nullptr;
};

// A unit is 1080 / 720 = 1.5 pixels, so the region of 600 x 300 units becomes 900 x 450 pixels.
// Centred, its corner lies at (2340 - 900) / 2 = 720 and (1080 - 450) / 2 = 315. The view's offset
// of 120 right and 60 down adds 180 and 90, giving 900 and 405, so y grows downwards from the top.
TEST_F(Scissors, TheClipIsTheScrollViewsRectangleInScreenPixels) {
  ScrollViewScissor& a = Of("A");
  a.SetAreaID(3);
  LogCapture log;
  a.Scissor();
  EXPECT_FLOAT_EQ(a.scale, 360.0f) << "1 / the root's scale of 2 / 720";
  EXPECT_FLOAT_EQ(a.ratio, 720.0f / 1080.0f);
  EXPECT_FLOAT_EQ(a.w, 900.0f);
  EXPECT_FLOAT_EQ(a.h, 450.0f);
  // Centred on the screen, moved by the view's place: 120 right and 60 down, in units.
  EXPECT_NEAR(a.x, (2340 - 900) * 0.5 + 180, 1e-3);
  EXPECT_NEAR(a.y, (720 - 300) / (720.0 / 1080) * 0.5 + 90, 1e-3);
  EXPECT_THAT(Enabled(), ::testing::ElementsAre(3));
  EXPECT_EQ(ScrollViewScissor::CurrentObj.Get(), &a.Object());
  EXPECT_TRUE(log.Contains("open scissor => areaID:3 name:A"));

  // At a given world position instead: the screen's centre.
  a.Scissor(0, 0);
  EXPECT_FLOAT_EQ(a.x, 720.0f);
  EXPECT_FLOAT_EQ(a.y, 315.0f);
}

// CurrentObj remembers just the last view that opened a clip. Deactivating A after B has opened
// leaves area 0 enabled, and deactivating B closes area 2 alone. An area left behind like this is
// closed by DisableAllSTAreas, which clears them all whoever opened them.
TEST_F(Scissors, OnlyTheLastOpenerClosesItsAreaWhenDeactivated) {
  ScrollViewScissor& a = Of("A");
  ScrollViewScissor& b = Of("B");
  b.SetAreaID(2);
  a.Scissor();  // area 0 unless told
  b.Scissor();
  EXPECT_EQ(ScrollViewScissor::CurrentObj.Get(), &b.Object());
  a.Object().SetActive(false);
  EXPECT_THAT(Enabled(), ::testing::ElementsAre(0, 2)) << "A did not open the last clip";
  LogCapture log;
  b.Object().SetActive(false);
  EXPECT_THAT(Enabled(), ::testing::ElementsAre(0));
  EXPECT_TRUE(log.Contains("close..B"));
  a.Object().SetActive(true);
  b.Object().SetActive(true);
  b.Scissor();
  ScrollViewScissor::DisableAllSTAreas();
  EXPECT_THAT(Enabled(), ::testing::IsEmpty());
}

TEST_F(Scissors, ParticlesOrEveryRendererGetTheAreasStencilShader) {
  ScrollViewScissor& a = Of("A");
  a.SetAreaID(4);
  SceneObject& view = a.Object();
  // One renderer for each way the choice can go: an ordinary particle system, one on an inactive
  // object, one whose renderer is disabled, one whose shader has no stencil variant, and a model
  // without particles. Only the first two may change in the default mode.
  auto& glow = RendererOf(view, "glow", "PELLUMAR/Transparent/UnlitCommon");
  glow.Object().AddComponent<zarn::engine::ParticleSystem>();
  auto& hidden = RendererOf(view, "hidden", "PELLUMAR/Sprites/Default");
  hidden.Object().AddComponent<zarn::engine::ParticleSystem>();
  hidden.Object().SetActive(false);
  auto& off = RendererOf(view, "off", "PELLUMAR/Sprites/Default");
  off.Object().AddComponent<zarn::engine::ParticleSystem>();
  off.SetEnabled(false);
  auto& shadow = RendererOf(view, "shadow", "PELLUMAR/Miscellaneous/PlanarShadow");
  shadow.Object().AddComponent<zarn::engine::ParticleSystem>();
  auto& model = RendererOf(view, "model", "PELLUMAR/Sprites/Default");
  // The original materials are kept so that identity can be tested: an unchanged renderer must
  // still hold the very same material, while a changed one holds a copy and leaves the original's
  // shader untouched.
  const auto glowMaterial = glow.sharedMaterial;
  const auto offMaterial = off.sharedMaterial;
  const auto shadowMaterial = shadow.sharedMaterial;
  const auto modelMaterial = model.sharedMaterial;

  a.Scissor();
  EXPECT_EQ(glow.sharedMaterial->ShaderName(), "PELLUMAR/Transparent/UnlitCommon_ST4");
  EXPECT_NE(glow.sharedMaterial, glowMaterial) << "a copy: the shared one stays as it was";
  EXPECT_EQ(glowMaterial->ShaderName(), "PELLUMAR/Transparent/UnlitCommon");
  EXPECT_EQ(hidden.sharedMaterial->ShaderName(), "PELLUMAR/Sprites/Default_ST4") << "inactive ones too";
  EXPECT_EQ(off.sharedMaterial, offMaterial) << "a disabled renderer is left";
  EXPECT_EQ(shadow.sharedMaterial, shadowMaterial) << "no stencil variant: unchanged";
  EXPECT_EQ(model.sharedMaterial, modelMaterial) << "not a particle system";

  // Shaped by a renderer, with every renderer under the view given the shader.
  SceneObject& shape = SceneObject::Create("shape");
  auto* mask = shape.AddComponent<zarn::engine::MeshRenderer>();
  a.SetAreaID(6);
  LogCapture log;
  // False widens the choice from particle systems to every renderer, so the model now changes too.
  // The glow already carries the suffix _ST4 and must end in _ST6, which means the old suffix is
  // replaced and not added to.
  a.ScissorByRenderer(mask, false);
  EXPECT_EQ(model.sharedMaterial->ShaderName(), "PELLUMAR/Sprites/Default_ST6");
  EXPECT_EQ(glow.sharedMaterial->ShaderName(), "PELLUMAR/Transparent/UnlitCommon_ST6");
  EXPECT_EQ(shadow.sharedMaterial, shadowMaterial);
  EXPECT_EQ(pipeline->StencilAreas().AreaRenderer(6), mask);
  EXPECT_TRUE(log.Contains("open scissor => A"));
  EXPECT_EQ(ScrollViewScissor::CurrentObj.Get(), &view);
  a.SetAreaID(7);
  // Made after the previous call and without a particle system, so it still has its plain shader.
  // The default mode has to pass it over even though the area has changed.
  auto& later = RendererOf(view, "later", "PELLUMAR/Sprites/Default");
  a.ScissorByRenderer(mask);
  EXPECT_EQ(later.sharedMaterial->ShaderName(), "PELLUMAR/Sprites/Default") << "the particles only, by default";
}

TEST_F(Scissors, AViewWithoutAScrollViewOpensNothing) {
  SceneObject& bare = SceneObject::Create("bare");
  auto* scissor = bare.AddComponent<ScrollViewScissor>();
  LogCapture log;
  scissor->Scissor();
  EXPECT_TRUE(log.Contains(zarn::engine::LogLevel::Error, "scroll view \"bare\" cannot clip"));
  EXPECT_THAT(Enabled(), ::testing::IsEmpty());
  // A view that cannot clip must not register as the last opener, or deactivating it later would
  // be taken for the end of a clip it never opened.
  EXPECT_NE(ScrollViewScissor::CurrentObj.Get(), &bare);
}

TEST_F(Widgets, KeyboardLiftsThePanelOverItsInputOnlyWhileCovered) {
  using zarn::device::JavaBridge;
  using zarn::device::JavaObject;
  using zarn::device::ScreenKeyboard;
  struct Case {
    zarn::engine::RuntimePlatform platform;
    int keyboard;   // pixels of a 1080-high screen
    float liftedY;  // the panel's local y while editing
  };
  // The label (40 high) sits 100 pixels above the screen's bottom edge; its
  // lower half ends at 80.
  const Case cases[] = {
      {zarn::engine::RuntimePlatform::Android, 300, 300 - 100 + 40 + 15},
      {zarn::engine::RuntimePlatform::Android, 60, 0},
      {zarn::engine::RuntimePlatform::IPhonePlayer, 400, 400 - 100 + 40 + 15},
      {zarn::engine::RuntimePlatform::LinuxPlayer, 300, 0},
  };
  // One unit is one pixel here, so the label's centre at -440 lies at 540 - 440 = 100. A keyboard
  // of 300 covers it, and the panel rises by 300 - 100 + 40 + 15 = 255, which puts the centre at
  // 355. A keyboard of 60 stays below the label's lower end at 80, so nothing moves. On the
  // desktop player there is no lift whatever the height.
  for (const Case& c : cases) {
    Restart(1920, 1080, c.platform);
    JavaBridge::Reset();
    JavaBridge::SetHandler(JavaBridge::kActivityClass, "getPlayerView",
                           [](const std::vector<zarn::device::JavaValue>&) { return JavaObject{"android.view.View"}; });
    // On Android the keyboard's height is not given directly: it is what the visible rectangle
    // lacks of the screen's 1080 pixels, so this handler answers 780 for a keyboard of 300. On the
    // iPhone the height comes from ScreenKeyboard::Show instead.
    JavaBridge::SetHandler("android.graphics.Rect", "height",
                           [&](const std::vector<zarn::device::JavaValue>&) { return std::int32_t{1080 - c.keyboard}; });
    Make(R"({"name": "camera_ui", "layer": 5, "components": [{"type": "UIRoot", "fields": {"manualHeight": 1080}}],
        "children": [{"name": "Camera", "layer": 5, "components": [{"type": "UICamera"}]},
          {"name": "Panel", "layer": 5, "children": [{"name": "Input", "layer": 5,
            "components": [{"type": "UIInput", "fields": {"label": "Label"}}],
            "children": [{"name": "Label", "layer": 5, "position": [0, -440, 0],
              "components": [{"type": "UILabel", "fields": {"height": 40}}]}]}]}]})");
    SceneObject& panel = *SceneObject::FindByPath("camera_ui/Panel");
    auto* input = SceneObject::FindByPath("camera_ui/Panel/Input")->GetComponent<zarn::ui::UIInput>();
    KeybroadViewAdapt::Create(panel, *input);
    Frames(1, 0.02);
    input->SetSelected(true);
    if (c.platform == zarn::engine::RuntimePlatform::IPhonePlayer) {
      ScreenKeyboard::Show(static_cast<float>(c.keyboard));
    } else {
      ScreenKeyboard::Show();
    }
    Frames(2, 0.02);
    EXPECT_FLOAT_EQ(panel.GetTransform().LocalPosition().y, c.liftedY) << c.keyboard;
    if (c.liftedY != 0) {
      const auto* camera = zarn::ui::UICamera::Main();
      const float labelY = camera->WorldToScreenPoint(input->Label()->GetTransform().Position()).y;
      EXPECT_NEAR(labelY, c.keyboard + 40 + 15, 0.01) << "the label ends above the keyboard";
    }
    // The keyboard is still showing at this point, so it is the loss of the selection that brings
    // the panel back, within one frame.
    input->SetSelected(false);
    Frames(1, 0.02);
    EXPECT_EQ(panel.GetTransform().LocalPosition(), Vector3(0, 0, 0)) << "back where it was";
    ScreenKeyboard::Hide();
  }
  // The handlers are static and refer to a variable of the loop above, so they must not survive
  // the test.
  JavaBridge::Reset();
}

TEST_F(Widgets, TextButtonLinesUpItsTextAndUnderline) {
  SceneObject& o = Make(R"({"name": "Button", "components": [{"type": "UIWidget", "fields": {"width": 200}},
      {"type": "TextButton", "fields": {"Buttonlabel": "Label", "UnderLine": "Line"}}],
      "children": [{"name": "Label", "position": [0, 7, 0], "components": [{"type": "UILabel", "fields": {"overflow": "ResizeFreely", "fontSize": 20}}]},
                   {"name": "Line", "position": [0, -12, 0], "components": [{"type": "UISprite"}]}]})");
  auto* button = o.GetComponent<TextButton>();
  int clicks = 0;
  // Clicks the label before it has an action. This must neither fail nor be remembered, so the
  // later click brings the count to 1 and not 2.
  zarn::ui::UIEventListener::Get(*o.FindChild("Label")).OnClick();
  // The text is centred on 15, half its width, right of the edge: -100 + 15 = -85. The underline
  // shares that centre and is 30 + 2 x 3 = 36 wide. Both keep the y of the template, 7 and -12.
  button->SetLabel("abc", [&] { ++clicks; });
  // The text is 30 wide: it starts at the widget's left edge (-100).
  EXPECT_EQ(o.FindChild("Label")->GetTransform().LocalPosition(), Vector3(-85, 7, 0));
  EXPECT_EQ(button->UnderLine->Width(), 36);
  EXPECT_EQ(o.FindChild("Line")->GetTransform().LocalPosition(), Vector3(-85, -12, 0)) << "3 past the text on each side";
  zarn::ui::UIEventListener::Get(*o.FindChild("Label")).OnClick();
  EXPECT_EQ(clicks, 1) << "a click before SetLabel did nothing";
}

TEST_F(Widgets, TextTipFadesAndReturnsToItsStart) {
  SceneObject& o = Make(R"({"name": "Tip", "active": false, "components": [{"type": "UIPanel"},
      {"type": "TweenAlpha", "enabled": false, "fields": {"from": 1, "to": 0, "duration": 0.5}},
      {"type": "TweenPosition", "enabled": false, "fields": {"from": [0, 0, 0], "to": [0, 100, 0], "duration": 0.5}},
      {"type": "TextTips"}]})");
  auto* tips = o.GetComponent<TextTips>();
  // The second round shows that the tip can be played again: the tweens must be back at factor 0
  // and the finish callback removed, or callbacks would pile up with each play.
  for (int round = 0; round < 2; ++round) {
    tips->PlayTextTips();
    EXPECT_TRUE(o.ActiveSelf()) << round;
    // Three frames are 0.3 s, part of the way through tweens of 0.5 s; three more make 0.6 s and
    // end them. The tip starts out inactive with its tweens disabled, so PlayTextTips has to
    // switch both on.
    Frames(3, 0.1);
    EXPECT_GT(o.GetComponent<zarn::ui::TweenPosition>()->Factor(), 0.0f) << round;
    Frames(3, 0.1);
    EXPECT_FALSE(o.ActiveSelf()) << "hidden when the fade ends, round " << round;
    EXPECT_EQ(o.GetComponent<zarn::ui::TweenAlpha>()->Factor(), 0.0f) << round;
    EXPECT_TRUE(o.GetComponent<zarn::ui::TweenAlpha>()->onFinished.empty()) << round;
  }
}

// Templates refer to components by name, so each of these types has to be known to the template
// loader under exactly that name. ChangeSortOrder also shows that a field given in the template
// reaches the component.
TEST_F(Widgets, TemplatesCarryTheMarkerComponents) {
  SceneObject& o = Make(R"({"name": "Card", "components": [{"type": "NewerCardItem"}, {"type": "ChangeSoftFade"},
      {"type": "CheckAnchor"}, {"type": "ChangeSortOrder", "fields": {"AddNum": 3}}]})");
  EXPECT_NE(o.GetComponent<NewerCardItem>(), nullptr);
  EXPECT_NE(o.GetComponent<ChangeSoftFade>(), nullptr);
  EXPECT_NE(o.GetComponent<CheckAnchor>(), nullptr);
  EXPECT_EQ(o.GetComponent<ChangeSortOrder>()->AddNum, 3);
}

}  // namespace
