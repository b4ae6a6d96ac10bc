#include "../../platform/io/TestSupport.h"
#include "BindingTest.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Engine.h"
#include "shell/CtrlUtilities.h"
#include "shell/QXUtilities.h"
#include "shell/bindings/AssetBindings.h"
#include "shell/bindings/HelperBindings.h"

#include <stb_image_write.h>

#include <memory>

namespace {

struct HelperBindingsTest : zarn::test::BindingTest {
  HelperBindingsTest() {
    zarn::engine::EngineConfig config;
    config.application.persistentDataPath = persistent.Path().string();
    engine = std::make_unique<zarn::engine::Engine>(config);
    RegisterAssetBindings(L);  // textures reach the scripts as assets
    RegisterHelperBindings(L);
    ZarnAux::CtrlUtilitiesServices services;
    // Joins the key and the first argument, so a result such as "ui_thousand:1" shows both which
    // text was asked for and what was put into it.
    services.descFormat = [](std::string_view key, const std::vector<std::string>& args) {
      return std::string(key) + ":" + args.at(0);
    };
    services.gameLanguage = [] { return ZarnAux::LanguageType::EN_US; };
    ZarnAux::CtrlUtilities::SetServices(std::move(services));
    ZarnAux::QXUtilitiesConnection connection;
    // The tests below never run this queue, so a callback they observe did not come through it.
    connection.deliver = queue.AsExecutor();
    // The one listed function, 4, is what makes CheckToggleState(4) true in the first test.
    connection.functionList = [] { return std::vector<int>{4}; };
    ZarnAux::QXUtilities::SetConnection(std::move(connection));
  }
  // The services and the connection are static and would outlast the fixture. The connection also
  // holds an executor made from the member `queue`, so it is dropped here, before the members are
  // destroyed.
  ~HelperBindingsTest() override {
    ZarnAux::CtrlUtilities::SetServices({});
    ZarnAux::QXUtilities::Shutdown();
    ZarnAux::QXUtilities::SetConnection({});
  }
  zarn::io::testing::TempFolder persistent;
  std::unique_ptr<zarn::engine::Engine> engine;
  zarn::io::testing::TestQueue queue;
};

}  // namespace

TEST_F(HelperBindingsTest, TheScriptsFormatWithTheHelpers) {
  Run(R"(
    local U = ZarnAux.CtrlUtilities
    cut = U.FormatFloat(2.98)
    even = U.FormatFloatByRoundMode(0.25, 1)
    away = U.FormatAttributesValue(-2.5, 1)
    duration = U.FormatDurationToMinute(3600)
    thousands = U.FormatNumber(1500)
    discount = U.FormatDiscount(0.8)
    border = U.GetHeroBorder(99)
    suffix = U.GetNameQuality(12)
    green = U.GetHeroNameColor(2).g
    length = U.GetStringLength("\240\159\152\128")
    emoji = U.ContainsEmoji("\240\159\152\128")
    legal = ZarnAux.IllegalCharacterFilter.CheckIsLegal("a!")
    distance = U.DistanceForXZ(ZarnEngine.Vector3.New(0, 0, 0), ZarnEngine.Vector3.New(3.05, 7, 0))
    turn = U.LookRotationForXZ(ZarnEngine.Vector3.New(2, 0, 2), ZarnEngine.Vector3.New(2, 4, 2)).w
    json = U.RemoveJsonDataByKey({ a = 1, b = 2 }, "a")
    float = U.ConvertJsondataToFloat("2.5")
    text = U.ByteArrayToString("ok\255")
    device = U.GetGraphicsDeviceTypeKey(4)
    noDevice = U.GetGraphicsDeviceTypeKey(5) == nil
    noClip = U.GetClipLength(nil, "run")
    touches = U.touchCount
    switched = ZarnAux.QXUtilities.CheckToggleState(4)
    permanent = ZarnAux.SaveType.Permanent
  )");
  // The three rounding rules differ: 2.98 is cut to 2.9, 0.25 goes to the even digit and gives
  // 0.2, and -2.5 goes away from zero to -3.
  EXPECT_FLOAT_EQ(Global<float>("cut"), 2.9f);
  EXPECT_FLOAT_EQ(Global<float>("even"), 0.2f);
  EXPECT_FLOAT_EQ(Global<float>("away"), -3.0f);
  EXPECT_EQ(Global<std::string>("duration"), "01:00:00");
  // 1500 becomes the thousands text with the whole part, 1; the remaining 500 is dropped.
  EXPECT_EQ(Global<std::string>("thousands"), "ui_thousand:1");
  EXPECT_EQ(Global<std::string>("discount"), "-20");
  EXPECT_EQ(Global<std::string>("border"), "hero_white");
  EXPECT_EQ(Global<std::string>("suffix"), "+5");
  EXPECT_FLOAT_EQ(Global<float>("green"), ZarnAux::CtrlUtilities::GREEN.g);
  // The script passes one emoji of four UTF-8 bytes, which counts as 2, as it would in UTF-16
  // units.
  EXPECT_EQ(Global<int>("length"), 2);
  EXPECT_TRUE(Global<bool>("emoji"));
  EXPECT_TRUE(Global<bool>("legal"));
  // The height difference of 7 is ignored, and the 3.05 left along X comes back as 3.0.
  EXPECT_FLOAT_EQ(Global<float>("distance"), 3.0f);
  // Both points share X and Z, so there is no direction on the ground to turn to, and w = 1 means
  // no rotation.
  EXPECT_FLOAT_EQ(Global<float>("turn"), 1.0f);
  EXPECT_FLOAT_EQ(Global<float>("float"), 2.5f);
  // Byte 255 is not valid UTF-8 and is replaced by U+FFFD, the three bytes EF BF BD.
  EXPECT_EQ(Global<std::string>("text"), "ok\xEF\xBF\xBD");
  EXPECT_EQ(Global<std::string>("device"), "Null");
  EXPECT_TRUE(Global<bool>("noDevice"));
  EXPECT_FLOAT_EQ(Global<float>("noClip"), 0.0f);
  EXPECT_EQ(Global<int>("touches"), 0);
  EXPECT_TRUE(Global<bool>("switched"));
  EXPECT_EQ(Global<int>("permanent"), 0);
  Run("n = 0; for k in pairs(json) do n = n + 1 end; b = json.b");
  // One key is left after "a" was removed; both the count and the value of b are checked, so
  // losing the wrong key would show.
  EXPECT_EQ(Global<int>("n"), 1);
  EXPECT_EQ(Global<int>("b"), 2);
  EXPECT_NE(ErrorOf("ZarnAux.CtrlUtilities.ConvertJsondataToFloat('x')").find("not a number"), std::string::npos);
}

