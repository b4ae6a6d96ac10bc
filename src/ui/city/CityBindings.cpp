/*
 * Exposes the main city's controller, side bar and dock to Lua. Scripts deal in scene objects
 * only, so the helpers at the top translate between those and the transform or object references
 * the C++ fields hold, singly and as lists. Enumerations cross as integers and are cast on the way
 * in. RegisterMainCityBindings is the single entry and runs both registration functions on the
 * given state.
 */
#include "ui/city/CityBindings.h"

#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "platform/script/Class.h"
#include "platform/script/EngineHandlePolicy.h"
#include "platform/script/Enum.h"
#include "platform/ui/UIProgressBar.h"
#include "platform/ui/UISprite.h"
#include "ui/city/Dock.h"
#include "ui/city/MainSceneUI.h"
#include "ui/city/RightLayout.h"

#include <vector>

namespace ZarnGameUI {

namespace {

using zarn::engine::SceneObject;
using zarn::script::Class;

// Transforms reach the scripts as their objects.
using TransformRef = ZarnRender::TransformRef;
// Null stays null in both directions, so a script can clear a transform field by assigning nil and
// reads an unset one back as nil.
SceneObject* ObjectOf(const TransformRef& ref) { return ref ? &ref->Object() : nullptr; }
TransformRef RefOf(SceneObject* object) { return TransformRef(object ? &object->GetTransform() : nullptr); }

// Builds a new vector, so a script that alters the list it got does not alter the field; it has to
// assign a whole list back. Empty references are kept as null entries, which preserves positions:
// references to a, nothing and c come out as a, null, c.
std::vector<SceneObject*> Raw(const std::vector<MainSceneUI::ObjectRef>& refs) {
  std::vector<SceneObject*> out;
  for (const auto& ref : refs) out.push_back(ref.Get());
  return out;
}
// The overload for transform lists; the field's element type picks between the two, so the
// property getters read alike for both kinds.
std::vector<SceneObject*> Raw(const std::vector<TransformRef>& refs) {
  std::vector<SceneObject*> out;
  for (const auto& ref : refs) out.push_back(ObjectOf(ref));
  return out;
}
// The iterator pair selects the vector's range constructor, which makes one reference from each
// raw pointer, in order and with nulls included.
std::vector<MainSceneUI::ObjectRef> Objects(const std::vector<SceneObject*>& raw) { return {raw.begin(), raw.end()}; }
// Goes through RefOf for each entry because a transform has to be fetched from its object; a null
// object yields an empty reference and keeps its slot.
std::vector<TransformRef> Transforms(const std::vector<SceneObject*>& raw) {
  std::vector<TransformRef> out;
  for (SceneObject* object : raw) out.push_back(RefOf(object));
  return out;
}

void RegisterMainSceneUI(lua_State* L) {
  using M = MainSceneUI;
  // The values start at 1, so 0 names no theme. They have to match MainSceneThemeTypes in C++,
  // since the casts below do not check the number.
  zarn::script::Enum(L, "ZarnGameUI", "MainSceneThemeTypes", {{"Normal_Day", 1}, {"Normal_Night", 2}, {"Auto", 3}});
  // The same rule ties these nine numbers to SceneRenderingControllerTypes: Team5pBoss, for
  // instance, crosses as 9 in the method argument and in SceneRenderType alike.
  zarn::script::Enum(L, "ZarnGameUI", "SceneRenderingControllerTypes",
                     {{"NormalDay", 1}, {"NormalNight", 2}, {"HeroInfo", 3}, {"Drunby", 4}, {"BossChallenge", 5},
                      {"AllianceBoss", 6}, {"DrawCard", 7}, {"WorldBoss", 8}, {"Team5pBoss", 9}});
  // Assigning MainSceneThemeType or SceneRenderType only stores the value in the field;
  // SetMainSceneTheme and SetSceneRenderingController are the calls that run the controller's
  // code. List setters replace the whole C++ list and do not merge with the old one.
  Class<M>(L, "ZarnGameUI", "MainSceneUI")
      .Method("SetMainSceneTheme", [](M& m, int type) { m.SetMainSceneTheme(static_cast<MainSceneThemeTypes>(type)); })
      .Method("SetSceneRenderingController",
              [](M& m, int type) { return m.SetSceneRenderingController(static_cast<SceneRenderingControllerTypes>(type)); })
      .Method("ResetSceneRenderingController", &M::ResetSceneRenderingController)
      .Method("ResetCamera", &M::ResetCamera)
      .Method("SetEnvironmentState", &M::SetEnvironmentState)
      .Method("CheckHeroData", &M::CheckHeroData)
      .Method("RefreshHeroList", &M::RefreshHeroList)
      .Method("SetActive", &M::SetActive)
      .Method("CloseMainScenePanel", &M::CloseMainScenePanel)
      .Method("ShowMainScenePanel", &M::ShowMainScenePanel)
      .Method("ShowHeroInfo", &M::ShowHeroInfo)
      .Property("HeroList", [](const M& m) { return Raw(m.HeroList); },
                [](M& m, const std::vector<SceneObject*>& v) { m.HeroList = Transforms(v); })
      .Property("Heros", [](const M& m) { return Raw(m.Heros); },
                [](M& m, const std::vector<SceneObject*>& v) { m.Heros = Transforms(v); })
      .Property("Shadow", [](const M& m) { return Raw(m.Shadow); },
                [](M& m, const std::vector<SceneObject*>& v) { m.Shadow = Objects(v); })
      .Property("Environment", [](const M& m) { return m.Environment.Get(); }, [](M& m, SceneObject* o) { m.Environment = o; })
      .Property("SceneRenderingController", [](const M& m) { return m.SceneRenderingController.Get(); },
                [](M& m, SceneObject* o) { m.SceneRenderingController = o; })
      .Property("CutScene", [](const M& m) { return ObjectOf(m.CutScene); }, [](M& m, SceneObject* o) { m.CutScene = RefOf(o); })
      .Property("RelaxPool", [](const M& m) { return ObjectOf(m.RelaxPool); }, [](M& m, SceneObject* o) { m.RelaxPool = RefOf(o); })
      .Property("MainSceneThemeType", [](const M& m) { return static_cast<int>(m.MainSceneThemeType); },
                [](M& m, int v) { m.MainSceneThemeType = static_cast<MainSceneThemeTypes>(v); })
      .Property("SceneThemes", [](const M& m) { return Raw(m.SceneThemes); },
                [](M& m, const std::vector<SceneObject*>& v) { m.SceneThemes = Objects(v); })
      .Property("SceneRenderType", [](const M& m) { return static_cast<int>(m.SceneRenderType); },
                [](M& m, int v) { m.SceneRenderType = static_cast<SceneRenderingControllerTypes>(v); })
      .Property("RenderingControllers", [](const M& m) { return Raw(m.RenderingControllers); },
                [](M& m, const std::vector<SceneObject*>& v) { m.RenderingControllers = Objects(v); })
      .Property("IsNeedRefreshTheme", &M::IsNeedRefreshTheme)
      .Property("HeroInfoScene", [](const M& m) { return m.HeroInfoScene.Get(); }, [](M& m, SceneObject* o) { m.HeroInfoScene = o; })
      .Property("IsAwake", &M::IsAwake);
}

void RegisterBars(lua_State* L) {
  using R = RightLayout;
  // RedPoint is a transform reference in C++ and so passes through ObjectOf and RefOf, while the
  // two widget handles cross as their own types.
  Class<R>(L, "ZarnGameUI", "RightLayout")
      .Method("OnChat", &R::OnChat)
      .Method("OnMain", &R::OnMain)
      .Property("NetworkSignal", [](const R& r) { return r.NetworkSignal.Get(); }, [](R& r, zarn::ui::UISprite* s) { r.NetworkSignal = s; })
      .Property("Electric", [](const R& r) { return r.Electric.Get(); }, [](R& r, zarn::ui::UIProgressBar* b) { r.Electric = b; })
      .Property("RedPoint", [](const R& r) { return ObjectOf(r.RedPoint); }, [](R& r, SceneObject* o) { r.RedPoint = RefOf(o); })
      .Property("IGBId", &R::IGBId);
  // Only the button operations are bound; the dock's camera handle and routine handles stay on the
  // C++ side. OnSwitchSlideMode looks the camera up again when its handle is empty, so a script
  // may call it before the dock's first frame. OnInventoryBtnClicked has an empty body.
  Class<Dock>(L, "ZarnGameUI", "Dock")
      .Method("OnShopBtnClicked", &Dock::OnShopBtnClicked)
      .Method("OnInventoryBtnClicked", &Dock::OnInventoryBtnClicked)
      .Method("OnSwitchSlideMode", &Dock::OnSwitchSlideMode);
}

}  // namespace

void RegisterMainCityBindings(lua_State* L) {
  RegisterMainSceneUI(L);
  RegisterBars(L);
}

}  // namespace ZarnGameUI
