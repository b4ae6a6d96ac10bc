/*
 * Opens zip archives as bundles, indexes their entries by lower-case name and reads an entry's
 * bytes only when an asset or scene is asked for. Open() adds each bundle to the engine's open
 * list as a raw pointer, and Unload(), also run by the destructor, takes it out again. Find()
 * resolves names for Contains() and LoadAsset(), and Impl::Read() fetches the bytes. The async
 * calls queue the same synchronous work for a later frame. Once open_ is false, lookups find
 * nothing.
 */
#include "platform/engine/AssetBundle.h"

#include "platform/engine/AssetBundleManifest.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "platform/engine/detail/AssetDecoder.h"
#include "platform/engine/detail/AssetState.h"
#include "platform/engine/detail/World.h"
#include "platform/io/ZipReader.h"

#include <algorithm>
#include <map>

namespace zarn::engine {

struct AssetBundle::Impl {
  explicit Impl(io::ZipReader r) : archive(std::move(r)) {}
  io::ZipReader archive;
  std::vector<std::string> names;                              // archive order
  std::map<std::string, std::uint64_t, std::less<>> entries;  // name -> index
  std::map<std::uint64_t, std::uint64_t> sizes;               // index -> declared size
  // Weak, so the bundle does not keep its assets alive but can still reach those in use when
  // Unload(true) destroys them.
  std::vector<std::weak_ptr<Asset>> loaded;

