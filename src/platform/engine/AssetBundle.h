#pragma once
// An asset bundle: a zip archive whose entries are its assets, named by their
// full lower-case paths (such as "assets/aboriginalresources/ui/icon.png").
// A bundle stays open until Unload; while it is open the engine also finds the
// scenes it holds (entries ending in ".unity", by file name without the
// extension, letter case ignored) for SceneManager::LoadScene. One file can be
// open in one bundle at a time. Main thread only.
#include "platform/engine/AssetRequests.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zarn::engine {

class Asset;

class AssetBundle : public std::enable_shared_from_this<AssetBundle> {
public:
  // Null, with an error in the log, when the file is missing, not a bundle,
  // or already open.
  [[nodiscard]] static std::shared_ptr<AssetBundle> LoadFromFile(const std::string& path);
  // The same, done on a later frame.
  [[nodiscard]] static std::shared_ptr<AssetBundleCreateRequest> LoadFromFileAsync(const std::string& path);
  // The open bundles of the current engine, in the order they were opened.
  [[nodiscard]] static std::vector<std::shared_ptr<AssetBundle>> GetAllLoadedAssetBundles();

  ~AssetBundle();
  AssetBundle(const AssetBundle&) = delete;
  AssetBundle& operator=(const AssetBundle&) = delete;

  [[nodiscard]] const std::string& Path() const noexcept { return path_; }
  [[nodiscard]] bool IsOpen() const noexcept { return open_; }
  // Entry names, in archive order.
  [[nodiscard]] std::vector<std::string> GetAllAssetNames() const;
  [[nodiscard]] bool Contains(std::string_view name) const;

  // The asset of that name (letter case ignored; a name without its extension
  // also finds the entry). Every load reads the entry anew. Null, with an error
  // in the log, when the bundle is closed, has no such asset, or it cannot be
  // read.
  [[nodiscard]] std::shared_ptr<Asset> LoadAsset(std::string_view name);
  [[nodiscard]] std::shared_ptr<AssetRequest> LoadAssetAsync(std::string_view name);

  // Closes the bundle; with unloadAllLoadedObjects every asset loaded from it
  // is destroyed. Pending asset loads of a closed bundle finish with null.
  void Unload(bool unloadAllLoadedObjects);

  // The description of a scene it holds (see above).
  [[nodiscard]] std::optional<std::string> SceneText(std::string_view sceneName) const;

private:
  struct Impl;
  explicit AssetBundle(std::unique_ptr<Impl> impl, std::string path);
  [[nodiscard]] static std::shared_ptr<AssetBundle> Open(const std::string& path);
  [[nodiscard]] const std::string* Find(std::string_view name) const;

  std::unique_ptr<Impl> impl_;
  std::string path_;
  bool open_ = true;
};

}  // namespace zarn::engine
