#pragma once
// Small value types of the render pipeline: a global shader keyword, the
// three-flag condition of an optional feature, and a pair of lights.
#include "platform/engine/GraphicsDeviceNameNumber.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Light.h"
#include "platform/engine/Shader.h"

#include <string>
#include <string_view>

namespace ZarnRender {

// One global shader keyword by its name. Switching it is Shader::EnableKeyword
// or DisableKeyword of the name; the device's number of the name is kept, as
// the pipeline switches its keywords every frame.
class GlobalShaderKeyword {
public:
  // Stores the name and switches the keyword off.
  void Set(std::string_view keyword) {
    keyword_ = keyword;
    number_ = {};
    Disable();
  }
  void Enable() const { SwitchBy(true); }
  void Disable() const { SwitchBy(false); }
  void SwitchBy(bool on) const;
  [[nodiscard]] const std::string& Keyword() const noexcept { return keyword_; }

private:
  std::string keyword_;
  mutable zarn::engine::GraphicsDeviceNameNumber number_;
};

// An optional feature is used only while the hardware supports it, the
// applied configuration enables it and the scene asks for it now.
struct Gfx_FeatureCondition {
  bool isSupportedByHardware = false;
  bool isEnabledInConfig = false;
  bool shouldBeEnabledByNow = false;

  [[nodiscard]] bool Validate() const noexcept { return isSupportedByHardware && isEnabledInConfig && shouldBeEnabledByNow; }
  void InValidate() noexcept { isSupportedByHardware = isEnabledInConfig = shouldBeEnabledByNow = false; }
};

// One camera-space light rig.
struct LightingSetup {
  zarn::engine::Handle<zarn::engine::Light> primary;
  zarn::engine::Handle<zarn::engine::Light> secondary;
};

}  // namespace ZarnRender
