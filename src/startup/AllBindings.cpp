#include "startup/AllBindings.h"

#include "battle/actors/ActorBindings.h"
#include "battle/heroes/HeroBindings.h"
#include "battle/heroes/buffs/BuffBindings.h"
#include "battle/skills/SkillBindings.h"
#include "config/ConfigBindings.h"
#include "net/data/PlayerDataBindings.h"
#include "net/gateway/GatewayBindings.h"
#include "records/RecordScriptAccess.h"
#include "shell/bindings/AssetBindings.h"
#include "shell/bindings/ShellBindings.h"
#include "startup/DaemonBindings.h"

namespace ZarnDaemon {

void RegisterAllBindings(lua_State* L) {
  // One call per module, in the module order.
  RegisterShellBindings(L);
  RegisterAssetBindings(L);
  RegisterConfigBindings(L);
  ZarnGamePlay::RegisterRecordScriptAccess(L);
  RegisterGatewayBindings(L);
  ZarnGamePlay::RegisterPlayerDataBindings(L);
  ZarnGamePlay::RegisterHeroBindings(L);
  ZarnGamePlay::RegisterBuffBindings(L);
  RegisterSkillBindings(L);
  ZarnGamePlay::RegisterActorBindings(L);
  RegisterDaemonBindings(L);
}

}  // namespace ZarnDaemon
