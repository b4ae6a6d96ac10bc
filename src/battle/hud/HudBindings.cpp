/*
 * Publishes the hero status bar to Lua under ZarnGamePlay: first the StatusBarType values, then
 * the HeroStatusInfoBar class with one property and its methods. Most methods bind straight to the
 * C++ member; two go through lambdas that pass the script's arguments on.
 */
#include "battle/hud/HudBindings.h"

#include "battle/actors/Actor.h"
#include "battle/hud/HeroStatusInfoBar.h"
#include "platform/script/Class.h"
#include "platform/script/EngineHandlePolicy.h"
#include "platform/script/Enum.h"

#include <string>

namespace ZarnGameUI {

void RegisterHudBindings(lua_State* L) {
  using ZarnGamePlay::HeroStatusInfoBar;
  using B = HeroStatusInfoBar;
  // Scripts hand these numbers back as the `type` of InitStatusBarInfo, so they have to stay equal
  // to the values of the C++ StatusBarType.
  zarn::script::Enum(L, "ZarnGamePlay", "StatusBarType", {{"None", 0}, {"HP", 1}, {"Time", 2}});
  zarn::script::Class<B>(L, "ZarnGamePlay", "HeroStatusInfoBar")
      .Property("BuffIconCount", &B::BuffIconCount)
      .Method("InitStatusBarInfo",
              [](B& bar, ZarnGamePlay::Actor& actor, int type, float survivalTime) {
                // The script side has only a plain number for the bar kind, so it is cast here: 2
                // arrives as the kind scripts know as Time.
                bar.InitStatusBarInfo(actor, static_cast<ZarnGamePlay::StatusBarType>(type), survivalTime);
              })
      .Method("SetHPProgressValue", &B::SetHPProgressValue)
      .Method("SetSheildProgressValue", &B::SetSheildProgressValue)
      .Method("RefreshHPProgressUI", &B::RefreshHPProgressUI)
      .Method("HPDisplay", &B::HPDisplay)
      .Method("SetHPDisplay", &B::SetHPDisplay)
      .Method("ConfigTimeProgress", &B::ConfigTimeProgress)
      .Method("SetTimeProgressValue", &B::SetTimeProgressValue)
      .Method("SetSelectFlagState", &B::SetSelectFlagState)
      .Method("ConfigStatusBarInfo", &B::ConfigStatusBarInfo)
      .Method("SetRotation", &B::SetRotation)
      .Method("InitBuffIcon", &B::InitBuffIcon)
      .Method("RemoveUsedIconTexture", &B::RemoveUsedIconTexture)
      .Method("ShowBuffIcon",
              [](B& bar, int buffKey, const std::string& path, float time, int layerCount, int iconIndex) {
                bar.ShowBuffIcon(buffKey, path, time, layerCount, iconIndex);
              })
      .Method("RemoveBuffIcon", &B::RemoveBuffIcon)
      .Method("RefreshBuffIcon", &B::RefreshBuffIcon);
}

}  // namespace ZarnGameUI
