/*
 * Drives small UI helpers from Lua: the rich label and the coin counter, the follower that places
 * a bar over a target, and the scroll view clip. Each test builds its objects in a local engine,
 * pushes typed pointers into Lua globals, runs a script on them, and then checks both the script's
 * results and the C++ objects.
 */
#include "AllBindingsTest.h"

#include "platform/engine/Camera.h"
#include "platform/engine/Engine.h"
#include "platform/engine/MeshRenderer.h"
#include "platform/engine/SceneObject.h"
#include "platform/script/EngineHandlePolicy.h"
#include "platform/script/Stack.h"
#include "platform/ui/UIFollowTarget.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIRichLabel.h"
#include "ui/HeaderCounters.h"
#include "ui/ScrollViewScissor.h"

#include <gtest/gtest.h>

namespace {

using AllBindings = zarn::test::AllBindingsTest;

TEST_F(AllBindings, ScriptsLayOutRichLabelsAndReadCounters) {
  zarn::engine::Engine engine;
  auto& o = zarn::engine::SceneObject::Create("caption");
  auto* rich = o.AddComponent<zarn::ui::UIRichLabel>();
  zarn::script::Stack<zarn::ui::UIRichLabel*>::Push(L, rich);
  lua_setglobal(L, "rich");
  auto& c = zarn::engine::SceneObject::Create("coin");
  auto* coin = c.AddComponent<ZarnGameUI::Coin>();
  coin->Label = c.AddComponent<zarn::ui::UILabel>();
  zarn::script::Stack<ZarnGameUI::Coin*>::Push(L, coin);
  lua_setglobal(L, "coin");
  Run(R"(
    rich.fontSize = 20
    rich.horizontal = ZarnGameUI.QXAlignMent.Left
    rich.text = "aaaa[size=40]bb"
    width = rich.width
    size = rich.fontSize
    same = rich == rich
    coin:Refresh()
    label = coin.Label ~= nil
    count = coin.Count
  )");
  // A character takes half its font size: four at 20 make 40, and two at 40 make another 40.
  EXPECT_EQ(Global<float>("width"), 40 + 40);
  // The size tag changes only its own run; the label's fontSize stays as the script set it.
  EXPECT_EQ(Global<int>("size"), 20);
  EXPECT_TRUE(Global<bool>("same"));
  EXPECT_TRUE(Global<bool>("label"));
  EXPECT_EQ(Global<int>("count"), 0) << "no player: nothing to count";
  ASSERT_EQ(rich->Runs().size(), 2u);
  EXPECT_EQ(rich->Runs()[1].FontSize, 40);
}

TEST_F(AllBindings, ScriptsAimPlaceAndHideAFollower) {
  zarn::engine::Engine engine;
  auto* camera = zarn::engine::SceneObject::Create("camera").AddComponent<zarn::engine::Camera>();
  camera->orthographic = true;
  auto& bar = zarn::engine::SceneObject::Create("bar");
  // The follower hides and shows this child, not the bar that carries the component.
  auto& label = zarn::engine::SceneObject::Create("label", &bar);
  auto* follow = bar.AddComponent<zarn::ui::UIFollowTarget>();
  auto& target = zarn::engine::SceneObject::Create("target");
  target.GetTransform().SetPosition({1.5f, 2.5f, 3});
  zarn::script::Stack<zarn::ui::UIFollowTarget*>::Push(L, follow);
  lua_setglobal(L, "follow");
  zarn::script::Stack<zarn::engine::SceneObject*>::Push(L, &target);
  lua_setglobal(L, "target");
  zarn::script::Stack<zarn::engine::Camera*>::Push(L, camera);
  lua_setglobal(L, "camera");
  // The script turns off disableIfInvisible after reading its default, then calls RefreshState,
  // which hides the child, and OnFrame, which places the bar and shows the child again.
  Run(R"(
    follow.target = target
    follow.gameCamera = camera
    follow.uiCamera = camera
    follow.Offset = 0.5
    hides = follow.disableIfInvisible
    follow.disableIfInvisible = false
    follow:RefreshState()
    follow:OnFrame()
    aimed = follow.target == target and follow.gameCamera == camera and follow.uiCamera == camera
  )");
  EXPECT_TRUE(Global<bool>("hides"));
  EXPECT_TRUE(Global<bool>("aimed"));
  EXPECT_FALSE(follow->disableIfInvisible);
  EXPECT_TRUE(label.ActiveSelf()) << "hidden, then shown by the placement";
  // Seen and drawn by one orthographic camera: the target's own x and y,
  // whole-numbered, raised by the offset.
  EXPECT_EQ(bar.GetTransform().LocalPosition(), (zarn::engine::Vector3{1, 2.5f, 0}));
  // Without a frame after it, RefreshState leaves the child hidden.
  Run("follow:RefreshState()");
  EXPECT_FALSE(label.ActiveSelf());
}

TEST_F(AllBindings, ScriptsReachTheScrollViewClip) {
  zarn::engine::Engine engine;
  auto& view = zarn::engine::SceneObject::Create("list");
  auto* scissor = view.AddComponent<ZarnGameUI::ScrollViewScissor>();
  auto* shape = zarn::engine::SceneObject::Create("shape").AddComponent<zarn::engine::MeshRenderer>();
  zarn::script::Stack<zarn::engine::SceneObject*>::Push(L, &view);
  lua_setglobal(L, "view");
  // Pushed as the base type Renderer, although the component is a MeshRenderer.
  zarn::script::Stack<zarn::engine::Renderer*>::Push(L, shape);
  lua_setglobal(L, "shape");
  // Without a scroll view or a render facade each opening only logs.
  Run(R"(
    local s = ZarnGameUI.ScrollViewScissor.Of(view)
    s:SetAreaID(5)
    s:Scissor()
    s:Scissor(1, 2)
    s:ScissorByRenderer(shape)
    s:ScissorByRenderer(shape, false)
    ZarnGameUI.ScrollViewScissor.DisableAllSTAreas()
    ZarnGameUI.ScrollViewScissor.CurrentObj = view
    current = ZarnGameUI.ScrollViewScissor.CurrentObj == view
  )");
  EXPECT_EQ(scissor->areaID, 5);
  EXPECT_TRUE(Global<bool>("current"));
  // CurrentObj is static and would otherwise keep referring to an object of this test's engine
  // after the test ends.
  ZarnGameUI::ScrollViewScissor::CurrentObj.Reset();
}

}  // namespace
