/*
 * Holds asset loads back for a number of frames, then finishes them in the order queued, and looks
 * scenes up in the bundles open in the current world.
 */
#include "platform/engine/detail/AssetState.h"

#include "platform/engine/AssetBundle.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/detail/World.h"

#include <algorithm>
#include <exception>

namespace zarn::engine::detail {

// At least one frame of delay, so a load never falls due in the frame that queued it. With 2, a
// load queued in frame 10 is due in 12.
AssetState::AssetState(const EngineConfig& config)
    : asyncFrames_(std::max(1, config.asyncAssetFrames)), resourcesFolder_(config.resourcesFolder) {}

void AssetState::Queue(std::shared_ptr<AsyncRequest> request, std::function<void()> finish, int frameNow) {
  pending_.push_back({std::move(request), std::move(finish), frameNow + asyncFrames_});
}

void AssetState::Advance(int frame) {
  if (pending_.empty()) return;
  // Loads asked for by a finishing load wait for a later step.
  auto due = std::stable_partition(pending_.begin(), pending_.end(), [frame](const Pending& p) { return p.dueFrame <= frame; });
  // Due loads leave the list before any runs, since `finish` may call Queue and reallocate
  // `pending_`.
  std::vector<Pending> now(std::make_move_iterator(pending_.begin()), std::make_move_iterator(due));
  pending_.erase(pending_.begin(), due);
  for (auto& p : now) {
    try {
      p.finish();
    } catch (const std::exception& e) {
      Log::Error("an asynchronous asset load failed: {}", e.what());
    }
    // Reached after a caught exception too, so a failed request still completes.
    p.request->Complete();
  }
}

std::optional<std::string> OpenBundleScenes::SceneText(std::string_view name) const {
  World* world = World::TryGet();
  if (!world) return std::nullopt;
  for (AssetBundle* bundle : world->assets->open) {
    if (auto text = bundle->SceneText(name)) return text;
  }
  return std::nullopt;
}

// Searches in the same order as SceneText, so both settle on the earliest opened bundle holding
// the scene.
std::string OpenBundleScenes::SceneFile(std::string_view name) const {
  World* world = World::TryGet();
  if (!world) return {};
  for (AssetBundle* bundle : world->assets->open) {
    if (bundle->SceneText(name)) return bundle->Path();
  }
  return {};
}

}  // namespace zarn::engine::detail
