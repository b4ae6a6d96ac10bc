#pragma once
// Scenes as "<folder>/scenes/<name>.json", templates as
// "<folder>/templates/<name>.json" (a template name may hold sub-folders, as
// in "Effects/hit"). Names that could reach outside the folder (absolute,
// "..", backslashes) are refused with an error in the log.
#include "platform/engine/SceneSource.h"

#include <filesystem>

namespace zarn::engine {

class FolderSceneSource : public SceneSource {
public:
  explicit FolderSceneSource(std::filesystem::path folder) : folder_(std::move(folder)) {}

  [[nodiscard]] std::optional<std::string> SceneText(std::string_view name) const override;
  [[nodiscard]] std::optional<std::string> TemplateText(std::string_view name) const override;
  [[nodiscard]] std::string SceneFile(std::string_view name) const override;
  [[nodiscard]] const std::filesystem::path& Folder() const noexcept { return folder_; }

private:
  [[nodiscard]] std::optional<std::string> Read(std::string_view kind, std::string_view name) const;
  std::filesystem::path folder_;
};

}  // namespace zarn::engine
