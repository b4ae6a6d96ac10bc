/*
 * Runs Lua snippets against the asset, pool and audio bindings and checks from C++ what they did.
 * The fixture binds the shell and the assets into one script state and writes small bundles and a
 * manifest to disk. Each script leaves its results in Lua globals, which the test reads back as
 * strings. Callbacks that wait on a load need frames to pass between the script and the check, so
 * the order of Run, Frames and Global matters.
 */
#include "shell/bindings/AssetBindings.h"
#include "shell/bindings/ShellBindings.h"
#include "platform/engine/Asset.h"
#include "platform/engine/AudioSource.h"
#include "platform/script/EngineHandlePolicy.h"
#include "shell/Audio.h"

#include "../AssetFixture.h"
#include "platform/script/State.h"
#include "platform/script/Stack.h"

#include <gtest/gtest.h>

namespace zarn::test {
namespace {

class AssetBindingsTest : public AssetFixture {
protected:
  void SetUp() override {
    RegisterShellBindings(state.L());
    RegisterAssetBindings(state.L());
    Shipped("hero", {"a.txt"});
    engine::testing::WriteBundle(ShippedFolder() / "fx", {{"assets/aboriginalresources/fx/box.prefab", R"({"name": "box"})"}});
    Manifest({{"hero", nlohmann::json::array()}, {"fx", nlohmann::json::array()}});
  }
  // ASSERT_TRUE in a void helper returns only from the helper, so a failed script is reported
  // while the calling test goes on to its next line.
  void Run(const std::string& code) { ASSERT_TRUE(state.Run(code, "test")); }
  // Lua counts numbers as strings here, but nil and booleans give "<not a string>", which is why
  // the scripts wrap such results in tostring. The text is copied before the pop, since the popped
  // value may be collected.
  std::string Global(const char* name) {
    lua_getglobal(state.L(), name);
    std::string value = lua_isstring(state.L(), -1) ? lua_tostring(state.L(), -1) : "<not a string>";
    lua_pop(state.L(), 1);
    return value;
  }

