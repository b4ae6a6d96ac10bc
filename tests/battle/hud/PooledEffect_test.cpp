// A short effect under a widget: the pool's copy at the widget's centre at full
// size, given back after its time; nothing without a pool.
#include "battle/hud/PooledEffect.h"

#include "platform/engine/Asset.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Template.h"
#include "platform/engine/Transform.h"
#include "shell/AssetLoader.h"
#include "shell/PoolManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace hud_test {
namespace {

using ZarnGameUI::PlayPooledEffect;
using ZarnGamePlay::PoolManager;
using zarn::engine::SceneObject;
using zarn::engine::Vector3;

// Plays an effect on a widget through PlayPooledEffect and counts the widget's children to see
// when a copy arrives and when it leaves. SetUp publishes a pool through PoolManager::Instance,
// Preload fills it under the key made from kEffect, and Seconds moves the engine's clock so that
// the effect's time can run out. Each test preloads before it plays, and TearDown clears the
// static pointer so that it does not outlast the fixture's engine.
constexpr const char* kEffect = "ZarnTemplates/UI/BattleUI/Some_Ready_Effect";

class PooledEffectTest : public testing::Test {
protected:
  zarn::engine::Engine engine;
  PoolManager* pool = nullptr;

  void SetUp() override {
    pool = SceneObject::Create("pool").AddComponent<PoolManager>();
    PoolManager::Instance = pool;
  }
  void TearDown() override { PoolManager::Instance = nullptr; }

  // The pool holds `count` idle copies of the effect, as the game preloads it.
  void Preload(int count) {
    std::string key = std::string(AssetBundleManagement::AssetLoader::PATH_URL_PREFIX) + kEffect;
    // The pool is filled under the prefixed, lower-cased path while the tests play plain kEffect,
    // so both must lead to the same key.
    std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    pool->PreLoadingBattleTemplate(zarn::engine::TemplateAsset(key, zarn::engine::Template::Parse(R"({"name": "fx"})", "fx")),
                                   count, nullptr);
  }
  void Seconds(double s) {
    // The 1e-9 slack keeps rounding in the summed t from adding a frame: Seconds(0.2) runs four,
    // at t = 0, 0.05, 0.10 and 0.15.
    for (double t = 0; t < s - 1e-9; t += 0.05) engine.Frame(0.05);
  }
};

TEST_F(PooledEffectTest, ACopySitsAtTheWidgetsCentreAtFullSizeUntilItsTimeHasPassed) {
  Preload(2);
  auto& widget = SceneObject::Create("widget");
  widget.GetTransform().SetPosition({3, 4, 0});
  // Moved and scaled so that the checks tell local values from world ones.
  widget.GetTransform().SetLocalScale({2, 2, 2});
  struct Case {
    const char* title;
    float seconds;
  };
  for (const Case c : {Case{"a short effect", 0.5f}, Case{"the same copy again, for longer", 1.0f}}) {
    SCOPED_TRACE(c.title);
    PlayPooledEffect(widget, kEffect, c.seconds);
    ASSERT_EQ(widget.Children().size(), 1u);
    const SceneObject* effect = widget.Children().front();
    EXPECT_EQ(effect->GetTransform().LocalPosition(), Vector3::Zero());
    EXPECT_EQ(effect->GetTransform().LocalScale(), Vector3::One());
    EXPECT_NE(effect->Layer(), PoolManager::ObjectPoolLayer) << "shown, not parked on the pool's layer";
    // For 0.5 s the two checks fall near 0.4 s and 0.6 s, on either side of the end.
    Seconds(c.seconds - 0.1);
    EXPECT_EQ(widget.Children().size(), 1u) << "still shown";
    Seconds(0.2);
    EXPECT_TRUE(widget.Children().empty()) << "given back to the pool";
  }
}

TEST_F(PooledEffectTest, TwoEffectsAtOnceAreTwoCopies) {
  Preload(2);
  auto& widget = SceneObject::Create("widget");
  PlayPooledEffect(widget, kEffect, 0.5f);
  PlayPooledEffect(widget, kEffect, 0.5f);
  ASSERT_EQ(widget.Children().size(), 2u);
  EXPECT_NE(widget.Children()[0], widget.Children()[1]);
  Seconds(0.6);
  EXPECT_TRUE(widget.Children().empty());
}

TEST_F(PooledEffectTest, WithoutAPoolNothingIsShown) {
  Preload(1);
  // The copies are already preloaded, so the missing instance alone accounts for the empty widget.
  PoolManager::Instance = nullptr;
  auto& widget = SceneObject::Create("widget");
  PlayPooledEffect(widget, kEffect, 0.5f);
  EXPECT_TRUE(widget.Children().empty());
}

}  // namespace
}  // namespace hud_test
