#pragma once
// What the shared helper functions take from the modules above the shell; the
// start-up library installs it (CtrlUtilities::SetServices). An operation whose
// service is missing logs a warning and does nothing (texts fall back to the
// key, the language to ZH_CN, the AR check to false).
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "platform/engine/Vector3.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace ZarnAux {

// The build's language (GameChannels.GameLanguageType).
enum class LanguageType { ZH_CN = 0, EN_US = 1, VN = 2, Korean = 3 };

// A battle unit as the ground-plane distance sees it; the battle actors
// implement it.
class GroundFootprint {
public:
  virtual ~GroundFootprint() = default;
  [[nodiscard]] virtual zarn::engine::Vector3 FootprintPosition() const = 0;
  [[nodiscard]] virtual float ActorRadius() const = 0;
};

struct CtrlUtilitiesServices {
  // The locale text of a key with "{1}", "{2}", ... filled by the arguments
  // (the text formatter's DescFormat).
  std::function<std::string(std::string_view key, const std::vector<std::string>& args)> descFormat;
  std::function<LanguageType()> gameLanguage;
  // The object's particle scaler (added when missing) takes the scale.
  std::function<void(zarn::engine::SceneObject&, float scale)> setParticleScale;
  // The AR plug-in: whether its session configuration is supported, and the
  // session's world origin.
  std::function<bool()> isSupportedAR;
  std::function<void(zarn::engine::Transform&)> setARCameraWorldOrigin;
};

}  // namespace ZarnAux
