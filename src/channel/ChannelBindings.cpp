/*
 * Lets Lua scripts drive the channel layer and answer its hooks. A script function added to a hook
 * is wrapped by ScriptHandler; when the hook fires, ForScript converts each argument, turning C++
 * callbacks into small answer objects and event codes into numbers. The script replies by calling
 * Invoke on the answer object, which runs the original callback. The manager and its hooks are
 * exposed by reference through the ReferencePolicy specializations, so scripts work on the live
 * objects.
 */
#include "channel/ChannelBindings.h"

#include "channel/ChannelManager.h"
#include "channel/DeviceStatusMonitor.h"
#include "channel/GameChannels.h"
#include "channel/GWebManager.h"
#include "platform/script/Class.h"
#include "platform/script/EngineHandlePolicy.h"
#include "platform/script/Enum.h"
#include "platform/script/Function.h"

#include <cstdint>
#include <span>
#include <vector>

namespace PellumarChannel {
namespace {

using LoginCallback = ChannelManager::LoginCallback;

// A callback that a hook hands its handlers, as the scripts see it: an object
// whose Invoke runs it.
struct LoginAnswer {
  // Held by value, so a script can keep the answer and invoke it after the hook has returned, for
  // example once a login completes.
  LoginCallback callback;
  void Invoke(const std::string& idToken, const std::string& state) const {
    if (callback) callback(idToken, state);
  }
};
struct DoneAnswer {
  std::function<void()> callback;
  void Invoke() const {
    // Calling an empty std::function throws std::bad_function_call; with this test, answering a
    // hook that passed no callback does nothing.
    if (callback) callback();
  }
};

}  // namespace
}  // namespace PellumarChannel

namespace zarn::script {

// The manager and its hooks live for the whole process.
template <> struct ReferencePolicy<PellumarChannel::ChannelManager> {
  static constexpr bool kReference = true;
  // The second part of the handle is its liveness test. It is constantly true, which is correct
  // only for an object that outlives every script reference to it.
  static CheckedRef<PellumarChannel::ChannelManager> MakeHandle(PellumarChannel::ChannelManager* manager) {
    return {manager, [] { return true; }};
  }
};
// Covers each hook type derived from ChannelHookTag, so a new hook with that base needs no policy
// of its own. The specializations must sit in zarn::script and come before Class first uses these
// types, which is why the PellumarChannel namespace is closed and reopened around them.
template <class Hook>
struct ReferencePolicy<Hook, std::enable_if_t<std::is_base_of_v<PellumarChannel::ChannelHookTag, Hook>>> {
  static constexpr bool kReference = true;
  static CheckedRef<Hook> MakeHandle(Hook* hook) { return {hook, [] { return true; }}; }
};

}  // namespace zarn::script

