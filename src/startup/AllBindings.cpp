/*
 * Fills one Lua state with the program's script types by calling one register function after
 * another. The calls run straight through and share nothing here but the state pointer, so their
 * order is the one link between them: a module whose types another one hands out has to be bound
 * before it. A new module's call therefore belongs below the modules it draws types from, and
 * above those that hand out its own.
 */
#include "startup/AllBindings.h"

#include "battle/actors/ActorBindings.h"
#include "battle/flow/BattleFlowBindings.h"
#include "battle/heroes/HeroBindings.h"
#include "battle/hud/BattleHudBindings.h"
#include "battle/heroes/buffs/BuffBindings.h"
#include "battle/hud/HudBindings.h"
#include "battle/skills/SkillBindings.h"
#include "channel/ChannelBindings.h"
#include "config/ConfigBindings.h"
#include "net/connection/NetWorkBindings.h"
#include "net/data/PlayerDataBindings.h"
#include "net/gateway/GatewayBindings.h"
#include "net/push/PushBindings.h"
#include "records/RecordScriptAccess.h"
#include "render/RenderBindings.h"
#include "render/CameraBindings.h"
#include "serverbattle/ServerBattleBindings.h"
#include "shell/bindings/AssetBindings.h"
#include "shell/SceneFlowBindings.h"
#include "shell/bindings/HelperBindings.h"
#include "shell/bindings/ShellBindings.h"
#include "startup/DaemonBindings.h"
#include "ui/UiBindings.h"
#include "ui/WidgetHelperBindings.h"
#include "ui/city/CityBindings.h"
#include "ui/showcase/ShowcaseBindings.h"
#include "update/UpdateBindings.h"
#include "world/WorldBindings.h"
#include "world/maps/MapBindings.h"
#if ZARN_DEVTOOLS
#include "devtools/DevToolsBindings.h"
#endif

namespace ZarnDaemon {

void RegisterAllBindings(lua_State* L) {
  // One call per module, in the module order.
  RegisterShellBindings(L);
  RegisterAssetBindings(L);
  RegisterSceneFlowBindings(L);
  RegisterHelperBindings(L);
  RegisterConfigBindings(L);
  ZarnGamePlay::RegisterRecordScriptAccess(L);
  ZarnRender::RegisterRenderBindings(L);
  ZarnRender::RegisterCameraBindings(L);
  PellumarChannel::RegisterChannelBindings(L);
  RegisterGatewayBindings(L);
  RegisterNetWorkBindings(L);
  ZarnGamePlay::RegisterPlayerDataBindings(L);
  ZarnGamePlay::RegisterPushBindings(L);
  ZarnGamePlay::RegisterHeroBindings(L);
  ZarnGamePlay::RegisterBuffBindings(L);
  RegisterSkillBindings(L);
  ZarnGamePlay::RegisterActorBindings(L);
  ZarnGamePlay::RegisterBattleFlowBindings(L);
  ZarnGameUI::RegisterBattleHudBindings(L);
  ZarnGameUI::RegisterHudBindings(L);
  ZarnServerBattle::RegisterServerBattleBindings(L);
  ZarnGameUI::RegisterUiBindings(L);
  ZarnGameUI::RegisterWidgetHelperBindings(L);
  ZarnGameUI::RegisterShowcaseBindings(L);
  ZarnGameUI::RegisterMainCityBindings(L);
  ZarnAux::RegisterUpdateBindings(L);
  ZarnGamePlay::RegisterWorldBindings(L);
  ZarnAux::RegisterMapBindings(L);
#if ZARN_DEVTOOLS
  // The same macro guards this call and its include; with ZARN_DEVTOOLS zero or undefined both
  // drop out, and the scripts get no types from this module.
  ZarnAux::RegisterDevToolsBindings(L);
#endif
  // Comes last because the scripts reach other modules' objects through Daemon (Daemon.TimeManager
  // for one), and those types are bound by now.
  RegisterDaemonBindings(L);
}

}  // namespace ZarnDaemon
