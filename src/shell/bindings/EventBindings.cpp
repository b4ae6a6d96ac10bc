// The event bus for the scripts: the names and ids of Events, the bus itself,
// and ZarnEventArgs with its keys.
//
// Script functions are the scripts' handlers: AddEventHandler(name, fn) and
// RemoveEventHandler(name, fn) with the same function find the same
// registration. A handler is called with (sender, args) and lives as long as
// the script state; once the state is closed, its handlers are skipped and
// dropped.
//
// ZarnEventArgs.Data is a live view of the argument table, not a copy:
// args.Data.actorId reads one value, args.Data.actorId = 3 replaces it (nil
// removes it) and #args.Data counts the keys, so a later handler of the same
// post sees what an earlier one changed; args.Data = { ... } replaces the whole
// table. A value written under one of the ArgKeys is converted to that key's
// type (actorId an int, leftCDTime a float, ...), so host listeners read what
// they expect; other keys take ints for whole numbers, numbers, booleans,
// strings and, for tables, JSON. A value of a type the scripts cannot read
// (an enumeration of another subsystem) reads as nil, with a warning in the
// log. Arguments a host poster hands to a script
// handler are valid only during the call: kept and used later, they are a
// destroyed object.
#include "shell/bindings/BindingAreas.h"

#include "platform/engine/Log.h"
#include "platform/io/Json.h"
#include "platform/script/Class.h"
#include "platform/script/Function.h"
#include "platform/script/ObjectArray.h"
#include "platform/script/ScriptJson.h"
#include "platform/script/StackGuard.h"
#include "platform/script/State.h"
#include "shell/Events.h"
#include "shell/NotificationCenter.h"
#include "shell/ScriptEventSink.h"
#include "shell/ZarnEventArgs.h"

#include <fmt/core.h>

#include <any>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

using ZarnNotification::ArgKey;
using ZarnNotification::ArgKeys;
using ZarnNotification::EventHandler;
using ZarnNotification::Events;
using ZarnNotification::NotificationCenter;
using ZarnNotification::ScriptArgs;
using ZarnNotification::ZarnEventArgs;
using zarn::io::Json;

namespace ShellBindings::events {
namespace {

// The sender of a post made by a script: a registry reference to the script's
// value, held for the length of the post, so that script handlers get the same
// value back. Host handlers see it as an opaque std::any.
struct PostedSender {
  const zarn::script::State* state;
  int ref;
};

class ScriptSender {
public:
  ScriptSender(lua_State* L, int idx) : L_(L) {
    if (lua_isnoneornil(L, idx)) return;
    lua_pushvalue(L, idx);                             // [.. v]
    value_ = PostedSender{zarn::script::State::From(L), luaL_ref(L, LUA_REGISTRYINDEX)};  // [..]
  }
  ScriptSender(ScriptSender&& other) noexcept : L_(other.L_), value_(std::exchange(other.value_, {})) {}
  ScriptSender& operator=(ScriptSender&&) = delete;
  ~ScriptSender() {
    if (const auto* sender = std::any_cast<PostedSender>(&value_)) luaL_unref(L_, LUA_REGISTRYINDEX, sender->ref);
  }
  // What the bus hands its handlers: null for nil.
  [[nodiscard]] const std::any* Value() const noexcept { return value_.has_value() ? &value_ : nullptr; }

private:
  lua_State* L_;
  std::any value_;
};

// A post's sender on its way to a script handler of `state`.
struct SenderForScript {
  const std::any* sender;
  const zarn::script::State* state;
};

// A script function made into a handler of the bus.
struct ScriptHandler {
  EventHandler handler;
};

}  // namespace
}  // namespace ShellBindings::events