namespace PellumarChannel {
namespace {

// The fallback passes plain values such as bool and int through unchanged. For the callback types
// and CustomEventCode the overloads below match equally well, and C++ then prefers the
// non-template function.
template <class A> const A& ForScript(const A& value) { return value; }
LoginAnswer ForScript(const LoginCallback& callback) { return {callback}; }
DoneAnswer ForScript(const std::function<void()>& callback) { return {callback}; }
int ForScript(CustomEventCode code) { return static_cast<int>(code); }

// A script function as a handler of a hook: callbacks reach it as objects
// with Invoke, custom event codes as numbers.
template <class... Args> std::function<void(Args...)> ScriptHandler(zarn::script::Function function) {
  // A nil function becomes an empty handler and not a wrapper around nothing, so the receiving
  // hook can recognise it as empty.
  if (!function) return {};
  // The capture copies the function handle, so the handler does not depend on the caller's
  // variable. Whatever the script function returns is dropped, because hook handlers return void.
  return [function](Args... args) { function.Call(ForScript(args)...); };
}

// Args must repeat the hook's parameter list, since both the script handler and the bound Invoke
// are built from it.
template <class Hook, class... Args> void BindHook(lua_State* L, const char* name) {
  zarn::script::Class<Hook>(L, "PellumarChannel", name)
      .Method("Add", [](Hook& hook, zarn::script::Function f) {
        // The hook's Id crosses to Lua as a 64-bit integer and Remove casts it back. A script has
        // to keep this number if it wants to take its handler off again.
        return static_cast<std::int64_t>(hook.Add(ScriptHandler<Args...>(std::move(f))));
      })
      .Method("Remove", [](Hook& hook, std::int64_t id) { return hook.Remove(static_cast<typename Hook::Id>(id)); })
      .Method("Replace", [](Hook& hook, zarn::script::Function f) { hook.Replace(ScriptHandler<Args...>(std::move(f))); })
      .Method("Invoke", [](const Hook& hook, Args... args) { return hook.Invoke(std::move(args)...); })
      .ReadOnly("Count", [](const Hook& hook) { return static_cast<int>(hook.Count()); });
}

template <class E, std::size_t N>
void BindEnum(lua_State* L, const char* ns, const char* name, const std::pair<std::string_view, E> (&members)[N]) {
  std::vector<zarn::script::EnumMember> list;
  // data() drops the view's length, so the names in the tables must be null-terminated, as string
  // literals are.
  for (const auto& [text, value] : members) list.push_back({text.data(), static_cast<int>(value)});
  zarn::script::Enum(L, ns, name, std::span(list));
}

void BindManager(lua_State* L) {
  using M = ChannelManager;
  // Both answer types need a binding of their own, or a handler would receive an object on which
  // it could not call Invoke.
  zarn::script::Class<LoginAnswer>(L, "PellumarChannel", "LoginAnswer").Method("Invoke", &LoginAnswer::Invoke);
  zarn::script::Class<DoneAnswer>(L, "PellumarChannel", "DoneAnswer").Method("Invoke", &DoneAnswer::Invoke);
  // A handler of this hook receives a LoginAnswer and a boolean. Hooks bound below without extra
  // types call their handlers with no arguments.
  BindHook<M::ChannelSDKLoginDelegate, LoginCallback, bool>(L, "ChannelSDKLoginDelegate");
  BindHook<M::ChannelSDKSwitchAccountDelegate, LoginCallback>(L, "ChannelSDKSwitchAccountDelegate");
  BindHook<M::ChannelSDKLogoutDelegate>(L, "ChannelSDKLogoutDelegate");
  BindHook<M::ChannelSDKAnalyticsLoginInfo, std::function<void()>>(L, "ChannelSDKAnalyticsLoginInfo");
  BindHook<M::ChannelSDKToggleFloatingMenu, bool>(L, "ChannelSDKToggleFloatingMenu");
  BindHook<M::ChannelSDKOpenFBApp>(L, "ChannelSDKOpenFBApp");
  BindHook<M::ChannelSDKCustomEvent, CustomEventCode>(L, "ChannelSDKCustomEvent");
  BindHook<M::ChannelSDKFunctionEntrance, int>(L, "ChannelSDKFunctionEntrance");
  BindHook<M::ChannelSDKAskRating>(L, "ChannelSDKAskRating");

  // The hooks are static members and are handed out by address, so
  // ChannelManager.OnAskRating:Add(f) changes the one shared hook without going through
  // GetInstance. Other members, such as StartLogin, need the instance.
  zarn::script::Class<M>(L, "PellumarChannel", "ChannelManager")
      .StaticMethod("GetInstance", [] { return &M::GetInstance(); })
      .StaticProperty("OnChannelSDKLogin", [] { return &M::OnChannelSDKLogin; })
      .StaticProperty("OnChannelSDKSwitchAccount", [] { return &M::OnChannelSDKSwitchAccount; })
      .StaticProperty("OnChannelSDKLogout", [] { return &M::OnChannelSDKLogout; })
      .StaticProperty("OnAnalyticsLoginInfo", [] { return &M::OnAnalyticsLoginInfo; })
      .StaticProperty("OnToggleFloatingMenu", [] { return &M::OnToggleFloatingMenu; })
      .StaticProperty("OnOpenFBApp", [] { return &M::OnOpenFBApp; })
      .StaticProperty("OnSendCustomEvent", [] { return &M::OnSendCustomEvent; })
      .StaticProperty("OnEnterSDKFunction", [] { return &M::OnEnterSDKFunction; })
      .StaticProperty("OnAskRating", [] { return &M::OnAskRating; })
      .Property("IsSDKTest", &M::IsSDKTest)
      .Property("ChannelLoninMode", &M::ChannelLoninMode)
      .Property("IsAskRatingToggleOn", &M::IsAskRatingToggleOn)
      .ReadOnly("isInit", &M::IsInit)
      .Method("Init", &M::Init)
      .Method("StartLogin", &M::StartLogin)
      .Method("SwitchAccount", &M::SwitchAccount)
      .Method("Logout", &M::Logout)
      .Method("AnalyticsLoginInfo", &M::AnalyticsLoginInfo)
      .Method("ToggleFloatingMenu", &M::ToggleFloatingMenu)
      .Method("OpenFacebookApp", &M::OpenFacebookApp)
      .Method("HandleCustomEventFromLua", &M::HandleCustomEventFromLua)
      .Method("EnterSDKFunctionById", &M::EnterSDKFunctionById)
      .Method("AskAppRating", &M::AskAppRating)
      .Method("SendChannelCustomEventToLua", &M::SendChannelCustomEventToLua);

  // The lambda calls ConfigLanguage without arguments, so scripts cannot pass any.
  zarn::script::Class<GameChannels>(L, "PellumarChannel", "GameChannels")
      .StaticProperty("CurrentChannel", &GameChannels::CurrentChannel)
      .StaticField("GameLanguageType", &GameChannels::GameLanguageType)
      .StaticMethod("ConfigLanguage", [] { GameChannels::ConfigLanguage(); });
}

void BindDevice(lua_State* L) {
  using ZarnAux::DeviceStatusMonitor;
  using D = DeviceStatusMonitor;
  // The monitor is handed out as an engine handle and not through the process-lifetime policies
  // above. IsFileExistByPath is static in C++ but bound as a method, so scripts call it on the
  // instance, whereas QuitGame needs none.
  zarn::script::Class<D>(L, "ZarnAux", "DeviceStatusMonitor")
      .StaticProperty("Instance", [] { return zarn::engine::Handle<D>(D::Instance()); })
      .StaticMethod("QuitGame", &D::QuitGame)
      .Property("PingValue", &D::PingValue)
      .Method("Init", &D::Init)
      .Method("EnablePingSingal", &D::EnablePingSingal)
      .Method("DisablePingSingal", &D::DisablePingSingal)
      .Method("ScreenShot", &D::ScreenShot)
      .Method("IsFileExistByPath", [](const D&, const std::string& path) { return D::IsFileExistByPath(path); })
      .Method("OnScreenShotCallBack", &D::OnScreenShotCallBack)
      .Method("ARScreenShot", &D::ARScreenShot)
      .Method("ARScreenShotCallBack", &D::ARScreenShotCallBack)
      .Method("JoinQQZoneOneTouch", &D::JoinQQZoneOneTouch)
      .Method("NotificationSend", &D::NotificationSend)
      .Method("NotificationClear", &D::NotificationClear)
      .Method("CancelNotificationById", &D::CancelNotificationById)
      .Method("TakePhoto", &D::TakePhoto)
      .Method("TakePhotoCallBack", &D::TakePhotoCallBack)
      .Method("OnAppReStart", &D::OnAppReStart)
      .Method("OnAndroidDeviceBackButtonStateSet", &D::OnAndroidDeviceBackButtonStateSet)
      .Method("ShowAndroidPermissionSettingPanel", &D::ShowAndroidPermissionSettingPanel);

  using ZarnAux::GWebManager;
  zarn::script::Class<GWebManager>(L, "ZarnAux", "GWebManager")
      .StaticMethod("openBuildInUrl", &GWebManager::openBuildInUrl)
      .StaticMethod("openBuildInUrlWithParam", &GWebManager::openBuildInUrlWithParam);
}

}  // namespace

// The enum members come from the name tables shared with the C++ side, so a member added to a
// table reaches scripts without a change here.
void RegisterChannelBindings(lua_State* L) {
  BindEnum(L, "PellumarChannel", "SDKLoginMode", kSDKLoginModeNames);
  BindEnum(L, "PellumarChannel", "Channels", kChannelNames);
  BindEnum(L, "PellumarChannel", "LanguageType", kLanguageTypeNames);
  BindEnum(L, "PellumarChannel", "CustomEventCode", kCustomEventCodeNames);
  // This enum goes into the ZarnGamePlay namespace, unlike the four before it, so scripts must
  // look for it there.
  BindEnum(L, "ZarnGamePlay", "LanguageConfig", ZarnGamePlay::kLanguageConfigNames);
  BindManager(L);
  BindDevice(L);
}

}  // namespace PellumarChannel
