/*
 * Publishes the three showcase components to Lua as classes under ZarnGameUI. Most fields are
 * bound by member pointer, so scripts work on the component's own data, while lambdas serve where
 * a value needs converting or is only read. Scripts reach a show or turning hero through Of, set
 * its fields and then call its methods.
 */
#include "ui/showcase/ShowcaseBindings.h"

#include "ui/showcase/HeroDrunbySceneUI.h"
#include "ui/showcase/LevelMapUI.h"
#include "ui/showcase/SpinHero.h"

#include "battle/actors/SkillBehaviour.h"

#include "platform/engine/SceneObject.h"
#include "platform/script/Class.h"
#include "platform/script/EngineHandlePolicy.h"
#include "platform/script/Function.h"

namespace ZarnGameUI {

using zarn::engine::SceneObject;
using zarn::script::Class;

void RegisterShowcaseBindings(lua_State* L) {
  using H = HeroDrunbySceneUI;
  // The strings are the names scripts use, so they must stay as they are when a C++ member is
  // renamed. skill has a getter and no setter, as the screen itself creates and destroys the
  // performer.
  Class<H>(L, "ZarnGameUI", "HeroDrunbySceneUI")
      .Property("Leaves", &H::Leaves)
      .Property("Camera", &H::Camera)
      .Property("HeroPoint", &H::HeroPoint)
      .Property("Hero", &H::Hero)
      .Property("Room", &H::Room)
      .Property("Stage", &H::Stage)
      .Property("TransfromPoint", &H::TransfromPoint)
      .Property("UpStarOrQualityEffect", &H::UpStarOrQualityEffect)
      .Property("HaloEffect", &H::HaloEffect)
      .Property("BirthEffect", &H::BirthEffect)
      .Property("WaitBirthTime", &H::WaitBirthTime)
      .Property("WaitEffectTime", &H::WaitEffectTime)
      .Property("IsNewHero", &H::IsNewHero)
      .Property("heroMaxHeight", &H::heroMaxHeight)
      .Property("stagePos", &H::stagePos)
      .Property(
          "OnFinish", [](const H& h) { return static_cast<bool>(h.OnFinish); },
          [](H& h, zarn::script::Function f) {
            // An empty script function becomes an empty std::function, so PlayEffect's test of
            // OnFinish fails as it should; wrapping it regardless would make a handler that always
            // looks set. The closure keeps the script function until the handler is replaced.
            h.OnFinish = f ? std::function<void()>([f = std::move(f)] { f.Call(); }) : std::function<void()>();
          })
      .Property("skill", [](const H& h) { return h.skill.Get(); })
      // The screen on a scene object (a panel's or a scene's), or nil.
      .StaticMethod("Of", [](SceneObject* object) { return object ? object->GetComponent<H>() : nullptr; })
      .Method("StartYouShow", &H::StartYouShow)
      .Method("Reset", &H::Reset)
      .Method("GetAnimationClipLength", &H::GetAnimationClipLength);
  using S = SpinHero;
  // CurrHeroId has to be set before PlayShowAction, which picks the action path by it, and
  // CurrShowHeroId must equal it for the show to start.
  Class<S>(L, "ZarnGameUI", "SpinHero")
      .Property("CurrHeroId", &S::CurrHeroId)
      .Property("CurrShowHeroId", &S::CurrShowHeroId)
      .Property("Speed", &S::Speed)
      .Property("Stage", &S::Stage)
      .Property("ShowTypeKey", &S::ShowTypeKey)
      .Property("PanelName", &S::PanelName)
      .StaticMethod("Of", [](SceneObject* object) { return object ? object->GetComponent<S>() : nullptr; })
      .Method("InitData", &S::InitData)
      .Method("PlayShowAction", &S::PlayShowAction)
      .Method("StopSkillAttack", &S::StopSkillAttack);
  // No methods are bound: the panel does its work in its own creation and first-frame hooks.
  Class<LevelMapUI>(L, "ZarnGameUI", "LevelMapUI").Property("MainScene", &LevelMapUI::MainScene);
}

}  // namespace ZarnGameUI
