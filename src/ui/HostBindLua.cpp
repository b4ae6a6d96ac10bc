/*
 * Owns the game's Lua state and is the bridge by which native code calls script functions.
 * StartUpLua creates the state on first use, loads the entrance and guide scripts, caches their
 * functions in slots and runs the main function; LuaStartUpCallBack then marks the scripts as up
 * and leads on to the login panel. Later calls go through the cached slots or look up a global by
 * name. The frame driver and the event sink are given pieces of this state, so the destructor
 * takes them back before the state goes.
 */
#include "ui/HostBindLua.h"

#include "platform/engine/Application.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"
#include "platform/script/EngineHandlePolicy.h"
#include "platform/script/FrameDriver.h"
#include "platform/script/ModuleSearcher.h"
#include "platform/script/NativeModules.h"
#include "platform/script/State.h"
#include "platform/script/StackGuard.h"
#include "shell/DiskManager.h"
#include "shell/LuaScriptEventSink.h"
#include "ui/LuaHostServices.h"
#include "ui/PanelParamStack.h"

#include <fstream>
#include <iterator>
#include <mutex>

namespace ZarnGameUI {

namespace fs = std::filesystem;
using zarn::engine::Log;
using zarn::engine::SceneObject;
using zarn::script::Function;
using zarn::script::State;

namespace {

// Static inside the function, so that it exists whenever the first caller arrives, even during
// static initialisation.
std::mutex& Locker() {
  static std::mutex locker;
  return locker;
}

std::shared_ptr<HostBindLua>& Instance() {
  static std::shared_ptr<HostBindLua> instance;
  return instance;
}

}  // namespace

// The reference does not keep the object alive: after ResetInstance it may dangle. Code that holds
// on to the instance should take Shared instead.
HostBindLua& HostBindLua::GetInstance() { return *Shared(); }

std::shared_ptr<HostBindLua> HostBindLua::Shared() {
  // Without the lock two threads could each find the pointer empty and create an instance.
  std::lock_guard lock(Locker());
  auto& instance = Instance();
  if (!instance) instance = std::make_shared<HostBindLua>();
  return instance;
}

void HostBindLua::ResetInstance() {
  // Declared outside the locked block so that the destructor runs after the mutex is released; the
  // mutex is not recursive, and a call to Shared during destruction would otherwise lock it twice.
  std::shared_ptr<HostBindLua> old;
  {
    std::lock_guard lock(Locker());
    old = std::exchange(Instance(), nullptr);
  }
}

HostBindLua::HostBindLua()
    : services_(std::make_shared<LuaHostServices>()),
      cModuleFolders_(zarn::script::SystemCModuleFolders()),
      sink_(std::make_shared<ZarnNotification::LuaScriptEventSink>()) {}

HostBindLua::~HostBindLua() {
  // The driver holds a plain pointer to the state, so it is detached first. The sink and slots
  // then drop their script functions while the state still exists, as members are destroyed after
  // this body.
  if (auto* driver = driver_.Get()) driver->SetState(nullptr);
  sink_->SetLuaStartupSuccess(false);
  sink_->SetFunctions({}, {});
  slots_ = {};
}

void HostBindLua::SetServices(std::shared_ptr<LuaHostServices> services) {
  // Null brings back the defaults, so the pointer can be used elsewhere without a test.
  services_ = services ? std::move(services) : std::make_shared<LuaHostServices>();
}

fs::path HostBindLua::ScriptResourceFolder() {
  return fs::path(zarn::engine::Application::PersistentDataPath()) / "Lua" / "Lua";
}

fs::path HostBindLua::RunningScriptsFolder() {
  // Chosen by pointer size: 8 bytes selects "LuaScripts64", anything else "LuaScripts32".
  return fs::path(zarn::engine::Application::PersistentDataPath()) / "Lua" / (sizeof(void*) == 8 ? "LuaScripts64" : "LuaScripts32");
}

zarn::script::FrameDriver* HostBindLua::Driver() const { return driver_.Get(); }

void HostBindLua::SetSlot(LuaSlot slot, Function function) {
  slots_[Index(slot)] = std::move(function);
  // A new function re-arms the warning, so that a slot that turns out empty again is reported once
  // more.
  emptyReported_[Index(slot)] = false;
  // The sink takes its two functions as a pair, so a change to either one passes both on.
  if (slot == LuaSlot::DistributeCSEventsFunc || slot == LuaSlot::DistributeIGBEventsFunc)
    sink_->SetFunctions(Slot(LuaSlot::DistributeCSEventsFunc), Slot(LuaSlot::DistributeIGBEventsFunc));
}

bool HostBindLua::SkipEmpty(LuaSlot slot) {
  const LuaSlotInfo& info = InfoOf(slot);
  // Once as a warning per filling of the slot; after that quietly.
  if (!std::exchange(emptyReported_[Index(slot)], true))
    Log::Warning("script function \"{}\" is not defined: the call through {} is skipped", info.function, info.name);
  else
    Log::Debug("script function \"{}\" is not defined: the call through {} is skipped", info.function, info.name);
  // The fixed false lets callers return this result directly as the answer of the skipped call.
  return false;
}

bool HostBindLua::Ask(LuaSlot slot) {
  const Function& f = slots_[Index(slot)];
  if (!f) return SkipEmpty(slot);
  // A result that is missing reads as false; one that is not a boolean is
  // logged by the call and answers false too.
  return f.Invoke<bool>().value_or(false);
}

// Changes the flag and the sink's copy of it together, so that events and callers see the same
// state.
void HostBindLua::SetUp(bool up) {
  IsLuaStartupSuccess = up;
  sink_->SetLuaStartupSuccess(up);
}

std::optional<std::string> HostBindLua::ReadScript(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A file that cannot be opened has failed without reaching its end and is reported here; an
  // empty file passes on to the decoder.
  if (!in && !in.eof()) {
    Log::Error("script file \"{}\" cannot be read", path.string());
    return std::nullopt;
  }
  std::string error;
  auto decoded = cipher_.Decode(bytes, error);
  if (!decoded) Log::Error("script file \"{}\" is refused: {}", path.string(), error);
  return decoded;
}

void HostBindLua::CreateState() {
  state_ = std::make_unique<State>();
  lua_State* L = state_->L();
  zarn::script::ModuleSearcher& searcher = state_->Searcher();
  if (!shippedFolder_.empty()) searcher.AddFolder(shippedFolder_);
  searcher.AddFolder(ScriptResourceFolder());
  searcher.AddFolder(RunningScriptsFolder());
  // Scripts found by the searcher are read through ReadScript and so get decoded. Capturing this
  // is sound because the searcher belongs to the state that this object owns.
  searcher.SetFileLoader([this](const fs::path& path) { return ReadScript(path); });
  // The native modules.
  zarn::script::PreloadUnavailableModule(L, "pb");
  zarn::script::PreloadStructModule(L);
  zarn::script::PreloadCModule(L, "lpeg", "lpeg", "luaopen_lpeg", cModuleFolders_);
  try {
    // An exception here is logged and the start goes on, with whatever bindings were registered
    // before it.
    services_->RegisterBindings(L);
  } catch (const std::exception& e) {
    Log::Error("the scripts' bindings failed: {}", e.what());
  }
  lua_settop(L, 0);  // whatever the registrations left
  OpenCJson();
  OpenLuaLooper();
}

void HostBindLua::OpenCJson() {
  if (!state_) return;
  lua_State* L = state_->L();
  zarn::script::PreloadCModule(L, "cjson", "cjson", "luaopen_cjson", cModuleFolders_);
  // Both module names come from the same library and differ in the function that opens them.
  zarn::script::PreloadCModule(L, "cjson.safe", "cjson", "luaopen_cjson_safe", cModuleFolders_);
  // Required once now, so that both sit among the loaded modules.
  state_->Require("cjson");
  state_->Require("cjson.safe");
}

// Gives the state its frame ticks through a component on the daemon object. Without that object
// the scripts still load and run, but nothing drives them per frame.
void HostBindLua::OpenLuaLooper() {
  if (!state_) return;
  SceneObject* daemon = SceneObject::Find(kDaemonObject);
  if (!daemon) {
    Log::Warning("no scene object \"{}\": the scripts get no frame ticks", kDaemonObject);
    return;
  }
  auto* driver = daemon->GetComponent<zarn::script::FrameDriver>();
  if (!driver) driver = daemon->AddComponent<zarn::script::FrameDriver>();
  if (!driver) return;
  // The driver gets a bare pointer and does not own the state; the handle kept below is what lets
  // the destructor clear it.
  driver->SetState(state_.get());
  driver_ = driver;
}

// Stores the functions as they are defined now. If a script later assigns another function to the
// same global, the slot keeps the old one until it is cached again.
template <class Slots> void HostBindLua::CacheSlots(const Slots& slots) {
  for (LuaSlot slot : slots) SetSlot(slot, Function::Global(*state_, InfoOf(slot).function));
}

bool HostBindLua::LoadScripts() {
  std::string error;
  auto entrance = state_->Searcher().Find(kEntranceScript, error);
  if (!entrance) {
    Log::Error("script error: the entrance script \"{}\" is not found:{}", kEntranceScript, error);
    return false;
  }
  // The entrance script runs before the guide module, and the slots are filled after both, as the
  // functions must be defined by then. The loaded flag is set last, so a failure at any step makes
  // the next StartUpLua repeat them all.
  if (!state_->Run(entrance->bytes, entrance->path.string())) return false;
  // Reload, not require: a module that failed before left its mark among the loaded ones.
  if (!state_->Reload(kGuideModule)) return false;
  CacheSlots(kEntranceSlots);
  CacheSlots(kGuideSlots);
  scriptsLoaded_ = true;
  return true;
}

void HostBindLua::ReloadScripts() {
  state_->Searcher().AddFolder(RunningScriptsFolder());  // moves it to the end
  // Cleared before any script runs, so that a request made during the reload is kept for the next
  // start.
  NeedDisposeLuaState = false;
  CallGlobal(kUnRequireAll);
  state_->Require(kGuideModule);
  // The guide's functions were just defined anew, so their slots are filled again; the entrance
  // slots keep what they had.
  CacheSlots(kGuideSlots);
  services_->ClearReImportLuaFiles();
}

bool HostBindLua::CallGlobal(const char* name) {
  const Function f = Function::Global(*state_, name);  // warns when undefined
  // An undefined function and a failed call both give false.
  return f && f.Call();
}

bool HostBindLua::StartUpLua() {
  // A script that asks for a start while one is running would otherwise re-enter the loading half
  // way through.
  if (starting_) {
    Log::Warning("StartUpLua called while the scripts start: ignored");
    return false;
  }
  starting_ = true;
  // Clears the flag on each way out, early returns and exceptions included; a flag left set would
  // block every later start.
  struct Done {
    bool& flag;
    ~Done() { flag = false; }
  } done{starting_};

  services_->ClearClientFixing();
  if (!state_) CreateState();
  // A state whose entrance or guide script failed gets them again.
  if (!scriptsLoaded_ && !LoadScripts()) {
    ZarnDaemon::SceneFlowSeams::TraceStep("scripts: the start-up scripts failed");
    return false;
  }
  // Also true right after a first load if the request was already set, in which case the guide is
  // loaded a second time.
  if (NeedDisposeLuaState) ReloadScripts();
  const bool ran = CallGlobal(kMain);
  // "Main" may have replaced the functions the frame driver calls.
  if (auto* driver = driver_.Get()) driver->Refresh();
  ZarnDaemon::SceneFlowSeams::TraceStep(ran ? "scripts: Main ran" : "scripts: Main failed");
  return ran;
}

// Completes the start: it is here, and not in StartUpLua, that the scripts count as up. While the
// client is being fixed it stops before the channel is set up, so no login panel opens.
void HostBindLua::LuaStartUpCallBack() {
  if (services_->CanFixClient()) services_->DisableClientFix();
  SetUp(true);
  ZarnDaemon::SceneFlowSeams::TraceStep("scripts: up");
  if (services_->IsClientFixing()) return;
  // The channel may answer after ResetInstance; the weak pointer does not keep this object alive,
  // and an answer that comes too late opens no panel.
  std::weak_ptr<HostBindLua> weak = weak_from_this();
  services_->InitChannel([weak] {
    if (weak.expired()) return;
    ZarnDaemon::SceneFlowSeams::TraceStep("scripts: LoginPanel opens");
    ZarnDaemon::SceneFlowSeams::Panels().ShowUIPanel("LoginPanel", true, {});
  });
}

// Marks the scripts as not up and nothing more: the state, the loaded modules and the slots
// remain, and the next StartUpLua uses them again.
void HostBindLua::DisposetLuaState() { SetUp(false); }

bool HostBindLua::ReloadLuaFile(std::string_view fileName) {
  if (!state_) {
    Log::Warning("ReloadLuaFile(\"{}\") before the scripts started: nothing to reload", fileName);
    return false;
  }
  return state_->Reload(fileName);
}

bool HostBindLua::IsLuaFileExist(std::string_view fileName) const {
  // Looks in the running scripts folder alone, although the searcher also knows others: "a/b" is
  // tested as "a/b.lua" there.
  const fs::path path = RunningScriptsFolder() / (std::string(fileName) + ".lua");
  return DiskManager::IsFileExists(path.string());
}

void HostBindLua::LuaGC() {
  // Tested beforehand so that an empty slot is passed over without a log line.
  if (Slot(LuaSlot::OnLevelWasLoadedFunc)) Call(LuaSlot::OnLevelWasLoadedFunc);
}

bool HostBindLua::IsInGuide() { return Ask(LuaSlot::IsInGuideFunc); }
bool HostBindLua::IsInConstraintGuide() { return Ask(LuaSlot::IsInConstraintGuideFunc); }
bool HostBindLua::IsInFirstBattleGuide() { return Ask(LuaSlot::IsInFirstBattleGuideFunc); }
bool HostBindLua::CheckEndBattleGuide() { return Ask(LuaSlot::CheckEndBattleGuideFunc); }

bool HostBindLua::OnLocalNotificationInit() { return Call(LuaSlot::LocalNotificationInit, 0); }
bool HostBindLua::OnInitLocalSettings() { return Call(LuaSlot::InitLocalSettings); }

std::optional<LuaSlot> HostBindLua::SlotOfFunction(std::string_view function) noexcept {
  for (const LuaSlotInfo& info : kLuaSlots)
    if (info.function == function) return info.slot;
  return std::nullopt;
}

// A name from the slot table uses the cached function; any other name is looked up among the
// globals on each call, which needs a state.
bool HostBindLua::CallByName(std::string_view function) {
  if (const auto slot = SlotOfFunction(function)) {
    // This function takes an argument, which the plain call below would leave out.
    if (*slot == LuaSlot::LocalNotificationInit) return OnLocalNotificationInit();
    return Call(*slot);
  }
  if (!state_) {
    Log::Warning("script function \"{}\" called before the scripts started: skipped", function);
    return false;
  }
  const Function f = Function::Global(*state_, function);
  return f && f.Call();
}

bool HostBindLua::ShowPanelByName(std::string_view name, SceneObject* panel, bool isNewPanel, const PanelParams& params) {
  return Call(LuaSlot::ShowPanelFunc, name, panel, isNewPanel, params);
}

// Passes three arguments, so a script function that names a fourth sees nil there and not an empty
// parameter list.
bool HostBindLua::ShowPanelByName(std::string_view name, SceneObject* panel, bool isNewPanel) {
  return Call(LuaSlot::ShowPanelFunc, name, panel, isNewPanel);
}

bool HostBindLua::RefreshPanelByName(std::string_view name) {
  if (!state_) {
    Log::Warning("{}(\"{}\") before the scripts started: skipped", kRefreshPanel, name);
    return false;
  }
  // Looked up on each call and not cached, so a function that a script has redefined takes effect
  // at once.
  const Function f = Function::Global(*state_, kRefreshPanel);
  return f && f.Call(name);
}

}  // namespace ZarnGameUI
