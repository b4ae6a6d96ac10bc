/*
 * Packs the asset files named by a JSON description into one zip per bundle and writes the indexes
 * that go with them. BuildBundles has ReadDescription check the whole description first, so a bad
 * one fails before anything is written. It then reads and zips bundle after bundle, gathering the
 * mapper and the manifest on the way, and writes those two once the bundles exist. Each step
 * reports failure by returning false with the reason in the shared error string.
 */
#include "BundleBuilder.h"

#include "platform/io/Files.h"
#include "platform/io/ZipWriter.h"
#include "shell/ABExtractItemBuilder.h"
#include "shell/AssetKeys.h"

#include <nlohmann/json.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <set>

namespace zarn::tools {
namespace {

namespace fs = std::filesystem;
using AssetBundleManagement::ABExtractItemBuilder;
using AssetBundleManagement::LowerAscii;

// Mapper keys keep this spelling; zip entry names use its lower-case form.
constexpr std::string_view kPrefix = "Assets/ABOriginalResources/";

// Goes by the extension in any case, so "Main.Unity" counts too. Scenes are packed but get no
// mapper entry.
bool IsScene(std::string_view path) { return LowerAscii(path).ends_with(".unity"); }

struct Bundle {
  std::string name;
  std::vector<std::string> dependencies;
  std::vector<std::pair<std::string, fs::path>> assets;  // asset path, source file
};

// Appends bundles as it goes, so after a false return the list may be partly filled and must not
// be used.
bool ReadDescription(const fs::path& description, std::vector<Bundle>& bundles, std::string& error) {
  auto text = io::Files::ReadText(description);
  if (!text) {
    error = fmt::format("cannot read {}: {}", description.string(), text.error().message);
    return false;
  }
  // With exceptions turned off, bad JSON comes back as a discarded value, tested next.
  auto doc = nlohmann::json::parse(*text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object() || !doc.contains("bundles") || !doc["bundles"].is_array()) {
    error = "the description is not a JSON object with a \"bundles\" list";
    return false;
  }
  const fs::path base = description.parent_path();
  std::set<std::string> names;
  std::set<std::string> entries;
  for (const auto& item : doc["bundles"]) {
    Bundle bundle;
    bundle.name = item.value("name", "");
    // The name becomes a path below AssetBundles. The last name is reserved because the manifest
    // bundle is written to that same path afterwards and would replace it.
    if (!ABExtractItemBuilder::IsSafeBundleName(bundle.name) || bundle.name != LowerAscii(bundle.name) ||
        bundle.name == "assetbundlemanifest") {
      error = fmt::format("bundle name '{}' is not a plain lower-case relative name", bundle.name);
      return false;
    }
    if (!names.insert(bundle.name).second) {
      error = fmt::format("bundle '{}' is described twice", bundle.name);
      return false;
    }
    for (const auto& dep : item.value("dependencies", nlohmann::json::array())) {
      if (!dep.is_string()) {
        error = fmt::format("a dependency of '{}' is not a name", bundle.name);
        return false;
      }
      bundle.dependencies.push_back(dep.get<std::string>());
    }
    for (const auto& asset : item.value("assets", nlohmann::json::array())) {
      const std::string path = asset.value("path", "");
      const std::string file = asset.value("file", "");
      // An asset path has to pass the same test as a bundle name.
      if (path.empty() || file.empty() || !ABExtractItemBuilder::IsSafeBundleName(path)) {
        error = fmt::format("an asset of '{}' lacks a plain \"path\" or a \"file\"", bundle.name);
        return false;
      }
      // The set spans all bundles and ignores case, so "A/X.prefab" and "a/x.prefab" clash even in
      // different bundles.
      if (!entries.insert(LowerAscii(std::string(kPrefix) + path)).second) {
        error = fmt::format("asset '{}' is in more than one bundle", path);
        return false;
      }
      // A relative file is joined to the description's folder; an absolute one replaces it.
      bundle.assets.emplace_back(path, base / file);
    }
    bundles.push_back(std::move(bundle));
  }
  // Runs after all bundles are read, so a bundle may depend on one described later.
  for (const auto& bundle : bundles)
    for (const auto& dep : bundle.dependencies)
      if (!names.contains(dep) || dep == bundle.name) {
        error = fmt::format("bundle '{}' depends on '{}', which is not another described bundle", bundle.name, dep);
        return false;
      }
  return true;
}

// Creates missing parent folders first, since a bundle name such as "templates/common" contains
// one.
bool WriteZip(const fs::path& target, const std::vector<std::pair<std::string, io::Bytes>>& entries, std::string& error) {
  if (auto made = io::Files::CreateFolders(target.parent_path()); !made) {
    error = made.error().message;
    return false;
  }
  auto writer = io::ZipWriter::Create(target);
  if (!writer) {
    error = writer.error().message;
    return false;
  }
  for (const auto& [name, bytes] : entries) {
    if (auto added = writer->AddBytes(name, bytes); !added) {
      error = fmt::format("{}: {}", name, added.error().message);
      return false;
    }
  }
  // The archive counts as written only if closing succeeds.
  if (auto closed = writer->Close(); !closed) {
    error = closed.error().message;
    return false;
  }
  return true;
}

}  // namespace

bool BuildBundles(const BundleBuildOptions& options, std::string& error) {
  std::vector<Bundle> bundles;
  if (!ReadDescription(options.description, bundles, error)) return false;
  const fs::path bundleFolder = options.platformFolder / "AssetBundles";
  AssetBundleManagement::AssetMapper mapper;
  nlohmann::json manifest = {{"bundles", nlohmann::json::object()}};
  for (const auto& bundle : bundles) {
    // Holds the bytes of one bundle at a time; they are released before the next is read.
    std::vector<std::pair<std::string, io::Bytes>> entries;
    for (const auto& [path, file] : bundle.assets) {
      auto bytes = io::Files::ReadBytes(file);
      if (!bytes) {
        error = fmt::format("cannot read {}: {}", file.string(), bytes.error().message);
        return false;
      }
      entries.emplace_back(LowerAscii(std::string(kPrefix) + path), std::move(*bytes));
      if (!IsScene(path)) {
        // An asset's full path always wins over the shortened template key below: it replaces one
        // set earlier, and try_emplace leaves an existing key alone.
        mapper.insert_or_assign(std::string(kPrefix) + path, bundle.name);
        // The game asks for templates by their paths without the extension.
        if (const fs::path named(path); named.extension() == ".prefab")
          mapper.try_emplace(std::string(kPrefix) + fs::path(named).replace_extension().generic_string(), bundle.name);
      }
    }
    if (entries.empty()) {
      error = fmt::format("bundle '{}' holds no asset", bundle.name);
      return false;
    }
    if (!WriteZip(bundleFolder / bundle.name, entries, error)) {
      // The old error text is read into the new message before the assignment replaces it.
      error = fmt::format("cannot write bundle '{}': {}", bundle.name, error);
      return false;
    }
    // A bundle without dependencies still gets an entry, with an empty list.
    manifest["bundles"][bundle.name] = bundle.dependencies;
  }
  if (!WriteZip(bundleFolder / "assetbundlemanifest", {{"assetbundlemanifest", io::ToBytes(manifest.dump(2))}}, error)) {
    error = "cannot write the manifest bundle: " + error;
    return false;
  }
  const fs::path maps = options.platformFolder / "maps";
  // Made even when the mapper goes to main_map.
  if (auto made = io::Files::CreateFolders(maps); !made) {
    error = made.error().message;
    return false;
  }
  const fs::path mapFile = options.mapName.empty() ? options.platformFolder / "main_map" : maps / options.mapName;
  // Written last, so that the bundles it names are already in place.
  if (!ABExtractItemBuilder::BuildMapperFile(mapper, mapFile.string())) {
    error = "cannot write the mapper file " + mapFile.string();
    return false;
  }
  return true;
}

}  // namespace zarn::tools
