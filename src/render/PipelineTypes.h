#pragma once
// Small value types of the render pipeline: a global shader keyword, the
// three-flag condition of an optional feature, and a pair of lights.
#include "platform/engine/Handle.h"
#include "platform/engine/Light.h"
#include "platform/engine/Shader.h"

#include <string>
#include <string_view>

namespace ZarnRender {

// One global shader keyword by its name.
class GlobalShaderKeyword {
public:
  // Stores the name and switches the keyword off.
  void Set(std::string_view keyword) {
    keyword_ = keyword;
    Disable();
  }
  void Enable() const { zarn::engine::Shader::EnableKeyword(keyword_); }
  void Disable() const { zarn::engine::Shader::DisableKeyword(keyword_); }
  void SwitchBy(bool on) const { on ? Enable() : Disable(); }
  [[nodiscard]] const std::string& Keyword() const noexcept { return keyword_; }

private:
  std::string keyword_;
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