namespace zarn::script {

// The bus is process-wide: the scripts reach it through GetInstance.
template <> struct ReferencePolicy<NotificationCenter> {
  static constexpr bool kReference = true;
  static CheckedRef<NotificationCenter> MakeHandle(NotificationCenter* bus) { return {bus, [] { return true; }}; }
};

template <> struct Stack<ShellBindings::events::ScriptSender> {
  static ShellBindings::events::ScriptSender Get(lua_State* L, int idx) { return {L, idx}; }
  static bool Is(lua_State*, int) noexcept { return true; }  // any value
};

template <> struct Stack<ShellBindings::events::SenderForScript> {
  static void Push(lua_State* L, const ShellBindings::events::SenderForScript& s) {
    const auto* posted = s.sender ? std::any_cast<ShellBindings::events::PostedSender>(s.sender) : nullptr;
    if (posted && posted->state == s.state) lua_rawgeti(L, LUA_REGISTRYINDEX, posted->ref);
    else lua_pushnil(L);  // none, a host sender, or another state's
  }
};

template <> struct Stack<ShellBindings::events::ScriptHandler> {
  static ShellBindings::events::ScriptHandler Get(lua_State* L, int idx);
  static bool Is(lua_State* L, int idx) noexcept { return Stack<Function>::Is(L, idx); }
};

}  // namespace zarn::script

