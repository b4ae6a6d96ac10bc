#pragma once
// The asset state of one engine: the open bundles, the pending asynchronous
// loads and the built-in resources folder.
#include "platform/engine/AsyncRequest.h"
#include "platform/engine/SceneSource.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zarn::engine {
class AssetBundle;
struct EngineConfig;
}

namespace zarn::engine::detail {

class AssetState {
public:
  explicit AssetState(const EngineConfig& config);

  // Runs `finish` (which sets the result; the request is then completed) in
  // the asset step `asyncFrames` frames after `frameNow`.
  void Queue(std::shared_ptr<AsyncRequest> request, std::function<void()> finish, int frameNow);
  // The frame's asset step.
  void Advance(int frame);

  [[nodiscard]] const std::string& ResourcesFolder() const noexcept { return resourcesFolder_; }
  std::vector<AssetBundle*> open;  // in the order opened
  std::vector<std::string> housekeeping;  // the memory housekeeping asked for, in order

private:
  struct Pending {
    std::shared_ptr<AsyncRequest> request;
    std::function<void()> finish;
    int dueFrame;
  };
  int asyncFrames_;
  std::string resourcesFolder_;
  std::vector<Pending> pending_;
};

// The scenes of the open bundles, as a scene source.
class OpenBundleScenes final : public SceneSource {
public:
  [[nodiscard]] std::optional<std::string> SceneText(std::string_view name) const override;
  [[nodiscard]] std::optional<std::string> TemplateText(std::string_view) const override { return std::nullopt; }
  // The path of the open bundle that holds the scene.
  [[nodiscard]] std::string SceneFile(std::string_view name) const override;
};

}  // namespace zarn::engine::detail
