#include "apps/client/ContentVersion.h"

#include "../../platform/io/TestSupport.h"
#include "net/connection/StartupReply.h"

#include <gtest/gtest.h>

#include <functional>

using zarn::client::ShippedContentVersion;
using namespace zarn::io::testing;
namespace fs = std::filesystem;

namespace {

// A content folder with one file in each folder that the persistent folder
// takes over, and one beside them.
void WriteContent(const fs::path& content) {
  WriteText(content / "AssetBundles/Android/AssetBundles/config", "tables v1");
  WriteText(content / "AssetBundles/Android/AssetBundles/assetbundlemanifest", "{\"bundles\": {}}");
  WriteText(content / "Configs/locale.json", "{\"locale_ver\": \"1\"}");
  WriteText(content / "Lua/Main.lua", "return 1");
  WriteText(content / "scenes/Startup.json", "{}");
}

}  // namespace

// The version a content folder gives: the build's version and a stamp that
// follows every change of the shipped bundles, tables, locale text and scripts.
TEST(ShippedContentVersion, ChangesWithTheShippedFilesThatThePersistentFolderTakesOver) {
  TempFolder folder;
  const fs::path content = folder / "content";
  WriteContent(content);
  const std::string before = ShippedContentVersion("1.0.0", content);
  ASSERT_EQ(before.rfind("1.0.0.", 0), 0u) << before;
  EXPECT_EQ(ShippedContentVersion("1.0.0", content), before) << "the same content gives the same version";
  EXPECT_EQ(ShippedContentVersion("1.0.1", content).substr(6), before.substr(6)) << "the stamp is the content's";
  // Dotted decimal pieces: the gateway's minimum-version rule reads it as the build's version.
  const auto pieces = ZarnGamePlay::ParseClientVersion(before);
  ASSERT_EQ(pieces.size(), 4u);
  EXPECT_LT(pieces[3], std::int64_t{1} << 30);
  EXPECT_TRUE(ZarnGamePlay::CheckCanUpdateResources(before, "1.0.0"));
  EXPECT_FALSE(ZarnGamePlay::CheckCanUpdateResources(before, "1.0.1"));

  struct Case {
    const char* name;
    std::function<void(const fs::path&)> change;
    bool changesTheVersion;
  } cases[] = {
      {"a bundle's bytes", [](const fs::path& c) { WriteText(c / "AssetBundles/Android/AssetBundles/config", "tables v2"); }, true},
      {"a bundle added", [](const fs::path& c) { WriteText(c / "AssetBundles/Android/AssetBundles/ui/new", "x"); }, true},
      {"a bundle renamed",
       [](const fs::path& c) {
         fs::rename(c / "AssetBundles/Android/AssetBundles/config", c / "AssetBundles/Android/AssetBundles/config2");
       },
       true},
      {"the locale version file", [](const fs::path& c) { WriteText(c / "Configs/locale.json", "{\"locale_ver\": \"2\"}"); }, true},
      {"a script", [](const fs::path& c) { WriteText(c / "Lua/Main.lua", "return 2"); }, true},
      {"a scene, which no update replaces", [](const fs::path& c) { WriteText(c / "scenes/Startup.json", "{\"a\": 1}"); }, false},
  };
  for (const Case& c : cases) {
    fs::remove_all(content);
    WriteContent(content);
    c.change(content);
    EXPECT_EQ(ShippedContentVersion("1.0.0", content) != before, c.changesTheVersion) << c.name;
  }
}

// The stamp must come out the same on every machine and in every later build,
// or an unchanged content would clear the persistent folder: the low 30 bits of
// the first four bytes, big-endian, of the SHA-256 of the listing ("<path>\0<hex
// digest>\n" per file in path order).
TEST(ShippedContentVersion, TheStampIsFixedByTheListingsDigest) {
  TempFolder folder;
  EXPECT_EQ(ShippedContentVersion("1.0.0", folder / "empty"), "1.0.0.598787138") << "the digest of an empty listing";
  WriteText(folder / "one/Lua/a.lua", "x");
  EXPECT_EQ(ShippedContentVersion("1.0.0", folder / "one"), "1.0.0.695036633");
}