  // The entry's bytes, read in one piece of its declared size, into a byte
  // vector or (for text assets, which keep them) straight into a string.
  template <class Buffer> io::Result<Buffer> Read(std::uint64_t index) const {
    // Cannot miss for an index taken from entries, since Open() records a size for every entry
    // that is not a directory.
    const std::uint64_t size = sizes.at(index);
    Buffer out;
    out.reserve(static_cast<std::size_t>(std::min(size, kMaxChunk)));  // a declared size is not trusted further
    // The chunk size is the declared size held between 1 byte and 1 MiB: a 300-byte entry asks for
    // 300, an empty one for 1, and a 5 MiB one for 1 MiB while the buffer grows past its reserve.
    auto status = archive.Read(index, [&](io::ByteView chunk) {
      out.insert(out.end(), chunk.begin(), chunk.end());
      return true;
    }, static_cast<std::size_t>(std::clamp<std::uint64_t>(size, 1, kMaxChunk)));
    if (!status) return status.error();
    return out;
  }
  static constexpr std::uint64_t kMaxChunk = 1 << 20;
};

namespace {

detail::AssetState& Assets() { return *detail::World::Get().assets; }

// Only a dot after the last slash counts: "ui/icon.png" gives "ui/icon", while "v1.2/icon" stays
// whole.
std::string_view WithoutExtension(std::string_view name) {
  auto slash = name.rfind('/');
  auto dot = name.rfind('.');
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return name;
  return name.substr(0, dot);
}

std::string_view FileName(std::string_view name) {
  auto slash = name.rfind('/');
  return slash == std::string_view::npos ? name : name.substr(slash + 1);
}

}  // namespace

AssetBundle::AssetBundle(std::unique_ptr<Impl> impl, std::string path) : impl_(std::move(impl)), path_(std::move(path)) {}

AssetBundle::~AssetBundle() {
  // The open list holds a raw pointer to this bundle, so it must be removed before the memory
  // goes. Assets already loaded stay intact.
  if (open_) Unload(false);
}

std::shared_ptr<AssetBundle> AssetBundle::Open(const std::string& path) {
  auto& assets = Assets();
  for (const AssetBundle* bundle : assets.open) {
    if (bundle->path_ == path) {
      Log::Error("cannot open the bundle '{}': it is already open", path);
      return nullptr;
    }
  }
  auto archive = io::ZipReader::OpenFile(path);
  if (!archive) {
    Log::Error("cannot open the bundle '{}': {}", path, archive.error().message);
    return nullptr;
  }
  auto impl = std::make_unique<Impl>(std::move(*archive));
  // One unreadable entry rejects the whole archive. The bundle joins the open list only after this
  // loop, so a failure has nothing to undo.
  for (std::uint64_t i = 0; i < impl->archive.EntryCount(); ++i) {
    auto entry = impl->archive.Entry(i);
    if (!entry) {
      Log::Error("cannot open the bundle '{}': {}", path, entry.error().message);
      return nullptr;
    }
    if (entry->isDirectory) continue;
    std::string name = detail::LowerAscii(entry->name);
    // The first entry wins when names differ only in case: of "UI/A.png" and then "ui/a.png", only
    // the first is listed and found. emplace copies the name, so it can still be moved afterwards.
    if (impl->entries.emplace(name, i).second) impl->names.push_back(std::move(name));
    impl->sizes[i] = entry->size;
  }
  // The constructor is private, which rules out make_shared.
  auto bundle = std::shared_ptr<AssetBundle>(new AssetBundle(std::move(impl), path));
  assets.open.push_back(bundle.get());
  return bundle;
}

std::shared_ptr<AssetBundle> AssetBundle::LoadFromFile(const std::string& path) { return Open(path); }

std::shared_ptr<AssetBundleCreateRequest> AssetBundle::LoadFromFileAsync(const std::string& path) {
  auto request = std::make_shared<AssetBundleCreateRequest>();
  // Open() runs when the queue reaches the job, so the check for an already open path is made
  // then, not at this call.
  Assets().Queue(request, [request, path] { request->SetBundle(Open(path)); }, Time::FrameCount());
  return request;
}

std::vector<std::shared_ptr<AssetBundle>> AssetBundle::GetAllLoadedAssetBundles() {
  std::vector<std::shared_ptr<AssetBundle>> out;
  if (auto* world = detail::World::TryGet())
    for (AssetBundle* bundle : world->assets->open) out.push_back(bundle->shared_from_this());
  return out;
}

std::vector<std::string> AssetBundle::GetAllAssetNames() const { return open_ ? impl_->names : std::vector<std::string>{}; }

bool AssetBundle::Contains(std::string_view name) const { return Find(name) != nullptr; }

// Tries the full name first, then scans in archive order for an entry equal to it without the
// extension. With "ui/icon.png" stored before "ui/icon.txt", "ui/icon" finds the .png; plain
// "icon" finds neither, as the folder is part of the name. The result points into impl_ and lives
// as long as the bundle.
const std::string* AssetBundle::Find(std::string_view name) const {
  if (!open_) return nullptr;
  const std::string lower = detail::LowerAscii(name);
  if (auto it = impl_->entries.find(lower); it != impl_->entries.end()) return &it->first;
  for (const auto& entry : impl_->names)
    if (WithoutExtension(entry) == lower) return &entry;
  return nullptr;
}

std::shared_ptr<Asset> AssetBundle::LoadAsset(std::string_view name) {
  const std::string* entry = Find(name);
  if (!entry) {
    Log::Error("the bundle '{}' holds no asset '{}'{}", path_, name, open_ ? "" : " (it is closed)");
    return nullptr;
  }
  const std::uint64_t index = impl_->entries.find(*entry)->second;
  // Checked before the kind, because the manifest's name has no extension and would otherwise
  // count as text.
  const bool manifest = FileName(*entry) == AssetBundleManifest::kAssetName;
  std::string error;
  std::shared_ptr<Asset> asset;
  if (!manifest && detail::KindOfName(*entry) == AssetKind::Text) {
    // Text keeps its bytes: read straight into the string it holds.
    auto text = impl_->Read<std::string>(index);
    if (!text) {
      error = text.error().message;
    } else {
      asset = std::make_shared<TextAsset>(*entry, std::move(*text));
    }
  } else if (auto bytes = impl_->Read<io::Bytes>(index); !bytes) {
    error = bytes.error().message;
  } else if (manifest) {
    asset = AssetBundleManifest::Parse(*entry, io::AsText(*bytes), error);
  } else {
    asset = detail::DecodeAsset(*entry, *bytes, error);
  }
  if (!asset) {
    Log::Error("the asset '{}' of the bundle '{}' cannot be read: {}", *entry, path_, error);
    return nullptr;
  }
  // Drops records of assets nobody holds any more, so repeated loads do not grow the list without
  // end.
  std::erase_if(impl_->loaded, [](const auto& weak) { return weak.expired(); });
  impl_->loaded.push_back(asset);
  return asset;
}

std::shared_ptr<AssetRequest> AssetBundle::LoadAssetAsync(std::string_view name) {
  auto request = std::make_shared<AssetRequest>();
  // A weak reference, so a pending load does not keep the bundle open; if the last holder lets go
  // first, the request ends with a null asset.
  auto self = weak_from_this();
  Assets().Queue(request, [request, self, name = std::string(name)] {
    auto bundle = self.lock();
    if (bundle && bundle->open_) {
      request->SetAsset(bundle->LoadAsset(name));
    } else {
      Log::Error("cannot load the asset '{}': its bundle was closed", name);
    }
  }, Time::FrameCount());
  return request;
}

void AssetBundle::Unload(bool unloadAllLoadedObjects) {
  if (!open_) return;
  // Cleared first, which makes a second Unload(), including the destructor's, do nothing. After
  // Unload(false) the records are gone, so those assets can no longer be destroyed through this
  // bundle.
  open_ = false;
  if (unloadAllLoadedObjects) {
    for (auto& weak : impl_->loaded)
      if (auto asset = weak.lock()) asset->Destroy();
  }
  impl_->loaded.clear();
  // The bundle may outlive its engine, hence TryGet.
  if (auto* world = detail::World::TryGet()) std::erase(world->assets->open, this);
}

std::optional<std::string> AssetBundle::SceneText(std::string_view sceneName) const {
  if (!open_) return std::nullopt;
  // "Level1" becomes "level1.unity" and matches "scenes/level1.unity". The first match decides: if
  // it cannot be read, later entries are not tried.
  const std::string wanted = detail::LowerAscii(sceneName) + ".unity";
  for (const auto& entry : impl_->names) {
    if (FileName(entry) != wanted) continue;
    auto text = impl_->Read<std::string>(impl_->entries.find(entry)->second);
    if (!text) {
      Log::Error("cannot read the scene '{}' of the bundle '{}': {}", entry, path_, text.error().message);
      return std::nullopt;
    }
    return std::move(*text);
  }
  return std::nullopt;
}

}  // namespace zarn::engine