  script::State state;
};

TEST_F(AssetBindingsTest, ScriptsMapLoadAndReleaseAssets) {
  // The changed map is assigned back to BundleAssetMapper, so the test holds whether reading that
  // field gives a copy or the live map.
  Run(R"(
    local L = AssetBundleManagement.AssetLoader
    local map = L.BundleAssetMapper
    map[L.PATH_URL_PREFIX .. "hero/a.txt"] = "hero"
    L.BundleAssetMapper = map
    sync = L.LoadAsset("hero/a.txt").text
    missing = tostring(L.LoadAsset("hero/none.txt"))
    L.Instance:LoadAssetAsync("hero/a.txt", function(a) async = a.name end, AssetBundleManagement.AssetUnloadMode.Resident)
    L.Instance:LoadAssetAsync("hero/none.txt", function(a) failed = tostring(a) end)
  )");
  EXPECT_EQ(Global("sync"), "a.txt");
  EXPECT_EQ(Global("missing"), "nil");
  // Read before any frame runs: the callback for the missing asset has already been called with
  // nil inside LoadAssetAsync. Had it not run, Global would give "<not a string>".
  EXPECT_EQ(Global("failed"), "nil");
  Frames(2);
  EXPECT_EQ(Global("async"), "assets/aboriginalresources/hero/a.txt");
  // The synchronous load brought the bundle in first; the mode passed by the later asynchronous
  // load is still the one the bundle ends up with.
  EXPECT_EQ(ABManager::GetLoadedAssetBundle("hero")->UnloadMode, Mode::Resident);
  Run("AssetBundleManagement.AssetLoader.UnloadAllLoadedBundles(true, true)");
  EXPECT_EQ(ABManager::GetLoadedAssetBundle("hero"), nullptr);
}

TEST_F(AssetBindingsTest, ScriptsReadTheManifestAndUseThePoolLists) {
  const std::string manifest = (folder / "copy_of_manifest").string();  // the original is open already
  std::filesystem::copy_file(ShippedFolder() / "assetbundlemanifest", manifest);
  Run("AssetBundleManagement.AssetLoader.Instance:LoadABManifest('" + manifest +
      "', function(bundle, m) deps = table.concat(m:GetAllAssetBundles(), ',') end)");
  Frames(2);
  // The fixture lists hero before fx, yet the names come back in alphabetical order.
  EXPECT_EQ(Global("deps"), "fx,hero");
  Run(R"(
    local pool = ZarnGamePlay.PoolManager.Instance
    pool:StoreStringList({"x", "y"})
    listed = tostring(#pool:GetStringList())
  )");
  // Two strings go in, but the list the pool hands out has length 0, so old contents do not reach
  // the next user.
  EXPECT_EQ(Global("listed"), "0");
}

TEST_F(AssetBindingsTest, ScriptsTakeAndReturnPooledCopies) {
  Map("fx", {"box.prefab"});
  Run(R"(
    local pool = ZarnGamePlay.PoolManager.Instance
    pool:InstantiateTemplate(function(go) box = go end, "fx/box.prefab", ZarnEngine.Vector3.New(1, 2, 3),
                             ZarnEngine.Vector3.New(0, 90, 0), nil, true)
  )");
  // `box` is set by the callback during these frames; without them the next script would index
  // nil.
  Frames(3);
  // Pools are keyed by the full asset path without its extension. Storing the copy leaves one idle
  // entry there and moves the object to layer 26, the value TagBindings_test.cpp reads as
  // ObjectPoolLayer.
  Run(R"(
    taken = box.name
    ZarnGamePlay.PoolManager.Instance:Store(box, 0)
    idle = tostring(#ZarnGamePlay.PoolManager.Instance.TemplatePools["assets/aboriginalresources/fx/box"])
    layer = tostring(box.layer)
  )");
  EXPECT_EQ(Global("taken"), "box");
  EXPECT_EQ(Global("idle"), "1");
  EXPECT_EQ(Global("layer"), "26");
}

TEST_F(AssetBindingsTest, ScriptsPlaySounds) {
  engine::testing::WriteBundle(ShippedFolder() / "sfx", {{"assets/aboriginalresources/sfx/a.wav", engine::testing::Wave(100, 50)}});
  // The manifest is given again with all three bundles, because the one from SetUp does not list
  // sfx.
  Manifest({{"hero", nlohmann::json::array()}, {"fx", nlohmann::json::array()}, {"sfx", nlohmann::json::array()}});
  Map("sfx", {"a.wav"});
  // This hook is static and outlives the test, so it is set back to null on the last line. It
  // ignores the id, so the 5 in the script could be any number.
  ZarnGamePlay::PoolManager::AudioPathById = [](int) { return std::string("sfx/a.wav"); };
  auto* audio = engine::SceneObject::Create("audio").AddComponent<ZarnGamePlay::Audio>();
  script::Stack<ZarnGamePlay::Audio*>::Push(state.L(), audio);
  lua_setglobal(state.L(), "audio");
  Run(R"(
    audio:PlayAudioById(5, function(source) started = tostring(source.isPlaying) end)
    local clip = AssetBundleManagement.AssetLoader.LoadAsset("sfx/a.wav")
    byClip = tostring(audio:PlayAudioByClip(clip, true).loop)
    audio.IsActorSilenced = true
    sound = tostring(audio.IsSoundOn)
  )");
  Frames(3);
  EXPECT_EQ(Global("started"), "true");
  EXPECT_EQ(Global("byClip"), "true");
  // Silencing the actor leaves IsSoundOn true: the two flags are separate.
  EXPECT_EQ(Global("sound"), "true");
  EXPECT_TRUE(audio->IsActorSilenced);
  ZarnGamePlay::PoolManager::AudioPathById = nullptr;
}

}  // namespace
}  // namespace zarn::test
