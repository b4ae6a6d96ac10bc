// bundlebuilder DESCRIPTION.json PLATFORM_FOLDER [--map NAME]: builds the asset
// bundles, the manifest bundle and the mapper file (see BundleBuilder.h).
#include "BundleBuilder.h"

#include <cstdio>
#include <string_view>

int main(int argc, char** argv) {
  zarn::tools::BundleBuildOptions options;
  if (argc == 5 && std::string_view(argv[3]) == "--map") {
    options.mapName = argv[4];
  } else if (argc != 3) {
    std::fprintf(stderr, "usage: bundlebuilder DESCRIPTION.json PLATFORM_FOLDER [--map NAME]\n");
    return 2;
  }
  options.description = argv[1];
  options.platformFolder = argv[2];
  std::string error;
  if (!zarn::tools::BuildBundles(options, error)) {
    std::fprintf(stderr, "bundlebuilder: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
