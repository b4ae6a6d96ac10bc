/*
 * Exposes the static push-route functions to Lua as one script class whose entries forward
 * straight to the C++ class and keep no state here.
 */
#include "net/push/PushBindings.h"

#include "net/push/NetWorkEventsListener.h"
#include "platform/script/Class.h"
#include "platform/script/ScriptJson.h"

#include <string>

namespace ZarnGamePlay {

void RegisterPushBindings(lua_State* L) {
  using L_ = NetWorkEventsListener;
  // RegisterListener and RegisteCustomListenerForLua also have overloads taking a PomeloClient, so
  // the lambdas pick the form that uses the connection's current client; a bare function name
  // would be ambiguous.
  zarn::script::Class<L_>(L, "ZarnGamePlay", "NetWorkEventsListener")
      .StaticMethod("RegisterListener", [] { L_::RegisterListener(); })
      .StaticMethod("ExcuteDelayListener", [] { L_::ExcuteDelayListener(); })
      .StaticMethod("RegisteCustomListenerForLua", [](const std::string& eventName) { L_::RegisteCustomListenerForLua(eventName); })
      .StaticProperty(
          "DelayExcuteListeners", [] { return L_::DelayExcuteListenersJson(); },
          [](const zarn::io::Json& held) { L_::SetDelayExcuteListeners(held); });
}

}  // namespace ZarnGamePlay
