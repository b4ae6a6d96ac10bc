/*
 * Checks how a package manifest is read, written back and asked for the packages that must be
 * fetched at once. Texts that should parse go through Manifest(), while the refusal cases call
 * Parse themselves to look at the error. The JSON is spelled out in the tests, so a change of
 * field name, value form or key order in the output shows up here.
 */
#include "update/PackageManifest.h"

#include "platform/engine/Log.h"

#include <gmock/gmock.h>

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using AssetBundleManagement::DownloadFlag;
using AssetBundleManagement::StoreLocation;
using ZarnAux::AddonInfo;
using ZarnAux::PackageManifest;

// A failed parse marks the test as failed but still returns an empty manifest, so the caller can
// go on without touching a missing value.
PackageManifest Manifest(std::string_view text) {
  auto manifest = PackageManifest::Parse(text);
  EXPECT_TRUE(manifest) << (manifest ? "" : manifest.error().message);
  return manifest ? *manifest : PackageManifest{};
}

TEST(PackageManifest, ReadsValuesOrTheirTextAndWritesJsonValuesInKeyOrder) {
  // The three entries mix the accepted spellings: numbers and booleans as JSON values, as "0" and
  // "1", and as "True" and "false".
  const auto manifest = Manifest(R"([
    {"name_":"addon_android.jpg","flag_":"0","hasDownloaded_":"True","location_":"1"},
    {"name_":"addon_android_voice.jpg","flag_":1,"hasDownloaded_":"false","location_":0},
    {"name_":"addon_android_maps.jpg","flag_":0,"hasDownloaded_":true,"location_":1}])");
  // Stops the test here if an entry is lost, since the lines below index the list.
  ASSERT_EQ(manifest.Packages().size(), 3u);
  const AddonInfo& first = manifest.Packages()[0];
  EXPECT_TRUE(first.isDownloaded);
  EXPECT_EQ(first.flag, DownloadFlag::Immediately);
  EXPECT_EQ(first.location, StoreLocation::Server);
  EXPECT_FALSE(manifest.Packages()[1].isDownloaded);
  EXPECT_EQ(manifest.Packages()[1].location, StoreLocation::App_Built_In);
  // Writing normalises the values: "0" and "True" were read from the first entry and come back as
  // 0 and true. The entries keep their order.
  EXPECT_EQ(manifest.Dump(),
            R"([{"name_":"addon_android.jpg","flag_":0,"hasDownloaded_":true,"location_":1},)"
            R"({"name_":"addon_android_voice.jpg","flag_":1,"hasDownloaded_":false,"location_":0},)"
            R"({"name_":"addon_android_maps.jpg","flag_":0,"hasDownloaded_":true,"location_":1}])");
  // The expansion-file form: Server packages downloaded, built-in ones without the flag.
  EXPECT_EQ(manifest.Dump(true),
            R"([{"name_":"addon_android.jpg","flag_":0,"hasDownloaded_":true,"location_":1},)"
            R"({"name_":"addon_android_voice.jpg","flag_":1,"location_":0},)"
            R"({"name_":"addon_android_maps.jpg","flag_":0,"hasDownloaded_":true,"location_":1}])");
  // The comparison is exact, down to the capital True and the spelling "localtion".
  EXPECT_EQ(first.ToString(), "[AddonInfo] name = addon_android.jpg, isDownload = True, flag = Immediately, localtion = Server");
}

TEST(PackageManifest, OnlyMissingImmediatePackagesAreWanted) {
  // Each entry differs in what rules it in or out: done.jpg is downloaded and later.jpg has flag
  // 1, so both drop out. The two left are told apart by location, 0 for shipped.jpg and 1 for
  // server.jpg.
  const auto manifest = Manifest(R"([
    {"name_":"done.jpg","flag_":0,"hasDownloaded_":true,"location_":1},
    {"name_":"later.jpg","flag_":1,"hasDownloaded_":false,"location_":1},
    {"name_":"shipped.jpg","flag_":0,"hasDownloaded_":false,"location_":0},
    {"name_":"server.jpg","flag_":0,"hasDownloaded_":false,"location_":1}])");
  EXPECT_TRUE(manifest.AnyMissingImmediately());
  EXPECT_THAT(manifest.MissingImmediately(StoreLocation::Server), ElementsAre("server.jpg"));
  EXPECT_THAT(manifest.MissingImmediately(StoreLocation::App_Built_In), ElementsAre("shipped.jpg"));
  // Deferred packages missing are not enough.
  EXPECT_FALSE(Manifest(R"([{"name_":"done.jpg","flag_":0,"hasDownloaded_":true,"location_":1},
                           {"name_":"later.jpg","flag_":1,"hasDownloaded_":false,"location_":1}])")
                   .AnyMissingImmediately());
  // Empty text is a valid manifest without packages; Manifest() would fail the test if it were
  // refused.
  EXPECT_FALSE(Manifest("").AnyMissingImmediately());
}

TEST(PackageManifest, RefusesEntriesItCannotUseAndKeepsTheFirstOfATwiceListedName) {
  // An unreadable value such as "maybe" gets the same message as an absent field. In the last text
  // JSON turns the doubled backslash into one, so the name is dir\a.jpg, and both kinds of slash
  // are refused.
  const struct {
    const char* text;
    const char* why;
  } cases[] = {
      {"{", "not JSON"},
      {R"({"name_":"a.jpg"})", "not a JSON array"},
      {R"([{"name_":"a.jpg","flag_":0,"location_":1}])", "lacks a field"},
      {R"([{"name_":"a.jpg","flag_":2,"hasDownloaded_":false,"location_":1}])", "out of range"},
      {R"([{"name_":"a.jpg","flag_":0,"hasDownloaded_":"maybe","location_":1}])", "lacks a field"},
      {R"([{"name_":"../a.jpg","flag_":0,"hasDownloaded_":false,"location_":1}])", "not a bare file name"},
      {R"([{"name_":"dir\\a.jpg","flag_":0,"hasDownloaded_":false,"location_":1}])", "not a bare file name"},
  };
  for (const auto& c : cases) {
    auto manifest = PackageManifest::Parse(c.text);
    ASSERT_FALSE(manifest) << c.text;
    EXPECT_THAT(manifest.error().message, HasSubstr(c.why)) << c.text;
  }
  // Has to exist before the parse, or the warning would not be captured.
  zarn::engine::LogCapture log;
  const auto twice = Manifest(R"([{"name_":"a.jpg","flag_":0,"hasDownloaded_":true,"location_":1},
                                  {"name_":"a.jpg","flag_":0,"hasDownloaded_":false,"location_":1}])");
  ASSERT_EQ(twice.Packages().size(), 1u);
  // The two entries disagree on hasDownloaded_, so true shows that the first one was kept.
  EXPECT_TRUE(twice.Packages()[0].isDownloaded);
  EXPECT_TRUE(log.Contains(zarn::engine::LogLevel::Warning, "listed twice"));
}

}  // namespace
