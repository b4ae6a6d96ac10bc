#pragma once
// The on-device debug window. A scene object carries DeviceDebug with a child
// button "Button_ShowWindow"; pressing it builds the window from the built-in
// template "UI/Window" (once; later presses only show it). The window has a
// control tab (DebugControl.h), a log tab (DebugLog.h) and a states tab of
// sixteen value slots (DebugStates.h).
//
// Any code reaches the window through Instance() and writes log lines or slot
// values; what arrives before the window exists is kept and shown, in order,
// when it is built (for a slot only its first pending value). While the
// component is active it also hears the engine log: error lines open the
// window on its log tab, message lines are written white, warnings ignored.
// The engine log may be written on any thread; its lines are handed to the
// main-thread queue and shown there, so no widget is touched off the main
// thread. Main thread otherwise.
#include "devtools/DebugStates.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Log.h"
#include "platform/engine/Vector2.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace zarn::ui {
class UIToggle;
}

namespace DeviceRuntimeDebug {

class Control;
class Log;

struct LogMessageItem {
  std::string message;
  std::string color;
};

struct StateItem {
  StateItemType type = StateItemType::Int;
  std::string name;
  std::variant<int, float, std::string> value;
};

class DeviceDebug : public zarn::engine::Component {
public:
  static constexpr std::string_view kWindowTemplate = "UI/Window";

  // The first active debug object of the loaded scenes, found on first use.
  [[nodiscard]] static DeviceDebug* Instance();

  // A white line.
  void Log(std::string_view message);
  // Opens the window on the log tab and writes a red line.
  void LogError(std::string_view message);
  void SetInt(int slotId, std::string_view name, int value);
  void SetFloat(int slotId, std::string_view name, float value);
  void SetString(int slotId, std::string_view name, std::string_view value);

  void ShowWindow();
  void On_Button_ShowWindow() { ShowWindow(); }
  void On_Button_HideWindow();
  // Switches the log tab on.
  void ShowLogContent();
  // An engine log line: errors to LogError, messages to Log, warnings
  // ignored; the stack trace is not shown.
  void HandleLog(std::string_view logString, std::string_view stackTrace, zarn::engine::LogLevel type);

  // parent + "/" + child.
  [[nodiscard]] static std::string CombineChildName(std::string_view parent, std::string_view child);

  [[nodiscard]] zarn::engine::SceneObject* Window() const noexcept { return _windowGO.Get(); }
  [[nodiscard]] DeviceRuntimeDebug::Log* LogContent() const noexcept;
  [[nodiscard]] States* StatesContent() const noexcept { return _statesCom.Get(); }
  [[nodiscard]] Control* ControlContent() const noexcept;
  [[nodiscard]] const std::vector<LogMessageItem>& PendingLogMessages() const noexcept { return _logMessageList; }

protected:
  void OnCreated() override;
  void OnActivated() override;
  void OnDeactivated() override;
  void OnDestroyed() override;

private:
  void Initialize();
  void InstantiateWindow();
  void SetupWindowComponents();
  void SetupButtonShowWindowSceneObject();
  void AddLogMessageItem(std::string_view message, std::string_view color);
  void AddStateItem(int slotId, StateItem item);
  void Unhook();

  static std::mutex _locker;
  static zarn::engine::Handle<DeviceDebug> _instance;

  zarn::engine::Handle<zarn::ui::UIToggle> _uiToggle_TabLog;
  zarn::engine::Handle<Control> _controlCom;
  zarn::engine::Handle<DeviceRuntimeDebug::Log> _logCom;
  zarn::engine::Handle<States> _statesCom;
  std::vector<LogMessageItem> _logMessageList;
  std::vector<std::pair<int, StateItem>> _preStateItem;  // first item per slot id, in the order first set
  zarn::engine::Handle<zarn::engine::SceneObject> _windowGO;
  zarn::engine::Handle<zarn::engine::SceneObject> _tabLog;
  zarn::engine::Handle<zarn::engine::SceneObject> _buttonShowWindowGO;
  zarn::engine::Vector2 _innerPanelSize;
  zarn::engine::Vector2 _origin;
  zarn::engine::Vector2 _gridSize;
  int logListener_ = 0;
  std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

}  // namespace DeviceRuntimeDebug
