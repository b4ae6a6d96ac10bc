#pragma once
// The Lua host: the one object that owns the process's Lua state, in which
// the game's screen and guide scripts run.
//
// StartUpLua creates the state once: it opens the native modules ("pb",
// "struct", "lpeg", "cjson", "cjson.safe"), binds every module's surface,
// gives the frame driver on "daemon" the state, runs "LuaEntrance", requires
// "CSGuideAssistant" and caches the script functions called often in their
// slots (LuaSlot.h); every StartUpLua then calls "Main". A reload of changed
// scripts (NeedDisposeLuaState) reuses the state: the running scripts folder
// moves to the end of the search folders, the scripts' "UnRequireAllLuaFiles"
// forgets their modules, the guide module is required again and the guide
// slots are cached anew.
//
// Scripts are found in the shipped scripts folder (when one is set), then the
// persistent "Lua/Lua" and "Lua/LuaScripts64" (32 in a 32-bit process)
// folders, plain or enciphered (ScriptCipher.h).
//
// No script error crosses into C++: every call into the scripts is a
// protected call whose error the binding layer logs once with its traceback,
// and the call reports false; a call through an empty slot is a logged no-op
// that reports false; a guide query whose first result is missing or not a
// boolean answers false. The frame and the caller go on.
//
// Main thread only, except GetInstance.
#include "platform/engine/Handle.h"
#include "platform/script/Function.h"
#include "shell/SceneFlowSeams.h"
#include "ui/LuaSlot.h"
#include "ui/PanelParam.h"
#include "ui/ScriptCipher.h"

#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zarn::engine {
class SceneObject;
}
namespace zarn::script {
class FrameDriver;
class State;
}  // namespace zarn::script
namespace ZarnNotification {
class LuaScriptEventSink;
}

namespace ZarnGameUI {

class LuaHostServices;

class HostBindLua final : public ZarnDaemon::ScriptHostSeam, public std::enable_shared_from_this<HostBindLua> {
public:
  static constexpr const char* kEntranceScript = "LuaEntrance";
  static constexpr const char* kGuideModule = "CSGuideAssistant";
  static constexpr const char* kMain = "Main";
  static constexpr const char* kUnRequireAll = "UnRequireAllLuaFiles";
  static constexpr const char* kRefreshPanel = "RefreshPanelByName";
  static constexpr const char* kDaemonObject = "daemon";

  // The host, made on first use under a lock.
  static HostBindLua& GetInstance();
  // The same object, shared (the scene flow's seam holds it).
  [[nodiscard]] static std::shared_ptr<HostBindLua> Shared();
  // A fresh host in place of the old one, whose state closes (tests).
  static void ResetInstance();

  HostBindLua();
  ~HostBindLua() override;
  HostBindLua(const HostBindLua&) = delete;
  HostBindLua& operator=(const HostBindLua&) = delete;

  // Settings, taken when the state is created.
  void SetServices(std::shared_ptr<LuaHostServices> services);
  [[nodiscard]] LuaHostServices& Services() const noexcept { return *services_; }
  // The folder of the scripts the application ships, searched first; empty: none.
  void SetShippedScriptsFolder(std::filesystem::path folder) { shippedFolder_ = std::move(folder); }
  [[nodiscard]] const std::filesystem::path& ShippedScriptsFolder() const noexcept { return shippedFolder_; }
  void SetCipherSettings(ScriptCipherSettings settings) { cipher_.SetSettings(std::move(settings)); }
  [[nodiscard]] const ScriptCipherSettings& CipherSettings() const noexcept { return cipher_.Settings(); }
  // Where the C modules lpeg and cjson are looked for (the system's by default).
  void SetCModuleFolders(std::vector<std::filesystem::path> folders) { cModuleFolders_ = std::move(folders); }

  // The persistent "Lua/Lua" folder and the running scripts folder "Lua/LuaScripts64" (or 32).
  [[nodiscard]] static std::filesystem::path ScriptResourceFolder();
  [[nodiscard]] static std::filesystem::path RunningScriptsFolder();

  // True once the scripts have called LuaStartUpCallBack, false again after DisposetLuaState.
  bool IsLuaStartupSuccess = false;
  // The state; null until StartUpLua has made it.
  [[nodiscard]] zarn::script::State* LuaEntranceState() const noexcept { return state_.get(); }

