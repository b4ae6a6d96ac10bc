// The scripts' view of the story player: beginning a story with a script
// callback, touching, reading whether it plays, and its scene panel.
#include "StoryFixture.h"

#include "world/WorldBindings.h"

#include "shell/bindings/ShellBindings.h"

#include "platform/script/EngineHandlePolicy.h"
#include "platform/script/Stack.h"
#include "platform/script/State.h"

namespace {

using namespace story_test;

class WorldBindingsTest : public StoryFixture {
protected:
  void SetUp() override {
    StoryFixture::SetUp();
    RegisterShellBindings(state.L());  // the scene objects
    ZarnGamePlay::RegisterWorldBindings(state.L());
  }
  bool Run(const std::string& code) { return state.Run(code, "test"); }
  template <class T> T Global(const char* name) {
    lua_getglobal(state.L(), name);
    T value = zarn::script::Stack<zarn::script::Key<T>>::Get(state.L(), -1);
    lua_pop(state.L(), 1);
    return value;
  }
  zarn::script::State state;
};

TEST_F(WorldBindingsTest, ScriptsBeginAStoryTouchThroughItAndAreCalledBack) {
  AddStory(1, {R"({"Type": "Dialog", "ID": -1, "Content": "line", "IsUseTypewriter": false})"});
  SceneObject& scenePanel = SceneObject::Create("scene panel");
  ASSERT_TRUE(Run(R"(
    done = 0
    local story = ZarnGamePlay.StoryCommandManager.Instance
    story:StoryBegin(1, function() done = done + 1 end)
    playing = story.IsPlaying
  )"));
  EXPECT_TRUE(Global<bool>("playing"));
  player->_scenePanel = zarn::engine::Handle<SceneObject>(&scenePanel);
  Frames(3);
  EXPECT_TRUE(scenePanel.ActiveSelf());  // shown with the line
  ASSERT_TRUE(Run(R"(
    local story = ZarnGamePlay.StoryCommandManager.Instance
    hasScenePanel = story._scenePanel ~= nil
    story:ClickScreen(nil)
    playing = story.IsPlaying
  )"));
  EXPECT_TRUE(Global<bool>("hasScenePanel"));
  EXPECT_FALSE(Global<bool>("playing"));
  EXPECT_EQ(Global<int>("done"), 1);
  EXPECT_FALSE(scenePanel.ActiveSelf());  // hidden with the story
}

}  // namespace
