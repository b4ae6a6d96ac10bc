/*
 * Sends log lines and slot values straight to the window's components or, while those do not
 * exist, to two pending lists that SetupWindowComponents empties when it builds the window. The
 * handles _logCom and _statesCom decide the route: an empty one means the entry waits. Building
 * follows a fixed order, because Initialize must set the sizes before SetupWindowComponents passes
 * them on. The engine log hook lives from activation to deactivation, and life_ tells lines still
 * in the queue whether the component exists.
 */
#include "devtools/DeviceDebug.h"

#include "devtools/DebugControl.h"
#include "devtools/DebugLog.h"
#include "devtools/ResourceTemplate.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/LogMessageEvent.h"
#include "platform/ui/UIEvents.h"
#include "platform/ui/UIToggle.h"
#include "shell/DoOnMainThread.h"

namespace DeviceRuntimeDebug {

ZARN_COMPONENT(DeviceDebug);

using zarn::engine::LogLevel;
using zarn::engine::SceneObject;

std::mutex DeviceDebug::_locker;
zarn::engine::Handle<DeviceDebug> DeviceDebug::_instance;

namespace {

constexpr std::string_view kButtonShowWindow = "Button_ShowWindow";
constexpr std::string_view kButtonHideWindow = "Button_HideWindow";


}  // namespace

DeviceDebug* DeviceDebug::Instance() {
  std::lock_guard lock(_locker);
  // A handle whose object is gone yields null, so the search runs again after a scene change; the
  // result is null when no such object is found.
  if (!_instance.Get()) _instance = SceneObject::FindObjectOfType<DeviceDebug>();
  return _instance.Get();
}

std::string DeviceDebug::CombineChildName(std::string_view parent, std::string_view child) {
  std::string path(parent);
  path += '/';
  path += child;
  return path;
}

DeviceRuntimeDebug::Log* DeviceDebug::LogContent() const noexcept { return _logCom.Get(); }
Control* DeviceDebug::ControlContent() const noexcept { return _controlCom.Get(); }

void DeviceDebug::OnCreated() { SetupButtonShowWindowSceneObject(); }

void DeviceDebug::SetupButtonShowWindowSceneObject() {
  _buttonShowWindowGO = Object().FindChild(kButtonShowWindow);
  BindClick(_buttonShowWindowGO.Get(), [this] { On_Button_ShowWindow(); });
}

void DeviceDebug::OnActivated() {
  // The engine calls listeners on the thread that logged: the line goes to
  // the main-thread queue, and reaches the window only while this lives.
  logListener_ = zarn::engine::LogMessageEvent::AddMessageListener(
      [this, life = std::weak_ptr<int>(life_)](LogLevel level, std::string_view text) {
        // Warnings are dropped before they are queued, and InstantiateWindow relies on this when
        // it reports a missing template.
        if (level == LogLevel::Warning) return;
        // The text is copied because the view need not outlive the listener call, while the queued
        // function runs later. The life test must stay left of IsActiveAndEnabled, which already
        // uses this.
        ZarnDaemon::DoOnMainThread::EnqueueToMainThread([this, life, level, line = std::string(text)] {
          if (life.lock() && IsActiveAndEnabled()) HandleLog(line, {}, level);
        });
      });
}

void DeviceDebug::OnDeactivated() { Unhook(); }

void DeviceDebug::OnDestroyed() {
  Unhook();
  // Unhook stops new lines only. Dropping the last owner of life_ makes the weak pointers in lines
  // already queued expire, so those are skipped.
  life_.reset();
}

void DeviceDebug::Unhook() {
  if (logListener_ != 0) zarn::engine::LogMessageEvent::RemoveMessageListener(logListener_);
  // Zero means no listener, so the second Unhook, when destruction follows deactivation, does
  // nothing.
  logListener_ = 0;
}

void DeviceDebug::HandleLog(std::string_view logString, std::string_view stackTrace, LogLevel type) {
  if (type == LogLevel::Error) LogError(logString);
  else if (type == LogLevel::Message) Log(logString);
}

void DeviceDebug::Initialize() {
  // These values depend on each other: the origin's x of -960 is half the width of 1920, and four
  // grid cells of 480 fill that width.
  _innerPanelSize = {1920, 920};
  _origin = {-960, 380};
  _gridSize = {480, 157.5f};
}

void DeviceDebug::ShowWindow() {
  InstantiateWindow();
  if (auto* window = _windowGO.Get()) {
    window->SetActive(true);
    // The show button is hidden only once a window exists, so after a failed build it stays
    // available for another try.
    if (auto* button = _buttonShowWindowGO.Get()) button->SetActive(false);
  }
}

void DeviceDebug::On_Button_HideWindow() {
  if (auto* window = _windowGO.Get()) window->SetActive(false);
  if (auto* button = _buttonShowWindowGO.Get()) button->SetActive(true);
}

void DeviceDebug::InstantiateWindow() {
  if (_windowGO.Get()) return;
  // A warning, not an error: an error line would come back here through the
  // log hook and try again every frame.
  SceneObject* window = InstantiateUnder(LoadResourceTemplate(kWindowTemplate), Object(), {0, 0, 0});
  if (!window) {
    zarn::engine::Log::Warning("debug window: no window template \"{}\"", kWindowTemplate);
    return;
  }
  // Must be stored before SetupWindowComponents, which reads the window back from this handle
  // without a null test.
  _windowGO = window;
  Initialize();
  SetupWindowComponents();
}

void DeviceDebug::SetupWindowComponents() {
  SceneObject* window = _windowGO.Get();
  // The search starts at this object and not at the window, so the path carries the window's
  // actual name: a window named "Window" gives "Window/Tab_Log".
  const auto child = [&](std::string_view name) { return Object().FindChild(CombineChildName(window->Name(), name)); };

  if (auto* content = child("Content_Control")) {
    auto* control = content->GetComponent<Control>();
    if (!control) control = content->AddComponent<Control>();
    _controlCom = control;
    control->Setup(_origin, _gridSize);
  }
  if (auto* tab = child("Tab_Log")) {
    _tabLog = tab;
    _uiToggle_TabLog = tab->GetComponent<zarn::ui::UIToggle>();
  }
  if (auto* content = child("Content_Log")) {
    auto* log = content->GetComponent<DeviceRuntimeDebug::Log>();
    if (!log) log = content->AddComponent<DeviceRuntimeDebug::Log>();
    _logCom = log;
    log->Setup(_origin, _innerPanelSize);
    BindClick(content, [handle = zarn::engine::Handle<DeviceRuntimeDebug::Log>(log)] {
      if (auto* l = handle.Get()) l->RefreshLayout();
    });
    // Pending lines go out oldest first. LogError opens the window before it writes, so these
    // earlier lines land above the error that caused the opening.
    for (const auto& item : _logMessageList) log->WriteLineWithColor(item.message, item.color);
    _logMessageList.clear();
  }
  if (auto* content = child("Content_States")) {
    auto* states = content->GetComponent<States>();
    if (!states) states = content->AddComponent<States>();
    _statesCom = states;
    states->Setup(_origin, _gridSize);
    for (const auto& [slotId, item] : _preStateItem) {
      switch (item.type) {
        // std::get throws when the type tag and the stored alternative differ, so SetInt, SetFloat
        // and SetString must fill in both together.
        case StateItemType::Int: states->SetInt(slotId, item.name, std::get<int>(item.value)); break;
        case StateItemType::Float: states->SetFloat(slotId, item.name, std::get<float>(item.value)); break;
        case StateItemType::String: states->SetString(slotId, item.name, std::get<std::string>(item.value)); break;
      }
    }
    _preStateItem.clear();
  }
  BindClick(window->FindChild(kButtonHideWindow), [this] { On_Button_HideWindow(); });
  SetupButtonShowWindowSceneObject();
}

void DeviceDebug::ShowLogContent() {
  if (auto* toggle = _uiToggle_TabLog.Get()) toggle->SetValue(true);
}

void DeviceDebug::AddLogMessageItem(std::string_view message, std::string_view color) {
  // The window shows the last 64 lines: older pending lines would only be
  // recycled away at the flush, and a window never opened must not grow
  // without end while it hears the log.
  if (_logMessageList.size() >= static_cast<std::size_t>(DeviceRuntimeDebug::Log::MAX_LOG_COUNT))
    _logMessageList.erase(_logMessageList.begin());
  _logMessageList.push_back({std::string(message), std::string(color)});
}

void DeviceDebug::Log(std::string_view message) {
  if (auto* log = _logCom.Get()) log->WriteLine(message);
  else AddLogMessageItem(message, LabelColor::white);
}

void DeviceDebug::LogError(std::string_view message) {
  ShowWindow();
  ShowLogContent();
  if (auto* log = _logCom.Get()) log->WriteLineError(message);
  else AddLogMessageItem(message, LabelColor::red);
}

void DeviceDebug::AddStateItem(int slotId, StateItem item) {
  // The first pending value of a slot wins; later ones are dropped.
  for (const auto& pending : _preStateItem) {
    // With 5 and then 9 set for slot 3 before the window exists, the window opens showing 5; a
    // value set after that goes directly to the states tab.
    if (pending.first == slotId) return;
  }
  _preStateItem.emplace_back(slotId, std::move(item));
}

void DeviceDebug::SetInt(int slotId, std::string_view name, int value) {
  if (auto* states = _statesCom.Get()) states->SetInt(slotId, name, value);
  else AddStateItem(slotId, {StateItemType::Int, std::string(name), value});
}

void DeviceDebug::SetFloat(int slotId, std::string_view name, float value) {
  if (auto* states = _statesCom.Get()) states->SetFloat(slotId, name, value);
  else AddStateItem(slotId, {StateItemType::Float, std::string(name), value});
}

void DeviceDebug::SetString(int slotId, std::string_view name, std::string_view value) {
  if (auto* states = _statesCom.Get()) states->SetString(slotId, name, value);
  else AddStateItem(slotId, {StateItemType::String, std::string(name), std::string(value)});
}

}  // namespace DeviceRuntimeDebug
