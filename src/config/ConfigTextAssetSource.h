#pragma once
// Where the JSON tables that ship inside the asset bundles come from. The
// asset loader provides the real source; until one is installed the tables
// are read as files of the configuration folder, so the client runs on loose
// content too.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

class ConfigTextAssetSource {
public:
  virtual ~ConfigTextAssetSource() = default;
  // The text of the asset at path (such as "Config/audio"), or nothing when no
  // bundle holds it.
  [[nodiscard]] virtual std::optional<std::string> LoadTextAsset(std::string_view path) = 0;
};

// Reads the asset "Config/<name>" as the file <folder>/<name>.json, the folder
// asked for at each read.
class ConfigFolderTextAssets final : public ConfigTextAssetSource {
public:
  explicit ConfigFolderTextAssets(std::function<std::string()> folder) : folder_(std::move(folder)) {}
  [[nodiscard]] std::optional<std::string> LoadTextAsset(std::string_view path) override;

private:
  std::function<std::string()> folder_;
};