namespace ShellBindings::events {
namespace {

// ---- The life of a state's handlers --------------------------------------

const char lifeKey = 0;  // registry key of the token; only its address is used

// Also detaches the metatable, so that a second call (through the debug
// library) finds nothing to destroy.
int DestroyLife(lua_State* L) {                        // [ud]
  static_cast<std::shared_ptr<const void>*>(lua_touserdata(L, 1))->~shared_ptr();
  lua_pushnil(L);
  lua_setmetatable(L, 1);
  return 0;
}

// The token that lives exactly as long as the state: it is a userdata of the
// state's registry, destroyed when the state closes.
std::weak_ptr<const void> StateLife(lua_State* L) {
  zarn::script::StackGuard guard(L);
  lua_pushlightuserdata(L, const_cast<char*>(&lifeKey));  // [key]
  lua_rawget(L, LUA_REGISTRYINDEX);                    // [token|nil]
  if (lua_isuserdata(L, -1)) {
    std::weak_ptr<const void> life = *static_cast<std::shared_ptr<const void>*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    return life;
  }
  lua_pop(L, 1);                                       // []
  auto token = std::make_shared<const int>(0);
  void* memory = lua_newuserdata(L, sizeof(std::shared_ptr<const void>));  // [ud]
  new (memory) std::shared_ptr<const void>(token);
  lua_createtable(L, 0, 1);                            // [ud mt]
  lua_pushcfunction(L, &DestroyLife);
  lua_setfield(L, -2, "__gc");
  lua_setmetatable(L, -2);                             // [ud]
  lua_pushlightuserdata(L, const_cast<char*>(&lifeKey));
  lua_insert(L, -2);                                   // [key ud]
  lua_rawset(L, LUA_REGISTRYINDEX);                    // []
  return token;
}

// ---- Values of ZarnEventArgs.Data -----------------------------------------

using FromScript = std::any (*)(lua_State* L, int idx);

template <class T> std::any Typed(lua_State* L, int idx) { return std::any(zarn::script::Stack<zarn::script::Key<T>>::Get(L, idx)); }

// A value under a key outside the vocabulary, or of a key whose type varies.
std::any Untyped(lua_State* L, int idx) {
  switch (lua_type(L, idx)) {
    case LUA_TBOOLEAN: return lua_toboolean(L, idx) != 0;
    case LUA_TSTRING: return std::string(zarn::script::Stack<std::string_view>::Get(L, idx));
    case LUA_TNUMBER: {
      const lua_Number n = lua_tonumber(L, idx);
      const bool whole = n == std::floor(n) && n >= std::numeric_limits<int>::min() && n <= std::numeric_limits<int>::max();
      if (whole) return static_cast<int>(n);
      return static_cast<double>(n);
    }
    default: return zarn::script::ToJson(L, idx);  // tables; anything else is refused there
  }
}

struct KeyType {
  std::string_view name;
  FromScript from;
};
template <class T> constexpr KeyType TypeOf(ArgKey<T> key) {
  if constexpr (std::is_same_v<T, std::any>) return {key.name, &Untyped};
  else return {key.name, &Typed<T>};
}

#define ZARN_ARG_KEYS(X)                                                                                        \
  X(actorId) X(skillId) X(leftCDTime) X(isInitCD) X(gameObjectName) X(tag) X(actorType) X(triggerCondition)    \
  X(effects) X(casterId) X(interruptType) X(buffKey) X(damage) X(isRenderer) X(strategy) X(isHintStart)        \
  X(buffType) X(effectId) X(isNeedEffect) X(time) X(extendType) X(angle) X(duration) X(players) X(flag)        \
  X(plotIsEnd) X(battleId)

#define ZARN_KEY_TYPE(key) TypeOf(ArgKeys::key),
constexpr KeyType kKeyTypes[] = {ZARN_ARG_KEYS(ZARN_KEY_TYPE)};
#undef ZARN_KEY_TYPE

// The script value at idx as the value of `key`; throws ArgumentError when it
// does not convert.
std::any ToValue(lua_State* L, std::string_view key, int idx) {
  for (const KeyType& k : kKeyTypes) {
    if (k.name == key) return k.from(L, idx);
  }
  return Untyped(L, idx);
}

template <class... T> bool PushAs(lua_State* L, const std::any& value) {
  return ([&] {
    const auto* v = std::any_cast<T>(&value);
    if (v) zarn::script::Push(L, *v);
    return v != nullptr;
  }() || ...);
}

// [.. value]: a value of the table as the scripts read it.
void PushValue(lua_State* L, std::string_view key, const std::any& value) {
  if (PushAs<int, float, double, bool, std::string, std::int64_t, std::vector<int>, std::vector<double>,
             std::vector<std::vector<double>>, Json>(L, value)) {
    return;
  }
  zarn::engine::Log::Warning("event argument \"{}\" has a type the scripts cannot read ({}); they get nil", key,
                             value.type().name());
  lua_pushnil(L);
}

// The Lua table at idx as an argument table; throws ArgumentError on a key
// that is not a string or a value that does not convert.
ZarnEventArgs::Table ToTable(lua_State* L, int idx) {
  ZarnEventArgs::Table table;
  lua_pushnil(L);                                      // [.. nil]
  while (lua_next(L, idx) != 0) {                      // [.. k v]
    if (lua_type(L, -2) != LUA_TSTRING) {
      lua_pop(L, 2);
      throw zarn::script::ArgumentError(3, "event argument keys must be strings");
    }
    const std::string key = lua_tostring(L, -2);
    try {
      table.Add(key, ToValue(L, key, lua_gettop(L)));
    } catch (...) {
      lua_pop(L, 2);
      throw;
    }
    lua_pop(L, 1);                                     // [.. k]
  }
  return table;
}

// ---- ZarnEventArgs.Data: the view ------------------------------------------
//
// A view is an empty userdata whose environment holds the ZarnEventArgs object
// it shows, which it keeps alive; each access looks the object up again, so a
// view of arguments that are gone raises a clean error.

const char viewKey = 0;  // registry key of the views' metatable

ZarnEventArgs::Table& ViewedTable(lua_State* L) {     // [view ...]
  lua_getfenv(L, 1);                                   // [view ... env]
  lua_rawgeti(L, -1, 1);                               // [view ... env args]
  auto& args = zarn::script::Stack<ZarnEventArgs>::Get(L, -1);
  lua_pop(L, 2);                                       // [view ...]
  return args.Data();
}

int ViewIndex(lua_State* L) {                          // [view key]
  return zarn::script::detail::Protect(L, [L] {
    const ZarnEventArgs::Table& table = ViewedTable(L);
    if (lua_type(L, 2) != LUA_TSTRING) {
      lua_pushnil(L);  // keys are strings: nothing else is present
      return 1;
    }
    const std::string_view key = zarn::script::Stack<std::string_view>::Get(L, 2);
    const std::any* value = table.Find(key);
    if (value) PushValue(L, key, *value);
    else lua_pushnil(L);
    return 1;
  });
}

int ViewNewIndex(lua_State* L) {                       // [view key value]
  return zarn::script::detail::Protect(L, [L] {
    const std::string key(zarn::script::Stack<std::string_view>::Get(L, 2));
    ZarnEventArgs::Table& table = ViewedTable(L);
    if (lua_isnil(L, 3)) {
      table.Remove(key);
      return 0;
    }
    std::any value = ToValue(L, key, 3);  // converted first: a bad value changes nothing
    table.Remove(key);
    table.Add(key, std::move(value));
    return 0;
  });
}

int ViewLength(lua_State* L) {                         // [view]
  return zarn::script::detail::Protect(L, [L] {
    lua_pushinteger(L, static_cast<lua_Integer>(ViewedTable(L).Count()));
    return 1;
  });
}

// [..] -> [.. view] of the ZarnEventArgs at idx.
void PushView(lua_State* L, int idx) {
  lua_newuserdata(L, 0);                               // [.. view]
  lua_pushlightuserdata(L, const_cast<char*>(&viewKey));
  lua_rawget(L, LUA_REGISTRYINDEX);                    // [.. view mt]
  lua_setmetatable(L, -2);                             // [.. view]
  lua_createtable(L, 1, 0);                            // [.. view env]
  lua_pushvalue(L, idx);
  lua_rawseti(L, -2, 1);                               // env[1] = args
  lua_setfenv(L, -2);                                  // [.. view]
}

// The object behind a view at idx, or null when idx is no view.
ZarnEventArgs* ViewedArgs(lua_State* L, int idx) {
  if (lua_type(L, idx) != LUA_TUSERDATA || !lua_getmetatable(L, idx)) return nullptr;  // [.. mt]
  lua_pushlightuserdata(L, const_cast<char*>(&viewKey));
  lua_rawget(L, LUA_REGISTRYINDEX);                    // [.. mt viewmt]
  const bool isView = lua_rawequal(L, -1, -2) != 0;
  lua_pop(L, 2);                                       // [..]
  if (!isView) return nullptr;
  lua_getfenv(L, idx);                                 // [.. env]
  lua_rawgeti(L, -1, 1);                               // [.. env args]
  auto& args = zarn::script::Stack<ZarnEventArgs>::Get(L, -1);
  lua_pop(L, 2);
  return &args;
}

// ZarnEventArgs reads and writes Data through the view; every other member
// through the class as registered. Upvalue: the class's own handler.
int ArgsIndex(lua_State* L) {                          // [args key]
  if (lua_type(L, 2) == LUA_TSTRING && std::string_view(lua_tostring(L, 2)) == "Data") {
    return zarn::script::detail::Protect(L, [L] {
      (void)zarn::script::Stack<ZarnEventArgs>::Get(L, 1);  // a destroyed object fails here
      PushView(L, 1);
      return 1;
    });
  }
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_insert(L, 1);                                    // [index args key]
  lua_call(L, 2, 1);                                   // [value]
  return 1;
}

int ArgsNewIndex(lua_State* L) {                       // [args key value]
  if (lua_type(L, 2) == LUA_TSTRING && std::string_view(lua_tostring(L, 2)) == "Data") {
    return zarn::script::detail::Protect(L, [L] {
      ZarnEventArgs& args = zarn::script::Stack<ZarnEventArgs>::Get(L, 1);
      if (lua_isnil(L, 3)) {
        args.SetData({});
      } else if (ZarnEventArgs* other = ViewedArgs(L, 3)) {
        args.SetData(other->Data());
      } else if (lua_istable(L, 3)) {
        args.SetData(ToTable(L, 3));
      } else {
        zarn::script::detail::TypeMismatch(L, 3, "table");
      }
      return 0;
    });
  }
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_insert(L, 1);                                    // [newindex args key value]
  lua_call(L, 3, 0);
  return 0;
}

void RegisterEventArgs(lua_State* L) {
  zarn::script::Class<ZarnEventArgs>(L, "ZarnNotification", "ZarnEventArgs").Constructor<>();

  zarn::script::StackGuard guard(L);
  lua_pushlightuserdata(L, const_cast<char*>(&viewKey));
  lua_rawget(L, LUA_REGISTRYINDEX);                    // [viewmt|nil]
  const bool boundBefore = !lua_isnil(L, -1);
  lua_pop(L, 1);                                       // []
  if (boundBefore) return;  // into this state: Data is in place

  lua_pushlightuserdata(L, const_cast<char*>(&viewKey));
  lua_createtable(L, 0, 4);                            // [key viewmt]
  lua_pushcfunction(L, &ViewIndex);
  lua_setfield(L, -2, "__index");
  lua_pushcfunction(L, &ViewNewIndex);
  lua_setfield(L, -2, "__newindex");
  lua_pushcfunction(L, &ViewLength);
  lua_setfield(L, -2, "__len");
  lua_pushliteral(L, "ZarnNotification.ZarnEventArgs.Data");
  lua_setfield(L, -2, "__metatable");
  lua_rawset(L, LUA_REGISTRYINDEX);                    // []

  zarn::script::detail::PushMetatable(L, zarn::script::detail::ClassKey<ZarnEventArgs>(), typeid(ZarnEventArgs));  // [mt]
  lua_getfield(L, -1, "__index");                      // [mt index]
  lua_pushcclosure(L, &ArgsIndex, 1);
  lua_setfield(L, -2, "__index");                      // [mt]
  lua_getfield(L, -1, "__newindex");                   // [mt newindex]
  lua_pushcclosure(L, &ArgsNewIndex, 1);
  lua_setfield(L, -2, "__newindex");                   // [mt]
  lua_pop(L, 1);                                       // []
}

// ---- The bus -------------------------------------------------------------

ScriptArgs ArgsOf(const std::vector<Json>& values) {
  ScriptArgs args;
  args.elements.reserve(values.size());
  for (const Json& value : values) args.elements.emplace_back(std::in_place_index<0>, value);
  return args;
}

ScriptArgs ArgsOf(const zarn::script::ObjectArray& array) {
  ScriptArgs args;
  args.elements.reserve(array.Items().size());
  for (const zarn::script::Any& item : array.Items()) args.elements.emplace_back(std::in_place_index<1>, item);
  return args;
}

// Name to the number of live handlers under it.
std::map<std::string, int> EventTableForScripts() {
  std::map<std::string, int> table;
  for (const auto& [name, list] : Events::EventTable()) {
    int live = 0;
    if (list) {
      for (const EventHandler& handler : *list) live += handler.IsAlive() ? 1 : 0;
    }
    table.emplace(name, live);
  }
  return table;
}

void RegisterBus(lua_State* L) {
  using Center = NotificationCenter;
  using Sender = const ScriptSender&;
  using zarn::script::ObjectArray;
  zarn::script::Class<Center>(L, "ZarnNotification", "NotificationCenter")
      .StaticMethod("GetInstance", &Center::GetInstance)
      .Property("IsIGBBlocking", &Center::IsIGBBlocking)
      .Method("AddEventHandler", [](Center& c, std::string_view name, const ScriptHandler& h) { c.AddEventHandler(name, h.handler); })
      .Method("RemoveEventHandler",
              [](Center& c, std::string_view name, const ScriptHandler& h) { c.RemoveEventHandler(name, h.handler); })
      // Chosen by the number of arguments.
      .Method("PostNotification", [](Center& c, std::string_view name) { c.PostNotification(name); },
              [](Center& c, std::string_view name, Sender sender) { c.PostNotification(name, sender.Value()); },
              [](Center& c, std::string_view name, Sender sender, ZarnEventArgs* e) { c.PostNotification(name, sender.Value(), e); })
      // No array at all, a table of JSON values, or a host array passed on.
      .Method("PostNotificationToLUA", [](Center& c, int id) { c.PostNotificationToLUA(id, nullptr); },
              [](Center& c, int id, const std::optional<std::vector<Json>>& values) {
                if (!values) return c.PostNotificationToLUA(id, nullptr);
                const ScriptArgs args = ArgsOf(*values);
                c.PostNotificationToLUA(id, &args);
              },
              [](Center& c, int id, const ObjectArray& array) {
                const ScriptArgs args = ArgsOf(array);
                c.PostNotificationToLUA(id, &args);
              })
      .Method("PostIGBEvents", [](Center& c, int id) { c.PostIGBEvents(id); },
              [](Center& c, int id, const Json& param) { c.PostIGBEvents(id, param); })
      .Method("PostIGBEventsToLua", [](Center& c, int id, const std::vector<Json>& values) { c.PostIGBEventsToLua(id, ArgsOf(values)); },
              [](Center& c, int id, const ObjectArray& array) { c.PostIGBEventsToLua(id, ArgsOf(array)); })
      .Method("CheckIGBEventsQueue", &Center::CheckIGBEventsQueue);
}

void RegisterVocabulary(lua_State* L) {
  zarn::script::Class<Events> events(L, "ZarnNotification", "Events");
#define ZARN_EVENT(constant, name, list) events.StaticField(#constant, &Events::constant);
#include "shell/Events.def"
#undef ZARN_EVENT
  events.StaticProperty("EventTable", &EventTableForScripts);

#define ZARN_EVENT_ID(constant, id, shape) events.StaticField(#constant, &Events::constant);
#include "shell/EventIds.def"
#undef ZARN_EVENT_ID

  // The argument keys, each its own name: ArgKeys.actorId == "actorId".
  zarn::script::Class<ArgKeys> keys(L, "ZarnNotification", "ArgKeys");
#define ZARN_KEY_NAME(key) keys.StaticField(#key, &ArgKeys::key.name);
  ZARN_ARG_KEYS(ZARN_KEY_NAME)
#undef ZARN_KEY_NAME
}
#undef ZARN_ARG_KEYS

}  // namespace
}  // namespace ShellBindings::events

namespace zarn::script {

ShellBindings::events::ScriptHandler Stack<ShellBindings::events::ScriptHandler>::Get(lua_State* L, int idx) {
  using namespace ShellBindings::events;
  Function function = Stack<Function>::Get(L, idx);
  if (!function) return {};  // nil: the absent handler, which adds nothing
  const State* state = State::From(L);
  // Equal script functions make equal handlers, so a removal finds its registration.
  const EventHandler::Key key{lua_topointer(L, idx), state};
  return {EventHandler(key, StateLife(L), [function = std::move(function), state](const std::any* sender, ZarnEventArgs* e) {
    // The arguments are valid for this call only; a script that keeps them
    // finds them destroyed afterwards.
    auto valid = std::make_shared<bool>(true);
    struct Expire {
      bool& valid;
      ~Expire() { valid = false; }
    } expire{*valid};
    function.Call(SenderForScript{sender, state}, CheckedRef<ZarnEventArgs>{e, [valid] { return *valid; }});
  })};
}

}  // namespace zarn::script

namespace ShellBindings {

void RegisterEvents(lua_State* L) {
  events::RegisterVocabulary(L);
  events::RegisterEventArgs(L);
  events::RegisterBus(L);
}

}  // namespace ShellBindings
