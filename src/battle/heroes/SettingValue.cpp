/*
 * Turns an exception from the settings lookup into an empty optional and an error line, so a
 * caller has to test the result before computing.
 */
#include "battle/heroes/SettingValue.h"

#include "config/GlobalSetting.h"
#include "platform/engine/Log.h"

#include <exception>

namespace ZarnGamePlay {

std::optional<float> SettingValue(std::string_view name) {
  try {
    return ZarnAux::GlobalSetting::GetValueByName(name);
  } catch (const std::exception& error) {
    zarn::engine::Log::Error("setting \"{}\" cannot be read ({}); the step that needs it is skipped", name, error.what());
    return std::nullopt;
  }
}

}  // namespace ZarnGamePlay