  // Starts (or restarts) the scripts; false when a step failed (logged) and
  // "Main" was not called, or "Main" failed.
  bool StartUpLua();
  // The scripts are up: IsLuaStartupSuccess; outside a client repair the
  // channel layer is initialised and then "LoginPanel" opened.
  void LuaStartUpCallBack();
  void DisposetLuaState() override;
  // Loads the module again in the state; false (logged) when that fails.
  bool ReloadLuaFile(std::string_view fileName);
  // Whether fileName.lua exists in the running scripts folder.
  [[nodiscard]] bool IsLuaFileExist(std::string_view fileName) const;
  // "OnLevelWasLoaded", when the scripts define it.
  void LuaGC() override;
  // The guide queries: the scripts' answer, false when it is not a boolean.
  [[nodiscard]] bool IsInGuide();
  [[nodiscard]] bool IsInConstraintGuide() override;
  [[nodiscard]] bool IsInFirstBattleGuide();
  [[nodiscard]] bool CheckEndBattleGuide();
  bool OnLocalNotificationInit();  // "OnLocalNotificationInit" with 0
  bool OnInitLocalSettings();      // "InitLocalSettings"
  // Start-up steps, also offered to the scripts: "cjson" and "cjson.safe"
  // into the loaded modules, the frame driver onto "daemon".
  void OpenCJson();
  void OpenLuaLooper();

  // The slots. A script may replace one (nil empties it).
  [[nodiscard]] const zarn::script::Function& Slot(LuaSlot slot) const noexcept { return slots_[Index(slot)]; }
  void SetSlot(LuaSlot slot, zarn::script::Function function);
  // Calls the slot's function with the arguments; false when the slot is
  // empty (logged) or the call failed (logged with its traceback).
  template <class... A> bool Call(LuaSlot slot, const A&... args) {
    const zarn::script::Function& f = slots_[Index(slot)];
    if (!f) [[unlikely]] return SkipEmpty(slot);
    return f.Call(args...);
  }

  // A script function the client calls by its name, with no arguments:
  // through its slot when it has one ("OnLocalNotificationInit" passes 0),
  // else looked up now; false when it is not defined or failed (logged).
  bool CallByName(std::string_view function);
  // The slot that caches the script function of that name, if any.
  [[nodiscard]] static std::optional<LuaSlot> SlotOfFunction(std::string_view function) noexcept;

  // The panel manager's calls. ShowPanelByName passes the panel's name, its
  // object, whether it was just made and its parameters as a table; the
  // header's form passes the first three only.
  bool ShowPanelByName(std::string_view name, zarn::engine::SceneObject* panel, bool isNewPanel, const PanelParams& params);
  bool ShowPanelByName(std::string_view name, zarn::engine::SceneObject* panel, bool isNewPanel);
  bool RefreshPanelByName(std::string_view name);  // looked up at each call
  bool OnClosePanelByName(std::string_view name) { return Call(LuaSlot::OnClosePanelFunc, name); }
  bool OnClosePanelByDevice(std::string_view name) { return Call(LuaSlot::OnClosePanelByDeviceFunc, name); }
  bool UnloadPanelByName(std::string_view name) { return Call(LuaSlot::UnloadPanelFunc, name); }
  bool HideHeader() { return Call(LuaSlot::HideHeader); }
  bool CloseGuidePanel() { return Call(LuaSlot::CloseGuidePanelFunc); }

  // The event bus's way into the scripts; the start-up library installs it.
  [[nodiscard]] const std::shared_ptr<ZarnNotification::LuaScriptEventSink>& EventSink() const noexcept { return sink_; }
  // The frame driver that has the state, or null.
  [[nodiscard]] zarn::script::FrameDriver* Driver() const;

private:
  static constexpr std::size_t Index(LuaSlot slot) noexcept { return static_cast<std::size_t>(slot); }
  bool SkipEmpty(LuaSlot slot);
  bool Ask(LuaSlot slot);
  void CreateState();
  bool LoadScripts();
  void ReloadScripts();
  template <class Slots> void CacheSlots(const Slots& slots);
  // The global function `name` called once, looked up now; false (logged) when undefined or failing.
  bool CallGlobal(const char* name);
  std::optional<std::string> ReadScript(const std::filesystem::path& path);
  void SetUp(bool up);

  std::shared_ptr<LuaHostServices> services_;
  std::filesystem::path shippedFolder_;
  std::vector<std::filesystem::path> cModuleFolders_;
  ScriptCipher cipher_;
  std::unique_ptr<zarn::script::State> state_;
  bool scriptsLoaded_ = false;  // the entrance and guide scripts ran in the state
  bool starting_ = false;       // inside StartUpLua
  std::array<zarn::script::Function, kLuaSlotCount> slots_;
  std::array<bool, kLuaSlotCount> emptyReported_{};
  std::shared_ptr<ZarnNotification::LuaScriptEventSink> sink_;
  zarn::engine::Handle<zarn::script::FrameDriver> driver_;
};

}  // namespace ZarnGameUI
