#pragma once
// Where scene and template descriptions come from: a folder of JSON files,
// JSON held in memory (tests), or, later, asset bundles. SceneManager asks its
// sources in the order they were added; the first that has the name wins.
#include <optional>
#include <string>
#include <string_view>

namespace zarn::engine {

class SceneSource {
public:
  virtual ~SceneSource() = default;
  // The JSON text of the named scene or template, or nothing when this source
  // does not hold it.
  [[nodiscard]] virtual std::optional<std::string> SceneText(std::string_view name) const = 0;
  [[nodiscard]] virtual std::optional<std::string> TemplateText(std::string_view name) const = 0;
  // The file that holds the named scene, for a message about it; "" when the
  // source has no file to name.
  [[nodiscard]] virtual std::string SceneFile(std::string_view name) const { return {}; }
};

}  // namespace zarn::engine