TEST_F(HelperBindingsTest, AVanishingEffectFiresItsTriggerEvenWithoutAPool) {
  auto& withAnimator = zarn::engine::SceneObject::Create("fx");
  auto* animator = withAnimator.AddComponent<zarn::engine::Animator>();
  zarn::engine::SceneObject::Create("plain");
  Run(R"(
    ZarnAux.CtrlUtilities.PlayDispappearedEffect(ZarnEngine.SceneObject.Find("fx"))
    ZarnAux.CtrlUtilities.PlayDispappearedEffect(ZarnEngine.SceneObject.Find("plain"))
  )");
  // No frame has run, so the trigger was set within the call itself. The object named "plain" has
  // no animator and must not raise an error.
  EXPECT_TRUE(animator->IsTriggerSet("Dispappear"));
  EXPECT_NE(LogText().find("no object pool"), std::string::npos);
}

TEST_F(HelperBindingsTest, RefusedPicturesCallBackWithNil) {
  // `got` starts as a string, so finding nil proves that the callback ran, and ran before
  // DownloadImage returned. UnloadImage must also accept nil.
  Run(R"(
    got = "not called"
    ZarnAux.QXUtilities.DownloadImage("http://127.0.0.1:1/a.png", ZarnAux.SaveType.Temp, function(t) got = t end, "")
    isNil = got == nil
    ZarnAux.QXUtilities.UnloadImage(nil)
  )");
  EXPECT_TRUE(Global<bool>("isNil"));
}

namespace {
// Write callback for stb_image_write. The image may arrive in several pieces, so each one is
// appended to the string passed as context.
void Append(void* context, void* data, int size) {
  auto* out = static_cast<std::string*>(context);
  out->append(static_cast<const char*>(data), static_cast<std::size_t>(size));
}
}  // namespace

TEST_F(HelperBindingsTest, ACachedPictureIsLentToTheScriptUntilItIsUnloaded) {
  std::string png;
  std::vector<std::uint8_t> pixels(6 * 3 * 4, 90);
  // The picture is 6 by 3 pixels with 4 channels; the last argument is the length of a row in
  // bytes, 6 * 4 = 24.
  stbi_write_png_to_func(&Append, &png, 6, 3, 4, pixels.data(), 6 * 4);
  const std::string url = "https://127.0.0.1:1/cached.png";
  // Stored under the name the cache would give this address, so the download is answered from disk
  // and needs no connection.
  zarn::io::testing::WriteText(persistent / "PermanentImage" / ZarnAux::QXUtilities::CacheFileName(url), png);
  Run(R"(
    ZarnAux.QXUtilities.DownloadImage(")" + url + R"(", ZarnAux.SaveType.Permanent, function(t) tex = t end, "")
    width = tex.width
    ZarnAux.QXUtilities.DownloadImage(")" + url + R"(", ZarnAux.SaveType.Permanent, function(t) tex2 = t end, "")
    fromBytes = ZarnAux.CtrlUtilities.GetTextureByByteStream(ZarnAux.CtrlUtilities.ReadTexture(")" +
      (persistent / "PermanentImage" / ZarnAux::QXUtilities::CacheFileName(url)).string() + R"(")).height
    ZarnAux.QXUtilities.UnloadImage(tex)
  )");
  EXPECT_EQ(Global<int>("width"), 6);
  EXPECT_EQ(Global<int>("fromBytes"), 3);
  // Each receiver had a texture of its own; each is gone once given back.
  EXPECT_EQ(ZarnAux::QXUtilities::LentTextureCount(), 1u);
  // `tex` was given back, so using it is an error. One lent texture remains, tex2; the texture
  // made from bytes is not part of that count.
  EXPECT_FALSE(ErrorOf("return tex.width").empty());
  Run("kept = tex2.width; ZarnAux.QXUtilities.UnloadImage(tex2)");
  // Still 6 after the first texture was unloaded, so the two receivers did not share one.
  EXPECT_EQ(Global<int>("kept"), 6);
  EXPECT_EQ(ZarnAux::QXUtilities::LentTextureCount(), 0u);
}
