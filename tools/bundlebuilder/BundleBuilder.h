#pragma once
// Builds asset bundles, the manifest bundle and the asset-to-bundle mapper file
// from a content description (JSON):
//
//   { "bundles": [
//       { "name": "templates/common",
//         "dependencies": [],
//         "assets": [ { "path": "ZarnTemplates/Common/Marker.prefab",
//                       "file": "templates/Marker.prefab" } ] },
//       { "name": "scenes/mainscene", "dependencies": ["templates/common"],
//         "assets": [ { "path": "Scenes/MainScene.unity", "file": "scenes/MainScene.json" } ] } ] }
//
// "file" is relative to the description's folder; "path" is the asset's path
// below the game's asset root. Each bundle is a zip archive whose entries are
// "assets/aboriginalresources/<path>" in lower case. Into the platform folder
// given it writes:
//   AssetBundles/<bundle name>          each bundle
//   AssetBundles/assetbundlemanifest    the manifest bundle (direct dependencies)
//   main_map (or maps/<mapName>)        "Assets/ABOriginalResources/<path>" ->
//                                       bundle name, for every asset but scenes;
//                                       a template (".prefab") also under its
//                                       path without the extension, as the
//                                       game asks for templates
//   maps/                               created empty when missing
#include <filesystem>
#include <string>

namespace zarn::tools {

struct BundleBuildOptions {
  std::filesystem::path description;
  std::filesystem::path platformFolder;
  // Non-empty: write the mapper into maps/<mapName> instead of main_map.
  std::string mapName;
};

// False with the reason in `error` (nothing is left half-written: bundles are
// written through temporary files, the mapper last).
bool BuildBundles(const BundleBuildOptions& options, std::string& error);

}  // namespace zarn::tools
