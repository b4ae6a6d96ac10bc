#include "net/pomelo/PomeloBindings.h"

#include "net/pomelo/PomeloClient.h"
#include "platform/script/Class.h"
#include "platform/script/Enum.h"
#include "platform/script/Function.h"
#include "platform/script/ScriptJson.h"
#include "shell/DoOnMainThread.h"

#include <string>

namespace ZarnGamePlay {
namespace {

using zarn::io::Json;
using zarn::script::Function;

// A script callback that the transport calls on its own thread: the call, and
// the release of the script function, go to the main thread, where the
// scripts live.
class MainThreadCallback {
public:
  explicit MainThreadCallback(Function fn)
      : fn_(new Function(std::move(fn)), [](Function* f) {
          ZarnDaemon::DoOnMainThread::EnqueueToMainThread([f] { delete f; });
        }) {}

  template <class... A>
  void operator()(const A&... args) const {
    if (!*fn_) return;
    ZarnDaemon::DoOnMainThread::EnqueueToMainThread([fn = fn_, args...] { fn->Call(args...); });
  }
  // A reply or push: the scripts get a copy as a table, made on the main
  // thread, where its nodes are read and changed.
  void operator()(const zarn::io::JsonNode& body) const {
    if (!*fn_) return;
    ZarnDaemon::DoOnMainThread::EnqueueToMainThread([fn = fn_, body] { fn->Call(body.ToJson()); });
  }

private:
  std::shared_ptr<const Function> fn_;
};

PomeloClient::JsonCallback OnMainThread(Function fn) {
  if (!fn) return {};
  return [callback = MainThreadCallback(std::move(fn))](const Json& value) { callback(value); };
}
PomeloClient::BodyCallback BodyOnMainThread(Function fn) {
  if (!fn) return {};
  return [callback = MainThreadCallback(std::move(fn))](const zarn::io::JsonNode& body) { callback(body); };
}

// The scripts' New: the factory lives in a userdata the constructor keeps as
// its upvalue, so it lives as long as the class does.
struct Factory {
  PomeloClientFactory make;
};

int DestroyFactory(lua_State* L) {  // [ud]
  static_cast<Factory*>(lua_touserdata(L, 1))->~Factory();
  return 0;
}

int NewClient(lua_State* L) {
  return zarn::script::detail::Protect(L, [L] {
    auto* factory = *static_cast<Factory**>(lua_touserdata(L, lua_upvalueindex(1)));
    auto client = factory->make ? factory->make() : nullptr;
    if (!client) throw std::runtime_error("PomeloClient.New: no client can be made here");
    zarn::script::Stack<std::shared_ptr<PomeloClient>>::Push(L, std::move(client));
    return 1;
  });
}

class PomeloClientClass : public zarn::script::Class<PomeloClient> {
public:
  using Class::Class;
  void MadeBy(Factory* factory) {
    AddConstructor({&NewClient, &zarn::script::detail::Matches<1, zarn::script::detail::TypeList<>>, &factory, sizeof factory});
  }
};

}  // namespace

void RegisterPomeloBindings(lua_State* L, PomeloClientFactory factory) {
  zarn::script::Enum(L, "ZarnGamePlay", "NetWorkState",
                     {{"CLOSED", 0}, {"CONNECTING", 1}, {"CONNECTED", 2}, {"DISCONNECTED", 3}, {"TIMEOUT", 4}, {"ERROR", 5}});

  // The transport: its state, and NetWorkStateChangedEvent through an id.
  zarn::script::Class<Transporter>(L, "ZarnGamePlay", "Transporter")
      .ReadOnly("netWorkState", [](const Transporter& t) { return static_cast<int>(t.netWorkState()); })
      .Method("AddNetWorkStateChangedEvent", [](Transporter& t, Function fn) {
        auto callback = MainThreadCallback(std::move(fn));
        return t.AddStateHandler([callback](NetWorkState state) { callback(static_cast<int>(state)); });
      })
      .Method("RemoveNetWorkStateChangedEvent", &Transporter::RemoveStateHandler);

  // The factory's userdata, kept in the registry for the life of the state.
  void* memory = lua_newuserdata(L, sizeof(Factory));         // [ud]
  auto* kept = new (memory) Factory{std::move(factory)};
  lua_newtable(L);                                           // [ud mt]
  lua_pushcfunction(L, &DestroyFactory);                     // [ud mt gc]
  lua_setfield(L, -2, "__gc");                               // [ud mt]
  lua_setmetatable(L, -2);                                   // [ud]
  luaL_ref(L, LUA_REGISTRYINDEX);                            // []

  PomeloClientClass client(L, "ZarnGamePlay", "PomeloClient");
  client.MadeBy(kept);
  client
      .Method("initClient", [](PomeloClient& c, std::string host, int port, Function done) {
        c.initClient(host, port, [&done] {
          if (done) done.Call();  // at once, on the calling (main) thread
        });
      })
      .Method("connect", [](PomeloClient& c) { c.connect(); },
              [](PomeloClient& c, Function handshakeDone) { c.connect(OnMainThread(std::move(handshakeDone))); },
              [](PomeloClient& c, Json user) { c.connect(user); },
              [](PomeloClient& c, Json user, Function handshakeDone) { c.connect(user, OnMainThread(std::move(handshakeDone))); })
      .Method("request",
              [](PomeloClient& c, std::string route, Function onReply) { c.request(route, BodyOnMainThread(std::move(onReply))); },
              [](PomeloClient& c, std::string route, Json msg, Function onReply) {
                c.request(route, msg, BodyOnMainThread(std::move(onReply)));
              })
      .Method("notify", [](PomeloClient& c, std::string route, Json msg) { c.notify(route, msg); })
      .Method("on", [](PomeloClient& c, std::string route, Function handler) { c.on(route, BodyOnMainThread(std::move(handler))); })
      .Method("onCommon", [](PomeloClient& c, Function handler) { c.onCommon(BodyOnMainThread(std::move(handler))); })
      .Method("disconnect", &PomeloClient::disconnect)
      .Method("Dispose", &PomeloClient::Dispose)
      .Method("GetTransporter", &PomeloClient::GetTransporter)
      .ReadOnly("disposed", &PomeloClient::IsDisposed)
      .ReadOnly("reqId", &PomeloClient::NextRequestId);
}

}  // namespace ZarnGamePlay
