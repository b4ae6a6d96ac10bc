#pragma once
// A reference-counted cache of the UI atlases by name. GetAtlasByName loads
// an atlas (from its fixed asset path) the first time and counts each further
// request; RemoveAtlasByName gives one request back, and the last one drops
// the atlas and asks the engine to unload what nothing uses any more. A name
// outside the table is logged and answers null. Main thread only; the one
// instance is made under a lock.
#include "platform/engine/Asset.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace zarn::ui {
class UIAtlas;
}

namespace ZarnGameUI {

class ResourcesLoadManager {
public:
  struct AtlasData {
    int LoadedCount = 0;
    std::shared_ptr<zarn::ui::UIAtlas> LoadedAtlas;
    std::shared_ptr<zarn::engine::Asset> asset;  // the picture it was made from
  };

  // Atlas name to asset path.
  static const std::map<std::string, std::string, std::less<>>& AtlasUrls();

  static ResourcesLoadManager& GetInstance();

  // Null, with the error in the log, for a name outside the table or an asset
  // that does not load (nothing is counted then).
  std::shared_ptr<zarn::ui::UIAtlas> GetAtlasByName(const std::string& atlasName);
  void RemoveAtlasByName(const std::string& atlasName);
  void RemoveAllAtlas();

  [[nodiscard]] const std::map<std::string, AtlasData, std::less<>>& LoadedAtlas() const noexcept { return _loadedAtlas; }

  // The asset loader and the engine's unloading of unused assets (tests put
  // their own in).
  std::function<std::shared_ptr<zarn::engine::Asset>(const std::string& path)> load;
  std::function<void()> unloadUnusedAssets;

private:
  ResourcesLoadManager();

  std::map<std::string, AtlasData, std::less<>> _loadedAtlas;
};

}  // namespace ZarnGameUI
