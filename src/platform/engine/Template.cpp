/*
 * Turns JSON text into a named Template.
 */
#include "platform/engine/Template.h"

#include "platform/engine/Log.h"
#include "platform/engine/detail/SceneDescription.h"

namespace zarn::engine {

Template Template::Parse(std::string_view json, std::string name) {
  std::string error;
  Template out;
  out.root_ = detail::ParseObject(json, error);
  if (!out.root_) {
    Log::Error("template '{}' cannot be read: {}", name, error);
    return {};
  }
  // The name is moved only after the failure branch, which still needs it for the log.
  out.name_ = std::move(name);
  return out;
}

}  // namespace zarn::engine
