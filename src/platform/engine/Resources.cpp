/*
 * Turns an extensionless resource path into a decoded asset: check the path, search its directory,
 * read the first match and decode it. Load does this at once, while LoadAsync queues the same work
 * with the current frame number. The housekeeping calls only append to a list in the world's asset
 * state.
 */
#include "platform/engine/Resources.h"

#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "platform/engine/detail/AssetDecoder.h"
#include "platform/engine/detail/AssetState.h"
#include "platform/engine/detail/PlainName.h"
#include "platform/engine/detail/World.h"
#include "platform/io/Files.h"

#include <algorithm>
#include <filesystem>

namespace zarn::engine {
namespace {

std::shared_ptr<Asset> LoadResource(const std::string& folder, std::string_view path) {
  if (folder.empty()) return nullptr;
  // Must come before the join below: appending an absolute path to an fs::path replaces the folder
  // instead of extending it.
  if (!detail::IsPlainRelativeName(path)) {
    Log::Error("refused resource path '{}': not a plain relative name", path);
    return nullptr;
  }
  namespace fs = std::filesystem;
  const fs::path wanted = fs::path(folder) / fs::path(std::string(path));
  std::error_code ec;
  std::vector<fs::path> matches;
  // The error_code overloads make a missing directory end the loop instead of throwing, so it
  // counts as no match.
  for (fs::directory_iterator it(wanted.parent_path(), ec), end; !ec && it != end; it.increment(ec)) {
    // stem() drops the last extension only, so "loading" matches loading.png but not
    // loading.old.png.
    if (it->is_regular_file(ec) && it->path().stem() == wanted.filename()) matches.push_back(it->path());
  }
  if (matches.empty()) return nullptr;
  // Directory iteration has no specified order; sorting makes the choice repeatable, with a.jpg
  // before a.png.
  std::sort(matches.begin(), matches.end());
  auto bytes = io::Files::ReadBytes(matches.front());
  if (!bytes) {
    Log::Error("cannot read the resource '{}': {}", matches.front().string(), bytes.error().message);
    return nullptr;
  }
  std::string error;
  auto name = fs::relative(matches.front(), folder, ec).generic_string();
  auto asset = detail::DecodeAsset(detail::LowerAscii(name), *bytes, error);
  if (!asset) Log::Error("the resource '{}' cannot be read: {}", name, error);
  return asset;
}

}  // namespace

void Resources::UnloadUnusedAssets() { detail::World::Get().assets->housekeeping.emplace_back("UnloadUnusedAssets"); }
void Resources::CollectGarbage() { detail::World::Get().assets->housekeeping.emplace_back("CollectGarbage"); }
const std::vector<std::string>& Resources::HousekeepingRequests() { return detail::World::Get().assets->housekeeping; }

std::shared_ptr<Asset> Resources::Load(std::string_view path) {
  return LoadResource(detail::World::Get().assets->ResourcesFolder(), path);
}

std::shared_ptr<AssetRequest> Resources::LoadAsync(std::string_view path) {
  auto& assets = *detail::World::Get().assets;
  auto request = std::make_shared<AssetRequest>();
  // The job owns copies of the folder and path, because the caller's string_view may be gone when
  // it runs. A failed load still calls SetAsset, with null.
  assets.Queue(request, [request, folder = assets.ResourcesFolder(), path = std::string(path)] {
    request->SetAsset(LoadResource(folder, path));
  }, Time::FrameCount());
  return request;
}

}  // namespace zarn::engine
