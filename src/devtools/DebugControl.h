#pragma once
// The debug window's control content: one button per pass of the current
// section of the configuration (DDConfigBuilder.h), in rows of four from the
// top. Button i runs click handler i (of eight, each logging its own name);
// the passes "Blur", "DoF" and "Bloom" run handlers of those names instead.
// Buttons past the eighth get no handler.
#include "devtools/DDConfigBuilder.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Vector2.h"

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace DeviceRuntimeDebug {

class ControlButtonCallback {
public:
  static void OnButtonClick_Handle_0();
  static void OnButtonClick_Handle_1();
  static void OnButtonClick_Handle_2();
  static void OnButtonClick_Handle_3();
  static void OnButtonClick_Handle_4();
  static void OnButtonClick_Handle_5();
  static void OnButtonClick_Handle_6();
  static void OnButtonClick_Handle_7();
  static void Blur();
  static void DoF();
  static void Bloom();
  // The handler of a pass of that name, or `handler` for any other name.
  [[nodiscard]] static std::function<void()> BindCallback(std::string_view controlName, std::function<void()> handler);
};

class Control : public zarn::engine::Component {
public:
  static constexpr std::string_view kButtonTemplate = "UI/Debugger_Button";

  int buttonCount = 0;
  zarn::engine::Vector2 gridSize;
  zarn::engine::Vector2 origin;
  std::array<std::function<void()>, 8> buttonClickDelegateArray;
  std::string sectionName;
  std::vector<std::string> passNames;
  std::string configPath{DDConfigBuilder::kConfigPath};

  void Setup(zarn::engine::Vector2 origin, zarn::engine::Vector2 gridSize);
  void SetPassNames();
  void InitButtonClickEvents();
  void InitLayout();

  // The buttons made, in pass order.
  [[nodiscard]] const std::vector<zarn::engine::Handle<zarn::engine::SceneObject>>& Buttons() const noexcept {
    return buttons_;
  }

private:
  std::vector<zarn::engine::Handle<zarn::engine::SceneObject>> buttons_;
};

}  // namespace DeviceRuntimeDebug
