// The speech-bubble components of plot dialogs: the shake's start, length and
// return, and the bubble's scale by its distance to the game camera.
#include "world/DialogEffect.h"
#include "world/DialogWindow.h"

#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace ZarnGamePlay;
using zarn::engine::SceneObject;
using zarn::engine::Vector3;

class DialogComponents : public ::testing::Test {
protected:
  // At the default step, 20 frames make one second.
  void Frames(int n, double dt = 0.05) {
    for (int i = 0; i < n; ++i) engine->Frame(dt);
  }
  std::unique_ptr<zarn::engine::Engine> engine = std::make_unique<zarn::engine::Engine>();
};

// Counted from the first frame, the shake runs from about 0.1 s to 0.9 s. The five frames before
// the loop reach 0.2 s, the loop samples up to 0.85 s, and the last four frames end at 1.1 s, when
// the bubble must be home.
TEST_F(DialogComponents, AShakingBubbleStartsAfterATenthOfASecondShakesForItsTimeAndComesBack) {
  SceneObject& bubble = SceneObject::Create("bubble");
  bubble.GetTransform().SetLocalPosition(Vector3(1, 2, 3));
  auto* effect = bubble.AddComponent<DialogEffect>();
  EXPECT_FLOAT_EQ(effect->Time, 0.8f);
  EXPECT_FLOAT_EQ(effect->Range, 0.1f);
  effect->Type = DialogEffectType::Shake;
  Frames(2);  // the first frame, then 0.05 s of the wait
  EXPECT_EQ(bubble.GetTransform().LocalPosition(), Vector3(1, 2, 3));
  Frames(3);
  bool moved = false;
  for (int i = 0; i < 14; ++i) {  // within the 0.8 s of the shake
    const Vector3 p = bubble.GetTransform().LocalPosition();
    // One sample may happen to lie at home, so movement is asked of the whole run, but the range
    // of each sample.
    moved = moved || p.x != 1.0f || p.y != 2.0f;
    EXPECT_LE(std::abs(p.x - 1.0f), 0.1f + 1e-6f);
    EXPECT_LE(std::abs(p.y - 2.0f), 0.1f + 1e-6f);
    EXPECT_EQ(p.z, 3.0f);
    Frames(1);
  }
  EXPECT_TRUE(moved);
  Frames(4);
  EXPECT_EQ(bubble.GetTransform().LocalPosition(), Vector3(1, 2, 3));
}

TEST_F(DialogComponents, ANormalBubbleStaysStill) {
  SceneObject& bubble = SceneObject::Create("bubble");
  bubble.AddComponent<DialogEffect>();
  // 30 frames are 1.5 s, longer than the wait and the default shake time together.
  for (int i = 0; i < 30; ++i) {
    Frames(1);
    EXPECT_EQ(bubble.GetTransform().LocalPosition(), Vector3(0, 0, 0));
  }
}

// The scale is the distance divided by 500, with z set to 0: 1000 gives 2. The second camera
// position is 300 up and 400 along z from the root, so the straight distance is 500 and the scale
// 1.
TEST_F(DialogComponents, ABubbleScalesWithItsRootsDistanceToTheCamera) {
  SceneObject& camera = SceneObject::Create("camera");
  SceneObject& root = SceneObject::Create("root");
  SceneObject& bubble = SceneObject::Create("bubble", &root);
  auto* window = bubble.AddComponent<DialogWindow>();
  window->GameCamera = zarn::engine::Handle<SceneObject>(&camera);
  root.GetTransform().SetLocalPosition(Vector3(0, 0, 1000));
  Frames(1);
  EXPECT_FLOAT_EQ(window->Scale(), 2.0f);
  EXPECT_EQ(bubble.GetTransform().LocalScale(), Vector3(2, 2, 0));
  camera.GetTransform().SetLocalPosition(Vector3(0, 300, 600));  // 500 away
  Frames(1);
  EXPECT_EQ(bubble.GetTransform().LocalScale(), Vector3(1, 1, 0));
}

}  // namespace
