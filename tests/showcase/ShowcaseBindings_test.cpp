// The scripts start the showcase screens and set their fields: the recruit
// show with its end callback, the turning hero's ids and show.
#include "ShowcaseFixture.h"

#include "ui/showcase/HeroDrunbySceneUI.h"
#include "ui/showcase/ShowcaseBindings.h"
#include "ui/showcase/SpinHero.h"

#include "shell/bindings/ShellBindings.h"

#include "platform/script/EngineHandlePolicy.h"
#include "platform/script/Stack.h"
#include "platform/script/State.h"

namespace showcase_test {
namespace {

using records_test::Json;

class ShowcaseBindingsTest : public ShowcaseTest {
protected:
  void SetUp() override {
    ShowcaseTest::SetUp();
    // Both tests use hero 30. The model added below has to sit under the same path as
    // highTemplateURL, because the fake answers an unknown path with null.
    records_test::LoadTables({{"hero_character", Json::array({Json{{"id", 30}, {"highTemplateURL", "heroes/thirty"},
                                                                   {"showActionPath", "skills/show30"}}})}});
    services->AddModel("heroes/thirty", R"({"name": "thirty"})");
    RegisterShellBindings(state.L());
    ZarnGameUI::RegisterShowcaseBindings(state.L());
  }
  bool Run(const std::string& code) { return state.Run(code, "test"); }
  // Makes a native object visible to the scripts; the push adds one value and lua_setglobal pops
  // it, so the stack ends level.
  template <class T> void SetGlobal(const char* name, T* value) {
    zarn::script::Stack<T*>::Push(state.L(), value);
    lua_setglobal(state.L(), name);
  }
  // Converts before the pop, so T should be a type that holds its own value, such as bool, int or
  // float; a pointer into a Lua value could dangle once that value is popped.
  template <class T> T Global(const char* name) {
    lua_getglobal(state.L(), name);
    T value = zarn::script::Stack<zarn::script::Key<T>>::Get(state.L(), -1);
    lua_pop(state.L(), 1);
    return value;
  }
  // Destroyed with the fixture, after TearDown has reset the engine, so the Lua state is still
  // open while screens holding script functions such as OnFinish go away.
  zarn::script::State state;
};

TEST_F(ShowcaseBindingsTest, AScriptStartsTheRecruitShowAndHearsItsEnd) {
  auto* screen = SceneObject::Create("HeroDrunbyScene").AddComponent<ZarnGameUI::HeroDrunbySceneUI>();
  SetGlobal("screenObject", &screen->Object());
  SetGlobal("point", &SceneObject::Create("hero_point"));
  ASSERT_TRUE(Run(R"(
    screen = ZarnGameUI.HeroDrunbySceneUI.Of(screenObject)
    noScreen = ZarnGameUI.HeroDrunbySceneUI.Of(point) == nil and ZarnGameUI.HeroDrunbySceneUI.Of(nil) == nil
    ended = 0
    screen.HeroPoint = point
    screen.IsNewHero = true
    screen.WaitBirthTime = 0.5
    screen.WaitEffectTime = 0.25
    screen.OnFinish = function() ended = ended + 1 end
    hasFinish = screen.OnFinish
    length = screen:GetAnimationClipLength()
    screen:StartYouShow(30)
  )"));
  EXPECT_TRUE(Global<bool>("noScreen")) << "an object without the screen gives nil";
  EXPECT_TRUE(Global<bool>("hasFinish"));
  EXPECT_FLOAT_EQ(Global<float>("length"), 2.0f);
  EXPECT_FLOAT_EQ(screen->WaitBirthTime, 0.5f);
  // Set without running a frame, since the fake answers loads inside the call while holdLoads is
  // false.
  ASSERT_NE(screen->Hero.Get(), nullptr);
  Start();
  // Stops 3.2 s after Start: 0.75 is the script's WaitBirthTime of 0.5 plus its WaitEffectTime of
  // 0.25, and the final 0.05 leaves five spare frames.
  RunTo(0.2 + 0.75 + 2.2 + 0.05);
  EXPECT_EQ(Global<int>("ended"), 1) << "no hero tween: the show ends with the script event";
}

TEST_F(ShowcaseBindingsTest, AScriptSetsTheTurningHeroAndPlaysItsShow) {
  auto* spin = SceneObject::Create("hero").AddComponent<ZarnGameUI::SpinHero>();
  SetGlobal("hero", &spin->Object());
  ASSERT_TRUE(Run(R"(
    spin = ZarnGameUI.SpinHero.Of(hero)
    spin.CurrHeroId = 30
    spin.CurrShowHeroId = 30
    spin.Speed = 2
    spin.PanelName = "HeroInfoPanel"
    spin.ShowTypeKey = "skip"
    spin:InitData()
    spin:PlayShowAction(0)
  )"));
  // Both ids are 30 and the fake delivers the skill within the call, so the show is performed
  // before PlayShowAction returns.
  EXPECT_EQ(services->With("perform"), Strings{"perform skills/show30 on hero"});
  EXPECT_FLOAT_EQ(spin->Speed, 2.0f);
  ASSERT_TRUE(Run("spin:StopSkillAttack()"));
  EXPECT_EQ(services->With("stop"), Strings{"stop skills/show30"});
}

}  // namespace
}  // namespace showcase_test
